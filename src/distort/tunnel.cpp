// Tunnel: shows the picture as the inside wall of a round tunnel seen by an
// eye on its axis. The ray from the eye through each pixel meets the wall;
// where it meets gives the texture coordinates around the wall and along
// the tunnel, the processing rectangle repeating along it, and a fog fades
// the wall towards a colour with the ray's length.
#include <cmath>
#include <cstdlib>

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kBackBits = 0xFF0F;
constexpr uint32_t kAroundBits = 0xFFF0;
constexpr uint32_t kMaxFade = 100;

struct Tunnel {
    RECT rect;
    double cx, cy;
    double e;      // eye distance
    double radius; // of the tunnel
    double offset; // texture offset along the tunnel
    double scale;  // stretch along the tunnel
    double nearS, slope;
    int32_t repeatCount;
    bool rowsAround;
    bool keepBack;
    double around, along; // texture lengths around the wall and along the tunnel
    int32_t turn;
    ConvertedColor fog, back;
};

// Where the ray through pixel offset (dx, dy) meets the wall: texture
// column and row of the row table, the repetition along the tunnel and the
// ray's length. False for the pixel on the axis, which sees no wall.
struct WallPoint {
    double column, row;
    double repetition;
    double length;
};

bool MeetWall(const Tunnel &g, double dx, double dy, WallPoint *w) {
    if (dx == 0 && dy == 0) return false;
    const double O = std::sqrt(g.e * g.e + dx * dx + dy * dy);
    const double ux = dx / O, uy = dy / O;
    const double X = ux * ux + uy * uy;
    const double t = std::sqrt(4 * g.radius * g.radius * X) / (2 * X);
    const double depth = g.offset + g.scale * std::abs(t * g.e / O + g.e);
    const double a = std::atan2(t * uy, t * ux);
    double v = std::abs((a + kPi) * g.around / kTwoPi) + g.turn;
    if (v > g.around) v = v - g.around;
    // Repetitions counted down from minus infinity keep the coordinate
    // along the tunnel in [0, along), also for a negative offset; where
    // rounding of a huge depth leaves it, it starts the repetition.
    const double k = std::floor(depth / g.along);
    double d = depth - g.along * k;
    if (!(d >= 0 && d < g.along)) d = 0;
    if (g.rowsAround) {
        w->column = g.rect.left + d;
        w->row = v;
    } else {
        w->column = g.rect.left + v;
        w->row = d;
    }
    w->repetition = k;
    w->length = t;
    return true;
}

template <class T>
void TunnelRow(T *out, int32_t y, const Tunnel &g, const RowArray &rows, int32_t width, int32_t step) {
    constexpr double kMax = SampleTraits<T>::kMax;
    const int32_t samples = step == 1 ? 1 : 3;
    const double dy = y - g.cy;
    const double fog[3] = {double(g.fog.blue), double(g.fog.green), double(g.fog.red)};
    for (int32_t x = g.rect.left; x < g.rect.right; ++x) {
        T *pixel = out + static_cast<ptrdiff_t>(x) * step;
        WallPoint w;
        const bool wall = MeetWall(g, x - g.cx, dy, &w);
        if (!wall || (g.repeatCount != -1 && !(w.repetition >= 0 && w.repetition < g.repeatCount))) {
            if (!g.keepBack) FillPixel(pixel, step, g.back);
            continue;
        }
        SampleBilinear(rows.rows(), rows.count(), width, step, pixel, w.column, w.row);
        double s = g.nearS + g.slope * w.length;
        s = s < 0 ? 0 : (s > 1 ? 1 : s);
        for (int32_t c = 0; c < samples; ++c) {
            double p = (1 - s) * pixel[c] + s * fog[c];
            p = p < 0 ? 0 : (p > kMax ? kMax : p);
            pixel[c] = static_cast<T>(p);
        }
    }
}

int RunTunnel(BitmapRecord *bitmap, const Tunnel &g) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    RowArray rows;
    if (int rc = rows.Allocate(access, g.rect, 4 * step); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    std::memset(out.get(), 0, static_cast<size_t>(access.byteCount()));
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    if (int rc = rows.Read(access); rc != RC_SUCCESS) return rc;
    const int32_t width = bitmap->width;
    return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), g.rect,
                     [&](auto *row, int32_t y) { TunnelRow(row, y, g, rows, width, step); });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_TunnelBitmap(BitmapRecord *bitmap, POINT centre, int32_t offset, int32_t eyeDistance,
                                      int32_t radius, int32_t repeatCount, int32_t rotation, uint32_t depthScale,
                                      uint32_t nearFade, uint32_t farFade, int32_t fadeDistance, uint32_t fadeColor,
                                      uint32_t backColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    const uint32_t around = flags & kAroundBits, back = flags & kBackBits;
    if (repeatCount < -1 || nearFade > kMaxFade || farFade > kMaxFade || rotation < 0 ||
        (around != TUNNEL_ROWS_AROUND && around != TUNNEL_COLUMNS_AROUND) ||
        (back != TUNNEL_BACK_COLOR && back != TUNNEL_KEEP_BACK))
        return RC_BAD_PARAMETER;
    // The fog reaches its far strength at no distance: only a fog that
    // does not change has a meaning there.
    if (fadeDistance == 0 && nearFade != farFade) return RC_BAD_PARAMETER;

    Tunnel g;
    g.fog = ConvertColorSecondByte(bitmap, fadeColor);
    g.back = ConvertColorSecondByte(bitmap, backColor);
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    g.rect = ProcessingRect(bitmap);
    // Nothing to draw on.
    if (IsRectEmpty(g.rect)) return RC_SUCCESS;
    const int32_t rw = g.rect.right - g.rect.left, rh = g.rect.bottom - g.rect.top;
    g.rowsAround = around == TUNNEL_ROWS_AROUND;
    const int32_t aroundLength = g.rowsAround ? rh - 1 : rw - 1;
    // One row (column) to wrap around the wall has no length to wrap.
    if (aroundLength == 0) return RC_SUCCESS;
    g.around = aroundLength;
    g.along = g.rowsAround ? rw : rh;
    g.turn = rotation % aroundLength;
    g.cx = centre.x;
    g.cy = centre.y;
    g.e = eyeDistance;
    g.radius = radius;
    g.offset = offset;
    g.scale = depthScale / 100.0;
    g.nearS = nearFade / 100.0;
    g.slope = fadeDistance == 0 ? 0.0
                                : (double(farFade) - double(nearFade)) / (double(fadeDistance) * 100 * 100);
    g.repeatCount = repeatCount;
    g.keepBack = back == TUNNEL_KEEP_BACK;
    return RunTunnel(bitmap, g);
}
