// JPEG-2000 reading (JP2 files and raw code streams) over engine files with OpenJPEG.

#include <openjpeg.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"
#include "core/texture/ImageCodecLimits.h"
#include "core/texture/ImageCodecs.h"

namespace KS50 {

namespace {

// Decodes a JPEG-2000 image into blue, green, red, alpha bytes. The reader picks the codec from
// the file's first bytes, then hands OpenJPEG three callbacks that read, skip and seek in the open
// file. Header size is checked before decoding, and the decoded components are scaled to 8 bits
// and interleaved into a new pixel array. One local object owns the library's handles and the
// reason for a failure, which is logged before the file closes.
const uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
// Shorter than the JP2 signature, so the reader compares each one against its own length.
const uint8_t kJ2kSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr size_t kJp2MessageSize = 256;

// User data of the three stream callbacks. The file is borrowed: ReadJpeg2000 opens and closes it.
// The length is taken once and bounds every skip and seek.
struct TJp2Stream {
    TFile* file;
    long length;
};

// OpenJPEG takes an all-ones size as the end of the stream, so both an empty read and a failed one
// are turned into that value. The request is capped because Read counts in int.
OPJ_SIZE_T ReadJp2Stream(void* buffer, OPJ_SIZE_T count, void* user) {
    TJp2Stream* stream = static_cast<TJp2Stream*>(user);
    const int wanted = static_cast<int>(std::min<OPJ_SIZE_T>(count, INT_MAX));
    const int got = stream->file->Read(buffer, wanted);
    return got > 0 ? static_cast<OPJ_SIZE_T>(got) : static_cast<OPJ_SIZE_T>(-1);
}

// Never answers 0 for a forward skip: the library would ask again for ever.
OPJ_OFF_T SkipJp2Stream(OPJ_OFF_T count, void* user) {
    TJp2Stream* stream = static_cast<TJp2Stream*>(user);
    const long position = stream->file->Tell();
    // The target must stay within the file. At position 10 of 100 bytes, counts from -10 to 90
    // pass and 91 gives -1.
    if (position < 0 || count < -static_cast<OPJ_OFF_T>(position) ||
        count > static_cast<OPJ_OFF_T>(stream->length - position)) {
        return -1;
    }
    stream->file->Seek(static_cast<long>(position + count), kSeekStart);
    return count;
}

OPJ_BOOL SeekJp2Stream(OPJ_OFF_T position, void* user) {
    TJp2Stream* stream = static_cast<TJp2Stream*>(user);
    // A position equal to the length is allowed: it is the end of the file, where the next read
    // reports the end of the stream.
    if (position < 0 || position > static_cast<OPJ_OFF_T>(stream->length)) return OPJ_FALSE;
    stream->file->Seek(static_cast<long>(position), kSeekStart);
    // Success is judged by where the file really stands after the seek.
    return stream->file->Tell() == static_cast<long>(position) ? OPJ_TRUE : OPJ_FALSE;
}

// The library's last error, without its line break.
void KeepJp2Error(const char* message, void* user) {
    char* kept = static_cast<char*>(user);
    // The message goes through "%s" so that percent signs in it are not taken as formats. Longer
    // texts are cut to 255 characters, and a later error overwrites an earlier one.
    std::snprintf(kept, kJp2MessageSize, "%s", message ? message : "");
    const size_t length = std::strlen(kept);
    if (length > 0 && kept[length - 1] == '\n') kept[length - 1] = '\0';
}

void IgnoreJp2Message(const char*, void*) {}

// One component scaled to 8 bits; null when it cannot be read.
struct TJp2Channel {
    const opj_image_comp_t* component = nullptr;

    // Must hold before At is called. It rules out null samples and division by zero, and keeps the
    // shifts by the precision in range.
    bool Usable(uint32_t width, uint32_t height) const {
        return component && component->data && component->w > 0 && component->h > 0 && component->prec >= 1 &&
               component->prec <= 31 && width > 0 && height > 0;
    }

