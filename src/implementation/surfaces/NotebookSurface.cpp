/*
 * Runs a paged book whose current page number lives in the game state, with page 0 as the index
 * and page n drawn from pages[n - 1]. The click handlers go through TurnToPage, which stores the
 * new number, starts a turn animation and fades the old contents out. The animation's end event
 * reaches OnTurnFinished, where UpdateButtons and ShowPage read the stored number again. Every
 * page is drawn into the same six text and six picture sets, so Initialize has to collect those
 * before the first ShowPage. The flag navigationEnabled marks the time between turns, while busy
 * keeps the pointer from the buttons.
 */
#include "implementation/surfaces/NotebookSurface.h"

#include <cstdlib>

#include "core/foundation/LogLine.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/ButtonBuilder.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

// ReadPage stores exactly this many texts, pictures and shifts for each page, and Initialize
// collects as many sets, so the loops over blocks can index all of them without a size check.
const int kBlocks = 6;
const int kFade = 25;
const int kArrowFade = 15;
const uint32_t kInfoDelayMs = 1000;
// The game state keeps 40 page flags and the right arrow looks one page
// beyond the current one.
const size_t kMostPages = 38;
// Chapter entries from 1 to this get the index arrow.
const long kLastArrowEntry = 11;
// These names both start the animations and find their end events, so a start and its handler have
// to use the same one.
const char kTurnRight[] = "TurnRight";
const char kTurnLeft[] = "TurnLeft";
const char kDiary[] = "diary";
const char kIndexPicture[] = "gui/diary_pages/images/diary_pages_pr_index";
const char kPicturesFolder[] = "gui/notebook_pages/images/";

void Play(const char* name) { PlaySoundFromDatabase(name, false, 1.0f, 0, 0); }

// Without a game state the answer is the index, the one page IsPageAvailable also allows in that
// case.
uint32_t CurrentPage() { return GameState::Exists() ? GameState::Instance().GetNotebookPage() : 0; }

// The button's name as a base-10 number; -1 when it is none.
long NumberOf(const KS50::str& name) {
    // strtol leaves end at the start when it finds no digits, and short of the terminator when
    // something follows them. So "12" gives 12, while "right", "3a" and an empty name give -1.
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    return end != name.c_str() && *end == '\0' ? number : -1;
}

void SetFirstText(VisualItemSet* set, const KS50::str& text) {
    if (VisualItem* item = set->GetItem(0)) item->SetText(text);
}

// The item is looked up before the image is made, so a set without items loads nothing and leaves
// no image without a receiver.
void SetFirstImage(VisualItemSet* set, const KS50::str& file) {
    VisualItem* item = set->GetItem(0);
    if (!item) return;
    Image* image = new Image();
    image->LoadFromFile(file, KS50::str());
    item->SetImage(image);
}

void Reveal(VisualItemSet* set, bool immediate) {
    if (immediate)
        set->SetEnabled(true);
    else
        set->FadeIn(kFade, true);
}

// Gives an empty pointer when the lookup finds no animation, so callers that pass true for
// mayBeMissing have to test the result.
Sequencer::Ptr TurnSequencer(const char* name, bool mayBeMissing) {
    KeyedAnimation::Ptr animation = AnimationRegistry::GetInstance().FindAnimation(name, mayBeMissing);
    return animation ? animation->GetSequencer() : Sequencer::Ptr();
}

}  // namespace

NotebookSurface::NotebookSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

NotebookSurface::~NotebookSurface() {
    // The end-event handlers point at this surface, so they have to come off while it still
    // exists. The lookup accepts a missing animation here, since a destructor must not fail over
    // one.
    if (AnimationRegistry::GetInstance().FindAnimation(kTurnRight, true)) SetTurnHandlers(false);
    pictureSets.clear();
    textSets.clear();
    pages.clear();
    buttons.clear();
}

bool NotebookSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kNotebookSurface || VisualItemSurface::IsKindOf(kind);
}

// The page number is the index into the flags, so with a game state even the index page needs its
// flag 0 set. Without a state only page 0 is available.
bool NotebookSurface::IsPageAvailable(uint32_t page) {
    if (!GameState::Exists()) return page == 0;
    const std::vector<uint32_t>& flags = GameState::Instance().GetNotebookPages();
    return page < flags.size() && flags[page] != 0;
}

