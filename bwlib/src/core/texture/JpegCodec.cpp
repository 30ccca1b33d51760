// JPEG reading and writing over engine files with libjpeg(-turbo).

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"
#include "core/texture/ImageCodecLimits.h"
#include "core/texture/ImageCodecs.h"

namespace KS50 {

namespace {

// Moves JPEG images between engine files and 32-bit pixel arrays. Custom source and destination
// managers pass the data through a 4096-byte buffer, and a custom error manager turns the
// library's fatal errors into a jump back to the decode or encode function. Those functions keep
// their state in plain structs held by ReadJpeg and WriteJpeg, which destroy the library object
// and close the file after success and failure alike. The managers need a created library object,
// as their memory comes from its pool.
constexpr size_t kJpegBufferSize = 4096;

// Progressive images keep every coefficient of the frame in working memory:
// 2048 x 2048 with unsubsampled colour needs about 24 MiB and a four-component
// image 32 MiB, so 16 MiB refuses images the texture size rule allows.
constexpr long kJpegMemoryLimit = 64L * 1024 * 1024;

// pub has to stay the first member: the library knows only its address, and LeaveJpeg casts that
// back to reach jump.
struct TJpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces the library's default output to stderr.
void LogJpegMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    LogLine(text);
}

// The default exit ends the process; this one logs and returns to the caller's setjmp.
[[noreturn]] void LeaveJpeg(j_common_ptr info) {
    (*info->err->output_message)(info);
    // Makes setjmp return 1, so DecodeJpeg or EncodeJpeg returns false. Their setjmp must have
    // run, and they must not have returned yet.
    longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// jpeg_std_error fills in the whole table, so the two replacements have to come after it.
jpeg_error_mgr* InitJpegError(TJpegError* error) {
    jpeg_std_error(&error->pub);
    error->pub.error_exit = LeaveJpeg;
    error->pub.output_message = LogJpegMessage;
    return &error->pub;
}

// The library sees only pub, which must come first for the casts in the callbacks. The struct and
// its buffer live in the library's permanent pool; the file is borrowed.
struct TJpegFileSource {
    jpeg_source_mgr pub;
    TFile* file;
    JOCTET* buffer;
    bool atStart;
};

void InitFileSource(j_decompress_ptr info) { reinterpret_cast<TJpegFileSource*>(info->src)->atStart = true; }

// Called whenever the buffer runs dry. It returns at least one byte or does not return: a file
// with no data at all is an error, while one that ends later is only a warning.
boolean FillFileSource(j_decompress_ptr info) {
    TJpegFileSource* source = reinterpret_cast<TJpegFileSource*>(info->src);
    int count = source->file->Read(source->buffer, static_cast<int>(kJpegBufferSize));
    if (count <= 0) {
        // ERREXIT ends in LeaveJpeg's jump, so the lines below do not run for an empty file.
        if (source->atStart) ERREXIT(info, JERR_INPUT_EMPTY);
        // A cut file ends in an inserted end-of-image marker: what was read still decodes.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(count);
    source->atStart = false;
    return TRUE;
}

// Skips may be longer than the buffer. With 1000 bytes left and 5000 to skip, the loop uses up the
// 1000, refills 4096, and the last step moves on by 4000, leaving 96. Past the end of the file
// every refill supplies two marker bytes, so the loop still ends.
void SkipFileSource(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        (*source->fill_input_buffer)(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

// Nothing to release: the file belongs to the caller and the buffer to the library's pool. The
// library calls this pointer, so it cannot be null.
void TermFileSource(j_decompress_ptr) {}

// Counterpart of TJpegFileSource, with the same rule that pub comes first.
struct TJpegFileDestination {
    jpeg_destination_mgr pub;
    TFile* file;
    JOCTET* buffer;
};

// Called by the library from jpeg_start_compress, before the first byte is produced.
void InitFileDestination(j_compress_ptr info) {
    TJpegFileDestination* destination = reinterpret_cast<TJpegFileDestination*>(info->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kJpegBufferSize;
}

// Writes the full buffer without looking at free_in_buffer: the library calls this when the buffer
// counts as full, and its counters need not be up to date then. A short write is fatal.
boolean EmptyFileDestination(j_compress_ptr info) {
    TJpegFileDestination* destination = reinterpret_cast<TJpegFileDestination*>(info->dest);
    if (destination->file->Write(destination->buffer, static_cast<int>(kJpegBufferSize)) !=
        static_cast<int>(kJpegBufferSize)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kJpegBufferSize;
    return TRUE;
}

// Writes the remainder when jpeg_finish_compress ends the image: with 1000 bytes free, 4096 - 1000
// = 3096 are written. An encode broken off by an error does not get here.
void TermFileDestination(j_compress_ptr info) {
    TJpegFileDestination* destination = reinterpret_cast<TJpegFileDestination*>(info->dest);
    const int count = static_cast<int>(kJpegBufferSize - destination->pub.free_in_buffer);
    if (count > 0 && destination->file->Write(destination->buffer, count) != count) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

enum TJpegRefusal { kNotRefused, kTooLarge, kNoMemory };

// Everything the setjmp span touches lives here, outside it, so nothing with a
// destructor is skipped by a library error and nothing is lost in a register.
struct TJpegRead {
    jpeg_decompress_struct info;
    TJpegError error;
    TFile* file;
    uint8_t* pixels;
    TJpegRefusal refusal;
};

// On false, pixels may already be allocated and the library object still exists; ReadJpeg cleans
// up both.
bool DecodeJpeg(TJpegRead* read) {
    jpeg_decompress_struct* info = &read->info;
    info->err = InitJpegError(&read->error);
    // Set before the library object is created, since creation itself can report an error.
    if (setjmp(read->error.jump)) return false;
    jpeg_create_decompress(info);
    // The memory manager exists only after creation, and the limit has to be in place before the
    // decoder requests its working memory.
    info->mem->max_memory_to_use = kJpegMemoryLimit;
    SetJpegFileSource(info, read->file);
    jpeg_read_header(info, TRUE);
    // The header alone gives the size, so oversized images are turned away before pixels are
    // allocated.
    if (!IsImageSizeAcceptable(info->image_width, info->image_height)) {
        read->refusal = kTooLarge;
        return false;
    }
    // Has to stand between the header read, which sets a default, and the start of decompression.
    // This libjpeg-turbo format writes the fourth byte as 255.
    info->out_color_space = JCS_EXT_BGRA;
    // Kept in read rather than in a local, so the array can still be freed after a jump. No
    // scaling is requested, so the output size equals the image size.
    read->pixels = AllocateImagePixels(info->image_width, info->image_height);
    if (!read->pixels) {
        read->refusal = kNoMemory;
        return false;
    }
    jpeg_start_decompress(info);
    const size_t rowBytes = static_cast<size_t>(info->output_width) * 4;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = read->pixels + info->output_scanline * rowBytes;
        // The source never suspends, so a short read means the rows are not there.
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(info);
    return true;
}

struct TJpegWrite {
    jpeg_compress_struct info;
    TJpegError error;
    TFile* file;
    int width;
    int height;
    int rowBytes;
    int quality;
    const uint8_t* pixels;
};

// Needs the fields of write filled in and its file open. Library errors, failed writes among them,
// come back as false.
bool EncodeJpeg(TJpegWrite* write) {
    jpeg_compress_struct* info = &write->info;
    info->err = InitJpegError(&write->error);
    if (setjmp(write->error.jump)) return false;
    jpeg_create_compress(info);
    SetJpegFileDestination(info, write->file);
    info->image_width = static_cast<JDIMENSION>(write->width);
    info->image_height = static_cast<JDIMENSION>(write->height);
    info->input_components = 4;
    // The fourth byte of each pixel is skipped, so alpha is not stored.
    info->in_color_space = JCS_EXT_BGRX;
    // The defaults depend on the input colour space, which is therefore set first. They also set
    // the quantisation tables, so the quality has to follow.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, write->quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // The library's row type is not const, but compression only reads the rows. The offset is
        // computed in size_t, as it can exceed an int.
        JSAMPROW row = const_cast<JSAMPLE*>(write->pixels) +
                       static_cast<size_t>(info->next_scanline) * static_cast<size_t>(write->rowBytes);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

// quality x 100 truncated toward zero.
int LibraryQuality(float quality) {
    // Written as a negated comparison so that NaN also gives 0. The library itself treats 0 as
    // quality 1.
    if (!(quality > 0.0f)) return 0;
    if (quality > 1.0f) return 100;
    // 0.75 gives 75 and 0.999 gives 99.
    return static_cast<int>(quality * 100.0f);
}

}  // namespace

void SetJpegFileSource(jpeg_decompress_struct* decompressor, TFile* file) {
    TJpegFileSource* source = reinterpret_cast<TJpegFileSource*>(decompressor->src);
    // A manager installed by an earlier call is recognised by its init function and reused, so
    // repeated calls do not take more pool memory. Any other manager is replaced, not written to,
    // as it may be smaller than TJpegFileSource.
    if (!source || source->pub.init_source != InitFileSource) {
        j_common_ptr common = reinterpret_cast<j_common_ptr>(decompressor);
        source = static_cast<TJpegFileSource*>(
            (*decompressor->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(TJpegFileSource)));
        source->buffer =
            static_cast<JOCTET*>((*decompressor->mem->alloc_small)(common, JPOOL_PERMANENT, kJpegBufferSize));
        source->pub.init_source = InitFileSource;
        source->pub.fill_input_buffer = FillFileSource;
        source->pub.skip_input_data = SkipFileSource;
        // The library's own recovery for damaged restart markers.
        source->pub.resync_to_restart = jpeg_resync_to_restart;
        source->pub.term_source = TermFileSource;
        decompressor->src = &source->pub;
    }
    source->file = file;
    source->atStart = true;
    // An empty buffer makes the library call FillFileSource for its first byte, so nothing left
    // from a previous file is used.
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
}

// Works like SetJpegFileSource, except that the buffer position is set later, by
// InitFileDestination.
void SetJpegFileDestination(jpeg_compress_struct* compressor, TFile* file) {
    TJpegFileDestination* destination = reinterpret_cast<TJpegFileDestination*>(compressor->dest);
    if (!destination || destination->pub.init_destination != InitFileDestination) {
        j_common_ptr common = reinterpret_cast<j_common_ptr>(compressor);
        destination = static_cast<TJpegFileDestination*>(
            (*compressor->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(TJpegFileDestination)));
        destination->buffer =
            static_cast<JOCTET*>((*compressor->mem->alloc_small)(common, JPOOL_PERMANENT, kJpegBufferSize));
        destination->pub.init_destination = InitFileDestination;
        destination->pub.empty_output_buffer = EmptyFileDestination;
        destination->pub.term_destination = TermFileDestination;
        compressor->dest = &destination->pub;
    }
    destination->file = file;
}

bool ReadJpeg(const char* path, uint8_t** pixels, int* width, int* height) {
    if (!path || !pixels || !width || !height) return false;
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    TFile* file = OpenFile(path, kFileRead);
    if (!file) return false;

    TJpegRead read;
    // Zeroed so that cleanup works wherever decoding stops: jpeg_destroy_decompress accepts an
    // object whose memory manager is still null, and pixels starts as null.
    std::memset(&read, 0, sizeof(read));
    read.file = file;
    const bool decoded = DecodeJpeg(&read);
    // Copied first because the log lines and results below need the size after the library object
    // is gone.
    const long imageWidth = read.info.image_width;
    const long imageHeight = read.info.image_height;
    jpeg_destroy_decompress(&read.info);
    CloseFile(file);

    if (read.refusal == kTooLarge) {
        LogLine(str::getFormatted("The JPEG image \"%1%\" is %2% x %3% pixels; sides over %4% are refused.",
                                  path, imageWidth, imageHeight, kMaxImageSide));
    } else if (read.refusal == kNoMemory) {
        LogLine(str::getFormatted("Not enough memory for the %1% x %2% JPEG image \"%3%\".", imageWidth,
                                  imageHeight, path));
    }
    if (!decoded) {
        // After an error halfway through, the rows decoded so far are dropped as well.
        delete[] read.pixels;
        return false;
    }
    *pixels = read.pixels;
    *width = static_cast<int>(imageWidth);
    *height = static_cast<int>(imageHeight);
    return true;
}

void FreeJpegPixels(uint8_t* pixels) { delete[] pixels; }

bool WriteJpeg(const char* path, float quality, int width, int height, int rowBytes, const uint8_t* pixels) {
    if (!path) return false;
    // Dividing the row length avoids overflow in width x 4. A width of 100 needs 400 bytes: 399 /
    // 4 is 99 and is refused. Extra bytes at the row end are allowed. The check comes before
    // OpenFile, so a refused call does not open the target for writing.
    if (!pixels || width <= 0 || height <= 0 || rowBytes / 4 < width) {
        LogLine(str::getFormatted(
            "The JPEG image \"%1%\" is not written: no pixels for %2% x %3% with rows of %4% "
            "bytes.",
            path, width, height, rowBytes));
        return false;
    }
    TFile* file = OpenFile(path, kFileWrite);
    if (!file) return false;

    TJpegWrite write;
    std::memset(&write, 0, sizeof(write));
    write.file = file;
    write.width = width;
    write.height = height;
    write.rowBytes = rowBytes;
    write.quality = LibraryQuality(quality);
    write.pixels = pixels;
    const bool written = EncodeJpeg(&write);
    // Comes before CloseFile and runs after failures too; it frees the pool that holds the
    // destination manager and its buffer.
    jpeg_destroy_compress(&write.info);
    CloseFile(file);
    return written;
}

}  // namespace KS50
