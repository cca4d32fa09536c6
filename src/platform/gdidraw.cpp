// The drawing layer: device contexts on a bitmap's stored pixels, pens and
// brushes, Bezier strokes and filled polygons, and single-pixel reads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/objects.h"

using namespace fx;
using namespace fx::plat;

namespace {

constexpr uint64_t kContextMagic = 0x6678447261774443ULL;
constexpr int32_t kMaxPenWidth = 15;
constexpr double kFlatness = 0.25;
// Bounds Flatten's recursion: one cubic yields at most 2^16 = 65536 line pieces.
constexpr int kMaxSubdivision = 16;
constexpr double kWideChunk = 64; // wide strokes are tested segment by segment in pieces this long
// Polygons of up to this many points keep their crossings on the stack; larger ones allocate.
constexpr int32_t kLocalCrossings = 64;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// The header must stay the first member here and in Brush: NewObject's result and SelectObject's
// ObjectHeader pointers are cast straight to these types.
struct Pen {
    ObjectHeader header;
    int32_t width;
    uint32_t colour;
};

struct Brush {
    ObjectHeader header;
    uint32_t colour;
};

} // namespace

// The pixel pointer is borrowed from the bitmap's store, and width and height are the stored ones,
// not the view's. The context must not be used once that storage is released or replaced, as
// PlatConvertToGray does when it converts a colour bitmap.
struct fx::PlatDrawContext {
    uint64_t magic;
    uint8_t *pixels;
    size_t bytesPerLine;
    int32_t width, height;
    bool grey, redFirst;
    Pen *pen;
    Brush *brush;
    Pen *ownPen; // the context's defaults, held by it while it lives
    Brush *ownBrush;
};

namespace {

// The functions here that take a context pass it through this check first; when it fails they draw
// and change nothing.
PlatDrawContext *Valid(PlatDC dc) { return dc != nullptr && dc->magic == kContextMagic ? dc : nullptr; }

Pen *NewPen(int32_t width, uint32_t colour) {
    auto *p = reinterpret_cast<Pen *>(NewObject(ObjectKind::Pen, sizeof(Pen)));
    if (p != nullptr) {
        p->width = width;
        p->colour = colour & 0xFFFFFF;
    }
    return p;
}

Brush *NewBrush(uint32_t colour) {
    auto *b = reinterpret_cast<Brush *>(NewObject(ObjectKind::Brush, sizeof(Brush)));
    if (b != nullptr) b->colour = colour & 0xFFFFFF;
    return b;
}

// Writes one pixel in the context's format.
class Painter {
  public:
    // Both pixel forms are worked out once, so a painter keeps its colour even if another pen is
    // selected later. The grey weights add up to 8: white gives 255, pure red 2 x 255 / 8 = 63.
    // The context is held by reference and must outlive the painter.
    Painter(const PlatDrawContext &dc, uint32_t colour) : dc_(dc) {
        const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        grey_ = static_cast<uint8_t>((2 * r + 5 * g + b) / 8);
        bgr_[0] = static_cast<uint8_t>(dc.redFirst ? r : b);
        bgr_[1] = static_cast<uint8_t>(g);
        bgr_[2] = static_cast<uint8_t>(dc.redFirst ? b : r);
    }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < dc_.width && y < dc_.height; }
    void Set(int64_t x, int64_t y) const {
        // The test comes before the row address is formed, because a negative y would turn into a
        // huge size_t offset. Callers may therefore pass points outside the bitmap.
        if (!Inside(x, y)) return;
        uint8_t *row = dc_.pixels + static_cast<size_t>(y) * dc_.bytesPerLine;
        if (dc_.grey) row[x] = grey_;
        else std::memcpy(row + x * 3, bgr_, 3);
    }
    // Pixels first .. last - 1 of row y, clipped.
    void Span(int64_t y, int64_t first, int64_t last) const {
        if (y < 0 || y >= dc_.height) return;
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, dc_.width);
        for (int64_t x = first; x < last; ++x) Set(x, y);
    }
    int32_t width() const { return dc_.width; }
    int32_t height() const { return dc_.height; }

  private:
    const PlatDrawContext &dc_;
    uint8_t grey_ = 0;
    uint8_t bgr_[3] = {};
};

struct Vec {
    double x, y;
};

