#pragma once

#include <cstdint>

// Image readers and writers over the engine's files. Every reader delivers
// width x height 32-bit pixels, bytes blue, green, red, alpha, rows top first,
// row length width x 4; the caller frees them with the reader's own function.
// Writers take the same layout with an explicit row length in bytes.

struct jpeg_decompress_struct;
struct jpeg_compress_struct;

namespace KS50 {

class TFile;

bool ReadJpeg(const char* path, uint8_t** pixels, int* width, int* height);
void FreeJpegPixels(uint8_t* pixels);
// quality 0..1; the library quality is quality x 100 truncated.
bool WriteJpeg(const char* path, float quality, int width, int height, int rowBytes, const uint8_t* pixels);

bool ReadJpeg2000(const char* path, uint8_t** pixels, int* width, int* height, int* hasAlpha);
void FreeJpeg2000Pixels(uint8_t* pixels);

// format: nothing meaningful is returned there.
bool LoadPng(const char* path, uint8_t** pixels, int* width, int* height, int* format, int* hasAlpha);
bool ReadPngFile(const char* path, uint8_t** pixels, int* width, int* height, int* hasAlpha);
void FreePngPixels(uint8_t* pixels);
// quality is ignored; the argument list matches WriteJpeg.
bool SavePng(const char* path, float quality, int width, int height, int rowBytes, const uint8_t* pixels);
bool WritePngFile(const char* path, const uint8_t* pixels, int width, int height, int rowBytes);

// libjpeg source and destination managers over an engine file.
void SetJpegFileSource(jpeg_decompress_struct* decompressor, TFile* file);
void SetJpegFileDestination(jpeg_compress_struct* compressor, TFile* file);

}  // namespace KS50