// The name is how the button is found later: navigation buttons by word through FindButton,
// chapter entries by the number NumberOf reads from it. The handler keeps a plain pointer to this
// surface.
ItemButton::Ptr NotebookSurface::Add(const KS50::str& name, const KS50::str& normal, const KS50::str& pressed,
                                     const KS50::str& over, const char* hoverSound,
                                     void (NotebookSurface::*click)(const ItemButton::Ptr&)) {
    return AddButton(buttons, name, true, *GetVisualItemManager(), normal, pressed, over, KS50::str(),
                     hoverSound, new ParametricHandler<NotebookSurface, const ItemButton::Ptr&>(this, click),
                     KS50::str());
}

void NotebookSurface::Initialize() {
    VisualItemSurface::Initialize();
    VisualItemManager& manager = *GetVisualItemManager();
    manager.GetSet("notebook_rg_exitregion", false)->SetEnabled(false);
    manager.GetSet("notebook_rg_indexregion", false)->SetEnabled(false);
    manager.GetSet("notebook_pr_handbig", false)->SetScale(KS50::TVec2(0.5f, 0.5f));
    manager.GetSet("notebook_pr_handsmall", false)->SetScale(KS50::TVec2(0.5f, 0.5f));
    headingSet = manager.GetSet("notebook_txt_heading", false);
    struct Navigation {
        const char* name;
        const char* stem;
        void (NotebookSurface::*click)(const ItemButton::Ptr&);
    };
    // Two buttons lead to the index with the same click handler but different pictures.
    // UpdateButtons shows "indexglued" on the index page and "index" on the others.
    static const Navigation kNavigation[] = {
        {"right", "notebook_pr_naviright", &NotebookSurface::OnRightClicked},
        {"left", "notebook_pr_navileft", &NotebookSurface::OnLeftClicked},
        {"index", "notebook_pr_indexdeep", &NotebookSurface::OnIndexClicked},
        {"indexglued", "notebook_pr_indexglued", &NotebookSurface::OnIndexClicked},
        {"exit", "notebook_pr_naviback", &NotebookSurface::OnExitClicked},
    };
    for (const Navigation& entry : kNavigation) {
        const KS50::str stem(entry.stem);
        // The pressed and hover sets are named after the normal one: "notebook_pr_naviright" goes
        // with "notebook_pr_navirightcl" and "notebook_pr_navirightmo".
        Add(entry.name, stem, stem + "cl", stem + "mo", "diary_mouse_over", entry.click);
    }
    manager.GetSet("notebook_pr_defaultimage", false);
    // Set names count from 1 and the vectors from 0, so textSets[3] is "notebook_txt_content_4"
    // and pictureSets[4] is "notebook_rg_piccontent5".
    for (int i = 1; i <= kBlocks; ++i) {
        textSets.push_back(manager.GetSet(KS50::str::sprintf("notebook_txt_content_%i", i), false));
        pictureSets.push_back(manager.GetSet(KS50::str::sprintf("notebook_rg_piccontent%i", i), false));
    }
    // The centres are taken before anything moves the pictures; ShowPage puts a content page's
    // pictures back on them.
    for (VisualItemSet* set : pictureSets) {
        set->SetEnabled(false);
        pictureCentres.push_back(set->GetCenter());
    }
    indexArrow = manager.GetSet("notebook_pr_indexarrow", false);
    indexArrow->SetEnabled(false);
    // The pages come before UpdateButtons and ShowPage, because the chapter buttons must already
    // be in the list and a stored page other than the index is drawn from the page data.
    LoadPages();
    for (const ItemButton::Ptr& button : buttons) button->SetVisible(false);
    UpdateButtons();
    ShowPage(true);
    // These two lookups are made only for their check, with missing animations not accepted.
    // SetTurnHandlers would pass over a missing one silently, and then no end event would set
    // navigationEnabled again after a turn.
    TurnSequencer(kTurnRight, false);
    TurnSequencer(kTurnLeft, false);
    SetTurnHandlers(true);
}