// Cuts the segment a -> b to the box [lo, hi] in both coordinates
// (Liang-Barsky); false when nothing is left.
bool ClipSegment(Vec &a, Vec &b, double loX, double loY, double hiX, double hiY) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Narrows the kept range t0 .. t1 against one side of the box. Negative p means the segment is
    // entering, which raises t0; positive p means leaving, which lowers t1; zero means parallel,
    // kept if on the inner side. For x from -11 to 9 and a low side of -1, p = -20 and q = -10, so
    // t0 = 0.5 and the start moves to x = -1.
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x - loX) || !edge(dx, hiX - a.x) || !edge(-dy, a.y - loY) || !edge(dy, hiY - a.y)) return false;
    // Both new ends are computed from the uncut a before either is overwritten.
    const Vec start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

// A connected one-pixel line from a to b (both ends drawn).
void ThinLine(const Painter &paint, Vec a, Vec b) {
    // Clipping bounds the loop by the bitmap's size instead of by the coordinates, which may span
    // the 32-bit range. The box is a pixel larger on each side, and Set drops what falls in that
    // margin.
    if (!ClipSegment(a, b, -1, -1, paint.width(), paint.height())) return;
    // One step per pixel along the longer axis moves neither coordinate by more than 1, which
    // keeps the line connected. From (0, 0) to (4, 2) there are 4 steps, drawing (0, 0), (1, 1),
    // (2, 1), (3, 2), (4, 2).
    const double steps = std::ceil(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
    const auto n = static_cast<int64_t>(steps);
    for (int64_t i = 0; i <= n; ++i) {
        // Coinciding ends give n = 0; the line is then a single pixel and the division is avoided.
        const double t = n == 0 ? 0 : static_cast<double>(i) / static_cast<double>(n);
        paint.Set(std::llround(a.x + (b.x - a.x) * t), std::llround(a.y + (b.y - a.y) * t));
    }
}

// The pixels whose centres lie within half the width of segment a -> b.
void WideLine(const Painter &paint, Vec a, Vec b, int32_t width) {
    const double r = width / 2.0;
    // The margin of half the width plus 1 puts a cut end farther than r from every pixel centre in
    // the bitmap, so cutting does not alter the visible stroke.
    if (!ClipSegment(a, b, -r - 1, -r - 1, paint.width() + r, paint.height() + r)) return;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A long diagonal has a bounding box made up mostly of pixels far from the line, so each piece
    // gets its own small box. A length of 200 makes ceil(3.125) = 4 pieces of 50. Where boxes
    // overlap, a pixel is just written again in the same colour.
    const auto pieces = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(length / kWideChunk)));
    for (int64_t k = 0; k < pieces; ++k) {
        const double t0 = static_cast<double>(k) / pieces, t1 = static_cast<double>(k + 1) / pieces;
        const Vec p{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0}, q{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
        const double dx = q.x - p.x, dy = q.y - p.y, len2 = dx * dx + dy * dy;
        // The limits are clamped as doubles to the bitmap. A piece wholly outside leaves an empty
        // range or pixels that the distance test rejects.
        const auto x0 = static_cast<int64_t>(std::floor(std::max(std::min(p.x, q.x) - r, 0.0)));
        const auto x1 = static_cast<int64_t>(std::ceil(std::min(std::max(p.x, q.x) + r, paint.width() - 1.0)));
        const auto y0 = static_cast<int64_t>(std::floor(std::max(std::min(p.y, q.y) - r, 0.0)));
        const auto y1 = static_cast<int64_t>(std::ceil(std::min(std::max(p.y, q.y) + r, paint.height() - 1.0)));
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                // Projects the pixel centre onto the piece. Clamping t to 0 .. 1 measures beyond
                // the ends from the end point, giving round caps and joints; a piece of no length
                // becomes a disc.
                double t = len2 == 0 ? 0 : ((x - p.x) * dx + (y - p.y) * dy) / len2;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = x - (p.x + t * dx), ey = y - (p.y + t * dy);
                // Squares are compared to spare a root. A dot of width 3 has r * r = 2.25, so the
                // diagonal neighbour (distance squared 2) is drawn and the pixel two to the side
                // (4) is not.
                if (ex * ex + ey * ey <= r * r) paint.Set(x, y);
            }
    }
}

