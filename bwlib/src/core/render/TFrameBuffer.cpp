#include "core/render/TFrameBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/THostServices.h"
#include "core/foundation/str.h"
#include "core/texture/TGLTextureData.h"

namespace KS50 {

namespace {

// Each drawing thread's frame buffer. The slot outlives the back end so the
// loader thread can release its state after the renderer is gone.
TBwTLS& ThreadSlot() {
    static TBwTLS slot;
    return slot;
}

void* CurrentContext() { return HostCurrentGLContext(); }

}  // namespace

TFrameBuffer::~TFrameBuffer() {
    // Frame buffer objects are not shared between contexts: one made in a
    // context that is no longer current goes with that context.
    if (mName != 0 && mContext == CurrentContext()) {
        GLuint name = mName;
        glDeleteFramebuffers(1, &name);
    }
}

void TFrameBuffer::Push(TGLTextureData* storage) {
    void* context = CurrentContext();
    if (mName == 0 || mContext != context) {
        // A replaced context (a new sample count makes a new one) has none of
        // the old context's frame buffers.
        GLuint name = 0;
        glGenFramebuffers(1, &name);
        mName = name;
        mContext = context;
        mAttached = false;
    }
    mStack.push_back(TFrameBufferState{storage});
    Attach(storage);
}

void TFrameBuffer::Pop() {
    if (!mStack.empty()) mStack.pop_back();
    Attach(mStack.empty() ? nullptr : mStack.back().storage);
}

void TFrameBuffer::SetWindowDiscarded(bool discarded) {
    mWindowDiscarded = discarded;
    ApplyDiscard();
}

void TFrameBuffer::ApplyDiscard() {
    const bool discard = mWindowDiscarded && !mAttached;
    if (discard == mDiscardApplied) return;
    mDiscardApplied = discard;
    if (discard) {
        glEnable(GL_RASTERIZER_DISCARD);
    } else {
        glDisable(GL_RASTERIZER_DISCARD);
    }
}

void TFrameBuffer::Attach(TGLTextureData* storage) {
    if (!storage) {
        if (mAttached) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        mAttached = false;
        ApplyDiscard();
        return;
    }
    if (storage->IsSlow()) {
        LogLine(
            str::sprintf("ERROR: Attempt to set slow texture (%s) as render target.  Only HW textures can "
                         "be render targets.  Ignoring request.",
                         storage->mName.c_str()));
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mName);
    mAttached = true;
    ApplyDiscard();
    const GLuint texture = storage->GetTextureName();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogLine(str::sprintf(
            "Framebuffer creation incomplete -- ERROR(0x%08x).  Attempted to connect texture "
            "id %d: %s.\nTex width : %d\tTex height : %d",
            static_cast<unsigned>(status), static_cast<int>(texture), storage->mName.c_str(),
            static_cast<int>(storage->mStorageWidth), static_cast<int>(storage->mStorageHeight)));
    }
}

TFrameBuffer& TFrameBuffer::GetThreadState() {
    TBwTLS& slot = ThreadSlot();
    TFrameBuffer* state = reinterpret_cast<TFrameBuffer*>(slot.Get());
    if (!state) {
        state = new TFrameBuffer();
        slot.Set(reinterpret_cast<uintptr_t>(state));
    }
    return *state;
}

void TFrameBuffer::ReleaseThreadState() {
    TBwTLS& slot = ThreadSlot();
    delete reinterpret_cast<TFrameBuffer*>(slot.Get());
    slot.Set(0);
}

}  // namespace KS50
