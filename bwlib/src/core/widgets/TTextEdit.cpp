/*
 * Edits one line of text and keeps the base class's graphic showing it. mText and mCaret hold the
 * real state; UpdateDisplay builds from them the string to show, with stars or a caret marker, and
 * hands it to TText::SetText. Typed characters come in through OnChar, and caret movement, forward
 * deletion and pasting through OnKeyDown. Entries under the same modal window share one vector,
 * found by TextSpider in Register, and Tab walks it.
 */
#include "core/widgets/TTextEdit.h"

#include <algorithm>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/TClock.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "core/text/TTextGraphic.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {

namespace {

constexpr int kKeyV = 'V';
constexpr int kKeyZ = 'Z';

bool OnlyShift(int modifiers) { return (modifiers & ~kModifierShift) == 0; }

// The text without the characters listed in ignore and without controls.
str Cleaned(const str& text, const str& ignore) {
    str out;
    for (int i = 0; i < text.length(); ++i) {
        const int c = text.charAt(i);
        if (c >= 32 && ignore.find(c) < 0) out += c;
    }
    return out;
}

}  // namespace

TWindow* TTextEdit::Create() { return new TTextEdit(); }

TTextEdit::TTextEdit() : TText(false), mBlinkClock(TClock::Create()) {
    mBlinkClock->Resume();
    AddConstructionFlags(kWindowFocusable);
}

bool TTextEdit::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TTextEdit>() || TText::IsKindOf(id); }

bool TTextEdit::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TTextEdit::~TTextEdit() {
    // The others hold the same vector of plain pointers, so this one must be taken out before it
    // goes.
    if (mGroup) mGroup->erase(std::remove(mGroup->begin(), mGroup->end(), this), mGroup->end());
    mGroup.reset();
    StopTimer();
}

bool TTextEdit::OnAdded() {
    Register();
    return true;
}

void TTextEdit::Init(TWindowStyle* style) {
    Register();
    if (!style) {
        TText::Init(style);
        return;
    }
    // Read before the base Init, which reaches SetText and so UpdateDisplay; the first display of
    // a password then already has stars.
    mPassword = style->GetBool("password", false);
    const int length = style->GetInt("length", 10);
    const str ignore = style->GetString("ignore", str());
    mUtf8 = style->GetBool("utf8", true);
    TWindowManager* manager = TWindowManager::GetInstance();
    // Lookup is off while the base Init runs, so the label is not taken as a string table key; the
    // former setting is put back after it.
    const bool lookup = manager && manager->SetStringLookup(false);
    TText::Init(style);
    if (manager) manager->SetStringLookup(lookup);
    mMaxLength = length;
    mIgnore = ignore;
    // For a window of no size the base made no graphic and set no text, so the label is stored
    // here.
    SetText(style->GetString("label", str()));
}

void TTextEdit::Draw() {
    Register();
    TText::Draw();
}

bool TTextEdit::OnTimer() {
    UpdateDisplay();
    return true;
}

void TTextEdit::OnFocus(TWindow* previous) {
    (void)previous;
    mFocused = true;
}

void TTextEdit::OnFocusLost() { mFocused = false; }

void TTextEdit::SetText(const str& text) {
    mText = text;
    mCaret = mText.length();
    UpdateDisplay();
}

bool TTextEdit::AcceptInput(int kind, int character) {
    switch (kind) {
        case kInsert:
            // The limit is checked before the character goes in, so with a limit of 10 the tenth
            // is taken and the eleventh refused.
            if (mText.length() < mMaxLength && GetGraphic() &&
                GetGraphic()->HasGlyph(static_cast<uint32_t>(character), true))
                return true;
            AcceptInput(kRefused, character);
            return false;
        case kMoveOrDelete:
        case kPaste:
            return true;
        default:
            return false;
    }
}

void TTextEdit::Register() {
    // A group means it has joined already, so repeated calls neither restart the timer nor add the
    // entry twice.
    if (mGroup) return;
    TModalWindow* modal = GetModalParent();
    if (!modal) return;
    SetTimer(kBlinkTimerMs, 1);
    TextSpider spider(this);
    modal->ApplySpider(&spider, false);
    mGroup = spider.GetFound();
    if (!mGroup) mGroup.reset(new std::vector<TTextEdit*>());
    mGroup->push_back(this);
}

