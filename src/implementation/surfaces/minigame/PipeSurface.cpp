/*
 * Keeps the pictures of a pipe board in step with its pieces and turns mouse input into moves. The
 * board reports its pieces through the listener calls, and each one gets an entry in visuals with
 * its cloned set and turning animation. A click changes the piece's rotation at once, while the
 * picture follows over later updates until SettlePieces puts it on the exact key. A press on the
 * valve hands the surface to MiniGameCompletion, which answers through the Host methods.
 * Initialize has to run before any input, since it creates the board and finds the valve.
 */
#include "implementation/surfaces/minigame/PipeSurface.h"

#include <cmath>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

using KS50::str;

namespace {

constexpr float kTwoPi = 6.2831853f;
// A quarter turn of the picture takes 300 ms; the keys a0 .. a3 hold the
// four rotations.
constexpr uint32_t kQuarterTurnMs = 300;

// Both the animation's keys and the seeks take their names from here, so the two always match.
// Rotation 3 gives "a3"; there is no key for 4 or above.
str RotationKey(uint32_t rotation) { return str::sprintf("a%u", rotation); }

}  // namespace

PipeSurface::PipeSurface(const str& surfaceRoot)
    : MiniGameSurface(surfaceRoot),
      resetQuestion(new SimpleHandler<PipeSurface>(this, &PipeSurface::ScramblePieces),
                    new SimpleHandler<PipeSurface>(this, &PipeSurface::ResetPipes)) {}

PipeSurface::~PipeSurface() {
    // The installed functions hold this pointer, so they go before the things they reach are torn
    // down.
    globals.Release();
    // Clearing here lets OnPieceDeleted still find its entries: visuals is declared after board
    // and so is destroyed before it. The board is null if Initialize never ran.
    if (board) board->Clear();
}

bool PipeSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kPipeSurface || MiniGameSurface::IsKindOf(kind);
}

void PipeSurface::Initialize() {
    MiniGameSurface::Initialize();
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("pipe_surface");
    std::unique_ptr<KS50::TLuaTable> pipes(GetSubtable(*table, "pipes"));
    if (!pipes) RaiseFatalError("Required subtable 'pipes' not found");
    boardConfig = PipeBoardConfig::Read(*pipes);
    luaOnEnd = boardConfig.luaOnEnd;
    // The table is given away here, so the board's settings have to be read from it first.
    SetConfig(std::move(table));

    // The board is handed this generator, so it is seeded before ResetPipes builds the first
    // layout.
    generator.Seed(NextSeed());
    VisualItemSetList templates;
    // The templates stay hidden; OnPieceCreated enables each clone it makes from them.
    visualItemManager->CollectSetsContaining(templates, "must", nullptr);
    SetSetsEnabled(templates, false);
    valve = visualItemManager->GetSet(GetName() + "_rg_valveregion", false);
    // The valve is a disabled region, which is why OnMouseDown passes kHitDisabled when testing
    // it.
    valve->SetEnabled(false);
    valve->SetSelectable(true);

    board.reset(new PipeBoard(boardConfig, generator, this));
    ResetPipes();

    globals.Install("ResetPipes", [this](lua_State*) {
        ResetPipes();
        return 0;
    });
    globals.Install("Reset", [this](lua_State*) {
        OnTimeOut();
        return 0;
    });
    AnimationRegistry::GetInstance().StartAnimation("bp_pipes_matrix");
}

void PipeSurface::ResetPipes() {
    finished = false;
    // Pieces made during the build take their clone suffix from this counter, so it goes back to
    // zero before Build and the names start again at "_0".
    cloneCounter = 0;
    board->Build();
}

