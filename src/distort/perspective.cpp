// Perspective: squeezes the picture inside the processing rectangle into a
// quadrilateral given by its four corners, as if seen at an angle. Two
// separable passes: every row is resampled into its span between the left
// and right edges, then every column into its span between the top and
// bottom edges. Around the quadrilateral the input stays or a colour fills.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/frame.h"
#include "platform/workers.h"

namespace fx {
namespace {

constexpr int32_t kKeepInput = PERSPECTIVE_KEEP_INPUT;
constexpr int32_t kFill = PERSPECTIVE_FILL;
// Added to a column's span in the column pass.
constexpr double kColumnSpanSlack = 0.00005;
// Source positions are held within this before they become integers: far
// beyond any row, so the result is the same background, with bounded work.
constexpr double kPositionLimit = 1099511627776.0; // 2^40

// Corners P0 top-left, P1 top-right, P2 bottom-left, P3 bottom-right.
struct Quad {
    int32_t x[4], y[4];
};

// A temporary bitmap record, its storage released on exit.
class TempBitmap {
  public:
    TempBitmap() = default;
    TempBitmap(const TempBitmap &) = delete;
    TempBitmap &operator=(const TempBitmap &) = delete;
    ~TempBitmap() {
        if ((record_.flags & PLAT_BITMAP_ALLOCATED) != 0) {
            PlatFreeBitmap(&record_);
            PlatFinishBitmap(&record_);
        }
    }
    BitmapRecord *get() { return &record_; }