void TTextEdit::UpdateDisplay() {
    str shown;
    if (mPassword) {
        for (int i = 0; i < mText.length(); ++i) shown += '*';
    } else {
        shown = mText;
    }
    TWindowManager* manager = TWindowManager::GetInstance();
    if (manager && manager->GetFocus() == this) {
        // The clock runs in rounds of 800 ms: the caret is hidden up to 400 and shown from 401 to
        // 799.
        const bool phase = mBlinkClock->GetTime() % (2 * kBlinkPhaseMs) > kBlinkPhaseMs;
        if (phase != mCaretShown) {
            mCaretShown = phase;
            InvalidateScreen();
        }
        // With "abcd" and the caret at 2 this gives "ab<cursor>cd". One star stands for each
        // character, so mCaret fits a password too.
        if (mCaretShown) shown = shown.substr(0, mCaret) + str("<cursor>") + shown.substr(mCaret);
    }
    TText::SetText(shown);
}

void TTextEdit::FocusNextEntry() {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!mGroup || !manager) return;
    const std::vector<TTextEdit*> group = *mGroup;
    const auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end()) return;
    const size_t index = static_cast<size_t>(at - group.begin());
    // Starts after this entry and wraps round: from index 2 of three it tries 0, then 1, and never
    // itself.
    for (size_t step = 1; step < group.size(); ++step) {
        TTextEdit* next = group[(index + step) % group.size()];
        if (next->IsReachable()) {
            manager->SetFocus(next);
            return;
        }
    }
}

void TTextEdit::Post() {
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->PostMessage(new TMessage(TMessage::kTextEditChanged, GetName(), this));
}

bool TTextEdit::OnChar(const str& text) {
    const int c = text.charAt(0);
    switch (c) {
        case kKeyEscape:
            return false;
        case kKeyEnter:
            if (!AcceptInput(kReturn, c)) return false;
            break;
        case kKeyTab:
            // AcceptInput as written here refuses kTab, so Tab moves the focus; an override that
            // accepts it gets the change message instead.
            if (!AcceptInput(kTab, c)) {
                FocusNextEntry();
                return false;
            }
            break;
        case kKeyBackspace:
            if (mCaret == 0) return AcceptInput(kRefused, c);
            if (!AcceptInput(kMoveOrDelete, c)) return false;
            mText.erase(mCaret - 1, 1);
            --mCaret;
            break;
        default:
            // Controls are swallowed.
            if (c < 32) break;
            if (c >= 128 && !mUtf8 && !mPassword) return false;
            // An ignored character leaves the text alone but counts as handled, so
            // kTextEditChanged is still posted.
            if (mIgnore.find(c) >= 0) break;
            if (!AcceptInput(kInsert, c)) return false;
            mText.insert(mCaret, str(c));
            ++mCaret;
            break;
    }
    UpdateDisplay();
    Post();
    return true;
}

bool TTextEdit::OnKeyDown(int key, int modifiers) {
    Register();
    switch (key) {
        case kKeyLeft:
        case kKeyRight: {
            const bool left = key == kKeyLeft;
            if (left ? mCaret == 0 : mCaret >= mText.length()) {
                AcceptInput(kRefused, key);
                return true;
            }
            if (!AcceptInput(kMoveOrDelete, key)) return OnlyShift(modifiers);
            mCaret += left ? -1 : 1;
            UpdateDisplay();
            return true;
        }
        case kKeyDelete:
            if (mCaret >= mText.length()) {
                AcceptInput(kRefused, key);
                return true;
            }
            mText.erase(mCaret, 1);
            UpdateDisplay();
            return true;
        default:
            break;
    }
    if ((key == kKeyV && (modifiers & kModifierControl)) || key == kKeyPaste) {
        TPlatform* platform = TPlatform::GetInstance();
        const str clipboard = platform ? platform->GetClipboardString() : str();
        if (AcceptInput(kPaste, 0) && clipboard.length() > 0 && (mUtf8 || clipboard.isAscii())) {
            // The cut comes before the cleaning, so dropped characters count: with a limit of 5,
            // "ab", a line break and "cdef" leave "abcd".
            const str cleaned = Cleaned(clipboard.substr(0, mMaxLength), mIgnore);
            // Pasting replaces the whole text. It is emptied first, so the length check in
            // AcceptInput does not count the old text.
            SetText(str());
            if (cleaned.length() > 0) {
                AcceptInput(kInsert, ' ');
                SetText(cleaned);
            }
        }
        return true;
    }
    if (key > kKeyZ) return false;
    return OnlyShift(modifiers);
}

bool TextSpider::Visit(TWindow* child) {
    TTextEdit* entry = TWindow::GetCast<TTextEdit>(child);
    if (entry && entry != mEntry) {
        const auto& group = entry->mGroup;
        if (group && std::find(group->begin(), group->end(), mEntry) == group->end()) {
            mFound = group;
            // False ends the search; an entry still without a group lets it go on.
            return false;
        }
        return true;
    }
    child->ApplySpider(this, false);
    // The nested search may have found one, and then this level must stop too.
    return !mFound;
}

}  // namespace KS50