    // The sample under image pixel (x, y); subsampled components are stretched.
    uint8_t At(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const {
        // The product is taken in 64 bits before dividing. For a component 50 wide under an image
        // 100 wide, x = 99 gives 99 * 50 / 100 = 49, its last column.
        const uint64_t cx = static_cast<uint64_t>(x) * component->w / width;
        const uint64_t cy = static_cast<uint64_t>(y) * component->h / height;
        int64_t value = component->data[cy * component->w + cx];
        const uint32_t precision = component->prec;
        // Signed samples are moved up by half their range: with 8 bits, -128 becomes 0 and 127
        // becomes 255.
        if (component->sgnd) value += int64_t(1) << (precision - 1);
        // Values outside the precision are clamped, as the narrowing to a byte would otherwise
        // wrap them. With 12 bits the top is 4095, and 4095 >> 4 gives 255.
        value = std::max<int64_t>(0, std::min<int64_t>(value, (int64_t(1) << precision) - 1));
        // Precisions above 8 bits keep their top 8 bits.
        return static_cast<uint8_t>(precision <= 8 ? value << (8 - precision) : value >> (precision - 8));
    }
};

// Expects room for width x height x 4 bytes and writes all of them. Components that are absent or
// unusable are replaced by fixed values, so this step cannot fail.
void FillPixels(const opj_image_t* image, uint32_t width, uint32_t height, uint8_t* pixels, int* hasAlpha) {
    // Grey for a grey colour space, or one or two components when the file does
    // not say (raw code streams); colour otherwise. The library hands components
    // in channel order, so grey is luminance then alpha and colour is red, green,
    // blue then alpha; whatever follows the colour channels is taken as alpha.
    const bool grey =
        image->color_space == OPJ_CLRSPC_GRAY ||
        ((image->color_space == OPJ_CLRSPC_UNKNOWN || image->color_space == OPJ_CLRSPC_UNSPECIFIED) &&
         image->numcomps <= 2);
    const uint32_t colourCount = grey ? 1 : 3;
    TJp2Channel channels[4];
    // Components past the first alpha candidate are ignored. Channels that the file lacks keep
    // their null component, which Usable rejects.
    for (uint32_t i = 0; i < std::min<uint32_t>(image->numcomps, colourCount + 1); ++i) {
        channels[i].component = &image->comps[i];
    }
    TJp2Channel* alpha = &channels[colourCount];
    *hasAlpha = alpha->Usable(width, height) ? 1 : 0;

    const size_t total = static_cast<size_t>(width) * height * 4;
    // Without luminance there is nothing to show, so the whole picture becomes zero, alpha
    // included.
    if (grey && !channels[0].Usable(width, height)) {
        std::memset(pixels, 0, total);
        return;
    }
    // Byte order blue, green, red: channel 2, 1, 0 for colour, channel 0 three times for grey.
    const TJp2Channel* sources[3];
    for (int byte = 0; byte < 3; ++byte) sources[byte] = grey ? &channels[0] : &channels[2 - byte];
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = pixels + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            for (int byte = 0; byte < 3; ++byte) {
                // A missing colour component counts as 0: with only red and green present, blue is
                // 0 everywhere.
                out[byte] = sources[byte]->Usable(width, height) ? sources[byte]->At(x, y, width, height) : 0;
            }
            out[3] = *hasAlpha ? alpha->At(x, y, width, height) : 255;
        }
    }
}

// Refusals found by this code itself, which get their own log lines; other failures are logged
// with the library's message.
enum TJp2Refusal { kJp2NotRefused, kJp2TooLarge, kJp2NoMemory };

// Owns the library objects of one decode, so that each way out of the block in ReadJpeg2000
// releases them. The codec's error handler writes into message, which therefore has to live as
// long as the codec.
struct TJp2Decode {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    TJp2Refusal refusal = kJp2NotRefused;
    char message[kJp2MessageSize] = {};