// Adds or removes the same pair of handlers. For removal the handler carries a null method, so the
// object alone has to identify the subscription.
void NotebookSurface::SetTurnHandlers(bool subscribe) {
    for (const char* name : {kTurnRight, kTurnLeft}) {
        const Sequencer::Ptr sequencer = TurnSequencer(name, true);
        if (!sequencer) continue;
        GeneralSubscriber* handler = new ParametricHandler<NotebookSurface, Sequencer::Ptr>(
            this, subscribe ? &NotebookSurface::OnTurnFinished : nullptr);
        if (subscribe)
            Subscribe(sequencer->GetEndEvent(), handler);
        else
            Unsubscribe(sequencer->GetEndEvent(), handler);
    }
}

// Blocks the table leaves out are stored as empty strings instead of being skipped, which keeps
// the three vectors parallel. A page with only "txt_content_2" still gets six texts, with texts[1]
// filled.
void NotebookSurface::ReadPage(KS50::TLuaTable& entry) {
    DiaryPage page;
    page.heading = ReadString(entry, "heading", KS50::str());
    for (int i = 1; i <= kBlocks; ++i) {
        page.texts.push_back(ReadString(entry, KS50::str::sprintf("txt_content_%i", i), KS50::str()));
        const KS50::str picture = ReadString(entry, KS50::str::sprintf("pic_content_%i", i), KS50::str());
        page.pictures.push_back(picture);
        KS50::TVec2 shift;
        // The shift is read only for a block that has a picture, but one is stored either way, so
        // shifts[i] belongs to pictures[i].
        if (picture.byteLength() != 0) {
            shift.x = float(ReadNumber(entry, KS50::str::sprintf("pic_content_%i_shift_x", i), 0));
            shift.y = float(ReadNumber(entry, KS50::str::sprintf("pic_content_%i_shift_y", i), 0));
        }
        page.shifts.push_back(shift);
    }
    pages.push_back(page);
}

// Meant to run once, after the manager exists: ReadPage appends, so a second call would list the
// pages twice.
void NotebookSurface::LoadPages() {
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("notebook_surface");
    ForEachSubtable(*table, "notebook_pages", *this, &NotebookSurface::ReadPage, false);
    // Going over the limit is only logged. The extra pages stay in the list and get chapter
    // entries too.
    if (pages.size() > kMostPages)
        KS50::LogLine(KS50::str::sprintf("The notebook lists %u pages; those after page %u never show",
                                         unsigned(pages.size()), unsigned(kMostPages))
                          .c_str());
    VisualItemManager& manager = *GetVisualItemManager();
    // Here n is the page number, not the vector index: page 1 takes its heading from pages[0],
    // uses the set "notebook_txt_chapter1" and gets a button named "1", which OnChapterClicked
    // turns back into the page.
    for (size_t n = 1; n <= pages.size(); ++n) {
        const KS50::str set = KS50::str::sprintf("notebook_txt_chapter%i", int(n));
        Add(KS50::str::sprintf("%i", int(n)), set, set, set, "menu_mouse_over",
            &NotebookSurface::OnChapterClicked);
        SetFirstText(manager.GetSet(set, false),
                     Localize(pages[n - 1].heading, KS50::str(), KS50::str(), KS50::str()));
    }
}

// Works out visibility from the stored page and the page flags, so it has to run again after
// either changes or navigationEnabled does.
void NotebookSurface::UpdateButtons() {
    if (!navigationEnabled) {
        for (const ItemButton::Ptr& button : buttons) button->SetVisible(false);
        return;
    }
    const uint32_t current = CurrentPage();
    const bool index = current == 0;
    FindButton(buttons, "exit", true)->SetVisible(true);
    FindButton(buttons, "index", true)->SetVisible(!index);
    FindButton(buttons, "indexglued", true)->SetVisible(index);
    FindButton(buttons, "left", true)->SetVisible(!index);
    for (const ItemButton::Ptr& button : buttons) {
        // Navigation buttons have words for names, give -1 and keep what was set above. Chapter
        // entries show only on the index, and only for available pages.
        const long entry = NumberOf(button->GetName());
        if (entry > 0) button->SetVisible(index && IsPageAvailable(uint32_t(entry)));
    }
    // The right arrow needs some available page ahead, not necessarily the next one. On page 2 of
    // 5 with only page 4 available, the loop tries 3, then 4, and stops; on page 5 it does not run
    // and the arrow stays hidden.
    bool later = false;
    for (uint32_t page = current + 1; page <= pages.size() && !later; ++page) later = IsPageAvailable(page);
    FindButton(buttons, "right", true)->SetVisible(later);
}

