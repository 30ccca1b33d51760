/*
 * Stands in for a dialog content and for the picture files that widgets load, so that tests can
 * check calls and draws without real assets. TestContent writes each noted call as a tagged line
 * into a list owned by the test, and can raise the close and replace events itself. WidgetTest
 * fills the texture cache and installs a sound listener in SetUp; TearDown undoes this in an order
 * that matters, since widget classes keep shared images and the listener refers to the fixture.
 */
#pragma once
// What the widget, border, zoom-in and dialogue tests share: the surface
// fixture with the shared "buttons/" pictures and the border's pictures as
// recording textures, and a recording of the sounds the game asks for.

#include <string>
#include <vector>

#include "engine/core/ExtendedSound.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/CheckBox.h"
#include "implementation/Slider.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/dialogs/DialogueContent.h"

namespace widget_test {

// A dialog content of a fixed size that notes what its host calls.
class TestContent : public lantern_works::DialogueContent {
public:
    // The list may be null, which turns the notes off. Otherwise it must outlive the content,
    // because the destructor still writes "gone" to it.
    TestContent(int32_t width, int32_t height, surface_test::Lines* log = nullptr,
                const char* tag = "content")
        : width(width), height(height), log(log), tag(tag) {}
    ~TestContent() override { Note("gone"); }
    bool WantsBackground() override { return background; }
    KS50::str GetTitle() override { return title.c_str(); }
    // Follows MoveTo: a 200 by 100 content moved to (10, 20) reports (10, 20, 210, 120).
    KS50::TRect GetBounds() override { return KS50::TRect(at.x, at.y, at.x + width, at.y + height); }
    void MoveTo(const KS50::TPoint& point) override { at = point; }
    void Update() override { Note("update"); }
    void Draw() override { Note("draw"); }
    void OnMouseMove(const KS50::TPoint&) override { Note("move"); }
    void OnMouseDown(const KS50::TPoint&) override { Note("down"); }
    void OnMouseUp(const KS50::TPoint&) override { Note("up"); }
    void OnMouseLeave() override { Note("leave"); }
    void Activate() override { Note("activate"); }
    void Deactivate() override { Note("deactivate"); }
    bool ShowsCloseButton() override { return closeButton; }
    void SetClock(lantern_works::ClockStack::ClockType type) override {
        // The clock type is written as its number, for example "content clock 1".
        Note(("clock " + std::to_string(int(type))).c_str());
    }

    // Raises the event as a content would when it wants its host to show another one in its place.
    void Replace(lantern_works::DialogueContent* next) {
        lantern_works::FireEvent<lantern_works::DialogueContent*>(replaceEvent, next);
    }
    void Close() { lantern_works::FireSimpleEvent(closeEvent); }
    void Note(const char* what) {
        // Tag and call are joined by a space, so several contents can share one list and still be
        // told apart.
        if (log) log->push_back(tag + " " + what);
    }

    int32_t width;
    int32_t height;
    KS50::TPoint at;
    bool background = true;
    bool closeButton = true;
    std::string title;
    surface_test::Lines* log;
    std::string tag;
};

class WidgetTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        const struct {
            const char* file;
            int width;
            int height;
        } pictures[] = {{"checkup", 24, 24},       {"checkover", 24, 24},     {"checkdown", 24, 24},
                        {"checkdownover", 24, 24}, {"rail_left", 12, 16},     {"rail_middle", 16, 16},
                        {"rail_right", 12, 16},    {"slider_normal", 16, 24}, {"slider_roll", 16, 24}};
        for (const auto& picture : pictures) {
            const std::string name = std::string("buttons/") + picture.file + ".png";
            Texture(name, picture.width, picture.height);
        }
        // The listener captures this, so it must not stay installed after the fixture. The
        // previous one is kept to be put back.
        previousListener = lantern_works::SetSoundPlayListener([this](const KS50::str& name, bool, float,
                                                                      uint32_t fadeIn) {
            // A fade is mentioned only when it isn't zero: "click" on its own, or "click fade
            // 500".
            sounds.push_back(std::string(name.c_str()) + (fadeIn ? " fade " + std::to_string(fadeIn) : ""));
        });
    }
    void TearDown() override {
        lantern_works::SetSoundPlayListener(previousListener);
        // CheckBox and Slider share their images between instances; they are released so that no
        // test inherits pictures from the one before.
        lantern_works::CheckBox::ReleaseImages();
        lantern_works::Slider::ReleaseImages();
        surface_test::SurfaceTest::TearDown();
        // The test's own references go last, after the base fixture has been taken down.
        textures.clear();
    }
    // A loaded recording texture under the file name, held by the test so
    // that the cache's purges keep it.
    void Texture(const std::string& file, int width, int height) {
        textures.push_back(item_test::RecordingTexture::Make(file.c_str(), width, height));
        lantern_works::TextureCache::Insert(file.c_str(), textures.back());
    }
    // The border's kind table from the sample data, under root, with its
    // pictures at their sizes.
    void ServeBorder(const std::string& root) {
        // The root is joined to the names as it is, so it must end with a slash.
        game_test::ServeFile(root + "surface.lua", surface_test::DataFile("surfaces/border/surface.lua"));
        const char* const corners[] = {"topleft",     "top",    "topright",   "right",
                                       "bottomright", "bottom", "bottomleft", "left"};
        for (const char* piece : corners) Texture(root + "images/border_" + piece + ".png", 24, 24);
        for (const char* state : {"close", "closecl", "closehover"}) {
            // The state follows "button" directly, giving names such as border_buttonclose.png.
            Texture(root + "images/border_button" + state + ".png", 96, 32);
        }
        Texture(root + "images/border_header.png", 220, 36);
        Texture(root + "images/border_skippanel.png", 140, 32);
        Texture(root + "images/border_statuspanel.png", 200, 28);
    }

    std::vector<boost::shared_ptr<item_test::RecordingTexture>> textures;
    surface_test::Lines sounds;
    lantern_works::SoundPlayListener previousListener;
};

}  // namespace widget_test
