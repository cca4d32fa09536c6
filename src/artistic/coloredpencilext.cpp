// Coloured pencil, extended: pencil strokes drawn by adding noise to the
// image and smearing it along a direction, with a glowing edge layer (the
// glow filter) laid over them. In the layered mode the dark and the light
// pixels become two stroke layers hatched at 135 and 45 degrees; in the
// directed mode the whole image is hatched in the caller's direction. A
// flag blends the source image back over the result.
#include <algorithm>

#include "artistic/workingbitmap.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kMaxNoise = 1000;
constexpr int32_t kMaxAngle = 18000;
constexpr int32_t kDarkHatch = 13500, kLightHatch = 4500;
constexpr int32_t kSmearMode = 1;
constexpr uint32_t kLightenPaste = 0x300, kScreenPaste = 0x601, kAveragePaste = 0x900;
constexpr size_t kProgressBlockBytes = 32;

struct StrokeParams {
    uint32_t glowWindow = 0, glowGain = 0, glowLevel = 0;
    uint32_t firstNoise = 0, secondNoise = 0;
    int32_t length = 0, angle = 0;
};

uint32_t MaxGlowLevel(const BitmapRecord *bitmap) {
    if (bitmap->bitsPerPixel <= 8) return 255;
    return bitmap->bitsPerPixel == 12 ? 4095 : 65535;
}

int CheckArguments(const BitmapRecord *bitmap, const StrokeParams &p, int32_t angle) {
    if (bitmap == nullptr) return RC_BAD_PARAMETER;
    if (bitmap->structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    if ((bitmap->flags & PLAT_BITMAP_UNSUPPORTED_KIND) != 0) return RC_STORAGE_NOT_SUPPORTED;
    if (p.glowLevel > MaxGlowLevel(bitmap)) return RC_BAD_PARAMETER;
    if (p.firstNoise > kMaxNoise || angle < -kMaxAngle || angle > kMaxAngle || p.secondNoise > kMaxNoise)
        return RC_BAD_PARAMETER;
    return RC_SUCCESS;
}

// Overall progress between inner steps, which run with the status callback
// off; a report the host answers with a stop ends the effect.
class Steps {
  public:
    int Init() {
        if (!block_.Allocate(kProgressBlockBytes, FX_HERE)) return RC_OUT_OF_MEMORY;
        return PlatProgressInit(block_.get());
    }
    template <class Op>
    int Run(int32_t percent, Op &&op) {
        int rc;
        {
            CallbackSuspension quiet;
            quiet.Suspend();
            rc = op();
        }
        return rc != RC_SUCCESS ? rc : Report(percent);
    }
    int Report(int32_t percent) { return PlatProgressReport(block_.get(), percent); }

  private:
    Block<uint8_t> block_;
};

// The glow layer: a copy of the image through the glow filter.
int MakeGlowLayer(Steps &steps, artistic::WorkingBitmap &glow, const BitmapRecord *image, const StrokeParams &p,
                  int32_t copied, int32_t glowed) {
    if (int rc = steps.Run(copied, [&] { return glow.CopyOf(image, FX_HERE); }); rc != RC_SUCCESS) return rc;
    return steps.Run(glowed, [&] { return Fx_GlowFilterBitmap(glow.get(), p.glowWindow, p.glowGain, p.glowLevel); });
}

// Noise, the smear along angle, noise again: the strokes.
int DrawStrokes(Steps &steps, BitmapRecord *target, const StrokeParams &p, int32_t angle, const int32_t percents[3]) {
    if (int rc = steps.Run(percents[0], [&] { return PlatAddNoise(target, p.firstNoise, 0); }); rc != RC_SUCCESS)
        return rc;
    if (int rc = steps.Run(percents[1], [&] { return PlatDirectionalBlur(target, p.length, angle, kSmearMode); });
        rc != RC_SUCCESS)
        return rc;
    return steps.Run(percents[2], [&] { return PlatAddNoise(target, p.secondNoise, 0); });
}

int Directed(BitmapRecord *bitmap, const StrokeParams &p) {
    if (int rc = CheckArguments(bitmap, p, p.angle); rc != RC_SUCCESS) return rc;
    Steps steps;
    if (int rc = steps.Init(); rc != RC_SUCCESS) return rc;
    artistic::WorkingBitmap glow;
    if (int rc = MakeGlowLayer(steps, glow, bitmap, p, 15, 30); rc != RC_SUCCESS) return rc;
    constexpr int32_t kStrokes[3] = {45, 60, 75};
    if (int rc = DrawStrokes(steps, bitmap, p, p.angle, kStrokes); rc != RC_SUCCESS) return rc;
    RECT r{};
    if (int rc = steps.Run(90, [&] { return PlatGetRegionBounds(bitmap, nullptr, &r); }); rc != RC_SUCCESS) return rc;
    return steps.Run(100, [&] {
        return PlatPasteBitmap(bitmap, r.left, r.top, r.right - r.left, r.bottom - r.top, glow.get(), r.left, r.top,
                               kScreenPaste);
    });
}

// A row access with its buffer.
struct LayerRows {
    RowAccess access;
    Block<uint8_t> buffer;
    int Open(BitmapRecord *bitmap) { return access.Begin(bitmap); }
    int AllocBuffer() { return buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE) ? RC_SUCCESS : RC_OUT_OF_MEMORY; }
};