// Strokes a path point by point with the pen's width.
class Stroker {
  public:
    Stroker(const Painter &paint, int32_t width) : paint_(paint), width_(width) {}
    // Sets the start without drawing; call it before the first LineTo, or the path begins at (0,
    // 0).
    void MoveTo(Vec p) { at_ = p; }
    void LineTo(Vec p) {
        if (width_ <= 1) ThinLine(paint_, at_, p);
        else WideLine(paint_, at_, p, width_);
        at_ = p;
    }

  private:
    const Painter &paint_;
    int32_t width_;
    Vec at_{};
};

double DistanceToChord(Vec p, Vec a, Vec b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // A closed cubic has no chord direction, so the distance to the common end point is used,
    // which also avoids dividing by zero.
    if (len == 0) return std::hypot(p.x - a.x, p.y - a.y);
    // The cross product over the chord's length: for the chord (0, 0) to (10, 0) and the point (5,
    // 3) it is |-30| / 10 = 3.
    return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// Strokes the cubic from p0 (the stroker's position), subdividing until
// both controls lie within the flatness of the chord.
void Flatten(Vec p0, Vec p1, Vec p2, Vec p3, int depth, Stroker &out) {
    if (depth >= kMaxSubdivision ||
        std::max(DistanceToChord(p1, p0, p3), DistanceToChord(p2, p0, p3)) <= kFlatness) {
        out.LineTo(p3);
        return;
    }
    const auto mid = [](Vec a, Vec b) { return Vec{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    // Halves the cubic by repeated midpoints (de Casteljau at t = 0.5); m lies on the curve and
    // ends one half and starts the other. Points (0, 0), (0, 8), (8, 8), (8, 0) give m = (4, 6).
    const Vec a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), d = mid(a, b), e = mid(b, c), m = mid(d, e);
    // The first half must go first: each LineTo starts where the last one ended.
    Flatten(p0, a, d, m, depth + 1, out);
    Flatten(m, e, c, p3, depth + 1, out);
}

// Doubles hold 32-bit coordinates exactly, and their differences cannot overflow as int32_t ones
// could.
Vec At(const POINT &p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// ---- Single pixels ----

uint16_t Load16(const uint8_t *p) {
    uint16_t v;
    // Copied bytewise, so the address needs no 16-bit alignment.
    std::memcpy(&v, p, 2);
    return v;
}

// x and y are stored coordinates, already mapped from the view and inside the bitmap; nothing is
// checked here.
uint32_t PixelColour(const BitmapStore &s, const Format &f, int64_t x, int64_t y) {
    const uint8_t *row = s.pixels + static_cast<size_t>(y) * s.bytesPerLine;
    const auto pack = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
    switch (f.kind) {
    case PixelKind::Gray8: return row[x] * 0x010101u;
    case PixelKind::Gray12: {
        const uint32_t v = Load16(row + x * 2) & 0x0FFF;
        // Widens 12 bits to 16 by repeating the top four, then takes the high byte: 0xABC becomes
        // 0xABCA and gives 0xAB.
        return (((v << 4) | (v >> 8)) >> 8) * 0x010101u;
    }
    case PixelKind::Gray16: return (Load16(row + x * 2) >> 8) * 0x010101u;
    case PixelKind::Pal1:
    case PixelKind::Pal4:
    case PixelKind::Pal8: {
        // Packed pixels: most significant bits first.
        uint32_t index;
        // For one bit per pixel, x = 10 is in byte 1 at shift 7 - 2 = 5. With four bits, the even
        // pixel has the high half of the byte.
        if (f.kind == PixelKind::Pal1) index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else if (f.kind == PixelKind::Pal4) index = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        else index = row[x];
        // Palette entries take four bytes, blue first; the fourth is ignored.
        const uint8_t *e = s.palette + index * 4;
        return pack(e[2], e[1], e[0]);
    }
    case PixelKind::Bgr24:
    case PixelKind::Bgr32: {
        const uint8_t *p = row + x * f.storedBytes;
        return f.redFirst ? pack(p[0], p[1], p[2]) : pack(p[2], p[1], p[0]);
    }
    case PixelKind::Bgr48:
    case PixelKind::Bgr64: {
        const uint8_t *p = row + x * f.storedBytes;
        // Keeps the high byte of each sample. A fourth sample, where the pixel has one, is not
        // read.
        const uint32_t s0 = Load16(p) >> 8, s1 = Load16(p + 2) >> 8, s2 = Load16(p + 4) >> 8;
        return f.redFirst ? pack(s0, s1, s2) : pack(s2, s1, s0);
    }
    }
    return 0;
}

} // namespace

namespace fx {

PlatDC PlatCreateBitmapDC(BitmapRecord *bitmap) {
    CheckedBitmap c;
    if (CheckBitmapStorage(bitmap, &c) != RC_SUCCESS) return nullptr;
    if (c.format.kind != PixelKind::Bgr24 && c.format.kind != PixelKind::Gray8) return nullptr;
    Pen *pen = NewPen(1, kBlack);
    Brush *brush = NewBrush(kWhite);
    auto *dc = static_cast<PlatDrawContext *>(Allocate(sizeof(PlatDrawContext)));
    // The three allocations are checked together so that one failure gives back whatever the
    // others obtained. This happens before the counts are raised, since PlatDeleteObject refuses a
    // selected object.
    if (pen == nullptr || brush == nullptr || dc == nullptr) {
        PlatDeleteObject(pen);
        PlatDeleteObject(brush);
        Release(dc);
        return nullptr;
    }
    // Held by the context (one count) and selected (another).
    pen->header.selections = 2;
    brush->header.selections = 2;
    *dc = PlatDrawContext{kContextMagic, c.store->pixels, c.store->bytesPerLine, c.store->storedWidth,
                          c.store->storedHeight, c.format.kind == PixelKind::Gray8, c.format.redFirst,
                          pen, brush, pen, brush};
    return dc;
}

void PlatDeleteBitmapDC(PlatDC dc) {
    PlatDrawContext *d = Valid(dc);
    if (d == nullptr) return;
    // Undoes the selection and then the context's own hold. With the defaults still selected, the
    // same pen goes from 2 to 0; otherwise the caller's pen loses one count and the default goes
    // from 1 to 0.
    --d->pen->header.selections;
    --d->brush->header.selections;
    --d->ownPen->header.selections;
    --d->ownBrush->header.selections;
    // A default that is also selected into another context still has a count above 0 and stays
    // alive for it.
    if (d->ownPen->header.selections == 0) PlatDeleteObject(d->ownPen);
    if (d->ownBrush->header.selections == 0) PlatDeleteObject(d->ownBrush);
    d->magic = 0;
    Release(d);
}

PlatObject PlatCreatePen(int32_t style, int32_t width, uint32_t colour) {
    if (style != 0 || width < 0 || width > kMaxPenWidth) return nullptr;
    return NewPen(width == 0 ? 1 : width, colour);
}

PlatObject PlatCreateSolidBrush(uint32_t colour) { return NewBrush(colour); }

PlatObject SelectObject(PlatDC dc, PlatObject object) {
    PlatDrawContext *d = Valid(dc);
    ObjectHeader *o = ObjectFrom(object);
    if (d == nullptr || o == nullptr) return nullptr;
    ObjectHeader *previous = nullptr;
    if (o->kind == ObjectKind::Pen) {
        previous = &d->pen->header;
        d->pen = reinterpret_cast<Pen *>(o);
    } else if (o->kind == ObjectKind::Brush) {
        previous = &d->brush->header;
        d->brush = reinterpret_cast<Brush *>(o);
    } else {
        return nullptr;
    }
    // Counts move with the selection, and reselecting the current object leaves its count as it
    // was. A default pen replaced by another drops from 2 to 1, the context's own hold, so it
    // still cannot be deleted. The returned object lets the caller restore the earlier selection.
    --previous->selections;
    ++o->selections;
    return previous;
}

int PolyBezier(PlatDC dc, const POINT *points, int32_t count) {
    PlatDrawContext *d = Valid(dc);
    if (d == nullptr || points == nullptr || count < 4 || count % 3 != 1) return 0;
    const Painter paint(*d, d->pen->colour);
    Stroker stroke(paint, d->pen->width);
    stroke.MoveTo(At(points[0]));
    // Neighbouring segments share a point: 7 points make segments at i = 0 and i = 3. No MoveTo is
    // needed between them because Flatten always finishes at its last point.
    for (int32_t i = 0; i + 3 < count; i += 3)
        Flatten(At(points[i]), At(points[i + 1]), At(points[i + 2]), At(points[i + 3]), 0, stroke);
    return 1;
}

int Polygon(PlatDC dc, const POINT *points, int32_t count) {
    PlatDrawContext *d = Valid(dc);
    if (d == nullptr || points == nullptr || count < 2) return 0;
    const Painter fill(*d, d->brush->colour);
    double minY = points[0].y, maxY = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        minY = std::min<double>(minY, points[i].y);
        maxY = std::max<double>(maxY, points[i].y);
    }
    // Rows run from the top inclusive to the bottom exclusive: y from 2 to 5 fills rows 2, 3 and
    // 4. Clamping as doubles leaves no rows for a polygon wholly above or below the bitmap.
    const auto y0 = static_cast<int64_t>(std::max(std::ceil(minY), 0.0));
    const auto y1 = static_cast<int64_t>(std::min(std::ceil(maxY), static_cast<double>(d->height)));
    // Small polygons (the stones) need no memory: their crossings fit here.
    double local[kLocalCrossings];
    double *crossings = local;
    // An edge crosses a row at most once and there are count edges, so count entries are enough. A
    // failed allocation returns before anything is drawn.
    if (count > kLocalCrossings) {
        size_t bytes = 0;
        if (!CheckedMul(static_cast<size_t>(count), sizeof(double), &bytes)) return 0;
        crossings = static_cast<double *>(Allocate(bytes));
        if (crossings == nullptr) return 0;
    }
    for (int64_t y = y0; y < y1; ++y) {
        size_t n = 0;
        const double yc = static_cast<double>(y);
        for (int32_t i = 0; i < count; ++i) {
            const Vec a = At(points[i]), b = At(points[(i + 1) % count]);
            // Each edge includes its upper end and excludes its lower one, so a vertex the outline
            // passes straight through counts once, and a peak counts twice or not at all.
            // Crossings therefore come in pairs. Horizontal edges match neither test, which keeps
            // the division below from meeting zero.
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
                crossings[n++] = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        }
        std::sort(crossings, crossings + n);
        for (size_t k = 0; k + 1 < n; k += 2) {
            // Rounding both crossings up gives the first centre inside and the first one past: 2.5
            // and 6 fill pixels 3, 4 and 5. The clamp keeps the values small before the integer
            // conversion, and Span does the exact clipping.
            const double first = std::clamp(std::ceil(crossings[k]), -1.0, d->width + 1.0);
            const double last = std::clamp(std::ceil(crossings[k + 1]), -1.0, d->width + 1.0);
            fill.Span(y, static_cast<int64_t>(first), static_cast<int64_t>(last));
        }
    }
    if (crossings != local) Release(crossings);
    // The outline comes after the fill so that it covers the fill's edge pixels.
    const Painter paint(*d, d->pen->colour);
    Stroker stroke(paint, d->pen->width);
    stroke.MoveTo(At(points[0]));
    // At i = count the index wraps to point 0 and closes the outline. Two points fill nothing, as
    // both crossings of a row are equal, and leave just the line.
    for (int32_t i = 1; i <= count; ++i) stroke.LineTo(At(points[i % count]));
    return 1;
}

uint32_t PlatGetPixelColor(const BitmapRecord *bitmap, int32_t row, int32_t column) {
    CheckedBitmap c;
    // Unlike a device context, this reads other depths too, palette formats included.
    if (CheckBitmapStorage(bitmap, &c) != RC_SUCCESS) return 0;
    const BitmapStore &s = *c.store;
    const int32_t viewW = bitmap->width, viewH = bitmap->height;
    const int32_t y = std::clamp(row, 0, viewH - 1), x = std::clamp(column, 0, viewW - 1);
    // The walk gives the stored position where view row y begins and the stored step for each view
    // column, so x steps along it reach the pixel whatever the orientation.
    const RowWalk walk = WalkViewRow(c.orientation, s.storedWidth, s.storedHeight, y);
    return PixelColour(s, c.format, walk.x + int64_t{x} * walk.dx, walk.y + int64_t{x} * walk.dy);
}

} // namespace fx
