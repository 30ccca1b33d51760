#pragma once

#include <cstdint>
#include <deque>

namespace KS50 {

class TGLTextureData;

// One drawing thread's stack of render-target textures, bound through a
// frame buffer object; the back of the stack is the current target.
class TFrameBuffer {
public:
    struct TFrameBufferState {
        TGLTextureData* storage;
    };

    TFrameBuffer() = default;
    ~TFrameBuffer();
    TFrameBuffer(const TFrameBuffer&) = delete;
    TFrameBuffer& operator=(const TFrameBuffer&) = delete;

    void Push(TGLTextureData* storage);
    void Pop();
    bool IsEmpty() const { return mStack.empty(); }
    // Whether the window's frame buffer discards what is drawn into it (a frame
    // nobody looks at); an attached texture never does.
    void SetWindowDiscarded(bool discarded);

    // The calling thread's frame buffer state, created on first use, and its
    // release (the loader thread's context set-up and release call these).
    static TFrameBuffer& GetThreadState();
    static void ReleaseThreadState();

private:
    void Attach(TGLTextureData* storage);
    void ApplyDiscard();

    std::deque<TFrameBufferState> mStack;
    uint32_t mName = 0;
    // The context the name belongs to: frame buffers are not shared.
    void* mContext = nullptr;
    // A texture is attached and this thread's frame buffer bound.
    bool mAttached = false;
    bool mWindowDiscarded = false;
    bool mDiscardApplied = false;
};

}  // namespace KS50
