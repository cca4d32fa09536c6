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
};

// Percentage of the pixel's own value kept when the brightest sample lies
// `i` steps along a streak of `j`.
inline int32_t Fade(uint32_t opacity, int32_t j, int32_t i) {
    if (opacity >= kMaxOpacity || j == 0) return 0;
    return static_cast<int32_t>(100.0 * i / (100.0 * j / (kMaxOpacity - opacity)));
}

// Sample c of a streak's brightest pixel with `fade` percent of the pixel's
// own value mixed in.
template <class T>
inline int64_t Blend(const T *best, int32_t fade, const T *cur, int32_t c) {
    return (int64_t{best[c]} * (100 - fade) + int64_t{cur[c]} * fade) / 100;
}

template <class T, int32_t Samples>
void WindRow(T *out, int32_t y, uint8_t *const *view, int32_t step, int32_t half, const Wind &w) {
    // Brightness is the grey level, or green on colour pixels.
    constexpr int32_t kBright = Samples == 1 ? 0 : 1;
    const int32_t lastColumn = w.width - 1;
    const T *own = reinterpret_cast<const T *>(view[half]);
    const double rowPart = w.c0 + (y - w.height / 2) * w.cosPsi;
    for (int32_t x = w.rect.left; x < w.rect.right; ++x) {
        const double l = rowPart + (x - w.width / 2) * w.sinPsi;
        const double frac = std::fabs(l) - std::trunc(std::fabs(l));
        int64_t m = static_cast<int64_t>(l);
        m = m < 0 ? 0 : (m >= w.lastLine ? w.lastLine - 1 : m);
        const int32_t lenA = w.lengths[m], lenB = w.lengths[m + 1];
        const int32_t longer = lenA > lenB ? lenA : lenB, shorter = lenA > lenB ? lenB : lenA;

        const T *best = nullptr, *shortBest = nullptr;
        int32_t bestIndex = 0, shortIndex = 0;
        for (int32_t i = 0; i < longer; ++i) {
            int32_t sx = x + w.path[i].dx;
            sx = sx < 0 ? 0 : (sx > lastColumn ? lastColumn : sx);
            const T *p = reinterpret_cast<const T *>(view[w.path[i].row]) + static_cast<ptrdiff_t>(sx) * step;
            if (best == nullptr || p[kBright] >= best[kBright]) {
                best = p;
                bestIndex = i;
            }
            if (i == shorter - 1) {
                shortBest = best;
                shortIndex = bestIndex;
            }
        }
        const T *cur = own + static_cast<ptrdiff_t>(x) * step;
        const int32_t fadeLong = Fade(w.opacity, longer, bestIndex);
        const int32_t fadeShort = Fade(w.opacity, shorter, shortIndex);
        T *o = out + static_cast<ptrdiff_t>(x) * step;
        for (int32_t c = 0; c < Samples; ++c) {
            const int64_t vLong = Blend<T>(best, fadeLong, cur, c);
            const int64_t vShort = Blend<T>(shortBest, fadeShort, cur, c);
            const int64_t here = lenA == longer ? vLong : vShort;
            const int64_t next = lenA == longer ? vShort : vLong;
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
    Block<uint8_t> out;
    if (!path.Allocate(size_t{longest} + 1, FX_HERE) || !lengths.Allocate(static_cast<size_t>(lines) + 1, FX_HERE) ||
        !out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE))
        return RC_OUT_OF_MEMORY;
    const int32_t half = window.half();
    for (uint32_t i = 0; i <= longest; ++i)
        path[i] = PathStep{static_cast<int32_t>(i * w.cosPsi), half + static_cast<int32_t>(i * -w.sinPsi)};
    for (int64_t m = 0; m <= lines; ++m) lengths[static_cast<size_t>(m)] = static_cast<int32_t>(PlatRand() % length + 1);
    w.path = path.get();
    w.lengths = lengths.get();

    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    PlatGetRegionBounds(bitmap, nullptr, &w.rect);
    const int32_t step = access.pixelStep();
    const int rc = window.Walk(access, out.get(), w.rect, w.height, [&](auto *row, int32_t y, uint8_t *const *view) {
        using T = std::remove_pointer_t<decltype(row)>;
        if (step == 1) WindRow<T, 1>(row, y, view, step, half, w);
        else WindRow<T, 3>(row, y, view, step, half, w);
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
