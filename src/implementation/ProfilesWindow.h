#pragma once
// The player-profile dialog "profile_dialog": up to ten profiles as toggle
// buttons with their names, and the buttons to create, delete and confirm,
// all made by the dialog's script. Pressing a row switches the current
// profile (saving the old one's progress and loading the new one's). The
// dialog lays itself out for the shown rows, centres itself and slides in
// from above; "StartFadeout" slides it out and closes it. Delete asks first.

#include "core/window/TWindow.h"
#include "engine/core/GameScript.h"

namespace lantern_works {

class ProfilesWindow : public KS50::TWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    static const int kRows = 10;

    ProfilesWindow();
    ~ProfilesWindow() override;

    const char* GetClassName() const override { return "ProfilesWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    void PostChildrenInit(KS50::TWindowStyle* style) override;
    bool OnMessage(KS50::TMessage* message) override;
    bool OnTimer() override;

    virtual void Close();

    // The script functions.
    bool ProfilesDialogNew();
    bool ProfilesDialogDelete();
    // What Delete asks, naming the current player; empty while there is no
    // other player to keep.
    KS50::str ProfilesDialogDeleteQuestion();
    void ProfilesDialogUpdateView();
    void ProfilesDialogDeleteRememberYesNo(bool confirmed) { deleteConfirmed = confirmed; }

    // Saves the current game, makes row n's profile current and loads its
    // progress.
    void SelectProfile(int row);
    // Fits the background and buttons below the last of the shown rows and
    // centres the window; with no shown row the window keeps its place.
    void Layout(int shownRows);

    static void LoadCurrentProfileProgress();

private:
    void OnCloseEvent() { Close(); }
    KS50::TWindow* Child(const KS50::str& name);
    // The child, or one log line when the dialog lacks it.
    KS50::TWindow* LayoutChild(const KS50::str& name);

    OwnedScriptGlobals globals;
    bool deleteConfirmed = false;
    bool moving = false;
    int32_t height = 0;
    uint32_t startTime = 0;
    int32_t homeLeft = 0;
    int32_t homeTop = 0;
};

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::ProfilesWindow>() {
    return lantern_works::ProfilesWindow::ClassId();
}
}  // namespace KS50