void NotebookSurface::MovePages(const KS50::TVec2& delta) {
    // The index picture; its page offset folds into the new place.
    VisualItemSet* picture = pictureSets.size() > 4 ? pictureSets[4] : nullptr;
    // Before Initialize there are no picture sets, and the call does nothing.
    if (!picture) return;
    picture->SetPosition(picture->GetCenter() + delta);
    picture->SetOffset(KS50::TVec2(0, 0));
}

// ShowPage reveals the blocks a page uses but never hides the others, so a redraw without a
// fade-out needs this first. The heading is left alone because ShowPage always sets its text.
void NotebookSurface::ClearPage() {
    for (int i = 0; i < kBlocks; ++i) {
        textSets[i]->SetEnabled(false);
        pictureSets[i]->SetEnabled(false);
    }
}

void NotebookSurface::ShowPage(bool immediate) {
    Reveal(headingSet, immediate);
    const uint32_t current = CurrentPage();
    // Remembered so that Activate can tell whether the stored page has changed since this drawing.
    shownPage = current;
    // The index has fixed contents instead of a table entry: the fourth and sixth text blocks and
    // the fifth picture block.
    if (current == 0) {
        SetFirstText(headingSet, Localize("notebook@hdg@index"));
        VisualItemSet* picture = pictureSets[4];
        SetFirstImage(picture, kIndexPicture);
        picture->SetOffset(KS50::TVec2(0, 45));
        SetFirstText(textSets[3], Localize("notebook@pgc@index"));
        SetFirstText(textSets[5], Localize("notebook@pgc@index2"));
        for (VisualItemSet* set : {picture, textSets[3], textSets[5]}) Reveal(set, immediate);
        return;
    }
    SetFirstText(headingSet, KS50::str());
    // A stored page past the end of the table leaves an empty heading and no blocks.
    if (current > pages.size()) return;
    const DiaryPage& page = pages[current - 1];
    for (int i = 0; i < kBlocks; ++i) {
        if (page.texts[i].byteLength() != 0) {
            SetFirstText(textSets[i], Localize(page.texts[i]));
            Reveal(textSets[i], immediate);
        }
        if (page.pictures[i].byteLength() != 0) {
            SetFirstImage(pictureSets[i], KS50::str(kPicturesFolder) + page.pictures[i]);
            // Back to the centre taken in Initialize, which undoes any move by MovePages or an
            // earlier page, before this page's own shift is applied.
            pictureSets[i]->SetPosition(pictureCentres[i]);
            pictureSets[i]->SetOffset(page.shifts[i]);
            Reveal(pictureSets[i], immediate);
        }
    }
}

void NotebookSurface::TurnToPage(uint32_t target) {
    const uint32_t current = CurrentPage();
    if (target == current) return;
    const bool forward = current < target;
    // Signed and wider than the page number, so a step below page 0 gives -1 and ends the search
    // instead of wrapping around.
    int64_t page = target;
    // Unavailable pages are skipped in the direction of the turn: from page 2 toward 3, with 3
    // unavailable and 4 available, the turn lands on 4. When the search runs out of pages it
    // returns before anything has changed.
    while (!IsPageAvailable(uint32_t(page))) {
        page += forward ? 1 : -1;
        if (page < 0 || page > int64_t(pages.size())) return;
    }
    AnimationRegistry::GetInstance().StartAnimation(forward ? kTurnRight : kTurnLeft);
    Play("page_turn");
    navigationEnabled = false;
    // The state surely exists here. Without one the current page is 0 and no other page is
    // available, so the search above has already returned.
    GameState::Instance().SetNotebookPage(uint32_t(page));
    for (int i = 0; i < kBlocks; ++i) {
        textSets[i]->FadeOut(kFade);
        pictureSets[i]->FadeOut(kFade);
    }
    headingSet->FadeOut(kFade);
}

// Serves both directions, since the target is already in the game state. The flag has to be set
// before UpdateButtons, which would otherwise hide every button.
void NotebookSurface::OnTurnFinished(Sequencer::Ptr /*sequencer*/) {
    navigationEnabled = true;
    UpdateButtons();
    ShowPage(false);
}

