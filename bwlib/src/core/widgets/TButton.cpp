/*
 * Turns mouse events into button states, and a completed click into a sound, messages, an action
 * and a toggle change. SetState stores the state in mBits and calls OnStateChange, which plays the
 * state's sound and shows its layer. The mouse handlers take capture on leaving the normal state
 * and give it up in OnMouseLeave, which LeaveIfOutside calls when the point misses the rectangle
 * or the hit mask. A release over a pressed button goes through Press to DoAction. Radio groups
 * are kept exclusive by SetToggleState and its spider.
 */
#include "core/widgets/TButton.h"

#include <memory>

#include "core/foundation/TMessage.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "core/lua/TLuaTable.h"
#include "core/sound/TSound.h"
#include "core/texture/TTexture.h"
#include "core/widgets/TImage.h"
#include "core/widgets/TText.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {

namespace {

// mBits packs three values: the type in bits 0 to 3, the state in bits 4 to 6 and the toggle in
// bit 7. A radio button that is on and hovered holds 0x80 | 0x20 | 0x02 = 0xA2.
constexpr uint8_t kStateBits = 0x70;
constexpr uint8_t kToggleBit = 0x80;

void Post(TMessage* message) {
    if (TWindowManager* manager = TWindowManager::GetInstance()) {
        manager->PostMessage(message);
    } else {
        delete message;
    }
}

// The layer a state shows: toggles and radios that are on exchange the
// normal and pressed pictures and hover with layer 3. -1: none.
int LayerOf(int type, bool on, int state) {
    if (state < 0 || state > 2 || type < TButton::kPush || type > TButton::kRadio) return -1;
    if (type == TButton::kPush || !on) return state;
    static const int kOnLayers[3] = {1, 0, 3};
    return kOnLayers[state];
}

}  // namespace

TWindow* TButton::Create() { return new TButton(); }

TButton::TButton() : TLayeredWindow(4) {}

bool TButton::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TButton>() || TLayeredWindow::IsKindOf(id);
}

bool TButton::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TButton::~TButton() {
    OnMouseLeave();
    delete mAction;
}

bool TButton::OnAdded() {
    SetState(kStateNormal);
    return true;
}

void TButton::Init(TWindowStyle* style) {
    TLayeredWindow::Init(style);
    if (!style) return;
    SetSound(kSoundClick, style->GetString("sound", str()));
    SetSound(kSoundRollover, style->GetString("rolloversound", str()));
    const str mask = style->GetString("mask", str());
    if (mask.length() > 0) {
        if (boost::shared_ptr<TTexture> texture = TTexture::Get(mask)) SetHitMask(texture);
    }
    // The type must be known before "on" and "graphics" are read, since SetToggleState and the
    // number of layers depend on it.
    SetType(style->GetInt("type", kPush));
    const float scale = static_cast<float>(style->GetNumber("scale", 1.0));
    uint32_t flags = 0;
    if (style->GetBool("sendToParent", false)) flags |= kButtonSendToParent;
    if (style->GetBool("beginGroup", false)) flags |= kButtonBeginGroup;
    if (style->GetBool("close", false)) flags |= kButtonClose;
    if (style->GetBool("default", false)) flags |= kWindowDefaultButton;
    if (style->GetBool("cancel", false)) flags |= kWindowCancelButton;
    if (style->GetBool("on", false)) SetToggleState(true);
    AddFlags(flags);

    if (std::unique_ptr<TLuaTable> graphics{style->GetTable("graphics")}) {
        uint32_t drawFlags = 0;
        if (style->GetBool("hflip", false)) drawFlags |= TImage::kHorizontalFlip;
        if (style->GetBool("vflip", false)) drawFlags |= TImage::kVerticalFlip;
        const bool rotate = style->GetBool("rotate", false);
        const int count = GetType() == kPush ? 3 : 4;
        TImage* image = nullptr;
        // With the entries "a", "" and "c", layers 0 and 1 share one image and layer 2 gets its
        // own. Empty entries before the first name leave their layers without a picture.
        for (int i = 0; i < count; ++i) {
            const str name = graphics->GetString(i + 1.0, str());
            // An empty entry shows the previous picture in this layer too.
            if (name.length() > 0) {
                image = new TImage(true);
                image->SetTexture(TTexture::Get(name), scale);
                image->SetName(str::getFormatted("image%d", i));
                image->SetDrawFlags(drawFlags);
                image->SetRotate(rotate);
            }
            if (!image) continue;
            SelectLayer(i);
            AddChild(image, true);
        }
        FitToChildren();
    }
    if (TLuaFunction* command = style->GetFunction("command")) SetAction(new LuaAction(command));
    // The label a script adds next shows in every state.
    SetCurrentLayer(-1);
}

