/*
 * Builds the options dialog and links its widgets to the settings. The check boxes and sliders are
 * held beside the visual items of the base class, so moves, drawing and mouse input go to the base
 * first and then to the widgets through ForWidgets. A change runs from a widget's event through
 * its handler into Settings. Values come back the other way in Initialize and again in Activate,
 * which raises the reading flag so that the slider handlers do not write back what is being read.
 * Without a Settings instance the boxes start unchecked and the sliders at zero.
 */
#include "implementation/dialogs/OptionsContent.h"

#include "core/foundation/TPlatform.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameVersion.h"
#include "implementation/GameWindow.h"
#include "implementation/dialogs/DialogueShowing.h"

namespace lantern_works {

namespace {

void InvalidateScreen() {
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance()) manager->Invalidate();
}

bool IsFullScreenNow() {
    Settings* settings = Settings::Instance();
    return settings && settings->IsFullScreen();
}

// A slider shows the loudness; the settings keep its root.
float Loudness(int group) {
    Settings* settings = Settings::Instance();
    // A stored root of 0.5 gives a slider at 0.25, and a root of 1 gives a full slider. Without
    // settings the result is 0.
    const float root = settings ? settings->GetVolume(group) : 0.0f;
    return root * root;
}

// Hands the slider's value over as it is. Squaring is done only when reading, in Loudness, so no
// root is taken on this side.
void StoreVolume(int group, float value) {
    if (Settings* settings = Settings::Instance()) settings->SetVolume(group, value);
}

}  // namespace

OptionsContent::OptionsContent() : UserInterfaceContent("dialog/specializations/options/") {}

OptionsContent::~OptionsContent() { DeleteWidgets(); }

// Called from the destructor and at the start of Initialize. Afterwards ForWidgets finds only null
// pointers and skips them, so drawing and mouse calls are harmless until new widgets are made.
void OptionsContent::DeleteWidgets() {
    fullScreen.reset();
    mute.reset();
    effects.reset();
    music.reset();
    voice.reset();
}

KS50::str OptionsContent::GetTitle() { return Localize("options@dlc@title"); }

void OptionsContent::MoveTo(const KS50::TPoint& topLeft) {
    VisualItemContent::MoveTo(topLeft);
    // The widgets took their rectangles from the region images when they were made, and the base
    // call does not know them. They need the new corner separately, or they would stay behind
    // while the pictures move.
    ForWidgets([&](CheckBox& box) { box.SetOffset(topLeft.x, topLeft.y); },
               [&](Slider& slider) { slider.SetOffset(topLeft.x, topLeft.y); });
    InvalidateScreen();
}

std::unique_ptr<CheckBox> OptionsContent::MakeBox(const char* name, const char* region, bool checked,
                                                  void (OptionsContent::*handler)(CheckBox*)) {
    // The region's image is used for its rectangle alone: it fixes where the box stands and how
    // large it is.
    const KS50::TRect rect = FirstItem(region).GetImageRect();
    std::unique_ptr<CheckBox> box(new CheckBox(name, rect.left, rect.top, rect.right, rect.bottom));
    // Nobody listens yet: building the dialog changes no setting.
    box->SetChecked(checked, true);
    Subscribe(box->GetChangeEvent(), new ParametricHandler<OptionsContent, CheckBox*>(this, handler));
    return box;
}

std::unique_ptr<Slider> OptionsContent::MakeSlider(const char* name, const char* region, int group,
                                                   void (OptionsContent::*handler)(Slider*)) {
    const KS50::TRect rect = FirstItem(region).GetImageRect();
    std::unique_ptr<Slider> slider(new Slider(name, rect.left, rect.top, rect.right, rect.bottom));
    // The value is set before the handler is subscribed, so giving the slider its first position
    // cannot reach the settings.
    slider->SetValue(Loudness(group));
    Subscribe(slider->GetChangeEvent(), new ParametricHandler<OptionsContent, Slider*>(this, handler));
    return slider;
}

void OptionsContent::Initialize() {
    // A repeated Initialize drops the old widgets before the base rebuilds the items, and new ones
    // are made from the fresh regions below.
    DeleteWidgets();
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    VisualItemSetList regions;
    manager.CollectSetsByPrefix(regions, "options_rg_", nullptr);
    // The regions only mark places. They are disabled as a group here, and the code below still
    // reads their rectangles and aligns texts to them.
    SetSetsEnabled(regions, false);

    fullScreen = MakeBox("full_screen", "options_rg_fullscreencheck", IsFullScreenNow(),
                         &OptionsContent::OnFullScreenChanged);
    // The cursor option is not offered: its label stays hidden.
    manager.GetSet("options_wincursor", false)->SetEnabled(false);
    Settings* settings = Settings::Instance();
    mute = MakeBox("mute_sounds", "options_rg_mutesoundscheck", settings && settings->IsSoundMuted(),
                   &OptionsContent::OnMuteChanged);
    // This one slider stands for three volume groups but can show only one value, so it reads the
    // action sounds. OnSoundEffectsChanged writes all three.
    effects = MakeSlider("sound_effects", "options_rg_soundeffectsslider", svtActionSounds,
                         &OptionsContent::OnSoundEffectsChanged);
    music = MakeSlider("music_volume", "options_rg_musicvolumeslider", svtMusic,
                       &OptionsContent::OnMusicVolumeChanged);
    voice = MakeSlider("voice_volume", "options_rg_voicevolumeslider", svtVoiceOvers,
                       &OptionsContent::OnVoiceVolumeChanged);

    manager.AdjustTextPosition("txtcredits", "options_pr_buttoncreditsna");
    manager.AdjustTextPosition("options_mute", "options_rg_mutesoundstext");
    manager.AdjustTextPosition("options_wincursor", "options_rg_windowscursortext");
    manager.AdjustTextPosition("options_voice", "options_rg_voicevolumetext");
    manager.AdjustTextPosition("options_sfx", "options_rg_soundeffectstext");
    manager.AdjustTextPosition("options_full", "options_rg_fullscreentext");
    manager.AdjustTextPosition("options_music", "options_rg_musicvolumetext");

    const ItemButton::Ptr credits = AddItemButton(
        GetButtons(), "CreditsButton", true, manager, "options_pr_buttoncreditsna",
        "options_pr_buttoncreditsdown", "options_pr_buttoncreditsmo", KS50::str(), KS50::str(),
        new ParametricHandler<OptionsContent, const ItemButton::Ptr&>(this, &OptionsContent::OnCredits),
        KS50::str());
    credits->SetHalfAnimationName("options_credits_anim");

    manager.AdjustTextPosition("txtVersionInfo", "options_rg_versionregion");
    FirstItem("txtVersionInfo").SetText(KS50::str::getFormatted("VER: %s", kGameVersion));
}