void NotebookSurface::OnRightClicked(const ItemButton::Ptr& /*button*/) {
    Play("diary_click_page");
    const uint32_t current = CurrentPage();
    // From page 38 this still asks for page 39, the last of the 40 flags; from 39 it asks for
    // nothing.
    if (current <= kMostPages) TurnToPage(current + 1);
}

void NotebookSurface::OnLeftClicked(const ItemButton::Ptr& /*button*/) {
    Play("diary_click_page");
    const uint32_t current = CurrentPage();
    // The page is unsigned, so stepping back from 0 would wrap to a huge number.
    if (current != 0) TurnToPage(current - 1);
}

void NotebookSurface::OnIndexClicked(const ItemButton::Ptr& /*button*/) {
    Play("diary_click_page");
    TurnToPage(0);
}

void NotebookSurface::OnChapterClicked(const ItemButton::Ptr& button) {
    // A null button counts as no number: there is no turn, but the arrow still fades.
    const long page = button ? NumberOf(button->GetName()) : -1;
    if (page >= 0) TurnToPage(uint32_t(page));
    indexArrow->FadeOut(kFade);
}

void NotebookSurface::OnExitClicked(const ItemButton::Ptr& /*button*/) {
    Play("diary_click_page");
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        sequence->SwitchToScreen(sequence->GetPreviousScreen(), nullptr, true, KS50::str());
}

void NotebookSurface::Activate() {
    VisualItemSurface::Activate();
    HudLink& hud = FindHud();
    hud.HideHud();
    hud.SetHudMode(0);
    hud.ApplyHudMode();
    // Blocks the pointer until the first-visit test below has decided; only the branch without an
    // info window clears it again.
    busy = true;
    UpdateButtons();
    // The surface may outlive a visit: a page a script made available since
    // is drawn as the notebook opens, not the one drawn when it was left.
    if (navigationEnabled && shownPage != int64_t(CurrentPage())) {
        ClearPage();
        ShowPage(true);
    }
    GameState* state = GameState::Exists() ? &GameState::Instance() : nullptr;
    if (state && state->IsFirstVisit(state->GetLocationIndex(kDiary))) {
        // The buttons wait for the next activation, after the info window.
        infoWindow.Request(kDiary, scene_names::kNotebook);
    } else {
        busy = false;
    }
    hud.RequestInventory(false, true);
}

void NotebookSurface::Update() {
    VisualItemSurface::Update();
    infoWindow.Poll(kInfoDelayMs);
}

void NotebookSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    // A layer above takes the pointer from here on.
    LeaveButtons(buttons);
    infoWindow.Cancel();
}

void NotebookSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    if (handled) LeaveButtons(buttons);
    if (handled || busy) return;
    // Finds the button under the pointer; the index arrow then follows chapter entries, and goes
    // off at once when no button is hit.
    const ItemButton::Ptr hovered = UpdateButtonsHover(buttons, point);
    if (!hovered) {
        if (indexArrow->IsEnabled()) indexArrow->SetEnabled(false);
        return;
    }
    handled = true;
    const long entry = NumberOf(hovered->GetName());
    if (entry < 1 || entry > kLastArrowEntry) return;
    VisualItemSet* normal =
        GetVisualItemManager()->GetSet(KS50::str::sprintf("notebook_txt_chapter%i", int(entry)), false);
    // The arrow stands 40 units right of the entry's text, level with its middle: a right edge at
    // 300 puts it at 340.
    indexArrow->SetPosition(KS50::TVec2(float(normal->GetBoundingRect().right + 40), normal->GetCenter().y));
    // Fades in only from the disabled state, so further moves over the entries shift the arrow
    // without restarting the fade.
    if (!indexArrow->IsEnabled()) indexArrow->FadeIn(kArrowFade, true);
}

void NotebookSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    if (handled || busy) return;
    // A press counts as handled only when it hits a button, so a miss can still go to others.
    if (PressButtonAt(buttons, point)) handled = true;
}

void NotebookSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    if (handled || busy) return;
    ReleaseButtons(buttons, point);
}

void NotebookSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    LeaveButtons(buttons);
}

}  // namespace lantern_works