// Splits row y between the layers: a pixel with a colour sample (its 8-bit
// value, the high byte of a 16-bit one) in 1..127 goes to the dark row, in
// 128..255 to the light row, else that row gets black. The layer rows hold
// the image as read; a fourth sample, columns outside the rectangle and
// pixels outside the region keep it.
template <class T>
void SplitBands(const T *image, T *dark, T *light, int32_t left, int32_t right, int32_t step, const BitmapRecord *regionOf,
                int32_t y) {
    const int32_t samples = std::min(step, 3);
    constexpr int kShift = sizeof(T) == 2 ? 8 : 0;
    const bool masked = PlatBitmapHasRegion(regionOf) != 0;
    for (int32_t x = left; x < right; ++x) {
        if (masked && !PlatRegionContains(regionOf, x, y)) continue;
        const T *px = image + static_cast<ptrdiff_t>(x) * step;
        bool inDark = false, inLight = false;
        for (int32_t s = 0; s < samples; ++s) {
            const int v = px[s] >> kShift;
            inDark |= v >= 1 && v <= 127;
            inLight |= v >= 128;
        }
        T *d = dark + static_cast<ptrdiff_t>(x) * step, *l = light + static_cast<ptrdiff_t>(x) * step;
        for (int32_t s = 0; s < samples; ++s) {
            d[s] = inDark ? px[s] : T{0};
            l[s] = inLight ? px[s] : T{0};
        }
    }
}

