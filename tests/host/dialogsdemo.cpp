/*
 * Shows one dialog at a time in the sample dialogue surface and logs where a script should find
 * known colours. Build loads the surface, makes the content for the name, loads its pictures and
 * shows it; Update and Draw then run the surface each frame, and Release takes everything down.
 * The surface and its content are kept in globals between these calls, with two flags for the
 * engine singletons Build had to create.
 */
#include "dialogsdemo.h"

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/CreditsContent.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/OptionsContent.h"
#include "implementation/dialogs/PremiumContent.h"
#include "implementation/dialogs/RulesContent.h"
#include "implementation/dialogs/ScoreContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"

using namespace KS50;
using namespace lantern_works;

namespace dialogs_demo {

namespace {

// The line breaks are explicit, so the text has three lines before any wrapping.
const char kThreeLines[] =
    "The notebook lies open on the desk.\nIts last page is folded at the corner.\nSomeone has been "
    "here before you.";

boost::shared_ptr<DialogueSurface> gSurface;
// Owns the content; the surface is given only a bare pointer to it.
std::unique_ptr<VisualItemContent> gContent;
// These flags are set only when this demo created the singleton, so Release leaves alone one that
// was there before.
bool gOwnSettings = false;
bool gOwnState = false;

// A screen would draw nothing until its pictures are in; the host waits instead.
void LoadPictures(VisualItemManager& manager) {
    // Textures whose load has already begun or ended are skipped, so calling this for both the
    // surface and the content does not load one twice.
    for (const boost::shared_ptr<DynamicTextureInfo>& info : manager.GetDynamicTextures())
        if (info->texture->GetLoadState() == TAsset::kNotLoaded) info->texture->Load();
}

// A point of the screen and the colour the sample data gives it there.
void LogPoint(const char* what, int x, int y, int red, int green, int blue) {
    std::printf("dialogs at %s %d %d %d %d %d\n", what, x, y, red, green, blue);
}

// Whole-number division: edges 20 and 120 give 70, and 20 and 121 give 70 as well.
TPoint CentreOf(const TRect& rect) {
    return TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// The set must exist and hold at least one item, as its first item is used without a test.
TRect RectOf(VisualItemContent& content, const char* set) {
    return content.GetItemManager().GetSet(set, false)->GetItem(0)->GetImageRect();
}

// The menu dialogs: what each must show where, once shown.
void LogMenuDialogPoints() {
    // The content's type, not the name given to Build, picks the points. The info, question and
    // credits contents have no branch of their own.
    if (OptionsContent* options = dynamic_cast<OptionsContent*>(gContent.get())) {
        // The check boxes' rectangles are relative to the dialog, so its origin is added to get
        // screen points.
        const TPoint& origin = options->GetOrigin();
        const TPoint box = CentreOf(options->GetFullScreenBox()->GetBox());
        LogPoint("fullscreen", origin.x + box.x, origin.y + box.y, 220, 210, 180);
        const TPoint mute = CentreOf(options->GetMuteBox()->GetBox());
        LogPoint("mute", origin.x + mute.x, origin.y + mute.y, 220, 210, 180);
        Slider& music = *options->GetMusicSlider();
        // The slider's top needs the origin too, but its knob and rail x are logged as they come.
        // The rail point lies 6 pixels inside the rail's end.
        const int railY = origin.y + music.GetBox().top + 8;
        LogPoint("knob", int(music.GetKnobX()), railY, 200, 170, 90);
        LogPoint("rail", int(music.GetRailEnd()) - 6, railY, 90, 70, 40);
    } else if (ScoreContent* scores = dynamic_cast<ScoreContent*>(gContent.get())) {
        const TRect rank = RectOf(*scores, "score_rg_titleindex");
        // Rows are 30 pixels high and start 30 below the title's top; the point is mid-row. Row 3
        // is logged at top + 135 with the odd rows' darker colour, 170 160 130.
        for (int row = 0; row < 10; ++row) {
            const bool odd = row % 2 == 1;
            const std::string what = "row" + std::to_string(row);
            LogPoint(what.c_str(), rank.left + 3, rank.top + 30 + 30 * row + 15, odd ? 170 : 200,
                     odd ? 160 : 190, odd ? 130 : 160);
        }
        // The ten rows end at top + 330, so this point is 2 pixels below them.
        LogPoint("rule", rank.left + 100, rank.top + 30 + 300 + 2, 40, 40, 40);
    } else if (RulesContent* rules = dynamic_cast<RulesContent*>(gContent.get())) {
        const TPoint picture = CentreOf(RectOf(*rules, "rules_rg_imagearea"));
        // The first page's ground inside the magnifier's ring.
        LogPoint("picture", picture.x, picture.y, 90, 110, 80);
    } else if (PremiumContent* bonus = dynamic_cast<PremiumContent*>(gContent.get())) {
        for (const char* lock : {"premium_content_pr_puzzlelock1", "premium_content_pr_boardlock10"}) {
            const TPoint at = CentreOf(RectOf(*bonus, lock));
            LogPoint(lock, at.x, at.y, 150, 40, 40);
        }
    }
}

// The menu dialogs over the settings, the score table and a game state
// that has not been played to the end.
VisualItemContent* MakeMenuDialog(const char* name) {
    // The caller owns the dialog returned. The settings are created before the options dialog and
    // the game state before the bonus one, so each is there when its dialog is constructed.
    if (std::strcmp(name, "options") == 0) {
        if (!Settings::Instance()) {
            Settings::Create();
            gOwnSettings = true;
        }
        return new OptionsContent();
    }
    if (std::strcmp(name, "rules") == 0) return new RulesContent();
    if (std::strcmp(name, "score") == 0) return new ScoreContent();
    if (std::strcmp(name, "credits") == 0) return new CreditsContent();
    if (std::strcmp(name, "bonus") == 0) {
        if (!GameState::Exists()) {
            GameState::Create(0);
            gOwnState = true;
        }
        return new PremiumContent();
    }
    // Also the answer for an unknown name, which makes Build fall back to the question.
    return nullptr;
}

}  // namespace

// Expects no dialog from an earlier call: Release should come between two builds, or the old
// content would be deleted while the old surface's pointer to it is still in use.
void Build(const char* name) {
    gSurface = boost::make_shared<DialogueSurface>("surfaces/dialogue/");
    gSurface->SetName("dialogue");
    gSurface->SetRectangle(TRect(0, 0, 1024, 768));
    gSurface->LoadRecursive();
    LoadPictures(*gSurface->GetVisualItemManager());
    if (std::strcmp(name, "info") == 0) {
        InfoContent* info = new InfoContent();
        // Ownership passes to gContent before Initialize, so the content is not leaked if a later
        // step throws.
        gContent.reset(info);
        info->Initialize();
        info->SetCaption(Localize("dialogue@ttl@sample"));
        info->SetPortrait("notebook.png");
        info->SetText(kThreeLines);
        // Comes last, once the text and the portrait it is laid out with are set.
        info->LayoutText();
    } else if (VisualItemContent* menuDialog = MakeMenuDialog(name)) {
        gContent.reset(menuDialog);
        menuDialog->Initialize();
    } else {
        // Reached by "yesno" and by any name not matched above; the log line below still prints
        // the name as given.
        YesNoContent* question = new YesNoContent();
        gContent.reset(question);
        question->Initialize();
        question->SetText(Localize("common_exit@dlc@question"));
    }
    // Done after the content is set up and before it is shown, so the first frame does not lack
    // its pictures.
    LoadPictures(gContent->GetItemManager());
    gSurface->ShowContent(gContent.get());
    gSurface->SetVisibility(SurfaceVisibility::kShown);
    // Read back after showing the content, so the log has the surface's current rectangle and not
    // merely the one set above.
    const TRect& rect = gSurface->GetRectangle();
    std::printf("dialogs %s %d %d %d %d\n", name, rect.left, rect.top, rect.right, rect.bottom);
    if (InfoContent* info = dynamic_cast<InfoContent*>(gContent.get())) {
        std::printf("dialogs portrait %d %d\n", int(info->GetPortraitPosition().x),
                    int(info->GetPortraitPosition().y));
    }
    LogMenuDialogPoints();
    std::fflush(stdout);
}

void Update() {
    if (gSurface) gSurface->Update();
}

void Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    // When BeginDraw refuses the frame, EndDraw is not called either.
    if (!gSurface || !renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        // The inner block ends the scope object's life before EndDraw.
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            renderer->FillRect(kScreenRect, TVec4(0.4f, 0.4f, 0.4f, 1.0f), boost::shared_ptr<TTexture>());
            gSurface->Render(RenderType::kAll);
        }
    }
    renderer->EndDraw(true);
}

// The host calls this at shutdown even if Build never ran, so it must cope with empty pointers and
// unset flags.
void Release() {
    // The surface lets go of the content before the content is deleted on the next line.
    if (gSurface) gSurface->ShowContent(nullptr);
    gContent.reset();
    gSurface.reset();
    ScoreTable::Destroy();
    if (gOwnState) GameState::Destroy();
    if (gOwnSettings) Settings::Destroy();
    gOwnState = gOwnSettings = false;
    // The shared registry and clocks go after the surface and content that may use them. The
    // effects demo's Release destroys them too, so a repeated call must be harmless.
    AnimationRegistry::Destroy();
    ClockStack::Destroy();
}

}  // namespace dialogs_demo