    // Any of the three may still be null when setup stopped partway.
    ~TJp2Decode() {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
};

}  // namespace

// Once the arguments are accepted the outputs are cleared, so a failure leaves null pixels and
// zero sizes. On success the caller owns the pixels and returns them through FreeJpeg2000Pixels.
bool ReadJpeg2000(const char* path, uint8_t** pixels, int* width, int* height, int* hasAlpha) {
    if (!path || !pixels || !width || !height || !hasAlpha) return false;
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    *hasAlpha = 0;
    TFile* file = OpenFile(path, kFileRead);
    if (!file) return false;

    TJp2Stream source{file, file->GetLength()};
    uint8_t head[sizeof(kJp2Signature)] = {};
    const int headLength = file->Read(head, sizeof(head));
    // The decoder has to see the signature again, so the file goes back to its start.
    file->Seek(0, kSeekStart);
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    // The length test comes first, so a short file is never matched by the zeros that fill the
    // rest of head.
    if (headLength >= static_cast<int>(sizeof(kJp2Signature)) &&
        std::memcmp(head, kJp2Signature, sizeof(kJp2Signature)) == 0) {
        format = OPJ_CODEC_JP2;
    } else if (headLength >= static_cast<int>(sizeof(kJ2kSignature)) &&
               std::memcmp(head, kJ2kSignature, sizeof(kJ2kSignature)) == 0) {
        format = OPJ_CODEC_J2K;
    }
    if (format == OPJ_CODEC_UNKNOWN) {
        CloseFile(file);
        LogLine(str::getFormatted(
            "Could not read the JPEG-2000 image \"%1%\": no JP2 or code stream signature", path));
        return false;
    }

    uint8_t* decoded = nullptr;
    {
        TJp2Decode decode;
        decode.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        decode.codec = opj_create_decompress(format);
        bool ok = decode.stream && decode.codec;
        if (ok) {
            // No release function is given, because source is a local of this call.
            opj_stream_set_user_data(decode.stream, &source, nullptr);
            opj_stream_set_user_data_length(decode.stream,
                                            static_cast<OPJ_UINT64>(std::max(0L, source.length)));
            opj_stream_set_read_function(decode.stream, ReadJp2Stream);
            opj_stream_set_skip_function(decode.stream, SkipJp2Stream);
            opj_stream_set_seek_function(decode.stream, SeekJp2Stream);
            // The handlers are set before the setup and the header read, so that errors from those
            // steps are caught too.
            opj_set_error_handler(decode.codec, KeepJp2Error, decode.message);
            opj_set_warning_handler(decode.codec, IgnoreJp2Message, nullptr);
            opj_set_info_handler(decode.codec, IgnoreJp2Message, nullptr);
            opj_dparameters_t parameters;
            opj_set_default_decoder_parameters(&parameters);
            ok = opj_setup_decoder(decode.codec, &parameters) &&
                 opj_read_header(decode.stream, decode.codec, &decode.image) && decode.image;
        }
        if (ok) {
            const opj_image_t* image = decode.image;
            // The sides are unsigned, so the order is tested before subtracting: x0 = 10 and x1 =
            // 5 give 0, not a huge width. An image from 16 to 116 is 100 wide.
            const long imageWidth = image->x1 > image->x0 ? static_cast<long>(image->x1 - image->x0) : 0;
            const long imageHeight = image->y1 > image->y0 ? static_cast<long>(image->y1 - image->y0) : 0;
            // Checked between header and decode, before the library allocates the samples for the
            // claimed size.
            if (!IsImageSizeAcceptable(imageWidth, imageHeight)) {
                decode.refusal = kJp2TooLarge;
                decode.width = static_cast<uint32_t>(imageWidth);
                decode.height = static_cast<uint32_t>(imageHeight);
                ok = false;
            }
        }
        // Both calls must succeed; a failure in either leaves decoded null.
        ok = ok && opj_decode(decode.codec, decode.stream, decode.image) &&
             opj_end_decompress(decode.codec, decode.stream);
        if (ok) {
            const opj_image_t* image = decode.image;
            decode.width = image->x1 - image->x0;
            decode.height = image->y1 - image->y0;
            // The size is taken again from the decoded image, since it sets both the allocation
            // and the loops of FillPixels. An image without components ends as "no image in the
            // data".
            if (IsImageSizeAcceptable(decode.width, decode.height) && image->numcomps > 0) {
                decoded = AllocateImagePixels(decode.width, decode.height);
                if (decoded) {
                    FillPixels(image, decode.width, decode.height, decoded, hasAlpha);
                } else {
                    decode.refusal = kJp2NoMemory;
                }
            }
        }
        if (decode.refusal == kJp2TooLarge) {
            LogLine(str::getFormatted(
                "The JPEG-2000 image \"%1%\" is %2% x %3% pixels; sides over %4% are refused.", path,
                static_cast<long>(decode.width), static_cast<long>(decode.height), kMaxImageSide));
        } else if (decode.refusal == kJp2NoMemory) {
            LogLine(str::getFormatted("Not enough memory for the %1% x %2% JPEG-2000 image \"%3%\".",
                                      static_cast<long>(decode.width), static_cast<long>(decode.height),
                                      path));
        } else if (!decoded) {
            LogLine(str::getFormatted("Could not read the JPEG-2000 image \"%1%\": %2%", path,
                                      decode.message[0] ? decode.message : "no image in the data"));
        }
        if (decoded) {
            *width = static_cast<int>(decode.width);
            *height = static_cast<int>(decode.height);
        }
    }
    // The block above has ended, so the stream that reads from this file is already destroyed.
    CloseFile(file);
    if (!decoded) *hasAlpha = 0;
    *pixels = decoded;
    return decoded != nullptr;
}

// Matches the array new in AllocateImagePixels; null is allowed.
void FreeJpeg2000Pixels(uint8_t* pixels) { delete[] pixels; }

}  // namespace KS50