void TButton::PostChildrenInit(TWindowStyle* style) {
    TLayeredWindow::PostChildrenInit(style);
    // While the current layer is still -1 from Init, this really switches layers: all children are
    // hidden, then those of the normal state's layer are shown. Children added later join that
    // layer only.
    SetState(kStateNormal);
}

void TButton::SetState(int state) {
    const int old = GetState();
    mBits = static_cast<uint8_t>((mBits & ~kStateBits) | ((state & 7) << 4));
    OnStateChange(state & 7, old);
}

void TButton::OnStateChange(int newState, int oldState) {
    // The click sound belongs to Press, and leaving the activated state is no roll-over.
    if (newState != oldState && newState != kStatePressed && oldState != kStateActivated && newState >= 0 &&
        newState <= 2 && mSounds[newState] && IsReachable())
        mSounds[newState]->Play(false);
    const int layer = LayerOf(GetType(), GetToggleState(), newState);
    if (layer >= 0) SelectLayer(layer);
}

bool TButton::LeaveIfOutside(const TPoint& point) {
    const bool outside = !GetLocalRect().Contains(point) || (!mMask.empty() && !HitsMask(point));
    if (outside) OnMouseLeave();
    return outside;
}

// Maps the point to mask coordinates: with a button 30 wide and a mask 60 wide the ratio is 0.5,
// so x = 10 samples column 20. The mask must not be empty, which LeaveIfOutside checks first.
bool TButton::HitsMask(const TPoint& point) const {
    // The ratio stays fractional: a button smaller than its mask has none
    // below one, and one 1.5 times as large samples the whole mask.
    const double x = point.x / (double(GetWidth()) / mMaskWidth);
    const double y = point.y / (double(GetHeight()) / mMaskHeight);
    // A button of width or height 0 makes the quotient infinite or NaN; as a negated range test,
    // this rejects both before they become indexes.
    if (!(x >= 0 && x < mMaskWidth && y >= 0 && y < mMaskHeight)) return false;
    const uint32_t pixel = mMask[size_t(y) * size_t(mMaskWidth) + size_t(x)];
    const uint32_t red = (pixel >> 16) & 0xFF;
    const uint32_t green = (pixel >> 8) & 0xFF;
    const uint32_t blue = pixel & 0xFF;
    return red >= 20 || green >= 20 || blue >= 20;
}

bool TButton::OnMouseDown(TPoint* point) {
    if (GetState() == kStateNormal) SetCapture(true);
    // The state changes before the hit test so that a miss reaches OnMouseLeave in a state other
    // than normal, which is what makes it release the capture.
    SetState(kStatePressed);
    LeaveIfOutside(*point);
    return true;
}

bool TButton::OnMouseMove(TPoint* point) {
    if (LeaveIfOutside(*point)) return false;
    if (GetState() == kStateNormal) {
        SetState(kStateHover);
        SetCapture(true);
    }
    return true;
}

bool TButton::OnMouseUp(TPoint* point) {
    if (GetState() == kStateNormal || LeaveIfOutside(*point)) return true;
    // A false result means Press has already put the button back to normal, so it must not go on
    // to hover.
    if (GetState() == kStatePressed && !Press()) return true;
    if (IsReachable()) {
        SetState(kStateHover);
    } else {
        OnMouseLeave();
    }
    return true;
}

bool TButton::OnMouseLeave() {
    if (GetState() != kStateNormal) SetCapture(false);
    SetState(kStateNormal);
    return true;
}

