// Plane bend: the plane effect's floor and ceiling (or, on the transposed
// view, its left and right walls) seen through a bent view. The eye's row
// is drawn on the middle row, and the vanishing point moves from the eye's
// column at the horizon towards the middle column at the top and bottom,
// along a power curve; repetitions, run averaging and fog are the plane's.
#include <cmath>
#include <cstdlib>

#include "distort/planeview.h"
#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {
namespace {

using plane::RunSum;

constexpr uint32_t kTypeBits = 0xFF0F;
constexpr uint32_t kWallBits = PLANE_LEFT_WALL | PLANE_RIGHT_WALL;
constexpr uint32_t kFloorBits = PLANE_CEILING | PLANE_FLOOR;
constexpr uint32_t kMaxFog = 100;
constexpr uint32_t kLinearBend = 100;
constexpr int32_t kMaxAngle = 36000;

struct PlaneBend {
    RECT rect;
    int32_t W, H;
    double cx, cy;
    double kx, ky;
    double D, P;
    double stretch, depthOffset;
    double fogBase, fogSlope;
    double bend;
    double halfW, halfH, sAbove, sBelow;
    int32_t repeatCount;
    bool fillBack;
    bool upper, lower; // the plane above the horizon, the one below
    ConvertedColor fog, fill;
};

// The bent view of the row at offset dy from the eye: its row remapped so
// that the eye's row is the middle one (Yr from the middle), and how far
// its vanishing point has moved towards the middle column (b, 1 on the
// horizon, 0 at the top and bottom). Both hold for the whole row.
struct BentRow {
    double Yr, b;
};

inline BentRow BendOfRow(const PlaneBend &g, double dy) {
    const double r = g.ky * dy + g.cy;
    double m;
    if (r < g.cy) m = r * g.sAbove;
    else if (r == g.cy) m = g.halfH;
    else m = (g.H - 1) - ((g.H - 1) - r) * g.sBelow;
    const double Yr = m - g.halfH;
    // A turned row can lie beyond the top or bottom: its bend is that of
    // the edge.
    double base = (g.halfH - std::abs(Yr)) / g.halfH;
    base = base < 0 ? 0 : (base > 1 ? 1 : base);
    return {Yr, std::pow(base, g.bend)};
}

// Column i of that row, moved towards the middle by the row's bend.
inline double BentColumn(const PlaneBend &g, const BentRow &row, double i) {
    const double c = g.kx * (i - g.cx) + g.cx;
    return c - row.b * (g.cx - g.halfW) - g.halfW;
}

template <class T>
void BendRow(T *out, int32_t y, const PlaneBend &g, const plane::Texture &tex) {
    const int32_t channels = tex.step == 1 ? 1 : 3;
    const double fill[3] = {double(g.fill.blue), double(g.fill.green), double(g.fill.red)};
    const double fog[3] = {double(g.fog.blue), double(g.fog.green), double(g.fog.red)};
    const BentRow bent = BendOfRow(g, y - g.rect.top - g.cy);
    double prevU = 0;
    for (int32_t i = 0; i < g.W; ++i) {
        T *px = out + static_cast<ptrdiff_t>(g.rect.left + i) * tex.step;
        const auto background = [&] {
            if (g.fillBack)
                for (int32_t c = 0; c < channels; ++c) px[c] = static_cast<T>(fill[c]);
        };
        const auto fogged = [&](double t) {
            const double f = plane::FogFactor(t, g.fogSlope, g.fogBase);
            for (int32_t c = 0; c < channels; ++c) px[c] = plane::Fogged<T>(fog[c], px[c], f);
        };
        plane::Ray ray;
        if (!plane::CastRay(BentColumn(g, bent, i), bent.Yr, g.D, &ray) || ray.uy == 0) {
            background();
            continue;
        }
        const double t = std::abs(g.P / ray.uy);
        const double V = plane::Depth(t, ray.uz, g.D, g.stretch, g.depthOffset);
        const double U = ray.ux * t + g.halfW;
        const bool enabled = ray.uy < 0 ? g.upper : g.lower;
        if (!enabled || U < 0 || (U >= g.W && prevU >= g.W)) {
            background();
            prevU = U;
            continue;
        }
        const double n = plane::Repetition(V, g.H);
        if (!plane::RepetitionDrawn(n, g.repeatCount)) {
            // Past the last copy the background is fogged too.
            background();
            fogged(t);
            continue;
        }
        const double row = plane::InCopy(V, n, g.H);
        const double from = g.rect.left + (prevU > 0 ? prevU : 0);
        const double to = g.rect.left + U < g.rect.right - 1 ? g.rect.left + U : g.rect.right - 1;
        const double expected = plane::ExpectedCount(U, prevU);
        const RunSum run = plane::SampleRun<T>(tex, channels, true, from, to, row);
        if (run.count == expected) {
            for (int32_t c = 0; c < channels; ++c) px[c] = plane::RunAverage<T>(run.sum[c], run.count);
        } else {
            background();
            for (int32_t c = 0; c < channels; ++c) px[c] = plane::RunBlend<T>(px[c], run.sum[c], run.count, expected);
        }
        prevU = U;
        fogged(t);
    }
}

int RunPlaneBend(BitmapRecord *bitmap, const PlaneBend &g) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    RowArray rows;
    if (int rc = rows.Allocate(access, g.rect, 4 * step); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = rows.Read(access); rc != RC_SUCCESS) return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    const plane::Texture tex{rows.rows(), rows.count(), bitmap->width, step};
    return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), g.rect, [&](auto *row, int32_t y) { BendRow(row, y, g, tex); });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PlaneBendBitmap(BitmapRecord *bitmap, int32_t centerX, int32_t centerY, int32_t depthOffset,
                                         int32_t focalDistance, uint32_t planeDistance, int32_t repeatCount,
                                         int32_t angle, uint32_t depthScale, uint32_t bendFactor, uint32_t fogStart,
                                         uint32_t fogEnd, int32_t fogDistance, uint32_t fogColor, uint32_t fillColor,
                                         uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    const uint32_t type = flags & kTypeBits;
    if (repeatCount < -1 || ((flags & kWallBits) != 0 && (flags & kFloorBits) != 0) ||
        (type != PLANE_BACK_COLOR && type != PLANE_KEEP_BACK) || fogStart > kMaxFog || fogEnd > kMaxFog ||
        bendFactor < kLinearBend || angle < -kMaxAngle || angle > kMaxAngle)
        return RC_BAD_PARAMETER;
    // As for the plane: no distance to reach a different fog in.
    if (fogDistance == 0 && fogStart != fogEnd) return RC_BAD_PARAMETER;

    PlaneBend g;
    g.fog = ConvertColorSecondByte(bitmap, fogColor);
    g.fill = ConvertColorSecondByte(bitmap, fillColor);
    // Walls are the ceiling and floor of the transposed view.
    const bool walls = (flags & kFloorBits) == 0;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, walls ? 5 : 1); rc != RC_SUCCESS) return rc;
    const int32_t eyeX = walls ? centerY : centerX, eyeY = walls ? centerX : centerY;
    g.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(g.rect)) return RC_SUCCESS;
    g.W = g.rect.right - g.rect.left;
    g.H = g.rect.bottom - g.rect.top;
    // One row has no middle to bend towards.
    if (g.H == 1) return RC_SUCCESS;
    g.cx = double(eyeX) - g.rect.left;
    g.cy = double(eyeY) - g.rect.top;
    const double a = angle / 18000.0 * kPi;
    g.kx = std::abs(std::cos(a) - std::sin(a));
    g.ky = std::abs(std::cos(a) + std::sin(a));
    g.D = focalDistance;
    g.P = planeDistance;
    g.stretch = depthScale / 100.0;
    g.depthOffset = depthOffset;
    g.fogBase = fogStart / 100.0;
    g.fogSlope = fogDistance == 0 ? 0.0 : (double(fogEnd) - double(fogStart)) / (double(fogDistance) * 10000);
    g.bend = bendFactor / 100.0;
    g.halfW = g.W / 2;
    g.halfH = g.H / 2;
    g.sAbove = g.cy == 0 ? 0.0 : g.halfH / g.cy;
    g.sBelow = g.H - 1 == g.cy ? 0.0 : g.halfH / (g.H - 1 - g.cy);
    g.repeatCount = repeatCount;
    g.fillBack = type == PLANE_BACK_COLOR;
    g.upper = (flags & (PLANE_CEILING | PLANE_LEFT_WALL)) != 0;
    g.lower = (flags & (PLANE_FLOOR | PLANE_RIGHT_WALL)) != 0;
    return RunPlaneBend(bitmap, g);
}
