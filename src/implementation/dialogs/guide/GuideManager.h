#pragma once
// The game window's tutorial guide: the guide entries of each screen, loaded
// from the "tooltips.lua" beside its definition, and the dispatch of the
// guide events to their trigger groups.

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <vector>

#include "implementation/SurfaceTypes.h"
#include "implementation/dialogs/guide/GuideLink.h"
#include "implementation/dialogs/guide/GuideWorld.h"

namespace lantern_works {

class BaseGuideEntry;
class BasicSurface;
class LogicalItem;
class PuzzleLogicalSequence;
class SurfaceContainer;

class GuideManager : public GuideLink {
public:
    // Nested names deeper than this are dropped (a name may raise itself).
    static const int kMaxGuideDepth = 16;

    // The container may be null (no surface events are followed then).
    GuideManager(SurfaceContainer* container, std::unique_ptr<GuideWorld> world);
    ~GuideManager() override;
    GuideManager(const GuideManager&) = delete;
    GuideManager& operator=(const GuideManager&) = delete;

    // GuideLink
    void LoadSurfaceEntries(const KS50::str& surfaceName) override;
    void DispatchTimeEvents() override;
    void ShowGuide(const KS50::str& name) override;
    void FollowLocationFlow() override;
    void FinishEntries(uint32_t kind) override;
    void FinishBalloonEntry(Balloon* balloon) override;

    void Dispatch(int event);
    void AddEntry(const KS50::str& surfaceName, BaseGuideEntry* entry);

    void OnSurfaceActivated(boost::shared_ptr<BasicSurface> surface);
    // Loads a surface's list if need be and makes it the current one.
    void ActivateList(const KS50::str& surfaceName);
    // A surface starting to go ends its own entries (the scene's: every
    // entry, and its list is dropped); one come in goes on with what is due
    // on its clock.
    void OnSurfaceVisibility(boost::shared_ptr<BasicSurface> surface,
                             SurfaceVisibility::Visibility visibility);
    // The flow's four events (2, 3, 5, 10).
    void OnItemStateChanged(LogicalItem* item);
    void OnMisplacedItemPlaced(LogicalItem* placement, LogicalItem* item);
    void OnItemClicked(LogicalItem* item);
    void OnClickableClicked(KS50::str name);

    // The context of the running event.
    const KS50::str& GetCurrentGuideName() const { return currentGuideName; }
    GuideItem GetEventItem() const { return eventItem; }
    GuideItem GetEventFirstItem() const { return eventFirstItem; }
    GuideItem GetEventSecondItem() const { return eventSecondItem; }
    GuideItem GetClickedItem() const { return clickedItem; }
    const KS50::str& GetClickedName() const { return clickedName; }
    GuideWorld& GetWorld() { return *world; }

    // The list of a surface, or null (for tests and the wiring).
    const std::vector<BaseGuideEntry*>* FindList(const KS50::str& surfaceName) const;
    bool HasCurrentList() const { return currentList != nullptr; }

private:
    struct EntryList {
        std::vector<BaseGuideEntry*> entries;
        // Set when the list is dropped while a dispatch walks it.
        bool dropped = false;
        ~EntryList();
    };
    typedef std::map<KS50::str, std::unique_ptr<EntryList>> ListMap;

    void DispatchList(int event, EntryList* list);
    // Every shown balloon that points into the scene goes.
    void FinishSceneBalloons();
    void DropList(const KS50::str& surfaceName);
    void TimeComeBack(BasicSurface& surface);
    void UnfollowLocationFlow();

    KS50::str currentGuideName;
    ListMap lists;
    EntryList* currentList = nullptr;
    EntryList* hudList = nullptr;
    SurfaceContainer* container;
    std::unique_ptr<GuideWorld> world;
    GuideItem eventItem = nullptr;
    GuideItem eventSecondItem = nullptr;
    GuideItem eventFirstItem = nullptr;
    GuideItem clickedItem = nullptr;
    KS50::str clickedName;

    // Lists dropped during a dispatch wait here until the outermost returns.
    std::vector<std::unique_ptr<EntryList>> droppedLists;
    int dispatchDepth = 0;
    int guideDepth = 0;
    bool depthLogged = false;
    PuzzleLogicalSequence* followedFlow = nullptr;
};

}  // namespace lantern_works
