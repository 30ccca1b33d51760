#pragma once
// Everything drawable that one screen, dialog, HUD part or cursor defines in
// Lua: the dynamic textures of its folder, the visual items in one draw
// order (first drawn first), the item sets by name and the keyed animations
// attached to them. It draws back to front, finds the topmost item under a
// point, and updates sets, animations and particles once per frame on the
// clock that was current when it was made.
//
// Definition tables: "Textures" (see DynamicTexture.h) and "Items", whose
// entries are item entries plus "reference" (clone a set of a persistent
// manager), "mask" (an image table) and "insert_after" (an item name).
// Animation tables "<name>_animations" hold keyed animation entries.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

class EffectList;

class VisualItemManager {
public:
    typedef std::map<KS50::str, VisualItemSet*> SetMap;
    typedef std::list<VisualItem*> DrawList;
    typedef std::list<boost::shared_ptr<KeyedAnimation>> AnimationList;

    // Empty, on the clock stack's current clock.
    VisualItemManager();
    VisualItemManager(const VisualItemManager&) = delete;
    VisualItemManager& operator=(const VisualItemManager&) = delete;
    // Deletes every item and set.
    virtual ~VisualItemManager();

    // Reads table[name] when it is a table.
    template <class Table>
    void InitializeItems(Table& table, const KS50::str& name, const KS50::str& folder, int layers, bool disabled) {
        std::unique_ptr<KS50::TLuaTable> definition(GetSubtable(table, name));
        if (definition) LoadItems(*definition, folder, layers, disabled);
    }
    // Reads table[name .. "_animations"] when it is a table, from sequencer
    // reading 0.
    template <class Table>
    void InitializeItemAnimations(Table& table, const KS50::str& name, bool saveState, EffectList* effects) {
        std::unique_ptr<KS50::TLuaTable> list(GetSubtable(table, name + KS50::str("_animations")));
        if (list) LoadAnimations(*list, 0, saveState, effects);
    }
    // folder goes before every texture file name; layers >= 0 replaces the
    // visibility layers of every item read; disabled disables every set read.
    void LoadItems(KS50::TLuaTable& definition, const KS50::str& folder, int layers, bool disabled);
    // One "Items" entry; the first item it made.
    VisualItem* LoadItem(KS50::TLuaTable& entry, int layers, bool disabled);
    void LoadAnimations(KS50::TLuaTable& list, uint32_t initialReading, bool saveState, EffectList* effects);

    // Case-sensitive; a missing set is fatal unless mayBeMissing.
    VisualItemSet* GetSet(const KS50::str& name, bool mayBeMissing) const;
    const SetMap& GetSetMap() const { return sets; }
    // Takes the set; its items go in just under after's items, or on top.
    void AddSet(VisualItemSet* set, VisualItemSet* after);
    void AddSets(const SetMap& more);
    // A copy of the set named sourceName + suffix, drawn just under the
    // source or on top; null when there is no source.
    VisualItemSet* CloneSet(const KS50::str& sourceName, const KS50::str& suffix, bool afterSource);
    // Out of the lists without deleting anything.
    void RemoveSet(VisualItemSet* set);
    void DeleteSet(VisualItemSet* set);
    void DeleteAll();
    void ClearLists();
    VisualItemSet* FindSetOfItem(const VisualItem* item) const;
    // In name order; names shorter than the prefix or text go nowhere.
    // The prefix ignores ASCII case, the text does not.
    void CollectSetsByPrefix(VisualItemSetList& out, const KS50::str& prefix, VisualItemSetList* others) const;
    void CollectSetsContaining(VisualItemSetList& out, const KS50::str& text, VisualItemSetList* others) const;
    // The one set whose name holds text; none or several are fatal unless
    // mayBeMissing (then null).
    VisualItemSet* FindSetContaining(const KS50::str& text, bool mayBeMissing) const;
    // Disables the sets whose names hold "_rg_"; screens call it after loading.
    void DisableRegionSets();
    void FadeAllSets(bool fadeIn, int steps);
    // Lays the text of the first set's item out in the image of the
    // second's.
    void AdjustTextPosition(const KS50::str& textSetName, const KS50::str& regionSetName);

    const DrawList& GetDrawList() const { return drawList; }
    // Its place in the draw list; absent is fatal.
    uint32_t GetItemDrawIndex(const VisualItem* item) const;
    void RemoveItemFromDrawList(const VisualItem* item);
    // Just under other (absent is fatal), or at the bottom without other.
    void MoveItemAfter(VisualItem* item, const VisualItem* other);
    void MoveAll(const KS50::TVec2& by);
    void ResetPositions();
    KS50::TRect GetBoundingRect() const;

    // Nothing until every texture has loaded; a tiled item twice.
    void Draw(uint32_t layerMask, uint32_t flags);
    // The topmost item under the point; a protective item under the point
    // ends the search with nothing.
    VisualItem* HitTestItem(const KS50::TPoint& point, uint32_t flags);
    VisualItemSet* HitTestSet(const KS50::TPoint& point, uint32_t flags);
    // Flag 2 answers true at once.
    bool IsSetUnderPoint(const KS50::TPoint& point, uint32_t flags, const VisualItemSet* set);
    bool AreTexturesLoaded();
    const boost::shared_ptr<DynamicTextureInfo>& FindDynamicTexture(const KS50::str& name) const;
    const DynamicTextureVector& GetDynamicTextures() const { return dynamicTextures; }

    // Applies the animations' values to the sets, then advances the
    // animations and the particles; true when anything changed.
    bool Update();
    void AttachAnimationToSets(const VisualItemSetList& targets, AnimationType::Type type,
                               const boost::shared_ptr<KeyedAnimation>& animation);
    void OnAnimationAdded(boost::shared_ptr<KeyedAnimation> animation);
    void RemoveStoppedAnimations();
    // Moves every animation to the clock; the manager keeps its own.
    void SetAnimationsClock(ClockStack::ClockType type);
    const AnimationList& GetAnimations() const { return animations; }

private:
    void ListenTo(VisualItemSet& set);
    DrawList::iterator FindItemNamed(const KS50::str& name);
    // The items an entry makes: clones of a persistent manager's set, or one
    // read from the entry.
    std::vector<std::unique_ptr<VisualItem>> MakeEntryItems(KS50::TLuaTable& entry, const KS50::str& name);
    template <class Test>
    void CollectSets(VisualItemSetList& out, const KS50::str& text, VisualItemSetList* others, Test&& test) const;

    DynamicTextureVector dynamicTextures;
    bool texturesLoaded = false;
    DrawList drawList;
    SetMap sets;
    AnimationList animations;
    boost::shared_ptr<PausableClock> clock;
    uint32_t lastReading = 0;
};

// The managers of the persistent assets by name, which "reference" entries
// clone sets from. Empty until the game installs the real source.
typedef std::map<KS50::str, VisualItemManager*> PersistentManagerMap;
typedef PersistentManagerMap& (*PersistentManagersSource)();
// Returns the source installed before; null restores the empty map.
PersistentManagersSource SetPersistentManagersSource(PersistentManagersSource source);
PersistentManagerMap& GetPersistentManagers();

}  // namespace lantern_works