void OptionsContent::Draw() {
    VisualItemContent::Draw();
    // Drawn after the base, so the boxes and knobs lie over the dialog's pictures.
    ForWidgets([](CheckBox& box) { box.Draw(); }, [](Slider& slider) { slider.Draw(); });
}

void OptionsContent::OnMouseMove(const KS50::TPoint& point) {
    UserInterfaceContent::OnMouseMove(point);
    ForWidgets([&](CheckBox& box) { box.OnMouseMove(point); },
               [&](Slider& slider) { slider.OnMouseMove(point); });
}

void OptionsContent::OnMouseDown(const KS50::TPoint& point) {
    UserInterfaceContent::OnMouseDown(point);
    ForWidgets([&](CheckBox& box) { box.OnMouseDown(point); },
               [&](Slider& slider) { slider.OnMouseDown(point); });
}

void OptionsContent::OnMouseUp(const KS50::TPoint& point) {
    UserInterfaceContent::OnMouseUp(point);
    ReleaseWidgets();
}

// The boxes do nothing on a release; a dragged knob stops.
void OptionsContent::ReleaseWidgets() {
    ForWidgets([](CheckBox& box) { box.OnMouseUp(); }, [](Slider& slider) { slider.OnMouseUp(); });
}

void OptionsContent::OnMouseLeave() {
    UserInterfaceContent::OnMouseLeave();
    // Leaving counts as a release. Without it a knob held while the pointer goes out would still
    // be dragged when the pointer comes back.
    ReleaseWidgets();
}

void OptionsContent::Activate() {
    if (fullScreen) fullScreen->SetChecked(IsFullScreenNow(), true);
    // The player may have changed, or been made, since the dialog was built:
    // it shows what this player's sound is, and showing it stores nothing.
    Settings* settings = Settings::Instance();
    if (mute) mute->SetChecked(settings && settings->IsSoundMuted(), false);
    // By now the handlers are subscribed, so a change event raised by SetValue would reach them.
    // The flag matters most for the effects slider: with action sounds at 0.25 and ambient sounds
    // at 0.04, merely opening the dialog would otherwise level the ambient sounds to the action
    // sounds' value. It must be lowered again after the last slider, or later drags would store
    // nothing.
    reading = true;
    if (effects) effects->SetValue(Loudness(svtActionSounds));
    if (music) music->SetValue(Loudness(svtMusic));
    if (voice) voice->SetValue(Loudness(svtVoiceOvers));
    reading = false;
    InvalidateScreen();
}

void OptionsContent::OnFullScreenChanged(CheckBox* box) {
    // The request goes through the settings but the answer is read from the platform, so the order
    // matters: the box is corrected only after the switch was tried. With no platform the box ends
    // unchecked.
    if (Settings* settings = Settings::Instance()) settings->SetFullScreen(box->IsChecked());
    // The box shows the mode the display took, which may not be the one asked for.
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    box->SetChecked(platform && platform->IsFullScreen(), false);
}

void OptionsContent::OnMuteChanged(CheckBox* box) {
    if (Settings* settings = Settings::Instance()) settings->SetSoundMuted(box->IsChecked());
}

void OptionsContent::OnSoundEffectsChanged(Slider* slider) {
    if (reading) return;
    // After the first drag the three groups hold the same value, whatever differences they had
    // before.
    for (int group : {svtActionSounds, svtRewards, svtAmbientSounds}) StoreVolume(group, slider->GetValue());
}

void OptionsContent::OnMusicVolumeChanged(Slider* slider) {
    // A value arriving while Activate reads the sliders is ignored, as it came from the settings
    // in the first place.
    if (!reading) StoreVolume(svtMusic, slider->GetValue());
}

void OptionsContent::OnVoiceVolumeChanged(Slider* slider) {
    if (!reading) StoreVolume(svtVoiceOvers, slider->GetValue());
}

void OptionsContent::OnCredits(const ItemButton::Ptr& /*button*/) {
    PlayDialogSound("button_click2", 100);
    // The dialog does not close itself here; it only plays the click and asks the game window for
    // the credits.
    GameWindow::ShowCredits();
}

}  // namespace lantern_works
