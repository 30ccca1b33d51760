#pragma once
// The timed search that ends a chapter: the scene scrolls by on its parallax
// layers while the player picks objects. A start request fades the door out
// and opens an intro; its close counts in with "ready" and "go"; the run
// lasts the scene timer or until the area has scrolled to its end. The
// evaluation follows, then the chapter tally, then the next chapter; its
// Restart, as each visit, puts the puzzle back as its first start found it.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "implementation/ParalaxSurface.h"
#include "implementation/SurfaceTypes.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

namespace lantern_works {

class ChapterTallyContent;
class DialogueContent;
class DialogueSurface;
class InfoContent;
class LwEffect;
class ScrollingPuzzleEvaluationContent;
class Sequencer;

class ScrollingPuzzleSurface : public ParalaxSurface, public ScrollingPuzzleServices {
public:
    static constexpr const char* kKind = "scrolling_puzzle_surface";

    explicit ScrollingPuzzleSurface(const KS50::str& surfaceRoot);
    ~ScrollingPuzzleSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // "scrolling_settings": "scene_timer" (default 60000), "placing_item",
    // "lua_on_end".
    void Initialize() override;
    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    // While running a press is kept for the layers' next update, the last one of a frame.
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void TimeUp() override;

    bool IsPuzzleRunning() override { return running; }
    void ResetParalax() override;
    void StartPlacement() override;
    void StopReadyGo() override;
    void ShowEvaluation() override;
    void ShowGoParticle() override;
    void TallyAfterEvaluation() override;

    uint32_t GetSceneTimer() const { return sceneTimer; }
    const KS50::str& GetPlacingItem() const { return placingItem; }
    const KS50::str& GetLuaOnEnd() const { return luaOnEnd; }
    bool IsIntroOpen() const { return introOpen; }
    bool IsResetPending() const { return resetPending; }
    ScrollingPuzzleEvaluationContent* GetEvaluation() const { return evaluation.get(); }
    ChapterTallyContent* GetTally() const { return tally.get(); }
    InfoContent* GetIntro() const { return intro.get(); }

private:
    typedef void (ScrollingPuzzleSurface::*AfterDialogue)();

    KS50::str ScreenName() const;
    void StartSequence();
    // The run's preparation: the inventory kept open, and opened when it holds something.
    void ShowInventoryToPlace();
    void OnDoorFaded(boost::shared_ptr<Sequencer> sequencer);
    void ShowIntro();
    void CountIn();
    void OnReadyGoEnded(boost::shared_ptr<Sequencer> sequencer);
    void StartRun();
    void ShowTally();
    void EndChapter();
    void OnRefilled();
    boost::shared_ptr<LwEffect> ShowMessageParticles(const char* file);
    // The dialogue layer's going hidden runs next, once, at the next update.
    void WatchDialogue(AfterDialogue next);
    void StopWatchingDialogue();
    void OnDialogueVisibility(SurfaceVisibility::Visibility visibility);
    void ShowDialog(const boost::shared_ptr<DialogueSurface>& dialogue, DialogueContent* content);
    // Lets go of a sequencer this surface listens to.
    void Release(boost::weak_ptr<Sequencer>& sequencer);

    uint32_t sceneTimer = 60000;
    KS50::str placingItem;
    KS50::str luaOnEnd;
    bool running = false;
    bool firstStartPending = true;
    bool resetPending = false;
    bool introOpen = false;
    bool firstUpdatePending = true;
    boost::shared_ptr<ScrollingPuzzleEvaluationContent> evaluation;
    boost::shared_ptr<InfoContent> intro;
    boost::shared_ptr<ChapterTallyContent> tally;
    boost::shared_ptr<LwEffect> readyEffect;
    boost::shared_ptr<LwEffect> goEffect;
    boost::weak_ptr<Sequencer> doorFade;
    boost::weak_ptr<Sequencer> readyGo;
    boost::weak_ptr<BasicSurface> watchedDialogue;
    AfterDialogue afterDialogue = nullptr;
    AfterDialogue dueAfterDialogue = nullptr;
    ParalaxAreaItem* refilledSource = nullptr;
};

}  // namespace lantern_works