bool TButton::Press() {
    // Only announces the activation to the hook: the stored state stays as it is, and TButton's
    // own version neither plays a sound nor changes the layer for state 3.
    OnStateChange(kStateActivated, kStatePressed);
    if (mSounds[kSoundClick] && IsReachable()) mSounds[kSoundClick]->Play(false);
    if (DoAction()) {
        OnMouseLeave();
        return false;
    }
    if (GetType() == kRadio) {
        SetToggleState(true);
    } else if (GetType() == kToggle) {
        // Flipping the bit alone would leave the old picture up; setting the same state again
        // picks the layer for the new toggle value without a sound. A pressed button just turned
        // on goes from layer 1 to layer 0.
        mBits ^= kToggleBit;
        SetState(GetState());
    }
    TWindowManager* manager = TWindowManager::GetInstance();
    TModalWindow* modal = GetModalParent();
    if (modal && manager && modal == manager->GetTopModalWindow()) return true;
    OnMouseLeave();
    return false;
}

bool TButton::DoAction() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TModalWindow* modal = GetModalParent();
    if ((GetFlags() & kButtonClose) && modal) {
        Post(new TMessage(TMessage::kCloseWindow, modal->GetUniqueName(), nullptr));
        if (manager) manager->SetScriptReturnValue(GetName());
    }
    const bool toParent = (GetFlags() & kButtonSendToParent) != 0;
    TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    TWindow* target = toParent ? (top ? top->GetParent() : nullptr) : GetParent();
    TMessage* message = new TMessage(TMessage::kButtonPress, GetName(), target);
    if (!mAction) {
        Post(message);
        return false;
    }
    mAction->Run(this);
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    // Being on the screen means that the chain of parents reaches the manager's screen window.
    // Without a screen nothing matches and the button counts as gone.
    for (TWindow* w = this; w; w = w->GetParent()) {
        if (w == screen) {
            Post(message);
            return false;
        }
    }
    // The action took the button off the screen.
    if (toParent) {
        Post(message);
    } else {
        delete message;
    }
    return true;
}

void TButton::SetToggleState(bool on) {
    if (GetType() == kRadio && on && GetParent()) {
        // Pass 0 keeps the last group start at or before this button, and pass 1 clears the others
        // up to the next start. With children A (start), B, C (start) and D, turning B on clears A
        // alone. Without a start, no other button is turned off.
        TRadioButtonSpider spider(this);
        GetParent()->ApplySpider(&spider, true);
        if (spider.HasGroupStart()) {
            spider.NextPass();
            GetParent()->ApplySpider(&spider, true);
        }
    }
    mBits = static_cast<uint8_t>(on ? (mBits | kToggleBit) : (mBits & ~kToggleBit));
    SetState(GetState());
    InvalidateScreen();
}

void TButton::SetAction(Action* action) {
    if (action == mAction) return;
    delete mAction;
    mAction = action;
}

void TButton::SetLabel(const str& text) {
    if (TText* label = GetCast<TText>(FindChildWindow(str("label"), -1))) label->SetText(text);
}

str TButton::GetLabel() {
    TText* label = GetCast<TText>(FindChildWindow(str("label"), -1));
    return label ? label->GetText() : str();
}

void TButton::SetSound(int index, const str& name) {
    if (index < 0 || index > 2) return;
    mSounds[index] =
        name.length() > 0 ? TSound::Get(name + str("?inmemory"), false) : boost::shared_ptr<TSound>();
}

void TButton::SetHitMask(const boost::shared_ptr<TTexture>& texture) {
    if (!texture) return;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(&pixels, &pitch, 1) || !pixels) return;
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    mMask.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, and may differ from the width; the copy is packed so
        // that HitsMask can index by width alone.
        for (int x = 0; x < width; ++x) mMask[size_t(y) * width + x] = pixels[size_t(y) * pitch + x];
    }
    // A texture without pixels leaves the mask empty, and then the whole rectangle takes clicks.
    mMaskWidth = mMask.empty() ? 0 : width;
    mMaskHeight = mMask.empty() ? 0 : height;
    texture->Unlock();
}

bool TRadioButtonSpider::Visit(TWindow* child) {
    if (mPass == 0) {
        if (child->GetFlags() & kButtonBeginGroup) mGroupStart = child;
        return child != mButton;
    }
    if (!mInGroup) {
        if (child != mGroupStart) return true;
        mInGroup = true;
    } else if (child->GetFlags() & kButtonBeginGroup) {
        return false;
    }
    TButton* other = TWindow::GetCast<TButton>(child);
    // Turning off skips the group walk in SetToggleState, so this does not recurse.
    if (other && other != mButton) other->SetToggleState(false);
    return true;
}

}  // namespace KS50
