#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bwlib/core/widgets/WidgetTestEnv.h"
#include "core/text/TTextGraphic.h"
#include "core/widgets/TTextEdit.h"

using namespace KS50;
using namespace KS50::test;

namespace {

// Notes what it is asked, as "kind:character", and answers as the base does.
class RecordingEdit : public TTextEdit {
public:
    static TWindow* Create() { return new RecordingEdit(); }
    bool AcceptInput(int kind, int character) override {
        asked.push_back(std::to_string(kind) + ":" + std::to_string(character));
        return TTextEdit::AcceptInput(kind, character);
    }
    std::vector<std::string> asked;
};

class TextEditTest : public WidgetTest {
protected:
    RecordingEdit* Entry(const std::string& name, int y, const std::string& more = "") {
        RecordingEdit* entry = Make<RecordingEdit>(
            dialog, "{name = '" + name + "', y = " + std::to_string(y) + ", w = 200, h = 30" + more + "}");
        manager->SetFocus(entry);
        return entry;
    }
    static std::string Shown(TTextEdit* entry) { return entry->GetGraphic()->GetText().c_str(); }
    static std::string Text(TTextEdit* entry) { return entry->GetText().c_str(); }
};

}  // namespace

TEST_F(TextEditTest, TypingFillsUpToTheLength) {
    RecordingEdit* entry = Entry("name", 0, ", length = 3, label = 'Go'");
    EXPECT_EQ(Text(entry), "Go");
    EXPECT_EQ(entry->GetCaret(), 2);
    entry->SetText("");
    Type("abcd");
    EXPECT_EQ(Text(entry), "abc");
    EXPECT_EQ(entry->asked, Strings({"0:97", "0:98", "0:99", "0:100", "5:100"}));
    // Each handled character is announced under the entry's name.
    EXPECT_EQ(Delivered(), Strings({"7 name", "7 name", "7 name"}));
}

TEST_F(TextEditTest, PasswordStarsAndTheBlinkingCaret) {
    RecordingEdit* entry = Entry("secret", 0, ", password = true");
    Type("abc");
    KeyDown(kKeyLeft);
    EXPECT_EQ(entry->GetCaret(), 2);
    EXPECT_EQ(Text(entry), "abc");
    // The blink clock started with the entry; the caret shows in the second half of each 800 ms.
    Advance(300);
    manager->Update();
    EXPECT_EQ(Shown(entry), "***");
    Advance(200);
    manager->Update();
    EXPECT_EQ(Shown(entry), "**<cursor>*");
    Advance(400);
    manager->Update();
    EXPECT_EQ(Shown(entry), "***");
    // Without the focus the entry shows no caret.
    Advance(500);
    manager->SetFocus(dialog);
    manager->Update();
    EXPECT_EQ(Shown(entry), "***");
}

TEST_F(TextEditTest, TabCyclesThroughTheReachableEntries) {
    RecordingEdit* first = Entry("first", 0);
    RecordingEdit* second = Entry("second", 40);
    RecordingEdit* third = Entry("third", 80);
    ASSERT_EQ(first->GetGroup(), third->GetGroup());
    EXPECT_EQ(*first->GetGroup(), (std::vector<TTextEdit*>{first, second, third}));
    KeyWithCharacter(kKeyTab);
    EXPECT_EQ(manager->GetFocus(), first);
    EXPECT_TRUE(first->IsFocused());
    second->RemoveFlags(kWindowVisible);
    KeyWithCharacter(kKeyTab);
    EXPECT_EQ(manager->GetFocus(), third);
    // Clicking an entry takes the focus too.
    ClickAt(TPoint(10, 10));
    EXPECT_EQ(manager->GetFocus(), first);

    // An entry that goes leaves its group.
    dialog->RemoveChild(third);
    manager->SafeDestroyWindow(third);
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(*first->GetGroup(), (std::vector<TTextEdit*>{first, second}));
    EXPECT_EQ(Delivered(), Strings({"4 mouse:up"}));
}

TEST_F(TextEditTest, CaretKeysAtBothEnds) {
    RecordingEdit* entry = Entry("caret", 0, ", label = 'ab'");
    const struct {
        int key;
        const char* text;
        int caret;
        const char* asked;
    } steps[] = {
        {kKeyRight, "ab", 2, "5"}, {kKeyDelete, "ab", 2, "5"}, {kKeyLeft, "ab", 1, "1"},
        {kKeyLeft, "ab", 0, "1"},  {kKeyLeft, "ab", 0, "5"},   {kKeyDelete, "b", 0, ""},
        {kKeyRight, "b", 1, "1"},  {kKeyRight, "b", 1, "5"},
    };
    for (const auto& step : steps) {
        entry->asked.clear();
        KeyDown(step.key);
        EXPECT_EQ(Text(entry), step.text) << step.key;
        EXPECT_EQ(entry->GetCaret(), step.caret) << step.key;
        const std::string kind = entry->asked.empty() ? "" : entry->asked[0].substr(0, 1);
        EXPECT_EQ(kind, step.asked) << step.key;
    }
    // Backspace at the start posts nothing and is not handled.
    KeyDown(kKeyLeft);
    EXPECT_FALSE(entry->OnChar(str(kKeyBackspace)));
    KeyWithCharacter(kKeyBackspace);
    EXPECT_EQ(Text(entry), "b");
    // Backspace after a character deletes it.
    KeyDown(kKeyRight);
    KeyWithCharacter(kKeyBackspace);
    EXPECT_EQ(Text(entry), "");
    EXPECT_EQ(Delivered(), Strings({"4 raw:\x7f", "4 raw:\x7f", "7 caret"}));
}

TEST_F(TextEditTest, IgnoredAndForeignCharactersAndPaste) {
    RecordingEdit* entry = Entry("filtered", 0, ", ignore = ' ', length = 6");
    Type("a b");
    EXPECT_EQ(Text(entry), "ab");

    RecordingEdit* ascii = Entry("ascii", 40, ", utf8 = false");
    ascii->asked.clear();
    EXPECT_FALSE(ascii->OnChar(str(0xE9)));
    EXPECT_TRUE(ascii->asked.empty());
    EXPECT_EQ(Text(ascii), "");
    // The font draws no private-use character: refused through AcceptInput.
    RecordingEdit* wide = Entry("wide", 80);
    EXPECT_FALSE(wide->OnChar(str(0xE000)));
    EXPECT_EQ(wide->asked, Strings({"0:57344", "5:57344"}));

    // Nothing on the clipboard: the paste keys do nothing.
    manager->SetFocus(entry);
    KeyDown('V', kModifierControl);
    EXPECT_EQ(Text(entry), "ab");
    // A paste replaces the text with the clipboard's, cut to the length and cleaned.
    Record()->SetTestClipboard(str("x y\tzuvw"));
    entry->asked.clear();
    KeyDown('V', kModifierControl);
    EXPECT_EQ(Text(entry), "xyzu");
    EXPECT_EQ(entry->GetCaret(), 4);
    EXPECT_EQ(entry->asked, Strings({"4:0", "0:32"}));
    Record()->SetTestClipboard(str("\xC3\xA9t\xC3\xA9"));
    KeyDown(kKeyPaste);
    EXPECT_EQ(Text(entry), "\xC3\xA9t\xC3\xA9");
    manager->SetFocus(ascii);
    KeyDown('V', kModifierControl);
    EXPECT_EQ(Text(ascii), "");
}
