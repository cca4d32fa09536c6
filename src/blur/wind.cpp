// Wind: blows bright detail into streaks, as if wind dragged light across
// the picture. Every pixel looks back against the wind along a streak of
// random length for its brightest source, blends it with its own value (the
// farther away, the less it counts) and is smoothed between the neighbouring
// streak lines. The streak lengths continue the thread's random sequence.
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr int32_t kMaxAngle = 36000;
constexpr uint32_t kMaxOpacity = 100;
constexpr uint32_t kShortestStreak = 2; // up to this length nothing moves
// A streak is rand() mod length + 1 pixels long, and rand() is at most
// 32767: no streak is longer than this, whatever the length argument.
constexpr uint32_t kLongestStreak = 32768;
// Streaks up to this long keep their fade percentages in a table; longer
// ones work them out per pixel (the table would grow with the square).
constexpr uint32_t kLongestTabledStreak = 255;

// One step of a streak: column offset and view row.
struct PathStep {
    int32_t dx, row;
};

struct Wind {
    RECT rect;
    int32_t width, height;
    double cosPsi, sinPsi;
    int64_t c0;
    int64_t lastLine;      // lines 0 .. lastLine have a length
    uint32_t opacity;
    const PathStep *path;  // streak steps 0 .. longest - 1
    const int32_t *lengths; // streak length of each line
    const int32_t *fade;    // Fade(opacity, j, i) at j * fadeStride + i, or null
    int32_t fadeStride;
    int32_t longest; // steps in the path that a streak can use
    int32_t alongRow; // +1 or -1 when step i is column +-i of the own row, else 0
};

// Percentage of the pixel's own value kept when the brightest sample lies
// `i` steps along a streak of `j`.
inline int32_t Fade(uint32_t opacity, int32_t j, int32_t i) {
    if (opacity >= kMaxOpacity || j == 0) return 0;
    return static_cast<int32_t>(100.0 * i / (100.0 * j / (kMaxOpacity - opacity)));
}

// Sample c of a streak's brightest pixel with `fade` percent of the pixel's
// own value mixed in. fade is 0 .. 100, so the sum stays below 2^23 and
// divides as unsigned 32 bits, with the same quotient as in 64.
template <class T>
inline int32_t Blend(const T *best, int32_t fade, const T *cur, int32_t c) {
    const auto f = static_cast<uint32_t>(fade);
    return static_cast<int32_t>((uint32_t{best[c]} * (100 - f) + uint32_t{cur[c]} * f) / 100);
}

// The brightest pixel of a streak: steps 0 .. shorter - 1 give the short
// streak's result, then steps up to longer - 1 the long one's. Step 0 is the
// pixel itself; a later pixel at least as bright wins.
struct Brightest {
    int32_t shortIndex, longIndex;
};

// Steps from `flat` on all read the same pixel (the streak has left the
// bitmap, or stopped moving, in both directions): such a run is looked at
// once, and when it wins, its last step is the one that counts.
template <class T, int32_t Bright, bool Clamp>
inline Brightest FindBrightest(const T *const *rows, const int32_t *dx, int32_t x, int32_t lastColumn, int32_t step,
                               int32_t shorter, int32_t longer, int32_t flat, const T **shortBest,
                               const T **longBest) {
    const auto at = [&](int32_t i) {
        int32_t sx = x + dx[i];
        if constexpr (Clamp) sx = sx < 0 ? 0 : (sx > lastColumn ? lastColumn : sx);
        return rows[i] + static_cast<ptrdiff_t>(sx) * step;
    };
    const T *best = at(0);
    int32_t bestIndex = 0;
    // Steps from .. to - 1.
    const auto scan = [&](int32_t from, int32_t to) {
        const int32_t run = from > flat ? from : flat;
        const int32_t end = to < run ? to : run;
        for (int32_t i = from; i < end; ++i) {
            const T *p = at(i);
            if (p[Bright] >= best[Bright]) best = p, bestIndex = i;
        }
        if (run < to) {
            const T *p = at(run);
            if (p[Bright] >= best[Bright]) best = p, bestIndex = to - 1;
        }
    };
    scan(1, shorter);
    *shortBest = best;
    const int32_t shortIndex = bestIndex;
    scan(shorter > 1 ? shorter : 1, longer);
    *longBest = best;
    return {shortIndex, bestIndex};
}

// FindBrightest for a streak along the pixel's own row, step i at column
// x + i or x - i (`stride` = +-step), that stays on the row: FindBrightest's
// result, as no two steps read the same pixel and no run is skipped.
template <class T, int32_t Bright>
inline Brightest FindBrightestAlongRow(const T *pixel, ptrdiff_t stride, int32_t shorter, int32_t longer,
                                       const T **shortBest, const T **longBest) {
    const T *best = pixel;
    int32_t bestIndex = 0;
    const auto scan = [&](int32_t from, int32_t to) {
        const T *p = pixel + from * stride;
        for (int32_t i = from; i < to; ++i, p += stride)
            if (p[Bright] >= best[Bright]) best = p, bestIndex = i;
    };
    scan(1, shorter);
    *shortBest = best;
    const int32_t shortIndex = bestIndex;
    scan(shorter > 1 ? shorter : 1, longer);
    *longBest = best;
    return {shortIndex, bestIndex};
}

