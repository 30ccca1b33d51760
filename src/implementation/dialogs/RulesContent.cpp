/*
 * Shows the rules as a book of pages, one at a time. Initialize reads the pages from a Lua file,
 * creates the picture viewer and the two navigation buttons, and then calls ShowPage. From then on
 * index is the only state that changes: Turn moves it, Activate sets it back to the first page,
 * and ShowPage redraws title, counter, picture and buttons from it.
 */
#include "implementation/dialogs/RulesContent.h"

#include "core/foundation/LogLine.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/MenuDialogCores.h"

namespace lantern_works {

namespace {

const char kDataFile[] = "dialog/specializations/rules/data.lua";
const char kViewer[] = "imagearea";

// A set without a first item is passed over silently.
void SetFirstText(VisualItemManager& manager, const char* set, const KS50::str& text) {
    if (VisualItem* item = manager.GetSet(set, false)->GetItem(0)) item->SetText(text);
}

}  // namespace

RulesContent::RulesContent() : UserInterfaceContent("dialog/specializations/rules/") {}

// The viewer's draw handler sits on an item of the manager: it goes first.
RulesContent::~RulesContent() {
    if (viewer) {
        // The viewer must still be alive here, since its region leads to the item that holds the
        // event. Freed without unsubscribing, it would leave the item with a handler to a dead
        // object.
        if (VisualItem* item = viewer->GetRegion().GetItem(0))
            Unsubscribe(item->drawEvent, new SimpleHandler<RulesPictureViewer>(viewer.get(), nullptr));
    }
    viewer.reset();
}

KS50::str RulesContent::GetTitle() { return Localize("rules@dlt@title"); }

// Pages are appended in the order of the array, which is the order they are turned in.
void RulesContent::ReadPages(const KS50::TLuaTable& data) {
    ForEachArrayTable(data,
                      [this](const KS50::TLuaTable& entry) { pages.push_back(RulesPage::Read(entry)); });
}

void RulesContent::Initialize() {
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    {
        // The table comes from this script, so everything needed is copied into pages inside the
        // block. The table, declared later, is destroyed before the script.
        KS50::TScript script;
        script.DoLuaString(KS50::str::getFormatted("data = dofile('%s')", kDataFile));
        std::unique_ptr<KS50::TLuaTable> data(script.GetGlobalTable("data"));
        if (data) ReadPages(*data);
    }
    // An empty book is logged but not fatal: ShowPage has a branch for it.
    if (pages.empty()) KS50::LogLine(KS50::str::getFormatted("The rules book %s has no pages", kDataFile));

    // Made before the first ShowPage, which uses the viewer without a null check.
    viewer.reset(new RulesPictureViewer(kViewer, manager));
    viewer->GetRegion().SetEnabled(false);
    viewer->SetImage(nullptr, KS50::str());
    // The region is disabled, but its item still raises the draw event in
    // its place in the draw order.
    if (VisualItem* item = viewer->GetRegion().GetItem(0))
        Subscribe(item->drawEvent,
                  new SimpleHandler<RulesPictureViewer>(viewer.get(), &RulesPictureViewer::Draw));

    manager.DisableRegionSets();
    manager.AdjustTextPosition("txtPrev", "rules_pr_buttonprevna");
    manager.AdjustTextPosition("txtNext", "rules_pr_buttonnextna");
    manager.AdjustTextPosition("txtTitle", "rules_rg_titlearea");
    manager.AdjustTextPosition("txtimageareatext", "rules_rg_textarea");
    manager.AdjustTextPosition("txtcounter", "rules_rg_counterarea");

    struct Navigation {
        const char* name;
        const char* stem;
        const char* animation;
        void (RulesContent::*handler)(const ItemButton::Ptr&);
    };
    const Navigation buttons[] = {
        {"PrevButton", "rules_pr_buttonprev", "rules_prevbutton_anim", &RulesContent::OnPrev},
        {"NextButton", "rules_pr_buttonnext", "rules_nextbutton_anim", &RulesContent::OnNext}};
    for (const Navigation& each : buttons) {
        // The stem "rules_pr_buttonprev" yields the pictures "rules_pr_buttonprevna",
        // "rules_pr_buttonprevdown" and "rules_pr_buttonprevmo".
        const KS50::str stem(each.stem);
        const ItemButton::Ptr button = AddItemButton(
            GetButtons(), each.name, true, manager, stem + "na", stem + "down", stem + "mo", KS50::str(),
            KS50::str(), new ParametricHandler<RulesContent, const ItemButton::Ptr&>(this, each.handler),
            KS50::str());
        button->SetHalfAnimationName(each.animation);
    }

    index = 0;
    // Comes last, because ShowPage raises a fatal error if either button or its label cannot be
    // found.
    ShowPage();
}

void RulesContent::Activate() {
    index = 0;
    ShowPage();
}

void RulesContent::ShowPage() {
    const RulesPaging paging = GetRulesPaging(index, pages.size());
    SetNavigationShown("PrevButton", "txtPrev", paging.previousShown);
    SetNavigationShown("NextButton", "txtNext", paging.nextShown);
    // The old picture goes first, so the early returns below leave the area empty and not showing
    // the previous page's picture.
    viewer->SetImage(nullptr, KS50::str());
    VisualItemManager& manager = GetItemManager();
    if (!paging.counterShown) {
        // A book without pages shows an empty page.
        SetFirstText(manager, "txtcounter", KS50::str());
        SetFirstText(manager, "txtTitle", KS50::str());
        return;
    }
    SetFirstText(manager, "txtcounter",
                 Localize("rules@dlc@counter", KS50::str::getFormatted("%d", paging.page),
                          KS50::str::getFormatted("%d", paging.pages)));
    // Relies on the counter being shown only when index is within pages; there is no further
    // check.
    const RulesPage& page = *pages[index];
    SetFirstText(manager, "txtTitle", page.title);
    // Only the first record of a page is shown. Its text reaches the viewer together with the
    // image, so a record without an image shows no text either.
    if (page.records.empty() || page.records.front()->image.byteLength() == 0) return;
    const RulesRecord& record = *page.records.front();
    Image* image = new Image();
    image->LoadFromFile(GetRootFolder() + record.image, KS50::str());
    viewer->SetImage(image, record.text);
}

// Switches a button and its caption together. Both are looked up before either is changed, and a
// missing one is fatal.
void RulesContent::SetNavigationShown(const KS50::str& buttonName, const KS50::str& labelSet, bool shown) {
    const ItemButton::Ptr button = FindButton(GetButtons(), buttonName, false);
    if (!button)
        RaiseFatalError(KS50::str::getFormatted("Can not locate button with name '%s'", buttonName.c_str()));
    VisualItemSet* label = GetItemManager().GetSet(labelSet, true);
    if (!label)
        RaiseFatalError(
            KS50::str::getFormatted("Can not locate title of the button with name '%s'", labelSet.c_str()));
    button->SetVisible(shown);
    label->SetEnabled(shown);
}

void RulesContent::Turn(int by) {
    PlayDialogSound("button_click2", 100);
    // Signed on purpose of the test below: from page index 0 a step of -1 gives -1 and is refused.
    // With three pages, a step from index 2 gives 3 and is refused as well. The click sounds in
    // either case.
    const int next = int(index) + by;
    // Hidden buttons take no clicks; a stray one stays on the page.
    if (next >= 0 && size_t(next) < pages.size()) index = size_t(next);
    ShowPage();
}

void RulesContent::OnPrev(const ItemButton::Ptr& /*button*/) { Turn(-1); }

void RulesContent::OnNext(const ItemButton::Ptr& /*button*/) { Turn(1); }

}  // namespace lantern_works
