/*
 * Builds the list that turns a type name from a definition into a constructor call. The filled
 * rows point to instances of one template, which keeps the headers of the concrete classes out of
 * the factory. The factory stores the list once and searches it from the top, passing over rows
 * without a creator. A name may therefore have several rows, and the first filled one decides.
 */
#include "implementation/SurfaceTypeTable.h"

#include <boost/make_shared.hpp>

#include "implementation/BorderSurface.h"
#include "implementation/DifficultyChooserSurface.h"
#include "implementation/GameplaySurface.h"
#include "implementation/ImageOverlaySurface.h"
#include "implementation/ParalaxSurface.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoominSurface.h"
#include "implementation/surfaces/BalloonSurface.h"
#include "implementation/surfaces/ChapterSurface.h"
#include "implementation/surfaces/ConversationZoominSurface.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/FlashSurface.h"
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"
#include "implementation/surfaces/HoPickSurface.h"
#include "implementation/surfaces/StrategyGuideSurface.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "implementation/surfaces/minigame/AtomSlidingSurface.h"
#include "implementation/surfaces/minigame/CodeSurface.h"
#include "implementation/surfaces/minigame/JBSurface.h"
#include "implementation/surfaces/minigame/PipeSurface.h"
#include "implementation/surfaces/minigame/PuzzleSurface.h"
#include "implementation/surfaces/minigame/SimilaritySurface.h"
#include "implementation/surfaces/minigame/TokenPlacingSurface.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleSurface.h"

#include "implementation/surfaces/MainMenuSurface.h"
#include "implementation/surfaces/MapSurface.h"
#include "implementation/surfaces/NotebookSurface.h"
#include "implementation/surfaces/PauseSurface.h"

namespace lantern_works {

namespace {

// Any class used here must be constructible from the root string alone and convert to
// BasicSurface::Ptr, or the row does not compile. The object is owned by a shared pointer from
// birth, which VisualItemSurface needs when it passes itself to its subscribers through
// shared_from_this.
template <class T>
BasicSurface::Ptr Create(const KS50::str& surfaceRoot) {
    return boost::make_shared<T>(surfaceRoot);
}

}  // namespace

// The order of rows carries meaning where a name appears twice. For "token_surface" the lookup
// passes the empty row and reaches TokenPlacingSurface further down, whereas "atomix_surface" has
// just the empty row and ends as an unknown type. RegisterSurfaceType changes the first row of a
// name, so a creator registered for "token_surface" lands in the empty row and from then on is
// found before the lower one.
std::vector<SurfaceTypeRow> MakeSurfaceTypeTable() {
    return {
        {"basic_surface", &Create<BasicSurface>},
        {"visual_item_surface", &Create<VisualItemSurface>},
        // A plain visual-item surface until the HUD's own class exists.
        {"hud_surface", &Create<HudSurface>},
        {"gameplay_surface", &Create<GameplaySurface>},
        {"image_overlay_surface", &Create<ImageOverlaySurface>},
        {"border_surface", &Create<BorderSurface>},
        {"dialogue_surface", &Create<DialogueSurface>},
        {"zoomin_surface", &Create<ZoominSurface>},
        {"notebook_surface", &Create<NotebookSurface>},
        {"map_surface", &Create<MapSurface>},
        {"main_menu_surface", &Create<MainMenuSurface>},
        {"ho_pick_surface", &Create<HoPickSurface>},
        {"conversation_zoomin_surface", &Create<ConversationZoominSurface>},
        {"chapter_surface", &Create<ChapterSurface>},
        {"flash_surface", &Create<FlashSurface>},
        {"atomix_surface", nullptr},
        {"token_surface", nullptr},
        {"puzzle_surface", &Create<PuzzleSurface>},
        {"similarity_surface", nullptr},
        {"pause_surface", &Create<PauseSurface>},
        {"difficulty_chooser_surface", &Create<DifficultyChooserSurface>},
        {"paralax_surface", &Create<ParalaxSurface>},
        {"scrolling_puzzle_surface", nullptr},
        {"code_surface", nullptr},
        {"jewelboard_surface", &Create<JBSurface>},
        {"pipe_surface", &Create<PipeSurface>},
        {"ho_gameplay_surface", &Create<HiddenObjectGameplaySurface>},
        {"balloon_surface", &Create<BalloonSurface>},
        {"strategy_guide_surface", &Create<StrategyGuideSurface>},
        {"code_surface", &Create<CodeSurface>},
        {"token_surface", &Create<TokenPlacingSurface>},
        {"atom_sliding_surface", &Create<AtomSlidingSurface>},
        {"similarity_surface", &Create<SimilaritySurface>},
        // Takes over the row above that has no class.
        {"scrolling_puzzle_surface", &Create<ScrollingPuzzleSurface>},
    };
}

}  // namespace lantern_works