// The first i in 0 .. count - 1 from which the monotone f(i) keeps its last
// value.
template <class F>
int32_t StartOfLastRun(int32_t count, const F &f) {
    const int32_t last = f(count - 1);
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (f(mid) == last) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

template <class T, int32_t Samples>
void WindRow(T *out, int32_t y, uint8_t *const *view, int32_t step, int32_t half, const Wind &w, const T **rows,
             int32_t *dx) {
    // Brightness is the grey level, or green on colour pixels.
    constexpr int32_t kBright = Samples == 1 ? 0 : 1;
    const int32_t lastColumn = w.width - 1;
    const T *own = reinterpret_cast<const T *>(view[half]);
    const double rowPart = w.c0 + (y - w.height / 2) * w.cosPsi;
    // The streak's rows of this window and its reach left and right: pixels
    // whose whole streak stays on the row need no clamping.
    int32_t reachLeft = 0, reachRight = 0;
    for (int32_t i = 0; i < w.longest; ++i) {
        rows[i] = reinterpret_cast<const T *>(view[w.path[i].row]);
        dx[i] = w.path[i].dx;
        reachLeft = dx[i] < reachLeft ? dx[i] : reachLeft;
        reachRight = dx[i] > reachRight ? dx[i] : reachRight;
    }
    // Long streaks mostly run on past the bitmap's edges, where the window
    // repeats the first or last row and the column is clamped: the steps
    // from where both stop changing are skipped as one run.
    const bool runs = w.longest > static_cast<int32_t>(kLongestTabledStreak);
    const int32_t lastRow = w.height - 1;
    const int32_t rowFlat = runs ? StartOfLastRun(w.longest,
                                                  [&](int32_t i) {
                                                      const int32_t r = y + w.path[i].row - half;
                                                      return r < 0 ? 0 : (r > lastRow ? lastRow : r);
                                                  })
                                 : w.longest;
    for (int32_t x = w.rect.left; x < w.rect.right; ++x) {
        const bool inside = x + reachLeft >= 0 && x + reachRight <= lastColumn;
        const bool alongRow = inside && w.alongRow != 0;
        int32_t flat = rowFlat;
        if (runs && !alongRow) {
            const int32_t columnFlat = StartOfLastRun(w.longest, [&](int32_t i) {
                const int32_t sx = x + dx[i];
                return sx < 0 ? 0 : (sx > lastColumn ? lastColumn : sx);
            });
            flat = columnFlat > flat ? columnFlat : flat;
        }
        const double l = rowPart + (x - w.width / 2) * w.sinPsi;
        const double frac = std::fabs(l) - std::trunc(std::fabs(l));
        int64_t m = static_cast<int64_t>(l);
        m = m < 0 ? 0 : (m >= w.lastLine ? w.lastLine - 1 : m);
        const int32_t lenA = w.lengths[m], lenB = w.lengths[m + 1];
        const int32_t longer = lenA > lenB ? lenA : lenB, shorter = lenA > lenB ? lenB : lenA;

        const T *best, *shortBest;
        const T *cur = own + static_cast<ptrdiff_t>(x) * step;
        const Brightest b =
            alongRow ? FindBrightestAlongRow<T, kBright>(cur, ptrdiff_t{w.alongRow} * step, shorter, longer, &shortBest,
                                                         &best)
            : inside ? FindBrightest<T, kBright, false>(rows, dx, x, lastColumn, step, shorter, longer, flat,
                                                        &shortBest, &best)
                     : FindBrightest<T, kBright, true>(rows, dx, x, lastColumn, step, shorter, longer, flat, &shortBest,
                                                       &best);
        const int32_t fadeLong =
            w.fade ? w.fade[longer * w.fadeStride + b.longIndex] : Fade(w.opacity, longer, b.longIndex);
        const int32_t fadeShort =
            w.fade ? w.fade[shorter * w.fadeStride + b.shortIndex] : Fade(w.opacity, shorter, b.shortIndex);
        T *o = out + static_cast<ptrdiff_t>(x) * step;
        for (int32_t c = 0; c < Samples; ++c) {
            const int32_t vLong = Blend<T>(best, fadeLong, cur, c);
            const int32_t vShort = Blend<T>(shortBest, fadeShort, cur, c);
            const int32_t here = lenA == longer ? vLong : vShort;
            const int32_t next = lenA == longer ? vShort : vLong;
            o[c] = static_cast<T>((1 - frac) * here + frac * next);
        }
    }
}

int WindWorker(BitmapRecord *bitmap, uint32_t length, int32_t angle, uint32_t opacity) {
    const uint32_t longest = length < kLongestStreak ? length : kLongestStreak;
    const int32_t n = 2 * static_cast<int32_t>(longest) + 3;
    // Streaks are looked up against the wind.
    int32_t turned = angle < 0 ? angle + kMaxAngle : angle;
    turned = turned > 0 ? turned + 18000 : turned - 18000;
    const double psi = turned * kPi / 18000;
    Wind w{};
    w.width = bitmap->width;
    w.height = bitmap->height;
    w.cosPsi = std::cos(psi);
    w.sinPsi = std::sin(psi);
    w.opacity = opacity;
    const int64_t lines = static_cast<int64_t>(std::fabs(w.height * w.cosPsi) + std::fabs(w.width * w.sinPsi)) + 3;
    w.lastLine = lines;
    w.c0 = static_cast<int64_t>((std::fabs((w.width - 1) * w.sinPsi) + std::fabs(w.height * w.cosPsi) - w.height) *
                                    0.5 +
                                w.height / 2) +
           1;

    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    RowWindow window;
    if (int rc = window.Allocate(access, n, 4 * access.pixelStep()); rc != RC_SUCCESS) return rc;
    Block<PathStep> path;
    Block<int32_t> lengths;
    Block<int32_t> fade;
    Block<const void *> streakRows;
    Block<int32_t> streakColumns;
    Block<uint8_t> out;
    // Each row in flight gathers its streak rows and columns apart.
    PlatGetRegionBounds(bitmap, nullptr, &w.rect);
    const int32_t slots = RowSlots(w.rect);
    const size_t gathered = size_t{longest} * static_cast<size_t>(slots);
    const size_t fadeStride = size_t{longest} + 1;
    const bool tabled = longest <= kLongestTabledStreak;
    if (!path.Allocate(size_t{longest} + 1, FX_HERE) || !lengths.Allocate(static_cast<size_t>(lines) + 1, FX_HERE) ||
        (tabled && !fade.Allocate(fadeStride * fadeStride, FX_HERE)) ||
        !streakRows.Allocate(gathered, FX_HERE) || !streakColumns.Allocate(gathered, FX_HERE) ||
        !out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE))
        return RC_OUT_OF_MEMORY;
    const int32_t half = window.half();
    for (uint32_t i = 0; i <= longest; ++i)
        path[i] = PathStep{static_cast<int32_t>(i * w.cosPsi), half + static_cast<int32_t>(i * -w.sinPsi)};
    for (int64_t m = 0; m <= lines; ++m) lengths[static_cast<size_t>(m)] = static_cast<int32_t>(PlatRand() % length + 1);
    if (tabled)
        for (size_t j = 0; j < fadeStride; ++j)
            for (size_t i = 0; i < fadeStride; ++i)
                fade[j * fadeStride + i] = Fade(opacity, static_cast<int32_t>(j), static_cast<int32_t>(i));
    w.path = path.get();
    w.lengths = lengths.get();
    w.fade = fade.get();
    w.fadeStride = static_cast<int32_t>(fadeStride);
    w.longest = static_cast<int32_t>(longest);
    // Streaks straight along the rows (angles 0 and 180 degrees).
    for (const int32_t sign : {-1, 1}) {
        bool along = true;
        for (uint32_t i = 0; i < longest && along; ++i)
            along = path[i].row == half && path[i].dx == sign * static_cast<int32_t>(i);
        if (along) w.alongRow = sign;
    }

    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    PlatGetRegionBounds(bitmap, nullptr, &w.rect);
    const int32_t step = access.pixelStep();
    const int rc = window.WalkOnWorkers(
        access, out.get(), static_cast<size_t>(access.byteCount()), w.rect, w.height, slots,
        [&](auto *row, int32_t y, uint8_t *const *view, int32_t slot) {
            using T = std::remove_pointer_t<decltype(row)>;
            const size_t first = size_t{longest} * static_cast<size_t>(slot);
            const auto **rows = reinterpret_cast<const T **>(streakRows.get() + first);
            if (step == 1) WindRow<T, 1>(row, y, view, step, half, w, rows, streakColumns.get() + first);
            else WindRow<T, 3>(row, y, view, step, half, w, rows, streakColumns.get() + first);
        });
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_WindBitmap(BitmapRecord *bitmap, uint32_t length, int32_t angle, uint32_t opacity) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    if (length == 0) return RC_BAD_PARAMETER;
    if (angle < -kMaxAngle || angle > kMaxAngle || opacity > kMaxOpacity) return RC_BAD_PARAMETER;
    if (length <= kShortestStreak) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    return WindWorker(bitmap, length, angle, opacity);
}
