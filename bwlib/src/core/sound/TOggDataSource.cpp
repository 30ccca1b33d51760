/*
 * Plays Ogg Vorbis files as 16-bit PCM through vorbisfile. The builder opens a file either as a
 * stream, where the decoder reads the engine file as it goes, or as a compressed copy in memory;
 * two sets of callbacks hide the difference. Short sounds are then decoded completely into a
 * TMemDataSource and the decoder is dropped. Once a decoder has opened, it owns its file or memory
 * copy and releases it through the close callback. Reads are addressed by byte offset, and the
 * source remembers its position so that consecutive reads need no seek.
 */
#include "core/sound/TOggDataSource.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/sound/TMemDataSource.h"

namespace KS50 {

namespace {

// Looked at when a sound is created, so a change does not affect sources that already exist.
std::atomic<bool> gKeepUncompressed{false};

// Decoder callbacks over an engine file, for streaming.
size_t FileRead(void* buffer, size_t size, size_t count, void* source) {
    TFile* file = static_cast<TFile*>(source);
    if (size == 0) return 0;
    const size_t wanted = size * count;
    const int got = file->Read(buffer, wanted > size_t(INT_MAX) ? INT_MAX : static_cast<int>(wanted));
    if (got <= 0) return 0;
    // A part element is given back, so the next read starts on an element.
    const size_t part = size_t(got) % size;
    // With elements of 4 bytes and 10 bytes read, 2 are given back and 2 elements are reported.
    if (part) file->Seek(-static_cast<long>(part), kSeekCurrent);
    return size_t(got) / size;
}

int FileSeek(void* source, ogg_int64_t offset, int whence) {
    const int origin = whence == SEEK_CUR ? kSeekCurrent : whence == SEEK_END ? kSeekEnd : kSeekStart;
    static_cast<TFile*>(source)->Seek(static_cast<long>(offset), origin);
    return 0;
}

int FileClose(void* source) {
    CloseFile(static_cast<TFile*>(source));
    return 0;
}

long FileTell(void* source) { return static_cast<TFile*>(source)->Tell(); }

const ov_callbacks kFileCallbacks = {&FileRead, &FileSeek, &FileClose, &FileTell};

// The whole compressed file, owned by the decoder once it opens.
struct TMemoryStream {
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 0;
    int32_t position = 0;
};

size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
    TMemoryStream* stream = static_cast<TMemoryStream*>(source);
    if (size == 0) return 0;
    // Never negative, because MemorySeek keeps the position between 0 and size and reads stop at
    // the end.
    const size_t left = size_t(stream->size - stream->position);
    const size_t n = size * count > left ? left : size * count;
    std::memcpy(buffer, stream->data.get() + stream->position, n);
    stream->position += static_cast<int32_t>(n);
    return n / size;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    TMemoryStream* stream = static_cast<TMemoryStream*>(source);
    int64_t position;
    switch (whence) {
        case SEEK_SET:
            position = offset;
            break;
        case SEEK_END:
            position = int64_t(stream->size) + offset;
            break;
        case SEEK_CUR:
            position = int64_t(stream->position) + offset;
            break;
        default:
            return -1;
    }
    // Targets outside the data are moved to the nearest end instead of failing, which keeps the
    // subtraction in MemoryRead valid.
    if (position < 0) position = 0;
    if (position > stream->size) position = stream->size;
    stream->position = static_cast<int32_t>(position);
    return 0;
}

int MemoryClose(void* source) {
    delete static_cast<TMemoryStream*>(source);
    return 0;
}

long MemoryTell(void* source) { return static_cast<TMemoryStream*>(source)->position; }

const ov_callbacks kMemoryCallbacks = {&MemoryRead, &MemorySeek, &MemoryClose, &MemoryTell};

// Reads the whole file into a new stream record; null when it does not fit
// the record or the memory cannot be had.
TMemoryStream* ReadWholeFile(TFile& file) {
    file.Seek(0, kSeekEnd);
    const long length = file.Tell();
    file.Seek(0, kSeekStart);
    // Size and position are 32-bit, so a longer file cannot be described by the record.
    if (length < 0 || length > INT32_MAX) return nullptr;
    std::unique_ptr<TMemoryStream> stream(new (std::nothrow) TMemoryStream());
    if (!stream) return nullptr;
    stream->data.reset(new (std::nothrow) uint8_t[size_t(length)]);
    if (!stream->data) return nullptr;
    const int got = file.Read(stream->data.get(), static_cast<int>(length));
    // The size is what was really read, so after a short read the decoder meets the end of the
    // data and not unset bytes.
    stream->size = got > 0 ? got : 0;
    return stream.release();
}

TOggDataSourceBuilder gOggBuilder;

}  // namespace

void TOggDataSource::TDecoderDeleter::operator()(OggVorbis_File* decoder) const {
    ov_clear(decoder);  // closes the file or frees the in-memory copy
    delete decoder;
}

