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

namespace widget_test {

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
        previousListener = lantern_works::SetSoundPlayListener([this](const KS50::str& name, bool, float,
                                                                      uint32_t fadeIn) {
            sounds.push_back(std::string(name.c_str()) + (fadeIn ? " fade " + std::to_string(fadeIn) : ""));
        });
    }
    void TearDown() override {
        lantern_works::SetSoundPlayListener(previousListener);
        lantern_works::CheckBox::ReleaseImages();
        lantern_works::Slider::ReleaseImages();
        surface_test::SurfaceTest::TearDown();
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
        game_test::ServeFile(root + "surface.lua", surface_test::DataFile("surfaces/border/surface.lua"));
        const char* const corners[] = {"topleft",     "top",    "topright",   "right",
                                       "bottomright", "bottom", "bottomleft", "left"};
        for (const char* piece : corners) Texture(root + "images/border_" + piece + ".png", 24, 24);
        for (const char* state : {"close", "closecl", "closehover"}) {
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
