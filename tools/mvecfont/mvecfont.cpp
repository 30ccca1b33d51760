// Converts a TrueType font into the engine's ".mvec" vector font:
//   mvecfont SOURCE.ttf OUT.mvec [--preview OUT.pgm]
// Glyphs are scaled so that the cap height is 137 font units, y grows
// downwards, quadratic contours become curve commands and every contour is
// closed by repeating its first point. Glyphs that overflow a stored 16-bit
// value are narrowed (too wide) or dropped (too tall), with a line each.
// The engine fills even-odd, so glyphs whose contours overlap (they fill
// differently under the two rules) go into two layers, whose union the
// engine draws, or are dropped when that does not help; --preview writes
// every kept glyph as the source font fills it, for a look by eye.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mvecfont/MvecWriter.h"

namespace {

constexpr float kCapHeight = 137.0f;
// Pixel size of the fill-rule comparison and of the preview cells.
constexpr int kCheckPixels = 48;

struct TRange {
    uint32_t first, last;
};

// Printable ASCII, Latin-1 and Latin Extended-A, Greek (with its polytonic
// letters), Cyrillic and its supplement, general punctuation, the euro and
// trade mark signs: names and folder paths in those scripts are drawn.
constexpr TRange kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0x17F},    {0x370, 0x3FF},   {0x400, 0x52F},
    {0x1F00, 0x1FFF}, {0x2000, 0x206F}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
};

struct TPoint {
    float x, y;
};

struct TSegment {
    bool curve;
    TPoint control, to;
};

struct TContour {
    TPoint start;
    std::vector<TSegment> segments;
};

struct TDecomposed {
    float scale;
    std::vector<TContour> contours;
};

TPoint Map(const FT_Vector* v, float scale) {
    return {static_cast<float>(v->x) * scale, -static_cast<float>(v->y) * scale};
}

int OnMove(const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposed*>(user);
    d->contours.push_back({Map(to, d->scale), {}});
    return 0;
}
int OnLine(const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposed*>(user);
    d->contours.back().segments.push_back({false, {}, Map(to, d->scale)});
    return 0;
}
int OnConic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<TDecomposed*>(user);
    d->contours.back().segments.push_back({true, Map(control, d->scale), Map(to, d->scale)});
    return 0;
}
int OnCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) {
    return 1;  // TrueType outlines have none
}

// The outline, closed contour by contour, with x squeezed by narrow; from
// contour split on (when not 0) in a second layer.
std::string Encode(const TDecomposed& d, float narrow, int split) {
    mvecfont::TOutline out;
    out.Fill(1);
    for (size_t i = 0; i < d.contours.size(); ++i) {
        const TContour& c = d.contours[i];
        if (split > 0 && i == static_cast<size_t>(split)) out.Layer().Fill(1);
        if (c.segments.empty()) continue;
        out.MoveTo(c.start.x * narrow, c.start.y);
        for (const TSegment& s : c.segments) {
            if (s.curve) {
                out.CurveTo(s.control.x * narrow, s.control.y, s.to.x * narrow, s.to.y);
            } else {
                out.LineTo(s.to.x * narrow, s.to.y);
            }
        }
        const TPoint last = c.segments.back().to;
        if (mvecfont::Stored(last.x * narrow) != mvecfont::Stored(c.start.x * narrow) ||
            mvecfont::Stored(last.y) != mvecfont::Stored(c.start.y)) {
            out.LineTo(c.start.x * narrow, c.start.y);
        }
    }
    out.End();
    return out.Bytes();
}

// Renders contours [first, last) of the loaded glyph's outline at
// kCheckPixels per em into an 8-bit cell, under the even-odd rule or the
// non-zero one.
std::vector<unsigned char> Render(FT_Library library, FT_Face face, bool evenOdd, int first, int last) {
    std::vector<unsigned char> cell(kCheckPixels * 2 * kCheckPixels * 2, 0);
    const FT_Outline& source = face->glyph->outline;
    const int firstPoint = first == 0 ? 0 : source.contours[first - 1] + 1;
    const int points = last == 0 ? 0 : source.contours[last - 1] + 1 - firstPoint;
    FT_Outline outline;
    if (points <= 0 || FT_Outline_New(library, points, last - first, &outline)) return cell;
    std::memcpy(outline.points, source.points + firstPoint, sizeof(FT_Vector) * points);
    std::memcpy(outline.tags, source.tags + firstPoint, static_cast<size_t>(points));
    for (int c = first; c < last; ++c) outline.contours[c - first] = static_cast<short>(source.contours[c] - firstPoint);
    // Font units to 26.6 pixels, baseline three quarters down the cell.
    const FT_Fixed k = static_cast<FT_Fixed>(65536.0 * 64.0 * kCheckPixels / face->units_per_EM);
    FT_Matrix matrix = {k, 0, 0, k};
    FT_Outline_Transform(&outline, &matrix);
    FT_Outline_Translate(&outline, kCheckPixels / 4 * 64, kCheckPixels / 2 * 64);
    outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : 0;
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof(bitmap));
    bitmap.rows = kCheckPixels * 2;
    bitmap.width = kCheckPixels * 2;
    bitmap.pitch = -static_cast<int>(bitmap.width);  // y up in the outline, rows top first here
    bitmap.buffer = cell.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    FT_Outline_Get_Bitmap(library, &outline, &bitmap);
    FT_Outline_Done(library, &outline);
    return cell;
}

// Pixels where a and b differ clearly.
int Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += std::abs(a[i] - b[i]) > 64;
    return differing;
}

