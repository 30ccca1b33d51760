#pragma once
// The base of every dialog content that the dialogue surface hosts: what
// the surface forwards to it (bounds, placing, per-frame work, drawing and
// the pointer) and its two events, replace (the host installs the given
// content in front of this one) and close (the host closes). Contents are
// held by shared ownership; the host never hands one out.

#include <boost/enable_shared_from_this.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Events.h"
#include "engine/visualitem/ClockStack.h"

namespace lantern_works {

class DialogueContent : public boost::enable_shared_from_this<DialogueContent> {
public:
    // The folder of the content's specialization, ending with "/".
    explicit DialogueContent(const KS50::str& rootFolder = KS50::str()) : rootFolder(rootFolder) {}
    DialogueContent(const DialogueContent&) = delete;
    DialogueContent& operator=(const DialogueContent&) = delete;
    virtual ~DialogueContent() = default;

    // Whether the host dims the screen behind the content.
    virtual bool WantsBackground() { return true; }
    virtual KS50::str GetTitle() { return KS50::str(); }
    virtual KS50::TRect GetBounds() = 0;
    // Places the content's top-left corner at the point.
    virtual void MoveTo(const KS50::TPoint& topLeft) = 0;
    virtual void Initialize() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual void OnMouseMove(const KS50::TPoint& /*point*/) {}
    virtual void OnMouseDown(const KS50::TPoint& /*point*/) {}
    virtual void OnMouseUp(const KS50::TPoint& /*point*/) {}
    virtual void OnMouseLeave() {}
    virtual void EmptyHook() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual bool ShowsCloseButton() { return true; }
    // Keeps the content within `height` pixels where it can; the host asks
    // before it places the content. Most contents have a fixed size.
    virtual void FitHeight(int32_t /*height*/) {}
    // The clock the content's animations run on: the host's.
    virtual void SetClock(ClockStack::ClockType /*type*/) {}

    // (DialogueContent*)
    SubscriberList& GetReplaceEvent() { return replaceEvent; }
    // No arguments.
    SubscriberList& GetCloseEvent() { return closeEvent; }
    const KS50::str& GetRootFolder() const { return rootFolder; }
    // The specialization's name, the last folder of the root ("options" for
    // "dialog/specializations/options/"); empty without a folder.
    KS50::str GetContentName() const;
    // The folder, answered to Lua as "GetContentRoot" while the
    // configuration script runs.
    KS50::str GetContentRoot() const { return rootFolder; }
    // Runs "scripts/dialogue_contents/<name>.lua" for this content and answers
    // its global table "content"; none, and nothing run, without a folder. A
    // script that fails is fatal.
    std::unique_ptr<KS50::TLuaTable> ReadConfiguration(const KS50::str& name);

protected:
    SubscriberList replaceEvent;
    SubscriberList closeEvent;
    KS50::str rootFolder;
};

}  // namespace lantern_works
