// Free radial bend: moves every pixel of the processing rectangle along the
// line through a centre by a caller's curve of the distance: the pixel at
// distance r shows the picture at distance r + d(r), d the curve stretched
// from the centre to the rectangle's farthest corner and scaled. A positive
// curve pulls the picture inwards, a negative one pushes it outwards.
#include <algorithm>
#include <cmath>

#include "distort/resamplecurve.h"
#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kOptionBits = 0xF0;

struct RadBend {
    RECT rect;
    double cx, cy;
    const double *table; // displacement in pixels at each whole radius
    int32_t n;           // entries of the table
    uint32_t edge;
    bool clipCentre;
    ConvertedColor fill;
};

// The displaced distance of a pixel at distance r from the centre.
inline double Displaced(const RadBend &g, double r) {
    const double rt = std::trunc(r);
    const int32_t k = rt < g.n - 1 ? static_cast<int32_t>(rt) : g.n - 1;
    const double f = r - k;
    const double d = k + 1 < g.n ? g.table[k] * (1 - f) + g.table[k + 1] * f : g.table[g.n - 1];
    return r + d;
}

template <class T>
void RadBendRow(T *out, int32_t y, const SourceRows &src, const RadBend &g) {
    const double dy = y - g.cy;
    for (int32_t x = g.rect.left; x < g.rect.right; ++x) {
        const double dx = x - g.cx;
        const double r = std::sqrt(dx * dx + dy * dy);
        double u = Displaced(g, r);
        T *pixel = out + static_cast<ptrdiff_t>(x) * src.step;
        if (g.clipCentre && u <= 0) {
            if (g.edge == EDGE_NO_CHANGE) continue;
            if (g.edge == EDGE_FILL_COLOR) {
                // The centre itself is filled by its row neighbours.
                FillInner(out, src.step, x, static_cast<int32_t>(dx), static_cast<int32_t>(dy), g.rect, g.fill);
                continue;
            }
            u = 0;
        }
        // Along the pixel's own direction: (cos, sin) of its angle are
        // (dx, dy) / r, and as a ratio u / r an unmoved pixel (u = r) samples
        // exactly itself. The centre's angle is 0.
        double sx, sy;
        if (r == 0) {
            sx = g.cx + u;
            sy = g.cy;
        } else {
            const double q = u / r;
            sx = g.cx + dx * q;
            sy = g.cy + dy * q;
        }
        if (sx >= g.rect.right || sx < g.rect.left || sy >= g.rect.bottom || sy < g.rect.top) {
            if (g.edge == EDGE_FILL_COLOR) {
                FillPixel(pixel, src.step, g.fill);
                continue;
            }
            if (g.edge == EDGE_NO_CHANGE) continue;
            sx = std::clamp(sx, double(g.rect.left), double(g.rect.right - 1));
            sy = std::clamp(sy, double(g.rect.top), double(g.rect.bottom - 1));
        }
        const double row = src.window ? src.current + (sy - y) : sy - g.rect.top;
        SampleBilinear(src.rows, src.count, src.width, src.step, pixel, sx, row);
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FreeRadBendBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                           uint32_t scale, int32_t centerX, int32_t centerY, uint32_t fillColor,
                                           uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    if (curve == nullptr || curveLength <= 0) return RC_BAD_PARAMETER;
    if (scale == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RadBend g;
    g.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(g.rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(g.rect, POINT{centerX, centerY})) return RC_VALUE_OUT_OF_RANGE;
    g.fill = ConvertColorOrderGrey(bitmap, fillColor);
    const uint32_t options = flags & kOptionBits;
    if ((options != 0 && options != FREERADBEND_CLIP_CENTRE) || !EdgeModeValid(flags & kEdgeModeMask))
        return RC_BAD_PARAMETER;
    g.edge = flags & kEdgeModeMask;
    g.clipCentre = options == FREERADBEND_CLIP_CENTRE;
    g.cx = centerX;
    g.cy = centerY;

    // The table reaches the farthest corner; the accepted centre keeps
    // these within the rectangle's size plus one.
    const double dxMax = std::max(g.cx - g.rect.left, g.rect.right - g.cx);
    const double dyMax = std::max(g.cy - g.rect.top, g.rect.bottom - g.cy);
    g.n = static_cast<int32_t>(std::ceil(std::sqrt(dxMax * dxMax + dyMax * dyMax)));
    Block<double> table;
    if (!table.Allocate(static_cast<size_t>(g.n), FX_HERE)) return RC_OUT_OF_MEMORY;
    ResampleCurve(table.get(), curve, curveLength, g.n);
    for (int32_t i = 0; i < g.n; ++i) table[static_cast<size_t>(i)] *= scale;
    g.table = table.get();

    // A curve within -1000..1000 moves sources at most `scale` rows; counted
    // in 64 bits so that a huge scale cannot wrap to a small window.
    const int64_t rh = g.rect.bottom - g.rect.top;
    const int64_t rows = std::min<int64_t>(2 * int64_t{scale} + 1, rh);
    return RunWarpRows(bitmap, g.rect, static_cast<int32_t>(rows),
                       [&](auto *row, int32_t y, const SourceRows &src) { RadBendRow(row, y, src, g); });
}