// Where the engine's even-odd fill gives the font's non-zero shape: 0 when
// all contours can share one layer; k when contours [0, k) and [k, n) each
// fill alike under both rules, so two layers of their own give the union;
// -1 when neither works.
int FindLayerSplit(FT_Library library, FT_Face face) {
    const int n = face->glyph->outline.n_contours;
    const std::vector<unsigned char> wanted = Render(library, face, false, 0, n);
    if (Difference(Render(library, face, true, 0, n), wanted) == 0) return 0;
    for (int k = 1; k < n; ++k) {
        std::vector<unsigned char> front = Render(library, face, true, 0, k);
        const std::vector<unsigned char> back = Render(library, face, true, k, n);
        for (size_t i = 0; i < front.size(); ++i) front[i] = std::max(front[i], back[i]);
        // The union's anti-aliased seam may differ from the merged fill's in a pixel or two.
        if (Difference(front, wanted) <= 2) return k;
    }
    return -1;
}

float CapHeightUnits(FT_Face face) {
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0) return os2->sCapHeight;
    // Without the table entry: the ink top of "H".
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        FT_BBox box;
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        if (box.yMax > 0) return static_cast<float>(box.yMax);
    }
    return static_cast<float>(face->units_per_EM) * 0.7f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mvecfont SOURCE.ttf OUT.mvec [--preview OUT.pgm]\n");
        return 2;
    }
    const char* preview = nullptr;
    for (int i = 3; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--preview") == 0) preview = argv[i + 1];

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const float scale = kCapHeight / CapHeightUnits(face);
    std::printf("scale %.6f units per source unit, em %.1f units\n", scale, face->units_per_EM * scale);

    std::vector<mvecfont::TGlyph> glyphs;
    std::vector<std::vector<unsigned char>> cells;
    FT_Outline_Funcs funcs = {&OnMove, &OnLine, &OnConic, &OnCubic, 0, 0};
    for (const TRange& range : kRanges) {
        for (uint32_t code = range.first; code <= range.last; ++code) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (index == 0) continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                std::printf("U+%04X: no outline, dropped\n", code);
                continue;
            }
            TDecomposed d{scale, {}};
            if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d)) {
                std::printf("U+%04X: cubic contours, dropped\n", code);
                continue;
            }
            const int split = FindLayerSplit(library, face);
            if (split < 0) {
                std::printf("U+%04X: overlapping contours, dropped\n", code);
                continue;
            }
            if (split > 0) std::printf("U+%04X: overlapping parts, drawn in two layers\n", code);

            mvecfont::TGlyph g;
            g.code = code;
            g.advance = static_cast<float>(face->glyph->metrics.horiAdvance) * scale;
            FT_BBox box = {0, 0, 0, 0};
            if (face->glyph->outline.n_contours > 0) FT_Outline_Get_BBox(&face->glyph->outline, &box);
            g.xMin = std::floor(box.xMin * scale * 128.0f) / 128.0f;
            g.xMax = std::ceil(box.xMax * scale * 128.0f) / 128.0f;
            g.yMin = std::floor(-box.yMax * scale * 128.0f) / 128.0f;
            g.yMax = std::ceil(-box.yMin * scale * 128.0f) / 128.0f;

            if (!mvecfont::Fits(g.yMin) || !mvecfont::Fits(g.yMax)) {
                std::printf("U+%04X: %.1f units tall does not fit, dropped\n", code, g.yMax - g.yMin);
                continue;
            }
            // Too wide: squeezed horizontally until every x value fits.
            float narrow = 1.0f;
            const float widest = std::max({std::fabs(g.xMin), std::fabs(g.xMax), std::fabs(g.advance)});
            if (widest > mvecfont::kMaxUnits) {
                narrow = (mvecfont::kMaxUnits - 1.0f) / widest;
                std::printf("U+%04X: %.1f units wide does not fit, narrowed to %.0f%%\n", code, widest,
                            narrow * 100.0f);
                g.xMin *= narrow;
                g.xMax *= narrow;
                g.advance *= narrow;
            }
            if (face->glyph->outline.n_contours > 0) g.outline = Encode(d, narrow, split);
            glyphs.push_back(g);
            if (preview) cells.push_back(Render(library, face, false, 0, face->glyph->outline.n_contours));
        }
    }
    // The soft hyphen is drawn where a line breaks at it: it needs ink.
    for (mvecfont::TGlyph& g : glyphs) {
        if (g.code != 0xAD || g.outline.size() > 1) continue;
        for (const mvecfont::TGlyph& hyphen : glyphs) {
            if (hyphen.code != '-') continue;
            g = hyphen;
            g.code = 0xAD;
            std::printf("U+00AD: no ink, takes the hyphen's outline\n");
        }
    }

    const std::string image = mvecfont::MakeFont(glyphs);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%zu glyphs, %zu bytes written to %s\n", glyphs.size(), image.size(), argv[2]);

    if (preview && !cells.empty()) {
        const int side = kCheckPixels * 2;
        const int columns = 32;
        const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
        std::vector<unsigned char> sheet(static_cast<size_t>(columns * side) * rows * side, 255);
        for (size_t i = 0; i < cells.size(); ++i) {
            const int cx = static_cast<int>(i % columns) * side;
            const int cy = static_cast<int>(i / columns) * side;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    sheet[static_cast<size_t>(cy + y) * columns * side + cx + x] =
                        static_cast<unsigned char>(255 - cells[i][y * side + x]);
        }
        FILE* file = std::fopen(preview, "wb");
        if (file) {
            std::fprintf(file, "P5\n%d %d\n255\n", columns * side, rows * side);
            std::fwrite(sheet.data(), 1, sheet.size(), file);
            std::fclose(file);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
