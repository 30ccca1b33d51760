// PNG reading and writing over engine files with libpng.

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"
#include "core/texture/ImageCodecLimits.h"
#include "core/texture/ImageCodecs.h"

namespace KS50 {

namespace {

// ReadPngFile takes these bytes off the file before libpng starts, and DecodePng tells libpng how
// many are gone, so both must use this one count.
constexpr size_t kPngSignatureSize = 8;
constexpr size_t kPngMessageSize = 256;

// PNG operations never overlap: the loader thread decodes while Save may write
// on the main thread.
std::mutex& PngMutex() {
    static std::mutex mutex;
    return mutex;
}

// Everything the setjmp span touches lives here, outside it, so nothing with a
// destructor is skipped by a library error and nothing is lost in a register.
struct TPngJob {
    // Borrowed: the function that opened the file closes it, after the libpng structs are
    // destroyed.
    TFile* file;
    png_structp png;
    png_infop info;
    // Table of row addresses, allocated by DecodePng or EncodePng and freed by their caller
    // whether they succeed or fail.
    png_bytep* rows;
    // Used for decoding alone. It passes to the caller of ReadPngFile on success and is freed
    // there on failure.
    uint8_t* pixels;
    png_uint_32 width;
    png_uint_32 height;
    // Distance between row starts in the caller's image, read when writing; decoding works out its
    // own.
    int rowBytes;
    int hasAlpha;
    char message[kPngMessageSize];
};

// libpng requires that an error handler does not return. The text is copied into the job first,
// cut to fit, because the jump abandons the stack frames that may hold it.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    TPngJob* job = static_cast<TPngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof(job->message), "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings are dropped and the work goes on; errors alone end it.
void PngWarning(png_structp, png_const_charp) {}

// The callback has no return value, so a short read has to leave through png_error, which jumps
// back to the setjmp in DecodePng. The length test keeps the cast to int from changing the value.
void ReadPngData(png_structp png, png_bytep data, png_size_t length) {
    TPngJob* job = static_cast<TPngJob*>(png_get_io_ptr(png));
    if (length > static_cast<png_size_t>(INT32_MAX) ||
        job->file->Read(data, static_cast<int>(length)) != static_cast<int>(length)) {
        png_error(png, "Read Error");
    }
}

void WritePngData(png_structp png, png_bytep data, png_size_t length) {
    TPngJob* job = static_cast<TPngJob*>(png_get_io_ptr(png));
    if (length > static_cast<png_size_t>(INT32_MAX) ||
        job->file->Write(data, static_cast<int>(length)) != static_cast<int>(length)) {
        png_error(png, "Write Error");
    }
}

// Must exist although it does nothing: given a null flush function, libpng installs its default,
// which treats the io pointer as a FILE*, and here that pointer is a TPngJob.
void FlushPngData(png_structp) {}

// Turns whatever layout the file has into 4 bytes per pixel in the order B, G, R, A. On false,
// rows and pixels may already be allocated, and the caller frees them.
bool DecodePng(TPngJob* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    // Returns 0 when set and non-zero when PngError jumps here. It has to stand in this function,
    // since the frame that called setjmp must still be active at the jump.
    if (setjmp(png_jmpbuf(png))) return false;
    // Set before png_read_info, which checks the header against these limits, so an oversized
    // image fails before memory is taken for its pixels.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(png, job, ReadPngData);
    // Without this libpng would look for the signature again and take the first chunk's header for
    // it.
    png_set_sig_bytes(png, static_cast<int>(kPngSignatureSize));
    png_read_info(png, info);

    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &job->width, &job->height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Palette and colour-key transparency still reach the alpha bytes but do not count as alpha.
    job->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    // Each step brings one kind of file nearer to four 8-bit channels. A 1-bit grey image without
    // transparency is expanded to 1 byte, becomes 3 as RGB and 4 with the filler; a palette image
    // with tRNS becomes RGB and gets its fourth byte from the transparency.
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Images with no transparency of either kind get an opaque fourth byte.
    if (!job->hasAlpha && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    double fileGamma = 0.0;
    // Corrects for a 2.2 display when the file states its gamma. For 0.45455 the product with 2.2
    // is about 1 and the samples stay as they are; a linear file, 1.0, is brightened.
    if (png_get_gAMA(png, info, &fileGamma) && fileGamma > 0.0) png_set_gamma(png, 2.2, fileGamma);
    png_set_interlace_handling(png);
    // Has to follow all the transformations: from here on png_get_rowbytes reports the converted
    // layout, which the next test relies on.
    png_read_update_info(png, info);

    // The buffer is sized for width * 4, so 400 bytes for 100 pixels. A longer row from libpng
    // would run over into the next one and past the end.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(job->width) * 4) {
        png_error(png, "Unexpected row layout after the transformations");
    }
    const size_t rowBytes = static_cast<size_t>(job->width) * 4;
    // Stored in the job at once, so that the caller can still free it if a later libpng call jumps
    // out.
    job->pixels = static_cast<uint8_t*>(std::calloc(rowBytes * job->height, 1));
    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * job->height));
    if (!job->pixels || !job->rows) png_error(png, "Visual PNG: out of memory");
    for (png_uint_32 row = 0; row < job->height; ++row) job->rows[row] = job->pixels + row * rowBytes;
    png_read_image(png, job->rows);
    // Reads on to the closing chunk, so a file cut off after its pixel data counts as a failure
    // too.
    png_read_end(png, nullptr);
    return true;
}

