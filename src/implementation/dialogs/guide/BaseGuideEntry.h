#pragma once
// A guide entry: a text, how it is shown, and the trigger groups that start
// and finish it. Status and conversation entries only set their active flag;
// a balloon entry shows a balloon at a picture of a screen.

#include <memory>
#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "implementation/dialogs/guide/GuideTrigger.h"

namespace lantern_works {

typedef std::vector<std::unique_ptr<GuideTrigger>> GuideTriggerGroup;
typedef std::vector<GuideTriggerGroup> GuideTriggerGroups;

class BaseGuideEntry {
public:
    explicit BaseGuideEntry(GuideWorld& world) : world(world) {}
    virtual ~BaseGuideEntry() = default;
    virtual void Load(const KS50::TLuaTable& table);
    virtual int Kind() const = 0;
    GuideTriggerGroups& GetStartGroups() { return startGroups; }
    GuideTriggerGroups& GetFinishGroups() { return finishGroups; }
    virtual void Start() { active = true; }
    virtual void Finish() { active = false; }

    bool IsActive() const { return active; }
    const KS50::str& GetText() const { return text; }
    const KS50::str& GetSoundName() const { return soundName; }

protected:
    GuideWorld& world;
    bool active = false;
    KS50::str text;
    KS50::str soundName;
    GuideTriggerGroups startGroups;
    GuideTriggerGroups finishGroups;
};

// Appends a group for each non-empty list of trigger tables.
void LoadTriggerGroups(const KS50::TLuaTable& table, GuideTriggerGroups& groups, GuideWorld& world);

// The entry of the table's "Publisher"; an unknown one is fatal.
BaseGuideEntry* CreateGuideEntry(const KS50::TLuaTable& table, GuideWorld& world);

class StatusGuideEntry : public BaseGuideEntry {
public:
    using BaseGuideEntry::BaseGuideEntry;
    int Kind() const override { return 1; }
};

class ConversationGuideEntry : public BaseGuideEntry {
public:
    using BaseGuideEntry::BaseGuideEntry;
    int Kind() const override { return 1; }
};

class BalloonGuideEntry : public BaseGuideEntry {
public:
    using BaseGuideEntry::BaseGuideEntry;
    void Load(const KS50::TLuaTable& table) override;
    int Kind() const override { return 3; }
    void Start() override;
    void Finish() override;

    const GuideBalloon& GetBalloon() const { return balloon; }
    const KS50::str& GetAssetName() const { return assetName; }
    int GetSurface() const { return surface; }
    const KS50::TVec2& GetPositionOffset() const { return positionOffset; }
    const KS50::str& GetMisplacedItem() const { return misplacedItem; }
    bool IsImperishable() const { return imperishable; }

private:
    GuideBalloon balloon;
    KS50::str assetName;
    int surface = 0;
    KS50::TVec2 positionOffset{0, 0};
    KS50::str misplacedItem;
    bool imperishable = false;
};

}  // namespace lantern_works
