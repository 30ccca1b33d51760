/*
 * Builds guide entries from Lua tables and shows or hides the balloons of those that have one.
 * CreateGuideEntry chooses the class by number and calls its Load, which reads the text, the sound
 * and the trigger groups; a balloon entry reads its position as well. Start and Finish set the
 * active flag, and a balloon entry also adds or hides its balloon through the GuideWorld. Entries
 * hold that world by reference, so it must outlive them.
 */
#include "implementation/dialogs/guide/BaseGuideEntry.h"

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"

namespace lantern_works {

namespace {

// The table at a key or index, owned here; null when there is none.
template <class Key>
std::unique_ptr<KS50::TLuaTable> TableAt(const KS50::TLuaTable& table, Key key) {
    return std::unique_ptr<KS50::TLuaTable>(table.GetTable(key));
}

}  // namespace

void BaseGuideEntry::Load(const KS50::TLuaTable& table) {
    text = table.GetString("TextualValueMac", KS50::str());
    // The first key wins; this one is read when that text is missing or empty.
    if (text.length() == 0) text = table.GetString("TextualValue", KS50::str());
    soundName = table.GetString("SoundName", KS50::str());
    if (auto start = TableAt(table, "StartTrigger")) LoadTriggerGroups(*start, startGroups, world);
    if (auto finish = TableAt(table, "FinishTrigger")) LoadTriggerGroups(*finish, finishGroups, world);
}

void LoadTriggerGroups(const KS50::TLuaTable& table, GuideTriggerGroups& groups, GuideWorld& world) {
    const unsigned count = table.GetLength();
    // Lua lists count from 1, so the last index is the length itself.
    for (unsigned i = 1; i <= count; ++i) {
        auto list = TableAt(table, static_cast<double>(i));
        // Skipping missing and empty lists keeps every group added here non-empty.
        if (!list || list->GetLength() == 0) continue;
        GuideTriggerGroup group;
        const unsigned size = list->GetLength();
        for (unsigned j = 1; j <= size; ++j) {
            auto trigger = TableAt(*list, static_cast<double>(j));
            // A gap among the triggers is fatal, unlike a gap among the groups, which is skipped
            // above.
            if (!trigger) RaiseFatalError("Can not recognize trigger type");
            group.emplace_back(CreateGuideTrigger(*trigger, world));
        }
        // Moved because a group holds unique_ptr elements, which cannot be copied.
        groups.push_back(std::move(group));
    }
}

BaseGuideEntry* CreateGuideEntry(const KS50::TLuaTable& table, GuideWorld& world) {
    std::unique_ptr<BaseGuideEntry> entry;
    // A table without "Publisher" counts as 1 and becomes a status entry.
    switch (SaturateToInt(table.GetNumber("Publisher", 1))) {
        case 1:
            entry.reset(new StatusGuideEntry(world));
            break;
        case 2:
            entry.reset(new ConversationGuideEntry(world));
            break;
        case 3:
            entry.reset(new BalloonGuideEntry(world));
            break;
        default:
            RaiseFatalError("Unknown publisher type!");
    }
    // Load is virtual, so a balloon entry also reads its position here. The entry is still held by
    // the unique_ptr; the caller takes ownership with the release below.
    entry->Load(table);
    return entry.release();
}

void BalloonGuideEntry::Load(const KS50::TLuaTable& table) {
    BaseGuideEntry::Load(table);
    auto position = TableAt(table, "Position");
    if (!position) RaiseFatalError("Can not parse position for givent balloon entry");
    assetName = position->GetString("AssetName", KS50::str());
    surface = SaturateToInt(position->GetNumber("Surface", 0));
    // Without this table the offset keeps its initial (0, 0).
    if (auto offset = TableAt(*position, "PositionOffset")) {
        positionOffset = KS50::TVec2(static_cast<float>(offset->GetNumber("x", 0)),
                                     static_cast<float>(offset->GetNumber("y", 0)));
    }
    misplacedItem = table.GetString("MisplacedItem", KS50::str());
    imperishable = table.GetBool("Imperishable", false);
}

void BalloonGuideEntry::Start() {
    active = true;
    const KS50::TVec2 at = world.PicturePosition(surface, assetName);
    // The offset is added while both values are floats, so their fractions combine before the
    // conversion to integers.
    const KS50::TPoint anchor(SaturateToInt(at.x + positionOffset.x), SaturateToInt(at.y + positionOffset.y));
    // A second Start without a Finish replaces the balloon; the old one is hidden before its
    // handle is overwritten.
    if (balloon) world.HideBalloon(balloon);
    balloon = world.AddBalloon(anchor, Localize(text), misplacedItem, imperishable);
    if (misplacedItem.length() != 0 && balloon) {
        const GuideItem item = world.FindItem(misplacedItem);
        // The arrow is on only for an item that is found and in state 1. The && keeps ItemState
        // from being asked about a missing item.
        world.SetBalloonArrow(balloon, item && world.ItemState(item) == 1);
    }
}

void BalloonGuideEntry::Finish() {
    active = false;
    if (balloon) world.HideBalloon(balloon);
    // Dropping the handle means a second Finish has nothing left to hide.
    balloon.reset();
}

}  // namespace lantern_works
