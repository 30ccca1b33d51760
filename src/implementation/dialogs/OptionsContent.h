#pragma once
// The options dialog: full screen and mute boxes, three volume sliders, a
// Credits button and the version line. Every change goes to the settings at
// once; the dialog keeps no copy. Each showing reads them all again, for the
// player of the moment.

#include <memory>

#include "implementation/CheckBox.h"
#include "implementation/Slider.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class OptionsContent : public UserInterfaceContent {
public:
    OptionsContent();
    ~OptionsContent() override;

    KS50::str GetTitle() override;
    void MoveTo(const KS50::TPoint& topLeft) override;
    void Initialize() override;
    void Draw() override;
    void OnMouseMove(const KS50::TPoint& point) override;
    void OnMouseDown(const KS50::TPoint& point) override;
    void OnMouseUp(const KS50::TPoint& point) override;
    void OnMouseLeave() override;
    void Activate() override;

    void OnFullScreenChanged(CheckBox* box);
    void OnMuteChanged(CheckBox* box);
    void OnSoundEffectsChanged(Slider* slider);
    void OnMusicVolumeChanged(Slider* slider);
    void OnVoiceVolumeChanged(Slider* slider);
    void OnCredits(const ItemButton::Ptr& button);

    // Null before Initialize.
    CheckBox* GetFullScreenBox() const { return fullScreen.get(); }
    CheckBox* GetMuteBox() const { return mute.get(); }
    Slider* GetEffectsSlider() const { return effects.get(); }
    Slider* GetMusicSlider() const { return music.get(); }
    Slider* GetVoiceSlider() const { return voice.get(); }

private:
    // The widgets stand on their region's first image; a missing region is fatal.
    std::unique_ptr<CheckBox> MakeBox(const char* name, const char* region, bool checked,
                                      void (OptionsContent::*handler)(CheckBox*));
    std::unique_ptr<Slider> MakeSlider(const char* name, const char* region, int group,
                                       void (OptionsContent::*handler)(Slider*));
    void DeleteWidgets();
    void ReleaseWidgets();
    // Both boxes, then the three sliders, those that exist.
    template <class BoxCall, class SliderCall>
    void ForWidgets(BoxCall boxCall, SliderCall sliderCall) {
        for (CheckBox* box : {fullScreen.get(), mute.get()})
            if (box) boxCall(*box);
        for (Slider* slider : {effects.get(), music.get(), voice.get()})
            if (slider) sliderCall(*slider);
    }

    std::unique_ptr<CheckBox> fullScreen;
    std::unique_ptr<CheckBox> mute;
    std::unique_ptr<Slider> effects;
    std::unique_ptr<Slider> music;
    std::unique_ptr<Slider> voice;
    // Set while a showing reads the sliders, whose handlers then store nothing.
    bool reading = false;
};

}  // namespace lantern_works