void PipeSurface::OnPieceCreated(PipePiece& piece) {
    str name = GetName() + "_cl_pipemustr" + piece.GetTemplateWord();
    // The variant joins the name only for templates that have variants: word "x" with variant 2
    // ends in "pipemustrx2", without variants in "pipemustrx".
    if (piece.GetVariantCount() > 0) name = str::sprintf("%s%i", name.c_str(), int(piece.GetVariant()));
    VisualItemSet* set = visualItemManager->CloneSet(name, str::sprintf("_%i", int(cloneCounter)), true);
    if (!set) RaiseFatalError(str::sprintf("Set with name '%s' not found", name.c_str()));
    ++cloneCounter;
    set->SetPosition(KS50::TVec2(float(piece.GetX()), float(piece.GetY())));
    set->SetEnabled(true);
    set->SetSelectable(true);

    PieceVisual& visual = visuals[&piece];
    visual.set = set;
    visual.settled = true;
    visual.rotation = MakeTurnAnimation(set->GetName() + "_rotate_anim");
    set->AddAnimation(AnimationType::atRotation, visual.rotation);

    // The fade has a generator of its own, so its draw does not shift the sequence the board takes
    // from the shared one. The draw gives 0 to 10, hence fades of 500 to 900 ms in steps of 40,
    // and the pieces do not all appear together.
    KS50::TMersenneTwister fade;
    fade.Seed(NextSeed());
    set->AddAnimation(AnimationType::atTransparency,
                      MakeRampAnimation(uint32_t(fade.NextReal53() * 11) * 40 + 500));
    // The new animation stands at its start, so the piece's present rotation has to be shown
    // explicitly.
    ShowRotation(piece, visual);
}

KeyedAnimation::Ptr PipeSurface::MakeTurnAnimation(const str& name) {
    // The item set draws an angle a as a turn by -a, so the keys count down
    // for the picture to turn clockwise, as the piece's rotation does.
    KeyedAnimation::Key keys[5];
    for (uint32_t k = 0; k < 5; ++k) {
        keys[k].time = k * kQuarterTurnMs;
        keys[k].x = -90.0f * float(k);
        // The fifth key, at 1200 ms and -360 degrees, looks like "a0" and only closes the loop. It
        // has no name and no pause, so a turn from "a3" runs through it and stops at "a0".
        if (k < 4) {
            keys[k].name = RotationKey(k);
            keys[k].pauseList.push_back(name);
        }
    }
    return MakeKeyedAnimationWithPivot(keys, 5, KS50::TVec2(0, 0), 0,
                                       MakeBasicSequencer(4 * kQuarterTurnMs, 0, false, true), name);
}

void PipeSurface::OnPieceRotationSet(PipePiece& piece) {
    const auto found = visuals.find(&piece);
    // A rotation set before OnPieceCreated has made the entry is passed over here, since
    // OnPieceCreated shows the rotation itself.
    if (found != visuals.end()) ShowRotation(piece, found->second);
}

void PipeSurface::OnPieceDeleted(PipePiece& piece) {
    const auto found = visuals.find(&piece);
    if (found == visuals.end()) return;
    // The set is deleted first because its pointer lives in the entry that is erased next.
    visualItemManager->DeleteSet(found->second.set);
    visuals.erase(found);
}

void PipeSurface::ShowRotation(PipePiece& piece, PieceVisual& visual) {
    visual.rotation->SeekToKey(RotationKey(piece.GetRotation()));
    // With the sequencer paused the picture would not move by itself, so the animation and then
    // the set are updated by hand.
    visual.rotation->GetSequencer()->Pause();
    visual.rotation->Update(true);
    visual.set->Update();
}

VisualItemSet* PipeSurface::GetPieceSet(const PipePiece& piece) const {
    const auto found = visuals.find(&piece);
    return found == visuals.end() ? nullptr : found->second.set;
}

bool PipeSurface::IsSettled(const PipePiece& piece) const {
    const auto found = visuals.find(&piece);
    // A piece without a picture counts as settled, so nobody waits for it.
    return found == visuals.end() || found->second.settled;
}

// The piece holds its new rotation before the picture has moved, so a path check during the turn
// already sees the result. The resumed animation runs on to the next named key and pauses there.
void PipeSurface::TurnPiece(PipePiece& piece) {
    piece.Turn();
    const auto found = visuals.find(&piece);
    if (found == visuals.end()) return;
    found->second.rotation->GetSequencer()->Resume();
    found->second.settled = false;
}

void PipeSurface::SettlePieces() {
    for (auto& entry : visuals) {
        PieceVisual& visual = entry.second;
        // A paused sequencer means the picture has reached a key. If the piece was turned again
        // during that run, the key lags behind, and the seek brings the picture to the rotation
        // the piece really has.
        if (visual.settled || visual.rotation->GetSequencer()->IsRunning()) continue;
        visual.rotation->SeekToKey(RotationKey(entry.first->GetRotation()));
        visual.settled = true;
    }
}

