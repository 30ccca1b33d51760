// Reads a 16-bit PCM WAV file (plain or extensible format) and prints what
// its left channel holds, for the host's sound check:
//   wavprobe FILE  ->  "rate <hz> channels <n> sound <first frame> <last frame> peak <p> freq <hz>"
// The sound is the span between the first and the last sample above 1000 in
// magnitude; the frequency is counted from the rising zero crossings in its
// middle, clear of fades.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

int Fail(const char* why) {
    std::fprintf(stderr, "wavprobe: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: wavprobe FILE");
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return Fail("not a WAV file");

    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    size_t dataAt = 0, dataSize = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = U32(bytes, at + 4);
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 16 <= bytes.size()) {
            channels = U16(bytes, at + 10);
            rate = U32(bytes, at + 12);
            bits = U16(bytes, at + 22);
        } else if (bytes.compare(at, 4, "data") == 0) {
            dataAt = at + 8;
            // A writer that stopped before fixing the header leaves a size too large.
            dataSize = std::min<size_t>(size, bytes.size() - dataAt);
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!dataAt || bits != 16 || channels == 0 || rate == 0) return Fail("no 16-bit PCM data");

    const size_t frames = dataSize / (2u * channels);
    std::vector<int> left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = int16_t(U16(bytes, dataAt + i * 2u * channels));

    long first = -1, last = -1;
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        const int magnitude = std::abs(left[i]);
        if (magnitude > peak) peak = magnitude;
        if (magnitude > 1000) {
            if (first < 0) first = long(i);
            last = long(i);
        }
    }
    double freq = 0.0;
    if (first >= 0) {
        const long margin = (last - first) / 5;
        const long from = first + margin, to = last - margin;
        long crossings = 0, firstCrossing = -1, lastCrossing = -1;
        for (long i = from + 1; i < to; ++i) {
            if (left[size_t(i - 1)] < 0 && left[size_t(i)] >= 0) {
                if (firstCrossing < 0) firstCrossing = i;
                lastCrossing = i;
                ++crossings;
            }
        }
        if (crossings > 1) freq = double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
    }
    std::printf("rate %u channels %u sound %ld %ld peak %d freq %.1f\n", rate, channels, first, last, peak, freq);
    return 0;
}
