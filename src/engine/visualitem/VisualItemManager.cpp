/*
 * Keeps a screen's items in one draw list, first drawn to last drawn, and groups the named ones
 * into sets that callers look up by name. Loading reads textures first, then items, which go into
 * the draw list and into the set of their name; animations are then attached to those sets and
 * come back to the manager through a set's event. Draw walks the list forwards and the hit search
 * walks it backwards, so the item drawn last is found first. The list and the map hold plain
 * pointers: DeleteAll frees the items through the list and the sets through the map, so taking
 * something out of either also takes it out of that clean-up. Update moves sets, animations and
 * particles on once per call.
 */
#include "engine/visualitem/VisualItemManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Common.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Image.h"

using KS50::str;
using KS50::TLuaTable;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

namespace lantern_works {

namespace {

// Stands in until a source is set, so that a lookup finds an empty map and the caller needs no
// null test.
PersistentManagerMap& NoPersistentManagers() {
    static PersistentManagerMap none;
    return none;
}

// Never null: SetPersistentManagersSource puts the empty source back when it is given null.
PersistentManagersSource gPersistentManagers = &NoPersistentManagers;

// An empty prefix matches every name. The casts matter because tolower is undefined for negative
// values, which bytes above 127 would be where char is signed.
bool StartsWithIgnoringCase(const str& name, const str& prefix) {
    const char* a = name.c_str();
    const char* b = prefix.c_str();
    for (int i = 0; i < prefix.byteLength(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A match at the very start gives position 0, so only a negative result counts as not found.
bool HoldsText(const str& name, const str& text) { return name.find(text) >= 0; }

// The item owns the mask and its images only point to it. Resetting frees the former mask, so the
// images must be given the new pointer straight away.
void SetMaskOfItem(VisualItem& item, Image* mask) {
    item.mask.reset(mask);
    for (Image* image : {item.image.get(), item.underImage.get(), item.overImage.get()})
        if (image) image->mask = mask;
}

}  // namespace

// Returns the source it replaces, so a caller can put it back later. Null selects the empty map.
PersistentManagersSource SetPersistentManagersSource(PersistentManagersSource source) {
    const PersistentManagersSource previous = gPersistentManagers;
    gPersistentManagers = source ? source : &NoPersistentManagers;
    return previous;
}

PersistentManagerMap& GetPersistentManagers() { return gPersistentManagers(); }

// Without a current clock the first reading is 0; otherwise the first Update counts its time from
// here.
VisualItemManager::VisualItemManager()
    : clock(GetClockStack()->GetCurrentClock()), lastReading(clock ? clock->GetTime() : 0) {}

VisualItemManager::~VisualItemManager() { DeleteAll(); }

// The textures come first because reading an item looks them up in dynamicTextures. Either table
// may be absent. Lua lists count from 1, hence the loop bounds. A negative layers leaves the
// visibility layers as they were read.
void VisualItemManager::LoadItems(TLuaTable& definition, const str& folder, int layers, bool disabled) {
    std::unique_ptr<TLuaTable> textures(GetSubtable(definition, "Textures"));
    if (textures) LoadDynamicTextures(dynamicTextures, *textures, folder);
    std::unique_ptr<TLuaTable> list(GetSubtable(definition, "Items"));
    if (!list) return;
    const unsigned length = list->GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> entry(list->GetTable(double(i)));
        if (!entry) RaiseFatalError("Malformed entry within item table");
        LoadItem(*entry, layers, disabled);
    }
}

// Gives one item read from the entry or, when the entry has a "reference" table, a copy of each
// filled slot of a set in a persistent manager. The copies take the entry's name and are all put
// at the one position x, y, which defaults to 0, 0. The result is empty when the referenced set
// has no filled slot.
std::vector<std::unique_ptr<VisualItem>> VisualItemManager::MakeEntryItems(TLuaTable& entry, const str& name) {
    std::vector<std::unique_ptr<VisualItem>> made;
    std::unique_ptr<TLuaTable> reference(GetSubtable(entry, "reference"));
    if (!reference) {
        made.emplace_back(new VisualItem());
        made.back()->ReadFromTable(entry, dynamicTextures);
        return made;
    }
    const str managerName = ReadString(*reference, "manager", str());
    const PersistentManagerMap& managers = GetPersistentManagers();
    const PersistentManagerMap::const_iterator manager = managers.find(managerName);
    // A manager that is registered but null is treated like an unknown one.
    if (manager == managers.end() || !manager->second)
        RaiseFatalError(str::getFormatted("Can not locate manager with name %s", managerName));
    const VisualItemSet* source = manager->second->GetSet(ReadString(*reference, "set", str()), false);
    const TVec2 at(float(ReadFiniteNumber(*reference, "x", 0, name)),
                   float(ReadFiniteNumber(*reference, "y", 0, name)));
    for (uint32_t i = 0; i < source->GetSize(); ++i) {
        // A slot nobody filled has nothing to copy.
        const VisualItem* original = source->GetItem(i);
        if (!original) continue;
        made.emplace_back(new VisualItem(*original));
        made.back()->name = name;
        made.back()->SetPosition(at);
    }
    return made;
}

// Returns the first item made, or null when a reference yielded none. The items stay in
// unique_ptrs while the entry is read and pass to the manager as plain pointers at the end. An
// item without a name joins no set, so layers and disabled do not reach it.
VisualItem* VisualItemManager::LoadItem(TLuaTable& entry, int layers, bool disabled) {
    const str name = ReadString(entry, "name", str());
    std::vector<std::unique_ptr<VisualItem>> made = MakeEntryItems(entry, name);
    if (made.empty()) return nullptr;

    std::unique_ptr<TLuaTable> maskTable(GetSubtable(entry, "mask"));
    if (maskTable) {
        // Each item needs a mask image of its own, because each one deletes its mask.
        for (const std::unique_ptr<VisualItem>& item : made) {
            Image* mask = new Image();
            // The item takes the mask before it is read, so an exception during the read would
            // still free it.
            SetMaskOfItem(*item, mask);
            mask->ReadFromTable(*maskTable, dynamicTextures, item->name);
        }
    }

    // From here on the draw list owns the items.
    const str insertAfter = ReadString(entry, "insert_after", str());
    DrawList::iterator at = drawList.end();
    if (insertAfter.length() != 0) {
        // The list inserts before the iterator, which stays valid throughout. With items a, b, c
        // and a list N, Z, naming N gives c, b, a, N, Z: c is inserted first, then b and a, each
        // directly before N.
        at = FindItemNamed(insertAfter);
        if (at == drawList.end())
            RaiseFatalError(
                str::getFormatted("Can not insert item %s after item %s", made.front()->name, insertAfter));
        // Each goes just under the named item, so they end up in reverse order.
        for (std::vector<std::unique_ptr<VisualItem>>::reverse_iterator it = made.rbegin(); it != made.rend(); ++it)
            drawList.insert(at, it->get());
    } else {
        for (const std::unique_ptr<VisualItem>& item : made) drawList.push_back(item.get());
    }
    std::vector<VisualItem*> items;
    for (std::unique_ptr<VisualItem>& item : made) items.push_back(item.release());

    const str& setName = items.front()->name;
    if (setName.length() != 0) {
        // A reference to the map slot: a new name creates a null slot, which the next line fills.
        // Entries with the same name therefore share one set, and layers and disabled then apply
        // to that whole set, including items from earlier entries.
        VisualItemSet*& set = sets[setName];
        if (!set) set = new VisualItemSet(setName);
        ListenTo(*set);
        for (VisualItem* item : items) set->PutItem(item);
        if (layers >= 0) SetVisibilityLayersOfItems(*set, uint32_t(layers));
        if (disabled) set->SetEnabled(false);
    }
    return items.front();
}

// Builds one animation per list element and attaches it to the sets the element names. "name" may
// be a single string or a list of strings. A single unknown name skips the element before anything
// is built; unknown names in a list are just left out.
void VisualItemManager::LoadAnimations(TLuaTable& list, uint32_t initialReading, bool saveState,
                                       EffectList* effects) {
    const unsigned length = list.GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> element(list.GetTable(double(i)));
        if (!element) RaiseFatalError("Malformed animation table entry");

        VisualItemSetList targets;
        std::unique_ptr<TLuaTable> names(GetSubtable(*element, "name"));
        if (names) {
            const unsigned count = names->GetLength();
            for (unsigned n = 1; n <= count; ++n)
                if (VisualItemSet* set = GetSet(names->GetString(double(n), str()), true)) targets.push_back(set);
        } else {
            VisualItemSet* set = GetSet(ReadString(*element, "name", str()), true);
            if (!set) continue;
            targets.push_back(set);
        }

        Sequencer::Ptr sequencer;
        const str parent = ReadString(*element, "parent_animation_sequencer", str());
        if (parent.length() != 0) {
            // Sharing the parent's sequencer ties this animation to the parent's timing. "paused"
            // is read only for a sequencer made here, so a child cannot pause its parent through
            // it.
            sequencer = AnimationRegistry::GetInstance().FindAnimation(parent, false)->GetSequencer();
        } else {
            sequencer = MakeBasicSequencerFromTable(*element, initialReading);
            if (element->GetBool("paused", false)) {
                sequencer->Start();
                sequencer->Pause();
            }
        }

        const str typeName = ReadString(*element, "type", str());
        const AnimationType::Type type = AnimationTypeFromString(typeName);
        const float framerate = float(ReadNumber(*element, "default_framerate", 30));
        const KeyedAnimation::Ptr animation =
            type == AnimationType::atAnimationExtended
                ? MakeExtendedAnimation(*element, sequencer, typeName, effects, framerate)
                : MakeKeyedAnimationFromTable(*element, sequencer, effects);
        animation->SetSaveState(saveState);
        // Reached when no name in a list had a set: the animation has been built, with any effects
        // it was given, but there is nothing to attach it to and its type goes unchecked.
        if (targets.empty()) continue;

        switch (type) {
            case AnimationType::atRotation:
                animation->SetPivot(SaturateToInt(ReadNumber(*element, "pivotx", -10000)),
                                    SaturateToInt(ReadNumber(*element, "pivoty", -10000)));
                break;
            case AnimationType::atAnimationExtended:
                animation->SetDefaultFramerate(framerate);
                break;
            // These types need no further settings. They are listed so that the default case
            // catches only types that cannot be attached; a new type has to be added here too.
            case AnimationType::atAnimation:
            case AnimationType::atPosition:
            case AnimationType::atScale:
            case AnimationType::atTransparency:
            case AnimationType::atTint:
            case AnimationType::atTexture:
                break;
            default:
                RaiseFatalError("Unknown animation type");
        }
        AttachAnimationToSets(targets, type, animation);
    }
}

// With mayBeMissing the caller gets null and must test for it; without it a missing set is a fatal
// error and the result needs no test.
VisualItemSet* VisualItemManager::GetSet(const str& name, bool mayBeMissing) const {
    const SetMap::const_iterator found = sets.find(name);
    if (found != sets.end()) return found->second;
    if (!mayBeMissing) RaiseFatalError(str::getFormatted("Set with name '%s' not found", name));
    return nullptr;
}

// The handler holds this manager's address, so a set that outlives the manager has to go through
// RemoveSet first.
void VisualItemManager::ListenTo(VisualItemSet& set) {
    Subscribe(set.animationAddedEvent,
              new ParametricHandler<VisualItemManager, boost::shared_ptr<KeyedAnimation>>(
                  this, &VisualItemManager::OnAnimationAdded));
}

// Gives the first match in draw order, so for a name shared by several items the one drawn
// earliest, or end() when there is none.
VisualItemManager::DrawList::iterator VisualItemManager::FindItemNamed(const str& name) {
    return std::find_if(drawList.begin(), drawList.end(), [&](const VisualItem* item) { return item->name == name; });
}

// Without after, the items go to the end of the list and are drawn on top. With it, they go
// directly before the first item bearing that set's name, and so are drawn under it. Slot order is
// kept: slots 0 and 1 added to X, N at N give X, 0, 1, N. The search is by item name, so the items
// of after must carry its name.
void VisualItemManager::AddSet(VisualItemSet* set, VisualItemSet* after) {
    DrawList::iterator at = drawList.end();
    if (after) {
        at = FindItemNamed(after->GetName());
        if (at == drawList.end()) RaiseFatalError(str::getFormatted("Could not find the set %s", after->GetName()));
    }
    for (uint32_t i = 0; i < set->GetSize(); ++i)
        if (VisualItem* item = set->GetItem(i)) drawList.insert(at, item);
    // Replaces an entry of the same name, so the name should be free; CloneSet checks that before
    // it calls.
    sets[set->GetName()] = set;
    ListenTo(*set);
}

void VisualItemManager::AddSets(const SetMap& more) {
    for (const SetMap::value_type& entry : more) AddSet(entry.second, nullptr);
}

// An unknown source gives null, while a name already in use is fatal. Cloning "door" with suffix
// "_2" makes "door_2". The new name has to be set before AddSet, which files the set under it.
VisualItemSet* VisualItemManager::CloneSet(const str& sourceName, const str& suffix, bool afterSource) {
    VisualItemSet* source = GetSet(sourceName, true);
    if (!source) return nullptr;
    const str newName = sourceName + suffix;
    if (sets.count(newName) != 0)
        RaiseFatalError(
            str::getFormatted("Trying to add allredy existing item by cloning %s %s", sourceName, suffix));
    VisualItemSet* set = VisualItemSet::Clone(*source, false);
    set->SetName(newName);
    AddSet(set, afterSource ? source : nullptr);
    return set;
}

// Only detaches: neither the set nor its items are freed, so the caller becomes responsible for
// both. Animations already in the manager's list stay there.
void VisualItemManager::RemoveSet(VisualItemSet* set) {
    if (!set) return;
    const SetMap::iterator found = sets.find(set->GetName());
    // Compares the pointer as well, so another set registered under the same name keeps its entry.
    if (found != sets.end() && found->second == set) sets.erase(found);
    // Relies on Contains, so the set must still hold its items at this point.
    drawList.remove_if([&](const VisualItem* item) { return set->Contains(item); });
    // A set that lives on elsewhere must not call back into this manager.
    Unsubscribe(set->animationAddedEvent,
                new ParametricHandler<VisualItemManager, boost::shared_ptr<KeyedAnimation>>(
                    this, &VisualItemManager::OnAnimationAdded));
}

// RemoveSet has to come first: it finds the items by asking the set, and afterwards the draw list
// no longer points to items about to be deleted.
void VisualItemManager::DeleteSet(VisualItemSet* set) {
    if (!set) return;
    RemoveSet(set);
    set->DeleteItems();
    set->StopAnimations();
    delete set;
}

// Items are freed through the draw list because those without a name belong to no set. An item
// taken off the list earlier is not freed by this loop.
void VisualItemManager::DeleteAll() {
    for (VisualItem* item : drawList) delete item;
    drawList.clear();
    for (const SetMap::value_type& entry : sets) delete entry.second;
    sets.clear();
}

// Forgets everything without deleting it, for when the items and sets belong to someone else. The
// destructor then finds nothing to free.
void VisualItemManager::ClearLists() {
    drawList.clear();
    sets.clear();
    animations.clear();
}

// Null for an item that is in no set, such as one loaded without a name.
VisualItemSet* VisualItemManager::FindSetOfItem(const VisualItem* item) const {
    for (const SetMap::value_type& entry : sets)
        if (entry.second->Contains(item)) return entry.second;
    return nullptr;
}

// Appends to both lists without clearing them. A name shorter than the text goes into neither:
// with "_rg_", a set called "abc" is missing from others too.
template <class Test>
void VisualItemManager::CollectSets(VisualItemSetList& out, const str& text, VisualItemSetList* others,
                                    Test&& test) const {
    for (const SetMap::value_type& entry : sets) {
        if (entry.first.byteLength() < text.byteLength()) continue;
        if (test(entry.first))
            out.push_back(entry.second);
        else if (others)
            others->push_back(entry.second);
    }
}

void VisualItemManager::CollectSetsByPrefix(VisualItemSetList& out, const str& prefix,
                                            VisualItemSetList* others) const {
    CollectSets(out, prefix, others, [&](const str& name) { return StartsWithIgnoringCase(name, prefix); });
}

void VisualItemManager::CollectSetsContaining(VisualItemSetList& out, const str& text,
                                              VisualItemSetList* others) const {
    CollectSets(out, text, others, [&](const str& name) { return HoldsText(name, text); });
}

// Asks for exactly one match. With mayBeMissing, null can mean either no match or several.
VisualItemSet* VisualItemManager::FindSetContaining(const str& text, bool mayBeMissing) const {
    VisualItemSetList found;
    CollectSetsContaining(found, text, nullptr);
    if (found.size() == 1) return found.front();
    if (mayBeMissing) return nullptr;
    if (found.empty()) RaiseFatalError(str::getFormatted("Can not find set which contains name %s", text));
    RaiseFatalError(
        str::getFormatted("Multiple occurences of substring %s found. Please give better identifier", text));
}

void VisualItemManager::DisableRegionSets() {
    VisualItemSetList regions;
    CollectSetsContaining(regions, "_rg_", nullptr);
    SetSetsEnabled(regions, false);
}

void VisualItemManager::FadeAllSets(bool fadeIn, int steps) {
    for (const SetMap::value_type& entry : sets) {
        if (fadeIn)
            entry.second->FadeIn(steps, false);
        else
            entry.second->FadeOut(steps);
    }
}

// Fits the text of the first set's first item to the image rectangle of the second set's first
// item. Both sets are looked up as optional so that the error can say which of the two was absent.
// An empty first slot in either changes nothing.
void VisualItemManager::AdjustTextPosition(const str& textSetName, const str& regionSetName) {
    const VisualItemSet* textSet = GetSet(textSetName, true);
    if (!textSet)
        RaiseFatalError(str::getFormatted(
            "Can not locate textual asset with name '%s' in adjust text position", textSetName));
    const VisualItemSet* regionSet = GetSet(regionSetName, true);
    if (!regionSet)
        RaiseFatalError(
            str::getFormatted("Can not locae region asset with name '%s' in adjust text position", regionSetName));
    VisualItem* text = textSet->GetItem(0);
    const VisualItem* region = regionSet->GetItem(0);
    if (text && region) text->SetTextRect(region->GetImageRect());
}

// 0 is the item drawn first. An item outside the list is a fatal error, not a special index.
uint32_t VisualItemManager::GetItemDrawIndex(const VisualItem* item) const {
    const DrawList::const_iterator found = std::find(drawList.begin(), drawList.end(), item);
    if (found == drawList.end()) RaiseFatalError("Did not find the after item!");
    return uint32_t(std::distance(drawList.begin(), found));
}

// The item is not freed and its set keeps it; an item that is not in the list is ignored.
void VisualItemManager::RemoveItemFromDrawList(const VisualItem* item) {
    const DrawList::iterator found = std::find(drawList.begin(), drawList.end(), item);
    if (found != drawList.end()) drawList.erase(found);
}

// Puts the item directly before other in the list, so it is drawn just under it; a null other puts
// it at the very bottom. Moving C with other A in A, B, C gives C, A, B. An item not yet listed is
// added. Passing the same item twice is fatal, since it has left the list by the time it is
// searched for.
void VisualItemManager::MoveItemAfter(VisualItem* item, const VisualItem* other) {
    drawList.remove(item);
    if (!other) {
        drawList.push_front(item);
        return;
    }
    const DrawList::iterator found = std::find(drawList.begin(), drawList.end(), other);
    if (found == drawList.end()) RaiseFatalError("Did not find the after item!");
    drawList.insert(found, item);
}

void VisualItemManager::MoveAll(const TVec2& by) {
    for (VisualItem* item : drawList) item->Move(by);
}

void VisualItemManager::ResetPositions() {
    for (VisualItem* item : drawList) item->ResetPosition();
}

// Covers main images only, so an item with just text, particles or under and over images does not
// count. With no main image at all the result is a default rectangle.
TRect VisualItemManager::GetBoundingRect() const {
    TRect result;
    bool any = false;
    for (const VisualItem* item : drawList) {
        if (!item->image) continue;
        const TRect rect = item->image->GetBoundingRect(false);
        // The first rectangle is taken as it is, so that the default one does not stretch the
        // union.
        result = any ? TRect::Union(result, rect) : rect;
        any = true;
    }
    return result;
}

// Nothing is drawn until the textures are loaded. A tiled item is drawn twice, at offset A and
// then at offset B, and keeps offset B afterwards.
void VisualItemManager::Draw(uint32_t layerMask, uint32_t flags) {
    if (!AreTexturesLoaded()) return;
    for (VisualItem* item : drawList) {
        if (item->tiled) {
            item->SetOffset(item->tileOffsetA);
            item->Draw(layerMask, true, flags);
            item->SetOffset(item->tileOffsetB);
        }
        item->Draw(layerMask, true, flags);
    }
}

// Returns the topmost item that accepts the point. A protective item that does not accept it is
// tested again with kHitUnselectable added, and a hit then ends the search with null: a protective
// panel over a button keeps the button from being returned.
VisualItem* VisualItemManager::HitTestItem(const TPoint& point, uint32_t flags) {
    for (DrawList::reverse_iterator it = drawList.rbegin(); it != drawList.rend(); ++it) {
        VisualItem* item = *it;
        if (item->HitTest(point, flags)) return item;
        if (!item->protective) continue;
        const uint32_t shielding = flags | VisualItem::kHitUnselectable;
        bool shields;
        if (item->tiled && item->image) {
            // Taken from the main image, hence the test for one above, and put back after both
            // tiles are tried so that the search leaves the item's offset unchanged.
            const TVec2 previous = item->image->offset;
            item->SetOffset(item->tileOffsetA);
            shields = item->HitTest(point, shielding);
            item->SetOffset(item->tileOffsetB);
            shields = item->HitTest(point, shielding) || shields;
            item->SetOffset(previous);
        } else {
            shields = item->HitTest(point, shielding);
        }
        if (shields) return nullptr;
    }
    return nullptr;
}

// Null when nothing is hit, and also when the item hit belongs to no set.
VisualItemSet* VisualItemManager::HitTestSet(const TPoint& point, uint32_t flags) {
    const VisualItem* item = HitTestItem(point, flags);
    return item ? FindSetOfItem(item) : nullptr;
}

// With kHitDisabled the answer is true before the point or the set is looked at. Otherwise a null
// set matches wherever HitTestSet finds none.
bool VisualItemManager::IsSetUnderPoint(const TPoint& point, uint32_t flags, const VisualItemSet* set) {
    if (flags & VisualItem::kHitDisabled) return true;
    return HitTestSet(point, flags) == set;
}

bool VisualItemManager::AreTexturesLoaded() { return CheckDynamicTextures(dynamicTextures, texturesLoaded); }

const boost::shared_ptr<DynamicTextureInfo>& VisualItemManager::FindDynamicTexture(const str& name) const {
    // The namespace is needed: the member's own name hides the free function.
    return lantern_works::FindDynamicTexture(dynamicTextures, name);
}

// Returns whether a set or a particle system reported a change; the animations updated here do not
// add to it. Using |= rather than || means that every set and item is updated even after one has
// reported a change.
bool VisualItemManager::Update() {
    bool changed = false;
    for (const SetMap::value_type& entry : sets) changed |= entry.second->Update();
    const uint32_t delta = TakeClockDelta(clock.get(), lastReading);
    // Done before the updates, so a stopped animation gets no further step from this list. One
    // that stops during this pass is dropped by the next call.
    RemoveStoppedAnimations();
    for (const boost::shared_ptr<KeyedAnimation>& animation : animations) animation->Update(false);
    for (VisualItem* item : drawList) changed |= item->UpdateParticles(int32_t(delta));
    return changed;
}

// The sets share one animation object rather than each getting a copy.
void VisualItemManager::AttachAnimationToSets(const VisualItemSetList& targets, AnimationType::Type type,
                                              const boost::shared_ptr<KeyedAnimation>& animation) {
    for (VisualItemSet* set : targets) set->AddAnimation(type, animation);
}

// An animation attached to several sets can be announced once for each. Keeping it only once means
// Update steps it once per call.
void VisualItemManager::OnAnimationAdded(boost::shared_ptr<KeyedAnimation> animation) {
    if (std::find(animations.begin(), animations.end(), animation) == animations.end())
        animations.push_back(animation);
}

void VisualItemManager::RemoveStoppedAnimations() {
    animations.remove_if([](const boost::shared_ptr<KeyedAnimation>& animation) { return animation->IsStopped(); });
}

// Affects only the animations listed now. Those added later keep their own clock, and so does the
// manager, whose clock times the particles.
void VisualItemManager::SetAnimationsClock(ClockStack::ClockType type) {
    for (const boost::shared_ptr<KeyedAnimation>& animation : animations) animation->SetClock(type);
}

}  // namespace lantern_works