void PipeSurface::Update() {
    MiniGameSurface::Update();
    SettlePieces();
    HudLink& hud = FindHud();
    if (hud.IsCounterPaused()) hud.ResumeCounter();
}

bool PipeSurface::HitsPiece(const PieceVisual& visual, const KS50::TPoint& point) const {
    VisualItem* item = visual.set->GetCurrentItem();
    if (!item || !item->image) return false;
    Image& image = *item->image;
    // The hit test takes the angle as a share of a full turn, so a quarter turn of 1.5708 radians
    // becomes 0.25.
    return image.HitTestTransformed(point, 0, image.GetPosition(false), image.GetScale(),
                                    item->rotation / kTwoPi);
}

void PipeSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    ShowGuide("MouseClick");
    if (finished) return;
    MiniGameSurface::OnMouseDown(point, handled);
    if (!valve->HitTest(point, VisualItem::kHitDisabled)) return;
    AnimationRegistry::GetInstance().StartAnimation("pipes_valve_rotate");
    PlaySoundFromDatabase("bp_pipes_turn_valve", false, 1.0f, 0, 0);
    // The path is checked on a valve press and not after each turn, so the player may pass through
    // wrong layouts freely.
    CheckAndFinish(false);
}

void PipeSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    if (finished || handled) return;
    MiniGameSurface::OnMouseUp(point, handled);
    // Every piece under the point turns, overlapping ones too.
    for (PipePiece* piece : board->GetPieces()) {
        const auto found = visuals.find(piece);
        if (found == visuals.end() || !HitsPiece(found->second, point)) continue;
        TurnPiece(*piece);
        PlaySoundFromDatabase("bp_pipes_turn_pipe", false, 1.0f, 0, 0);
    }
}

bool PipeSurface::CheckAndFinish(bool skipped) {
    return MiniGameCompletion::CheckAndFinish(MiniGameCompletion::kPipes, *this, skipped);
}

void PipeSurface::PrepareCompletion() {
    // The scheduled script calls the global installed in Initialize, so a solved board later gives
    // way to a fresh one and finished is cleared again.
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->ScheduleLuaCall("ResetPipes();", 6000, str(), true);
    TintTracedPath(0, 0, 1);
}

// Unlike a success this leaves finished alone. The scheduled "Reset" opens the reset question, and
// the path tried is tinted red.
void PipeSurface::OnBoardFailed() {
    ScriptHelper* helper = ScriptHelper::Current();
    if (helper) {
        helper->SpawnParticles(512, 307, ContainerSurfaceType::kScene, "particles/message_pathwrong.lua",
                               2000, 2000);
        helper->ScheduleLuaCall("Reset();", 1000, str(), true);
    }
    TintTracedPath(1, 0, 0);
}

// Colours the pieces on the board's traced path. Both ends of the animation have the same colour,
// so the tint is steady and does not fade.
void PipeSurface::TintTracedPath(float r, float g, float b) {
    const KS50::TVec3 color(r, g, b);
    for (PipePiece* piece : board->GetTracedPath()) {
        VisualItemSet* set = GetPieceSet(*piece);
        if (!set) continue;
        // A tint left from an earlier check would hide this one.
        set->RemoveAnimations(AnimationType::atTint);
        set->AddAnimation(AnimationType::atTint,
                          MakeLinearAnimation(color, color, MakeBasicSequencer(300, 0, false, false)));
    }
}

void PipeSurface::SolveAndSkip() {
    // The pieces have to be in place before the completion runs, so that it works on a solved
    // board.
    board->Solve();
    CheckAndFinish(true);
}

// Keeps the present pieces and changes just their rotations, where ResetPipes builds a new layout.
// The tints of a failed check are cleared on the way.
void PipeSurface::ScramblePieces() {
    for (PipePiece* piece : board->GetPieces()) {
        if (VisualItemSet* set = GetPieceSet(*piece)) {
            set->RemoveAnimations(AnimationType::atTint);
            set->SetColor(1, 1, 1, 1);
        }
        board->RandomRotation(*piece);
    }
}

void PipeSurface::OnTimeOut() { resetQuestion.Show("pipes@dtl@reset", "pipes@dlc@reset"); }

}  // namespace lantern_works