  private:
    BitmapRecord record_{};
};

// The line row(i) = m i + c through an edge, in row and column offsets of
// the row pass's rectangle; a vertical edge bounds no row.
struct EdgeLine {
    double m = 0, c = 0;
    bool bounds = false;
};

EdgeLine Line(const Quad &q, int a, int b, const RECT &rect0) {
    EdgeLine e;
    if (q.x[a] == q.x[b]) return e;
    e.m = double(q.y[b] - q.y[a]) / double(q.x[b] - q.x[a]);
    e.c = (double(q.y[b]) - rect0.top) - e.m * (double(q.x[b]) - rect0.left);
    e.bounds = true;
    return e;
}

struct PassSetup {
    int pass; // 0 rows, 1 columns
    RECT rect;
    RECT rect0; // the row pass's rectangle
    Quad q;     // in the row pass's frame
    int32_t type;
    int32_t fill[3];
    int32_t *extentCount, *extentStart; // one entry per column of the row pass
};

// The row pass's left and right edges at row i.
inline double LeftEdge(const PassSetup &p, int32_t i, int32_t J) {
    const double a = double(p.q.x[0]) - p.rect.left, b = double(p.q.x[2]) - p.rect.left;
    return a + i * (b - a) / J;
}
inline double RightEdge(const PassSetup &p, int32_t i, int32_t J) {
    const double a = double(p.q.x[1]) - p.rect.left, b = double(p.q.x[3]) - p.rect.left;
    return a + i * (b - a) / J;
}

// For each column of the row pass: the rows of the quadrilateral, as a
// count and a start row offset, -1 in both where it does not reach.
void MarkExtents(const PassSetup &p) {
    const int32_t W = p.rect.right - p.rect.left, J = p.rect.bottom - p.rect.top - 1;
    std::fill(p.extentCount, p.extentCount + W, -1);
    std::fill(p.extentStart, p.extentStart + W, -1);
    const auto clampColumn = [&](double v) { return static_cast<int32_t>(std::min<double>(W - 1, std::max(0.0, v))); };
    const int32_t first = clampColumn(LeftEdge(p, 0, J)), last = clampColumn(std::ceil(RightEdge(p, 0, J)));
    for (int32_t c = first; c <= last; ++c) {
        p.extentCount[c] = J;
        p.extentStart[c] = 0;
    }
    const bool leftRises = double(p.q.x[2] - p.q.x[0]) / J >= 0, rightRises = double(p.q.x[3] - p.q.x[1]) / J >= 0;
    for (int32_t i = 1; i <= J; ++i) {
        const double l = LeftEdge(p, i, J), r = std::ceil(RightEdge(p, i, J));
        if (l >= 0 && l < W) {
            const auto a = static_cast<int32_t>(l);
            p.extentCount[a] = leftRises ? i : J - i;
            p.extentStart[a] = leftRises ? 0 : i;
        }
        if (r >= 0 && r < W) {
            const auto b = static_cast<int32_t>(r);
            p.extentCount[b] = rightRises ? J - i : i;
            p.extentStart[b] = rightRises ? i : 0;
        }
    }
}

// Integer part of a source position held to +-2^40.
inline int64_t PositionIndex(double u) {
    return static_cast<int64_t>(std::clamp(u, -kPositionLimit, kPositionLimit));
}

// One row resampled into the span [s, s + U) of the rectangle's columns.
// src is the pass's input row, bg the background copy's row.
template <class T>
void ResampleRow(T *out, const T *src, const T *bg, int32_t step, const PassSetup &p, double s, double U,
                 int32_t count, int32_t start) {
    constexpr int32_t M = SampleTraits<T>::kMax;
    const int32_t left = p.rect.left, right = p.rect.right, W = right - left;
    const bool columns = p.pass == 1;
    // Local copies: the stores to the row could otherwise alias the setup.
    const bool keepsInput = p.type == kKeepInput;
    const int32_t fill[4] = {p.fill[0], p.fill[1], p.fill[2], 0}; // a grey pixel takes the first
    if (U == W || (columns && count < 0)) {
        std::memcpy(out, src, static_cast<size_t>(right) * static_cast<size_t>(step) * sizeof(T));
        return;
    }
    const int64_t lo = columns ? int64_t{left} + start : left;
    const int64_t hi = columns ? int64_t{left} + start + count + 1 : right;
    const double scale = columns ? count : W - 1;
    const double offset = columns ? double(start) + left : double(left);
    int64_t r = lo;
    double w = 1.0;
    int32_t background[4];
    for (int32_t x = left; x < right; ++x) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(x) * step;
        for (int32_t c = 0; c < step; ++c)
            background[c] = keepsInput || c == 3 ? bg[at + c] : fill[c];
        const double d = (x - left) - s;
        const double u = columns && U == 0 ? double(left) + start + count : d * scale / U + offset;
        T *pixel = out + at;
        if (d < 0 || d >= U + 1 || !std::isfinite(u)) {
            for (int32_t c = 0; c < step; ++c) pixel[c] = static_cast<T>(background[c]);
            r = PositionIndex(u);
            continue;
        }
        if (W < U) {
            // Stretching: between the two nearest sources; the background
            // where the position leaves the source range.
            if (u >= lo && u < hi) {
                const auto f = static_cast<int64_t>(u);
                const double t = u - f;
                const int64_t g = std::min(f + 1, hi - 1);
                for (int32_t c = 0; c < step; ++c) {
                    const double v = (1 - t) * src[f * step + c] + t * src[g * step + c];
                    pixel[c] = static_cast<T>(std::clamp(v, 0.0, double(M)));
                }
            } else {
                for (int32_t c = 0; c < step; ++c) pixel[c] = static_cast<T>(background[c]);
            }
            continue;
        }
        // Shrinking: the area average of the sources up to u, the first
        // one by the weight the previous pixel left, the last by the
        // fraction of it that u covers. Sources outside the range are the
        // background, taken a whole run at a time.
        const int64_t ut = PositionIndex(u);
        int64_t total[4] = {0, 0, 0, 0};
        double sum = 0;
        const auto value = [&](int64_t k, int32_t c) { return k >= lo && k < hi ? src[k * step + c] : background[c]; };
        while (r <= ut) {
            if (w != 1.0) {
                for (int32_t c = 0; c < step; ++c) total[c] += static_cast<int64_t>(w * value(r, c));
                sum += w;
                w = 1.0;
                ++r;
                continue;
            }
            if (r < lo || r >= hi) {
                const int64_t n = (r < lo ? std::min(ut, lo - 1) : ut) - r + 1;
                for (int32_t c = 0; c < step; ++c) total[c] += n * background[c];
                sum += static_cast<double>(n);
                r += n;
                continue;
            }
            const int64_t end = std::min(ut, hi - 1);
            for (; r <= end; ++r) {
                for (int32_t c = 0; c < step; ++c) total[c] += src[r * step + c];
                sum += 1.0;
            }
        }
        const double e = u - std::trunc(u);
        for (int32_t c = 0; c < step; ++c) total[c] += static_cast<int64_t>(e * value(r, c));
        const double weight = e + sum;
        w = 1 - e;
        for (int32_t c = 0; c < step; ++c) {
            if (weight == 0) {
                pixel[c] = static_cast<T>(background[c]);
                continue;
            }
            const double v = static_cast<double>(total[c]) / weight + 0.5;
            pixel[c] = static_cast<T>(std::clamp(v, 0.0, double(M)));
        }
    }
}

// The span of row i of the pass: its start s and length U, and in the column
// pass the column's extent in the row pass.
struct RowSpan {
    double s, U;
    int32_t count = 0, start = 0;
};

struct PassEdges {
    EdgeLine top, bottom, left, right;
};

RowSpan SpanOf(const PassSetup &p, const PassEdges &edges, int32_t i) {
    const int32_t J = p.rect.bottom - p.rect.top - 1;
    RowSpan span;
    if (p.pass == 0) {
        span.s = LeftEdge(p, i, J);
        span.U = RightEdge(p, i, J) - span.s;
        return span;
    }
    const auto at = [i](const EdgeLine &e) { return e.m * i + e.c; };
    double upper = at(edges.top), lower = at(edges.bottom);
    for (const EdgeLine *e : {&edges.left, &edges.right}) {
        if (!e->bounds) continue;
        const bool isUpper = (e == &edges.left) == (e->m < 0);
        if (isUpper) upper = std::max(upper, at(*e));
        else lower = std::min(lower, at(*e));
    }
    span.s = upper;
    span.U = lower - span.s + kColumnSpanSlack;
    span.count = p.extentCount[i];
    span.start = p.extentStart[i];
    return span;
}

// Row y of the pass into out, from its input row src and background row bg
// (all of the pass's row length): the pixels outside the rectangle keep
// their values.
void ComputeRow(uint8_t *out, const uint8_t *src, const uint8_t *bg, int32_t y, size_t rowBytes, bool deep,
                int32_t step, const PassSetup &p, const PassEdges &edges) {
    std::memcpy(out, src, rowBytes);
    const RowSpan span = SpanOf(p, edges, y - p.rect.top);
    if (deep)
        ResampleRow(reinterpret_cast<uint16_t *>(out), reinterpret_cast<const uint16_t *>(src),
                    reinterpret_cast<const uint16_t *>(bg), step, p, span.s, span.U, span.count, span.start);
    else
        ResampleRow(out, src, bg, step, p, span.s, span.U, span.count, span.start);
}

// Rows a task computes on a worker: a row of this effect is light next to
// its get and put, so a task per row would spend more on handing rows over
// than it saves.
constexpr int32_t kBandRows = 16;

// The bands in flight on workers: each slot's kBandRows input, background
// and output rows; the input and background read and the output put in
// ascending order on this thread.
struct PassJob {
    uint8_t *const *src;
    uint8_t *const *bg;
    uint8_t *const *out;
    int32_t slots, top, bottom, step;
    size_t rowBytes;
    bool deep;
    const PassSetup *p;
    const PassEdges *edges;

    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const PassJob *>(context);
        const auto first = static_cast<size_t>(task % job.slots) * kBandRows;
        const int64_t y0 = job.top + task * kBandRows;
        for (int32_t k = 0; k < kBandRows && y0 + k < job.bottom; ++k)
            ComputeRow(job.out[first + k], job.src[first + k], job.bg[first + k], static_cast<int32_t>(y0 + k),
                       job.rowBytes, job.deep, job.step, *job.p, *job.edges);
    }
};

