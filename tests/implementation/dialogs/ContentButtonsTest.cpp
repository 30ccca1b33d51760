/*
 * Plays short mouse scripts against a dialogue content with two overlapping buttons and compares
 * what happened with an expected log. The content registers its buttons in a fixed order and
 * writes clicks into the log through its handler, while the test adds the pressed buttons after
 * each press and each leave. One string thus holds presses and clicks in the order they took
 * place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implementation/dialogs/DialogTestKit.h"

using namespace lantern_works;
using dialog_test::ProbeContent;
using KS50::TPoint;

namespace {

// Two buttons over the probe's pictures: First at x 100-164, Second at
// 132-196, both at y 100-132; the first comes first in the list.
class ButtonsContent : public ProbeContent {
public:
    void Initialize() override {
        // The base runs first, so that the probe's layout is loaded before the buttons look up
        // their sets in it.
        ProbeContent::Initialize();
        for (const char* name : {"first", "second"}) {
            const KS50::str normal = KS50::str::getFormatted("probe_pr_%s", name);
            // The pressed and over sets are the normal name with an ending: "probe_pr_first" gives
            // "probe_pr_firstcl" and "probe_pr_firstmo".
            AddItemButton(
                GetButtons(), name, true, GetItemManager(), normal, normal + KS50::str("cl"),
                normal + KS50::str("mo"), KS50::str(), KS50::str(),
                new ParametricHandler<ButtonsContent, const ItemButton::Ptr&>(this, &ButtonsContent::Clicked),
                KS50::str());
        }
    }
    void Clicked(const ItemButton::Ptr& button) {
        log += std::string("click:") + button->GetName().c_str() + " ";
    }
    // "pressed:<names>" after each press.
    void NotePressed() {
        // With nothing pressed this leaves "pressed: ". Two pressed buttons would run together as
        // "firstsecond", so a press that was not exclusive would show.
        log += "pressed:";
        for (const ItemButton::Ptr& button : GetButtons())
            if (button->IsPressed()) log += button->GetName().c_str();
        log += " ";
    }

    std::string log;
};

// One mouse event of a script. For a leave the coordinates are not used.
struct Step {
    char what;  // 'm'ove, 'd'own, 'u'p, 'l'eave
    int x;
    int y;
};

class ContentButtonsTest : public dialog_test::DialogTest {};

TEST_F(ContentButtonsTest, MouseSequencesPressAndClickTheRightButton) {
    // The x values choose the target: 110 is on the first button alone, 140 lies in the overlap at
    // 132-164, and 180 and 190 are on the second alone. The two flags apply to the first button;
    // the second stays enabled and visible.
    const struct {
        const char* name;
        bool firstEnabled;
        bool firstVisible;
        std::vector<Step> steps;
        const char* log;
    } cases[] = {
        {"overlap: the first in list order takes the press",
         true,
         true,
         {{'m', 140, 110}, {'d', 140, 110}, {'u', 140, 110}},
         "pressed:first click:first "},
        {"only the second under the point",
         true,
         true,
         {{'d', 180, 110}, {'u', 180, 110}},
         "pressed:second click:second "},
        {"released outside the pictures: no click",
         true,
         true,
         {{'d', 140, 110}, {'u', 300, 300}},
         "pressed:first "},
        {"moved off and back before the release still clicks",
         true,
         true,
         {{'d', 110, 110}, {'m', 300, 300}, {'m', 110, 110}, {'u', 110, 110}},
         "pressed:first click:first "},
        {"released over the other button: no click",
         true,
         true,
         {{'d', 110, 110}, {'u', 190, 110}},
         "pressed:first "},
        {"a disabled button is never pressed", false, true, {{'d', 110, 110}, {'u', 110, 110}}, "pressed: "},
        {"a disabled button leaves the press to the next",
         false,
         true,
         {{'d', 140, 110}, {'u', 140, 110}},
         "pressed:second click:second "},
        {"a hidden button is never pressed",
         true,
         false,
         {{'d', 110, 110}, {'d', 140, 110}, {'u', 140, 110}},
         "pressed: pressed:second click:second "},
        {"a leave releases everything",
         true,
         true,
         {{'d', 140, 110}, {'l', 0, 0}, {'u', 140, 110}},
         "pressed:first pressed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonsContent content;
        content.Initialize();
        // The state is set before the first event, so the whole script meets the button as the row
        // describes it.
        FindButton(content.GetButtons(), "first", true)->SetEnabled(c.firstEnabled);
        FindButton(content.GetButtons(), "first", true)->SetVisible(c.firstVisible);
        for (const Step& step : c.steps) {
            const TPoint at(step.x, step.y);
            switch (step.what) {
                case 'm':
                    content.OnMouseMove(at);
                    break;
                case 'd':
                    content.OnMouseDown(at);
                    // Noted straight after the press, before a release can clear it. Moves and
                    // releases add no such entry, and a release shows in the log only if it
                    // clicks.
                    content.NotePressed();
                    break;
                case 'u':
                    content.OnMouseUp(at);
                    break;
                case 'l':
                    // The note after it must read "pressed: ", and the release that follows in the
                    // script must not click.
                    content.OnMouseLeave();
                    content.NotePressed();
                    break;
            }
        }
        EXPECT_EQ(content.log, c.log);
        // However the script ended, even with a release away from the buttons, no button may stay
        // pressed.
        for (const ItemButton::Ptr& button : content.GetButtons()) EXPECT_FALSE(button->IsPressed());
    }
}

}  // namespace