int Layered(BitmapRecord *bitmap, const StrokeParams &p) {
    Steps steps;
    if (int rc = steps.Init(); rc != RC_SUCCESS) return rc;
    if (int rc = CheckArguments(bitmap, p, 0); rc != RC_SUCCESS) return rc;

    LayerRows image, dark, light;
    artistic::WorkingBitmap darkLayer, lightLayer, glow;
    if (int rc = steps.Run(5, [&] {
            const int opened = image.Open(bitmap);
            return opened == RC_SUCCESS ? image.AllocBuffer() : opened;
        });
        rc != RC_SUCCESS)
        return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    if (int rc = steps.Run(8, [&] { return StartRows(image.access, bitmap); }); rc != RC_SUCCESS) return rc;
    // The layers' row accesses are never started: only their puts are used.
    if (int rc = steps.Run(10, [&] {
            const int copied = darkLayer.CopyOf(bitmap, FX_HERE);
            return copied == RC_SUCCESS ? dark.Open(darkLayer.get()) : copied;
        });
        rc != RC_SUCCESS)
        return rc;
    if (int rc = steps.Run(13, [&] { return dark.AllocBuffer(); }); rc != RC_SUCCESS) return rc;
    if (int rc = steps.Run(15, [&] { return lightLayer.CopyOf(bitmap, FX_HERE); }); rc != RC_SUCCESS) return rc;
    if (int rc = steps.Run(17, [&] { return light.Open(lightLayer.get()); }); rc != RC_SUCCESS) return rc;
    if (int rc = steps.Run(20, [&] { return light.AllocBuffer(); }); rc != RC_SUCCESS) return rc;

    const int32_t step = image.access.pixelStep();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        if (int rc = PlatRowGet(image.access.context(), image.buffer.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (int rc = PlatRowGet(dark.access.context(), dark.buffer.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (int rc = PlatRowGet(light.access.context(), light.buffer.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (image.access.bitsPerSample() == 16)
            SplitBands(reinterpret_cast<const uint16_t *>(image.buffer.get()), reinterpret_cast<uint16_t *>(dark.buffer.get()),
                       reinterpret_cast<uint16_t *>(light.buffer.get()), rect.left, rect.right, step, bitmap, y);
        else
            SplitBands(image.buffer.get(), dark.buffer.get(), light.buffer.get(), rect.left, rect.right, step, bitmap, y);
        if (int rc = PlatRowPut(dark.access.context(), dark.buffer.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (int rc = PlatRowPut(light.access.context(), light.buffer.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (int rc = steps.Report(20 + static_cast<int32_t>(int64_t{10} * y / rect.bottom)); rc != RC_SUCCESS) return rc;
    }
    if (int rc = steps.Report(33); rc != RC_SUCCESS) return rc;

    if (int rc = MakeGlowLayer(steps, glow, bitmap, p, 35, 38); rc != RC_SUCCESS) return rc;
    constexpr int32_t kDarkStrokes[3] = {40, 43, 45}, kLightStrokes[3] = {48, 50, 53};
    if (int rc = DrawStrokes(steps, darkLayer.get(), p, kDarkHatch, kDarkStrokes); rc != RC_SUCCESS) return rc;
    if (int rc = DrawStrokes(steps, lightLayer.get(), p, kLightHatch, kLightStrokes); rc != RC_SUCCESS) return rc;

    RECT r{};
    if (int rc = steps.Run(85, [&] { return PlatGetRegionBounds(darkLayer.get(), nullptr, &r); }); rc != RC_SUCCESS)
        return rc;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (int rc = steps.Run(90, [&] {
            return PlatPasteBitmap(darkLayer.get(), r.left, r.top, w, h, lightLayer.get(), r.left, r.top, kLightenPaste);
        });
        rc != RC_SUCCESS)
        return rc;
    if (int rc = steps.Run(95, [&] {
            return PlatPasteBitmap(darkLayer.get(), r.left, r.top, w, h, glow.get(), r.left, r.top, kScreenPaste);
        });
        rc != RC_SUCCESS)
        return rc;

    // The caller's record gets the dark layer's pixels only once a copy of
    // them exists: a failing copy leaves the caller's bitmap as it was.
    artistic::WorkingBitmap result;
    if (int rc = steps.Run(100, [&] { return result.CopyOf(darkLayer.get(), FX_HERE); }); rc != RC_SUCCESS) return rc;
    image.access.End();
    dark.access.End();
    light.access.End();
    if ((bitmap->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(bitmap);
    result.MoveInto(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ColoredPencilBitmapExt(BitmapRecord *bitmap, uint32_t glowWindow, uint32_t glowGain,
                                                uint32_t glowLevel, uint32_t firstNoise, int32_t strokeLength,
                                                uint32_t secondNoise, int32_t strokeAngle, uint32_t flags) {
    artistic::WorkingBitmap source;
    if ((flags & PENCIL_EXT_BLEND_SOURCE) != 0)
        if (int rc = source.CopyOf(bitmap, FX_HERE); rc != RC_SUCCESS) return rc;
    StrokeParams p;
    p.glowWindow = glowWindow;
    p.glowGain = glowGain;
    p.glowLevel = glowLevel;
    p.firstNoise = firstNoise;
    p.length = strokeLength;
    p.secondNoise = secondNoise;
    p.angle = strokeAngle;
    int rc;
    if ((flags & PENCIL_EXT_LAYERS) != 0) rc = Layered(bitmap, p);
    else if ((flags & PENCIL_EXT_DIRECTED) != 0) rc = Directed(bitmap, p);
    else return RC_BAD_PARAMETER;
    if (rc == RC_SUCCESS && source) {
        CallbackSuspension quiet;
        quiet.Suspend();
        rc = PlatPasteBitmap(bitmap, 0, 0, bitmap->width, bitmap->height, source.get(), 0, 0, kAveragePaste);
    }
    return rc;
}
