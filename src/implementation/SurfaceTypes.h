#pragma once
// The numbers the surface framework shares: a surface's visibility, what a
// render call draws, the container layer a surface lives in, and the kind
// ids that each surface class answers in its IsKindOf test.

#include <cstdint>

namespace lantern_works {

struct SurfaceVisibility {
    enum Visibility : int32_t {
        kHidden = 0,
        kShown = 1,
        // The appear transition runs.
        kAppearing = 2,
        // The disappear transition runs.
        kDisappearing = 3,
    };
};

// A bit mask; every caller draws all three.
struct RenderType {
    enum Type : uint32_t {
        kContent = 1,
        kOverSurface = 2,
        kUnderSurface = 4,
        kAll = 7,
    };
};

// The layer slot of a surface in its container; each definition names its
// own (never 0). The game relies on these four.
struct ContainerSurfaceType {
    enum Type : int32_t {
        kScene = 1,
        kHud = 2,
        kZoomin = 3,
        kDialogue = 10,
    };
};

// Each class answers true for its own id and its bases' ids; every surface
// answers true for kBasicSurface.
struct SurfaceKind {
    enum Kind : int32_t {
        kBasicSurface = 0,
        kVisualItemSurface = 1,
        kGameplaySurface = 2,
        // Also the zoom-in button and code surfaces.
        kZoominSurface = 3,
        kImageOverlaySurface = 4,
        kBorderSurface = 5,
        kMainMenuSurface = 6,
        kDialogueSurface = 7,
        kMapSurface = 8,
        kNotebookSurface = 9,
        kHoPickSurface = 10,
        kHudSurface = 11,
        kConversationZoominSurface = 12,
        kChapterSurface = 13,
        kFlashSurface = 14,
        kPuzzleSurface = 15,
        kSimilaritySurface = 16,
        kPauseSurface = 17,
        kDifficultyChooserSurface = 18,
        kParalaxSurface = 19,
        kScrollingPuzzleSurface = 20,
        kJBSurface = 21,
        kMiniGameSurface = 22,
        kPipeSurface = 23,
        kAtomixSurface = 24,
        kTokenPlacingSurface = 25,
        kHiddenObjectGameplaySurface = 26,
        kBalloonSurface = 27,
        kStrategyGuideSurface = 28,
    };
};

}  // namespace lantern_works
