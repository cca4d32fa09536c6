// Cylinder: wraps the picture around a cylinder (a positive amount) or
// presses it into a hollow one (negative). Every row, or every column, of
// the processing rectangle is remapped along its own length around the
// rectangle's centre column (row), which stays in place.
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "distort/rowpairs.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr int32_t kMaxAmount = 100;

struct Cylinder {
    bool pinch;
    double s;
    int32_t hw, cx;
    double k;
    RECT rect;
    int32_t width;
};

// Offset from the centre column of the column that offset dx samples; it
// never crosses or reaches the centre (then dx itself).
double CylinderOffset(const Cylinder &c, int32_t dx) {
    const double f = c.pinch ? c.hw * std::sin(dx * c.k) : std::asin(double(dx) / c.hw) / c.k;
    const double d = dx + c.s * (f - dx);
    return d * dx <= 0 ? dx : d;
}

// The source column of every column of the rectangle, the same for each
// row, as taps of the linear sampler.
void SourceColumns(const Cylinder &c, int32_t step, LinearTap *taps) {
    for (int32_t x = c.rect.left; x < c.rect.right; ++x) {
        double sx = c.cx + CylinderOffset(c, x - c.cx);
        if (sx >= c.rect.right) sx = c.rect.right - 1;
        else if (sx < c.rect.left) sx = c.rect.left;
        taps[x - c.rect.left] = PrepareLinear(c.width, step, sx);
    }
}

template <int32_t Samples, class T>
void CylinderRow(T *out, const T *source, int32_t step, const RECT &rect, const LinearTap *taps) {
    for (int32_t x = rect.left; x < rect.right; ++x)
        SampleLinearTap<T, Samples>(source, taps[x - rect.left], out + static_cast<ptrdiff_t>(x) * step);
}

// The rows of the processing rectangle in the orientation in force.
int CylinderRows(BitmapRecord *bitmap, bool pinch, double s) {
    Cylinder c;
    c.pinch = pinch;
    c.s = s;
    c.rect = ProcessingRect(bitmap);
    c.hw = (c.rect.right - c.rect.left) / 2;
    c.cx = (c.rect.left + c.rect.right) / 2;
    // One pixel across: nothing to remap around the centre.
    if (c.hw == 0) return RC_SUCCESS;
    c.k = kPi / (c.hw + c.hw);
    c.width = bitmap->width;
    Block<LinearTap> taps;
    const auto prepare = [&](int32_t step) {
        if (!taps.Allocate(static_cast<size_t>(c.rect.right - c.rect.left), FX_HERE)) return RC_OUT_OF_MEMORY;
        SourceColumns(c, step, taps.get());
        return RC_SUCCESS;
    };
    return RunRowPairs(bitmap, c.rect, prepare, [&](auto *out, const uint8_t *source, int32_t, int32_t step) {
        using T = std::remove_pointer_t<decltype(out)>;
        const T *src = reinterpret_cast<const T *>(source);
        if (step == 1) CylinderRow<1>(out, src, step, c.rect, taps.get());
        else CylinderRow<3>(out, src, step, c.rect, taps.get());
    });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_CylindricalBitmap(BitmapRecord *bitmap, int32_t amount, uint32_t type) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (std::llabs(int64_t{amount}) > kMaxAmount) return RC_VALUE_OUT_OF_RANGE;
    if (amount == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    if (IsRectEmpty(ProcessingRect(bitmap))) return RC_EMPTY_REGION;
    const double s = std::llabs(int64_t{amount}) / 100.0;
    if (type == CYLINDER_HORZ) return CylinderRows(bitmap, amount < 0, s);
    if (type != CYLINDER_VERT) return RC_BAD_PARAMETER;
    OrientationGuard transposed;
    if (int rc = transposed.Set(bitmap, 5); rc != RC_SUCCESS) return rc;
    return CylinderRows(bitmap, amount < 0, s);
}
