#pragma once
// The jigsaw: picture parts lie scattered and turned by quarter turns; the
// player drags a part or a group of joined parts, turns it with a click,
// joins it to its neighbours and drops parts on their slots. It is solved
// when every part lies upright in its slot. The measures live in
// JigsawRules; the parts are drawn by two render layers of the surface's
// items, the free ones over the placed ones.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>

#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TVector.h"
#include "engine/visualitem/Sequencer.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/surfaces/minigame/MiniGameCompletion.h"

namespace lantern_works {

class VisualItemSet;

class PuzzleSurface : public MiniGameSurface, public MiniGameCompletion::Host {
public:
    static constexpr uint32_t kMaxParts = 20;

    struct PuzzlePartInfo {
        VisualItemSet* slot = nullptr;
        VisualItemSet* part = nullptr;
        // From the centre of the group being dragged.
        KS50::TVec2 offset;
        // Quarter turns, 0 .. 3.
        uint32_t steps = 0;
        // 1 .. 20, from the name.
        uint32_t number = 0;
    };
    typedef std::list<VisualItemSet*> Group;

    explicit PuzzleSurface(const KS50::str& surfaceRoot);
    ~PuzzleSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Activate() override;
    void Update() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    // Shuffles every part again, placed ones too.
    void OnTimeOut() override;
    bool CheckAndFinish(bool skipped) override;
    void SolveAndSkip() override;

    // Scatters and turns every part, each a group of its own.
    void Shuffle();

    bool IsFinished() const { return finished; }
    const std::map<VisualItemSet*, PuzzlePartInfo>& GetParts() const { return parts; }
    const std::list<VisualItemSet*>& GetFreeParts() const { return freeParts; }
    const std::list<VisualItemSet*>& GetPlacedParts() const { return placedParts; }
    const std::list<Group>& GetGroups() const { return groups; }
    const Group* GetDraggedGroup() const { return dragged; }
    const Group* GetTurningGroup() const { return turning; }
    bool AreNeighbours(uint32_t m, uint32_t n) const;
    // The number after the first "part" of a part set's name; none from 1
    // to 20 is fatal, naming the set.
    static uint32_t ReadPartNumber(const KS50::str& name);
    // The drawn place of a part's or slot's picture.
    static KS50::TVec2 PicturePosition(const VisualItemSet& set, bool withOffset);
    // The part's one-part in-slot test.
    bool IsInSlot(const PuzzlePartInfo& info) const;
    const boost::shared_ptr<Sequencer>& GetTurningSequencer() const { return turningSequencer; }
    // The surface's own sound of the kind ("take", "rotate", "place",
    // "wrong") when the database has it, else the shared one.
    KS50::str GetSoundName(const char* kind) const;

    // Completion.
    KS50::str GetCompletionName() const override { return GetName(); }
    void RunBaseCheck(bool skipped) override { MiniGameSurface::CheckAndFinish(skipped); }
    bool TestBoard() override;
    void PrepareCompletion() override;
    KS50::str GetLuaOnEnd() const override { return luaOnEnd; }
    void SetFinished() override { finished = true; }

private:
    void ReadParts(KS50::TLuaTable& table);
    Group* GroupOf(VisualItemSet* part);
    KS50::TVec2 CentreOf(const Group& group) const;
    void ReturnToFree(const Group& group);
    // Holds the part at its steps' angle about its own position.
    void HoldRotation(PuzzlePartInfo& info);
    void StopTurning();
    // Into its slot, upright, in full colour, drawn with the placed parts.
    void Seat(PuzzlePartInfo& info);
    // Seats every loose part that passes the in-slot test (dropped turned on
    // its place, then turned upright there): what counts for the end is what
    // the player sees seated. True when one was seated.
    bool SeatPartsInPlace();
    bool SnapToSlot(Group& group);
    bool SnapToGroup(Group& group);
    void TurnGroup(Group& group);
    void OnTurnEnd(boost::shared_ptr<Sequencer> sequencer);
    void DrawFreeParts();
    void DrawPlacedParts();
    void PlaySurfaceSound(const char* kind, float volume);

    std::map<VisualItemSet*, PuzzlePartInfo> parts;
    bool neighbourhood[kMaxParts + 1][kMaxParts + 1] = {};
    std::list<VisualItemSet*> freeParts;
    std::list<VisualItemSet*> placedParts;
    std::list<Group> groups;
    Group* dragged = nullptr;
    Group* turning = nullptr;
    KS50::TPoint dragOffset;
    KS50::TVec2 pivot;
    uint32_t pressTime = 0;
    KS50::TPoint pressPoint;
    boost::shared_ptr<Sequencer> turningSequencer;
    VisualItemSet* plate = nullptr;
    KS50::str luaOnEnd;
    bool finished = false;
    KS50::TMersenneTwister generator;
};

}  // namespace lantern_works
