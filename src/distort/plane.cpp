// Plane: shows the picture as the texture of up to four endless planes seen
// from an eye inside a corridor: a floor below and a ceiling above the eye,
// a wall to the left and one to the right. Every pixel's ray takes the
// texture where it meets the first enabled plane, averaged over the span
// the pixel covers, repeated along the depth and faded into fog with the
// distance. Pixels whose ray meets no enabled plane keep the input or take
// a fill colour.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "distort/planeview.h"
#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {
namespace {

using plane::RunSum;

// Bits inside this mask that match neither back type fail the comparison in the entry point and
// reject the call; the type check ignores bits outside it.
constexpr uint32_t kTypeBits = 0xFF0F;
constexpr uint32_t kMaxFog = 100;
// Angles are in hundredths of a degree, so the limit is one full turn either way.
constexpr int32_t kMaxAngle = 36000;

struct Plane {
    RECT rect;
    int32_t W, H;
    double cx, cy; // the eye, from the rectangle's origin
    // Factors on a pixel's horizontal and vertical offset from the eye before its ray is cast;
    // both are 1 at angle 0.
    double kx, ky;
    double D, P;
    double stretch, depthOffset;
    double fogBase, fogSlope, wallRatio;
    int32_t repeatCount;
    bool fillBack; // type 1
    bool leftWall, rightWall, ceiling, floor;
    ConvertedColor fog, fill;
};

// Writes one pixel's colour samples. Blend and Fog read what the pixel already holds, so the
// background must be written before Blend, and Fog must come last.
template <class T>
struct PixelOps {
    T *px;
    int32_t channels;
    const double *fill, *fog;
    void Fill() const {
        for (int32_t c = 0; c < channels; ++c) px[c] = static_cast<T>(fill[c]);
    }
    void Average(const RunSum &run) const {
        for (int32_t c = 0; c < channels; ++c) px[c] = plane::RunAverage<T>(run.sum[c], run.count);
    }
    void Blend(const RunSum &run, double expected) const {
        for (int32_t c = 0; c < channels; ++c) px[c] = plane::RunBlend<T>(px[c], run.sum[c], run.count, expected);
    }
    void Fog(double f) const {
        for (int32_t c = 0; c < channels; ++c) px[c] = plane::Fogged<T>(fog[c], px[c], f);
    }
};

// What the pixels at cx - k and cx + k of a row share: the same distance
// from the eye (the same double), so the same ray but for the sign of ux,
// and the same plane distance, depth and copy on each plane.
struct RayShare {
    bool cast; // false: the eye's own point
    double ux; // of the pixel at cx + k
    double uy;
    double tFloor, nFloor, rowFloor;    // where uy != 0 (the copy and row where a floor or ceiling is on)
    double tWall, uWall, nWall, column; // where ux != 0 and a wall is on
};

// The pixels of a row lie at distances kLo .. kLo + count - 1 from the eye's column.
struct RowShares {
    int64_t kLo, count;
};

inline RowShares SharesOf(const Plane &g) {
    const double lo = -g.cx, hi = g.W - 1 - g.cx; // i - cx at both ends
    if (lo >= 0) return {static_cast<int64_t>(lo), g.W};
    if (hi <= 0) return {static_cast<int64_t>(-hi), g.W};
    return {0, static_cast<int64_t>(std::max(-lo, hi)) + 1};
}

void FillShares(RayShare *shares, const RowShares &range, double Y, const Plane &g) {
    const bool flat = g.floor || g.ceiling, anyWall = g.leftWall || g.rightWall;
    for (int64_t j = 0; j < range.count; ++j) {
        RayShare &s = shares[j];
        plane::Ray ray;
        s.cast = plane::CastRay(double(range.kLo + j) * g.kx, Y, g.D, &ray);
        if (!s.cast) continue;
        s.ux = ray.ux;
        s.uy = ray.uy;
        if (ray.uy != 0) {
            s.tFloor = std::abs(g.P / ray.uy);
            if (flat) {
                const double V = plane::Depth(s.tFloor, ray.uz, g.D, g.stretch, g.depthOffset);
                s.nFloor = plane::Repetition(V, g.H);
                s.rowFloor = plane::InCopy(V, s.nFloor, g.H);
            }
        }
        if (ray.ux != 0 && anyWall) {
            s.tWall = std::abs(g.P / ray.ux);
            const double V = plane::Depth(s.tWall, ray.uz, g.D, g.stretch, g.depthOffset);
            s.uWall = s.tWall * ray.uy + g.cy;
            s.nWall = plane::Repetition(V, g.W);
            s.column = g.rect.left + plane::InCopy(V, s.nWall, g.W);
        }
    }
}

template <class T>
void PlaneRow(T *out, int32_t y, const Plane &g, const plane::Texture &tex, double *wallPrevRow,
              int32_t *wallPrevSet, RayShare *shares) {
    constexpr double kMax = SampleTraits<T>::kMax;
    const int32_t channels = tex.step == 1 ? 1 : 3;
    const double fill[3] = {double(g.fill.blue), double(g.fill.green), double(g.fill.red)};
    const double fog[3] = {double(g.fog.blue), double(g.fog.green), double(g.fog.red)};
    const bool anyWall = g.leftWall || g.rightWall;
    const double Y = (y - g.rect.top - g.cy) * g.ky;
    // X = (i - cx) kx is -(k kx) left of the eye: every quotient by the
    // distance changes sign alone.
    const RowShares range = SharesOf(g);
    FillShares(shares, range, Y, g);
    double prevU = 0;
    for (int32_t i = 0; i < g.W; ++i) {
        const PixelOps<T> px{out + static_cast<ptrdiff_t>(g.rect.left + i) * tex.step, channels, fill, fog};
        const auto background = [&] {
            if (g.fillBack) px.Fill();
        };
        const double dx = i - g.cx;
        const RayShare &share = shares[static_cast<int64_t>(std::abs(dx)) - range.kLo];
        if (!share.cast) {
            background();
            continue;
        }
        const double ux = dx < 0 ? -share.ux : share.ux, uy = share.uy;
        // Floor and ceiling first; a pixel they leave goes on to the walls,
        // perhaps with the share of its span the floor covered.
        bool floorKept = false;
        double floorPart[3] = {0, 0, 0}, floorWeight = 0;
        if (uy != 0) {
            const double t = share.tFloor;
            const double U = t * ux + g.cx;
            const bool enabled = uy < 0 ? g.ceiling : g.floor;
            if (U < 0 || (U >= g.W && prevU >= g.W)) {
                prevU = U;
            } else if (!enabled) {
                if (!anyWall) {
                    background();
                    continue;
                }
            } else {
                const double n = share.nFloor;
                if (!plane::RepetitionDrawn(n, g.repeatCount)) {
                    if (U < g.W) {
                        background();
                        continue;
                    }
                    prevU = U;
                } else {
                    const double p = prevU;
                    prevU = U;
                    const double row = share.rowFloor;
                    const double from = g.rect.left + (p > 0 ? p : 0);
                    const double to = g.rect.left + U < g.rect.right - 1 ? g.rect.left + U : g.rect.right - 1;
                    const double expected = plane::ExpectedCount(U, p);
                    const RunSum run = plane::SampleRun<T>(tex, channels, true, from, to, row);
                    if (run.count == expected) {
                        const double f = plane::FogFactor(t, g.fogSlope, g.fogBase);
                        if (channels == 3) {
                            plane::AverageFogged3(px.px, fog, run, f);
                        } else {
                            px.Average(run);
                            px.Fog(f);
                        }
                        continue;
                    } else if (anyWall) {
                        for (int32_t c = 0; c < channels; ++c) floorPart[c] = std::trunc(run.sum[c] / expected);
                        floorWeight = 1 - run.count / expected;
                        floorKept = true;
                    } else {
                        background();
                        px.Blend(run, expected);
                    }
                    if (!floorKept) {
                        px.Fog(plane::FogFactor(t, g.fogSlope, g.fogBase));
                        continue;
                    }
                }
            }
        }
        // The walls.
        if (ux == 0) {
            background();
            continue;
        }
        const bool enabled = ux < 0 ? g.leftWall : g.rightWall;
        if (!enabled) {
            background();
            continue;
        }
        const double t = share.tWall;
        const double U = share.uWall;
        if (U < 0 || (U >= g.H && wallPrevRow[i] >= g.H)) {
            wallPrevRow[i] = U;
            background();
            continue;
        }
        const double n = share.nWall;
        if (!plane::RepetitionDrawn(n, g.repeatCount)) {
            background();
            continue;
        }
        const double column = share.column;
        if (wallPrevSet[i] == 0) {
            wallPrevRow[i] = U;
            wallPrevSet[i] = 1;
        }
        const double prev = wallPrevRow[i];
        const double expected = plane::ExpectedCount(U, prev);
        const RunSum run = plane::SampleRun<T>(tex, channels, false, prev > 0 ? prev : 0, U < g.H - 1 ? U : g.H - 1,
                                               column);
        if (run.count == expected) {
            px.Average(run);
        } else {
            background();
            px.Blend(run, expected);
        }
        if (floorKept)
            for (int32_t c = 0; c < channels; ++c) {
                double v = px.px[c] * floorWeight + floorPart[c];
                v = v < 0 ? 0 : (v > kMax ? kMax : v);
                px.px[c] = static_cast<T>(v);
            }
        wallPrevRow[i] = U;
        px.Fog(plane::WallFogFactor(t, g.fogSlope, g.wallRatio, g.fogBase));
    }
}

int RunPlane(BitmapRecord *bitmap, const Plane &g) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    RowArray rows;
    if (int rc = rows.Allocate(access, g.rect, 4 * step); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    // The walls' memory of the previous row, per column.
    Block<double> wallPrevRow;
    Block<int32_t> wallPrevSet;
    if (!wallPrevRow.Allocate(static_cast<size_t>(g.W), FX_HERE) ||
        !wallPrevSet.Allocate(static_cast<size_t>(g.W), FX_HERE))
        return RC_OUT_OF_MEMORY;
    std::memset(wallPrevRow.get(), 0, static_cast<size_t>(g.W) * sizeof(double));
    std::memset(wallPrevSet.get(), 0, static_cast<size_t>(g.W) * sizeof(int32_t));
    if (int rc = rows.Read(access); rc != RC_SUCCESS) return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    const plane::Texture tex{rows.rows(), rows.count(), bitmap->width, step};
    // A wall's pixel takes its span from the one above it: with a wall the
    // rows are computed in turn. Without, a row reads shared data alone.
    const int32_t slots = g.leftWall || g.rightWall ? 1 : RowSlots(g.rect);
    // Each row in flight keeps its rays in its own slot.
    const auto perSlot = static_cast<size_t>(SharesOf(g).count);
    Block<RayShare> shares;
    if (!shares.Allocate(perSlot * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), g.rect, slots,
                              [&](auto *row, int32_t y, int32_t slot) {
                                  PlaneRow(row, y, g, tex, wallPrevRow.get(), wallPrevSet.get(),
                                           shares.get() + perSlot * static_cast<size_t>(slot));
                              });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PlaneBitmap(BitmapRecord *bitmap, int32_t centerX, int32_t centerY, int32_t depthOffset,
                                     int32_t focalDistance, uint32_t planeDistance, int32_t repeatCount, int32_t angle,
                                     uint32_t depthScale, uint32_t fogStart, uint32_t fogEnd, int32_t fogDistance,
                                     uint32_t fogColor, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    const uint32_t type = flags & kTypeBits;
    if (repeatCount < -1 || fogStart > kMaxFog || fogEnd > kMaxFog || angle < -kMaxAngle || angle > kMaxAngle ||
        (type != PLANE_BACK_COLOR && type != PLANE_KEEP_BACK))
        return RC_BAD_PARAMETER;
    // The fog reaches its end strength at no distance: only a fog that
    // does not change has a meaning there.
    if (fogDistance == 0 && fogStart != fogEnd) return RC_BAD_PARAMETER;

    // The eye is given in bitmap coordinates of the view set below and is stored relative to the
    // rectangle; it is not required to lie inside it.
    Plane g;
    g.fog = ConvertColorSecondByte(bitmap, fogColor);
    g.fill = ConvertColorSecondByte(bitmap, fillColor);
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    g.rect = ProcessingRect(bitmap);
    // Nothing to draw on.
    if (IsRectEmpty(g.rect)) return RC_SUCCESS;
    g.W = g.rect.right - g.rect.left;
    g.H = g.rect.bottom - g.rect.top;
    g.cx = double(centerX) - g.rect.left;
    g.cy = double(centerY) - g.rect.top;
    const double a = angle / 18000.0 * kPi;
    // At 3000 (30 degrees) the cosine is 0.866 and the sine 0.5, so kx is 0.366 and ky 1.366.
    g.kx = std::abs(std::cos(a) - std::sin(a));
    g.ky = std::abs(std::cos(a) + std::sin(a));
    g.D = focalDistance;
    g.P = planeDistance;
    g.stretch = depthScale / 100.0;
    g.depthOffset = depthOffset;
    g.fogBase = fogStart / 100.0;
    // Equal strengths are certain when the distance is zero, so the slope is 0 and no division
    // takes place. Strengths 0 and 50 over distance 100 give 50 / 1000000 = 0.00005.
    g.fogSlope = fogDistance == 0 ? 0.0 : (double(fogEnd) - double(fogStart)) / (double(fogDistance) * 10000);
    g.wallRatio = double(g.W) / g.H;
    g.repeatCount = repeatCount;
    g.fillBack = type == PLANE_BACK_COLOR;
    g.leftWall = (flags & PLANE_LEFT_WALL) != 0;
    g.rightWall = (flags & PLANE_RIGHT_WALL) != 0;
    g.ceiling = (flags & PLANE_CEILING) != 0;
    g.floor = (flags & PLANE_FLOOR) != 0;
    return RunPlane(bitmap, g);
}