TOggDataSource::TOggDataSource() = default;

TOggDataSource::~TOggDataSource() = default;

// Tries the name as given and then with the extension added, so "music" also finds "music.ogg".
// The members are filled in after the decoder has opened; on failure mDecoder is left as it was.
bool TOggDataSource::Open(str name, bool stream) {
    TFile* file = new TFile();
    if (!file->Open(name, kFileRead)) {
        name += str(".ogg");
        if (!file->Open(name, kFileRead)) {
            delete file;
            return false;
        }
    }

    // Held with a plain delete until the open succeeds. Moving it to mDecoder brings in the
    // deleter that also runs ov_clear, which closes the source.
    std::unique_ptr<OggVorbis_File> decoder(new OggVorbis_File());
    int result;
    if (stream) {
        result = ov_open_callbacks(file, decoder.get(), nullptr, 0, kFileCallbacks);
        // A decoder that does not open leaves its source to the caller.
        if (result < 0) CloseFile(file);
    } else {
        TMemoryStream* memory = ReadWholeFile(*file);
        // The decoder works from the copy, so the file is closed here whether or not the copy was
        // made.
        CloseFile(file);
        if (!memory) return false;
        result = ov_open_callbacks(memory, decoder.get(), nullptr, 0, kMemoryCallbacks);
        if (result < 0) delete memory;
    }
    if (result < 0) {
        LogLine("OGG file could not be opened");
        return false;
    }
    mDecoder.reset(decoder.release());

    const vorbis_info* info = ov_info(mDecoder.get(), -1);
    mSampleRate = static_cast<uint32_t>(info->rate);
    mChannels = static_cast<uint32_t>(info->channels);
    mDuration = ov_time_total(mDecoder.get(), -1);
    const ogg_int64_t frames = ov_pcm_total(mDecoder.get(), -1);
    // Bytes of 16-bit samples: 44100 stereo frames give 44100 * 2 * 2 = 176400. An error code from
    // ov_pcm_total is negative and counts as empty.
    mSize = frames > 0 ? uint64_t(frames) * mChannels * 2 : 0;
    ov_pcm_seek(mDecoder.get(), 0);
    mPosition = 0;
    mSeekNeeded = false;
    return true;
}

// Returns fewer bytes than asked at the end of the data or on a decoding error, and 0 when nothing
// is open or a seek fails.
uint32_t TOggDataSource::Read(void* destination, uint32_t offset, uint32_t count) {
    if (!mDecoder) return 0;
    if (offset != mPosition || mSeekNeeded) {
        // Past the end the decoder would not move, and reading on would give
        // the bytes after the last read.
        if (offset >= mSize) return 0;
        mPosition = offset;
        // Turns bytes into frames: in stereo, offset 4000 is frame 1000. After a failed seek the
        // flag stays set, so the next read seeks again even if its offset equals mPosition.
        mSeekNeeded = ov_pcm_seek(mDecoder.get(), offset / (2 * mChannels)) != 0;
        if (mSeekNeeded) return 0;
    }

    char* out = static_cast<char*>(destination);
    uint32_t got = 0;
    int section = 0;
    // One ov_read may deliver far less than asked, so it is repeated until the buffer is full. The
    // arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
    while (got < count) {
        const uint32_t wanted = count - got;
        const long n =
            ov_read(mDecoder.get(), out + got, wanted > INT_MAX ? INT_MAX : int(wanted), 0, 2, 1, &section);
        // A gap in the data is stepped over; any other error ends the data.
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        got += uint32_t(n);
    }
    // Advances by what was delivered, so the next consecutive read matches and skips the seek.
    mPosition += got;
    return got;
}

boost::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Create(const str& name, bool stream) {
    boost::shared_ptr<TOggDataSource> ogg(new TOggDataSource());
    if (!ogg->Open(name, stream)) return boost::shared_ptr<TSoundDataSource>();
    if (stream) return ogg;
    const double duration = ogg->GetDuration();
    // Long sounds stay compressed to save memory: 1.5 seconds of 44100 Hz stereo takes 264600
    // bytes decoded, and it grows with length. NaN fails every comparison, so it is tested by
    // itself and treated as long. The keep flag forces full decoding at any length, except for
    // streams, which have already returned.
    if ((duration >= 2.0 || std::isnan(duration)) && !GetKeepUncompressed()) return ogg;
    return TMemDataSource::Create(*ogg);
}

void TOggDataSourceBuilder::SetKeepUncompressed(bool keep) { gKeepUncompressed.store(keep); }

bool TOggDataSourceBuilder::GetKeepUncompressed() { return gKeepUncompressed.load(); }

// The registry is given the address of a file-level object, which lasts until the process ends.
void RegisterOggDataSource() { RegisterSoundDataSourceBuilder("ogg", &gOggBuilder); }

}  // namespace KS50