// One pass over its rectangle: each row read from the bitmap (the input)
// and the copy (the background), resampled into its span, and put.
int RunPass(BitmapRecord *bitmap, BitmapRecord *copy, const PassSetup &p) {
    RowAccess access, background;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    if (int rc = background.Begin(copy); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    const size_t bytes = static_cast<size_t>(access.byteCount()) + static_cast<size_t>(8 * step);
    const int64_t total = int64_t{p.rect.bottom} - p.rect.top;
    const int64_t bands = (total + kBandRows - 1) / kBandRows;
    // Two bands in flight per worker; the rows in turn without workers.
    const int32_t workers = plat::WorkerThreads();
    const int32_t slots = workers <= 1 || bands <= 1 ? 1 : static_cast<int32_t>(std::min<int64_t>(2 * workers, bands));
    const size_t rowsHeld = static_cast<size_t>(slots) * kBandRows;
    // One input, background and output row; on workers, those of every
    // row of the bands in flight.
    Block<uint8_t> src1, bg1, out1;
    BlockTable src, bg, out;
    Block<int64_t> marks;
    if (slots == 1) {
        if (!src1.Allocate(bytes, FX_HERE) || !bg1.Allocate(bytes, FX_HERE) || !out1.Allocate(bytes, FX_HERE))
            return RC_OUT_OF_MEMORY;
        std::memset(src1.get(), 0, bytes);
        std::memset(bg1.get(), 0, bytes);
        std::memset(out1.get(), 0, bytes);
    } else {
        for (BlockTable *t : {&src, &bg, &out})
            if (int rc = t->Allocate(rowsHeld, bytes, FX_HERE); rc != RC_SUCCESS) return rc;
        if (!marks.Allocate(static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    }

    PassEdges edges;
    if (p.pass == 0) {
        MarkExtents(p);
    } else {
        edges.top = Line(p.q, 0, 1, p.rect0);
        edges.bottom = Line(p.q, 2, 3, p.rect0);
        edges.left = Line(p.q, 0, 2, p.rect0);
        edges.right = Line(p.q, 1, 3, p.rect0);
    }
    if (int rc = PlatRowStartRange(access.context(), 50 * p.pass, 50 * p.pass + 50); rc != RC_SUCCESS) return rc;
    const size_t rowBytes = static_cast<size_t>(access.byteCount());
    const bool deep = access.bitsPerSample() == 16;
    // A fill of three samples takes nothing from the copy.
    const bool readsCopy = p.type == kKeepInput || step == 4;
    const auto getRow = [&](uint8_t *in, uint8_t *back, int32_t y) {
        int rc = PlatRowGet(access.context(), in, y, 0, 0);
        if (rc == RC_SUCCESS && readsCopy) rc = PlatRowGet(background.context(), back, y, 0, 0);
        return rc;
    };
    if (slots == 1) {
        for (int32_t y = p.rect.top; y < p.rect.bottom;) {
            if (int rc = getRow(src1.get(), bg1.get(), y); rc != RC_SUCCESS) return rc;
            std::memcpy(out1.get(), src1.get(), rowBytes);
            // ResampleRow inlined here: this thread's loop is the common case.
            const RowSpan span = SpanOf(p, edges, y - p.rect.top);
            if (deep)
                ResampleRow(reinterpret_cast<uint16_t *>(out1.get()), reinterpret_cast<const uint16_t *>(src1.get()),
                            reinterpret_cast<const uint16_t *>(bg1.get()), step, p, span.s, span.U, span.count,
                            span.start);
            else
                ResampleRow(out1.get(), src1.get(), bg1.get(), step, p, span.s, span.U, span.count, span.start);
            const int rc = PlatRowPut(access.context(), out1.get(), y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            y += rc;
        }
        return RC_SUCCESS;
    }
    PassJob job{src.rows(), bg.rows(), out.rows(), slots, p.rect.top, p.rect.bottom, step, rowBytes, deep, &p, &edges};
    plat::TaskRun run(&PassJob::Run, &job, workers - 1, slots, marks.get());
    // Row t of the pass is row t % kBandRows of band t / kBandRows, held at
    // t % (slots * kBandRows).
    const auto held = [&](int64_t t) { return static_cast<size_t>(t % static_cast<int64_t>(rowsHeld)); };
    int64_t got = 0;
    for (int64_t band = 0; band < bands; ++band) {
        for (; got < total && got < (band + slots) * kBandRows; ++got) {
            if (int rc = getRow(src[held(got)], bg[held(got)], static_cast<int32_t>(p.rect.top + got)); rc != RC_SUCCESS)
                return rc;
            if ((got + 1) % kBandRows == 0 || got + 1 == total) run.Publish(got / kBandRows + 1);
        }
        run.Wait(band);
        for (int64_t t = band * kBandRows; t < std::min(total, (band + 1) * kBandRows); ++t)
            if (int rc = PlatRowPut(access.context(), out[held(t)], static_cast<int32_t>(p.rect.top + t), 0, 0);
                rc != RC_SUCCESS)
                return rc;
    }
    return RC_SUCCESS;
}

inline RECT Exchanged(const RECT &r) { return RECT{r.top, r.left, r.bottom, r.right}; }

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PerspectiveBitmap(BitmapRecord *bitmap, const POINT *corners, uint32_t color,
                                           int32_t type) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (corners == nullptr) return RC_BAD_PARAMETER;
    const POINT c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    if (!(c0.x < c1.x && c0.y < c2.y && c1.y < c3.y && c2.x < c3.x)) return RC_BAD_PARAMETER;
    if (type != kKeepInput && type != kFill) return RC_BAD_PARAMETER;

    // The rectangle and the corners are in the unturned view.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RECT rect;
    if (int rc = PlatGetRegionBounds(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    for (const POINT &c : {c0, c1, c2, c3})
        if (c.x < rect.left || c.x > rect.right || c.y < rect.top || c.y > rect.bottom) return RC_BAD_PARAMETER;
    // A rectangle of one row or one column has no edge to resample along.
    if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2) return RC_BAD_PARAMETER;

    PassSetup p{};
    p.type = type;
    if (type == kFill) {
        const int32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
        if (PlatIsGrayBitmap(bitmap) != 0) p.fill[0] = p.fill[1] = p.fill[2] = (5 * g + 2 * r + b + 4) >> 3;
        else p.fill[0] = b, p.fill[1] = g, p.fill[2] = r;
        const int32_t bits = bitmap->bitsPerPixel;
        // Every bitmap of 16-bit samples takes the colour at its depth.
        if (bits == 12 || bits == 16 || bits == 48 || bits == 64)
            for (int32_t &v : p.fill) v *= 257;
    }
    // The passes work in the frame in which the bitmap is at least as tall
    // as it is wide: a wide bitmap is transposed first, which swaps the
    // top-right and bottom-left corners.
    const bool wide = bitmap->width > bitmap->height;
    if (wide) {
        p.rect = Exchanged(rect);
        p.q = Quad{{c0.y, c2.y, c1.y, c3.y}, {c0.x, c2.x, c1.x, c3.x}};
        if (int rc = orientation.Set(bitmap, 5); rc != RC_SUCCESS) return rc;
    } else {
        p.rect = rect;
        p.q = Quad{{c0.x, c1.x, c2.x, c3.x}, {c0.y, c1.y, c2.y, c3.y}};
    }
    const int32_t W0 = p.rect.right - p.rect.left;
    Block<int32_t> extentCount, extentStart;
    if (!extentCount.Allocate(static_cast<size_t>(W0), FX_HERE) ||
        !extentStart.Allocate(static_cast<size_t>(W0), FX_HERE))
        return RC_OUT_OF_MEMORY;
    p.extentCount = extentCount.get();
    p.extentStart = extentStart.get();
    TempBitmap copy;
    if (int rc = PlatCopyBitmap(copy.get(), bitmap, PLAT_BITMAP_RECORD_SIZE); rc != RC_SUCCESS) return rc;

    p.pass = 0;
    p.rect0 = p.rect;
    if (int rc = RunPass(bitmap, copy.get(), p); rc != RC_SUCCESS) return rc;

    const int32_t other = wide ? 1 : 5;
    if (int rc = orientation.Set(bitmap, other); rc != RC_SUCCESS) return rc;
    if (int rc = PlatChangeOrientation(nullptr, copy.get(), PLAT_BITMAP_RECORD_SIZE, other, 0); rc != RC_SUCCESS)
        return rc;
    p.pass = 1;
    p.rect = Exchanged(p.rect0);
    return RunPass(bitmap, copy.get(), p);
}
