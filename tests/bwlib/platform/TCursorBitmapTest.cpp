#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/TCursorBitmap.h"
#include "support/StubTexture.h"

using namespace KS50;

namespace {

// Pixels behind Lock with a row pitch wider than the picture.
class LockableTexture : public StubTexture {
public:
    // The pitch counts pixels, not bytes, since it sizes and indexes a vector of 32-bit values.
    LockableTexture(int width, int height, int pitch, bool lockable)
        : StubTexture(width, height), mPitch(pitch), mLockable(lockable), mPixels(size_t(pitch) * height, 0) {}

    bool Lock(uint32_t** pixels, int* pitch, int mode) override {
        // The mode is noted even when the lock is refused; the locks counter goes up after a
        // success alone.
        lockMode = mode;
        if (!mLockable) return false;
        ++locks;
        *pixels = mPixels.data();
        *pitch = mPitch;
        return true;
    }
    void Unlock() override { ++unlocks; }

    uint32_t& At(int x, int y) { return mPixels[size_t(y) * mPitch + x]; }

    int lockMode = -1;
    int locks = 0;
    int unlocks = 0;

private:
    int mPitch;
    bool mLockable;
    std::vector<uint32_t> mPixels;
};

}  // namespace

TEST(CursorBitmap, EachPixelBecomesAlphaRedGreenBlueBytesRowByRow) {
    LockableTexture texture(2, 2, 3, true);
    texture.At(0, 0) = 0x80112233u;
    texture.At(1, 0) = 0xFF445566u;
    texture.At(0, 1) = 0x00778899u;
    texture.At(1, 1) = 0x40AABBCCu;
    // With a pitch of 3 this is buffer index 2, just before row 1 starts at index 3. A copy that
    // took the width as the pitch would put it at the start of the second row.
    texture.At(2, 0) = 0xDEADBEEFu;  // beyond the row: never copied

    SDL_Surface* image = MakeCursorBitmap(&texture);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(texture.lockMode, 1);
    EXPECT_EQ(texture.locks, 1);
    EXPECT_EQ(texture.unlocks, 1);
    ASSERT_EQ(image->w, 2);
    ASSERT_EQ(image->h, 2);
    ASSERT_EQ(image->format->BytesPerPixel, 4);

    const uint8_t expected[2][8] = {{0x80, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66},
                                    {0x00, 0x77, 0x88, 0x99, 0x40, 0xAA, 0xBB, 0xCC}};
    for (int y = 0; y < 2; ++y) {
        // The surface's own pitch is in bytes and may include padding, so rows are found through
        // it and not as 8 bytes each.
        const uint8_t* row = static_cast<const uint8_t*>(image->pixels) + y * image->pitch;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(row[i], expected[y][i]) << "row " << y << " byte " << i;
    }
    // SDL reads the bytes as the format says: the same colour comes back.
    uint8_t r, g, b, a;
    SDL_GetRGBA(*reinterpret_cast<const uint32_t*>(image->pixels), image->format, &r, &g, &b, &a);
    EXPECT_EQ((a << 24) | (r << 16) | (g << 8) | b, 0x80112233);
    SDL_FreeSurface(image);
}

TEST(CursorBitmap, ATextureThatCannotBeLockedGivesNoImage) {
    LockableTexture locked(4, 4, 4, false);
    EXPECT_EQ(MakeCursorBitmap(&locked), nullptr);
    // A refused lock must not be followed by Unlock.
    EXPECT_EQ(locked.unlocks, 0);
    EXPECT_EQ(MakeCursorBitmap(nullptr), nullptr);

    // A lock that succeeds on an empty picture is still undone.
    LockableTexture empty(0, 0, 0, true);
    EXPECT_EQ(MakeCursorBitmap(&empty), nullptr);
    EXPECT_EQ(empty.unlocks, 1);
}
