#pragma once
// The paged rules book: each page a title and a picture with its caption,
// Previous and Next buttons and a page counter. The pages come from
// "dialog/specializations/rules/data.lua", read once when the book is built.
// Every showing starts at the first page.

#include <memory>
#include <vector>

#include "implementation/dialogs/RulesPage.h"
#include "implementation/dialogs/RulesPictureViewer.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class RulesContent : public UserInterfaceContent {
public:
    RulesContent();
    ~RulesContent() override;

    KS50::str GetTitle() override;
    void Initialize() override;
    void Activate() override;

    void ShowPage();
    // A missing button or label set is fatal.
    void SetNavigationShown(const KS50::str& buttonName, const KS50::str& labelSet, bool shown);
    void ReadPages(const KS50::TLuaTable& data);

    void OnPrev(const ItemButton::Ptr& button);
    void OnNext(const ItemButton::Ptr& button);

    size_t GetPageIndex() const { return index; }
    const std::vector<std::unique_ptr<RulesPage>>& GetPages() const { return pages; }
    RulesPictureViewer* GetViewer() const { return viewer.get(); }

private:
    void Turn(int by);

    size_t index = 0;
    std::unique_ptr<RulesPictureViewer> viewer;
    std::vector<std::unique_ptr<RulesPage>> pages;
};

}  // namespace lantern_works