// Expects width, height and rowBytes set in the job, and pixels as B, G, R, A.
bool EncodePng(TPngJob* job, const uint8_t* pixels) {
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, job, WritePngData, FlushPngData);
    // Fast rather than small: each row as differences from the pixel to its
    // left, then deflate's quickest level looking for runs only. A 1024 x 1024
    // photograph takes tens of milliseconds instead of half a second, for a
    // file about 40 % larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_buffer_size(png, 1 << 18);
    png_set_IHDR(png, info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng swaps red and blue in its own copy of each row, so the caller's pixels stay
    // unchanged. That is also why the const_cast below does no harm.
    png_set_bgr(png);
    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * job->height));
    if (!job->rows) png_error(png, "Visualpng: Out of memory");
    for (png_uint_32 row = 0; row < job->height; ++row) {
        // Rows may carry padding: with a width of 100 and rowBytes of 512, row 2 starts at byte
        // 1024 and the last 112 bytes of each row are skipped.
        job->rows[row] = const_cast<png_bytep>(pixels) + static_cast<size_t>(row) * job->rowBytes;
    }
    png_write_image(png, job->rows);
    png_write_end(png, nullptr);
    return true;
}

void LogPngFailure(const char* what, const char* path, const char* message) {
    LogLine(str::getFormatted("Could not %1% the PNG image \"%2%\": %3%", what, path, message));
}

}  // namespace

// On success the caller owns the pixels, in rows of exactly width * 4 bytes, and hands them back
// to FreePngPixels. After the pointer check, every failure leaves the outputs null or zero.
bool ReadPngFile(const char* path, uint8_t** pixels, int* width, int* height, int* hasAlpha) {
    if (!path || !pixels || !width || !height || !hasAlpha) return false;
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    *hasAlpha = 0;
    std::lock_guard<std::mutex> lock(PngMutex());
    TFile* file = OpenFile(path, kFileRead);
    if (!file) return false;

    png_byte signature[kPngSignatureSize];
    if (file->Read(signature, sizeof(signature)) != static_cast<int>(sizeof(signature)) ||
        png_sig_cmp(signature, 0, sizeof(signature)) != 0) {
        CloseFile(file);
        LogPngFailure("read", path, "no PNG signature");
        return false;
    }

    TPngJob job;
    // Null pointers let the clean-up below run after a failure at any step, and an empty message
    // shows that PngError copied no text.
    std::memset(&job, 0, sizeof(job));
    job.file = file;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    job.info = job.png ? png_create_info_struct(job.png) : nullptr;
    const bool decoded = job.png && job.info && DecodePng(&job);
    png_destroy_read_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr, nullptr);
    std::free(job.rows);
    CloseFile(file);
    if (!decoded) {
        std::free(job.pixels);
        LogPngFailure("read", path, job.message[0] ? job.message : "the library could not start");
        return false;
    }
    *pixels = job.pixels;
    *width = static_cast<int>(job.width);
    *height = static_cast<int>(job.height);
    *hasAlpha = job.hasAlpha;
    return true;
}

bool LoadPng(const char* path, uint8_t** pixels, int* width, int* height, int* format, int* hasAlpha) {
    if (format) *format = 0;
    return ReadPngFile(path, pixels, width, height, hasAlpha);
}

// Matches the calloc in DecodePng; delete would be wrong here. Null is accepted.
void FreePngPixels(uint8_t* pixels) { std::free(pixels); }

bool WritePngFile(const char* path, const uint8_t* pixels, int width, int height, int rowBytes) {
    if (!path) return false;
    // Dividing rowBytes avoids overflow in width * 4. For a width of 100, 400 bytes pass and 399
    // give 99 and are refused, as is a negative row length.
    if (!pixels || width <= 0 || height <= 0 || rowBytes / 4 < width) {
        LogLine(str::getFormatted(
            "The PNG image \"%1%\" is not written: no pixels for %2% x %3% with rows of %4% "
            "bytes.",
            path, width, height, rowBytes));
        return false;
    }
    std::lock_guard<std::mutex> lock(PngMutex());
    TFile* file = OpenFile(path, kFileWrite);
    if (!file) return false;

    TPngJob job;
    std::memset(&job, 0, sizeof(job));
    job.file = file;
    job.width = static_cast<png_uint_32>(width);
    job.height = static_cast<png_uint_32>(height);
    job.rowBytes = rowBytes;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    job.info = job.png ? png_create_info_struct(job.png) : nullptr;
    const bool written = job.png && job.info && EncodePng(&job, pixels);
    png_destroy_write_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr);
    std::free(job.rows);
    CloseFile(file);
    if (!written) {
        LogPngFailure("write", path, job.message[0] ? job.message : "the library could not start");
        return false;
    }
    return true;
}

// The unnamed float is ignored; the rest is passed on in another order.
bool SavePng(const char* path, float, int width, int height, int rowBytes, const uint8_t* pixels) {
    return WritePngFile(path, pixels, width, height, rowBytes);
}

}  // namespace KS50
