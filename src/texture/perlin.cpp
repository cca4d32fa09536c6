// Perlin: the clouds' fractal noise shaped into a pattern - rings around a
// centre, diagonal waves, an inverted relief or the plain noise - mixing two
// colours that replace the pixels or blend with them.
#include <cmath>

#include "frame/frame.h"
#include "texture/noisepaint.h"

namespace fx {
namespace {

constexpr uint32_t kMaxFlags = PERLIN_PLAIN | 0x3;
constexpr uint32_t kPatternMask = 0xF0;
constexpr uint32_t kBlendMask = 0x0F;
constexpr uint32_t kMaxFrequency = 16;
constexpr uint32_t kMaxOctaves = 16;
constexpr uint32_t kMaxOpacity = 100;
constexpr uint32_t kMaxAmplitude = 100;

struct PerlinShape {
    uint32_t pattern = PERLIN_PLAIN;
    int32_t centerX = 0, centerY = 0; // from the rectangle's left and top edges
    uint32_t waveFrequency = 0;       // hundredths of a radian per pixel
    uint32_t amplitude = 0;
};

// Turns a pixel's noise into its level. Within a row pixels arrive left to
// right, every column in turn. The waves' sine argument grows by the wave
// frequency per pixel from frequency x row: while those sums stay exact
// integers it is frequency x (column + row), so the sines are tabled once
// per call by column + row. The rings' squared column distances are worked
// out once per call; two columns mirrored about the centre have the same
// distance, hence the same sine, so the right one reuses the left one's
// (kept in the row's slot of the call's sine rows).
class PerlinLevels {
  public:
    explicit PerlinLevels(const PerlinShape &shape) : shape_(shape) {}

    int Prepare(const RECT &rect, int32_t maximum, int32_t slots) {
        maximum_ = maximum;
        const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
        width_ = width;
        if (shape_.pattern == PERLIN_WAVES) {
            // Column + row stays below width + height; the sums are exact below 2^53.
            const double last = static_cast<double>(shape_.waveFrequency) * (double(width) + double(height));
            if (!(last < 9007199254740992.0)) return RC_SUCCESS;
            const auto n = static_cast<size_t>(width) + static_cast<size_t>(height);
            if (!waveSines_.Allocate(n, FX_HERE)) return RC_OUT_OF_MEMORY;
            for (size_t k = 0; k < n; ++k)
                waveSines_[k] =
                    std::sin(static_cast<double>(uint64_t{shape_.waveFrequency} * uint64_t{k}) / 100);
            return RC_SUCCESS;
        }
        if (shape_.pattern != PERLIN_RINGS) return RC_SUCCESS;
        if (!columnSquares_.Allocate(static_cast<size_t>(width), FX_HERE)) return RC_OUT_OF_MEMORY;
        for (int32_t i = 0; i < width; ++i) columnSquares_[i] = Square(i, shape_.centerX);
        if (!ringSines_.Allocate(static_cast<size_t>(width) * static_cast<size_t>(slots), FX_HERE))
            return RC_OUT_OF_MEMORY;
        return RC_SUCCESS;
    }

    // Row j's levels, left to right.
    class Row {
      public:
        Row(const PerlinLevels &levels, int32_t j, int32_t slot) : levels_(levels) {
            const PerlinShape &shape = levels.shape_;
            if (shape.pattern == PERLIN_RINGS) {
                rowSquare_ = Square(j, shape.centerY);
                sines_ = levels.ringSines_.get() + static_cast<size_t>(levels.width_) * static_cast<size_t>(slot);
            }
            waveArgument_ = static_cast<double>(shape.waveFrequency) * j;
            j_ = j;
        }

        int32_t Level(double value, int32_t i) {
            const PerlinShape &shape = levels_.shape_;
            const double m = levels_.maximum_;
            const double n = std::floor(value * m);
            double v = n;
            switch (shape.pattern) {
            case PERLIN_RINGS: {
                const int64_t mirror = 2 * int64_t{shape.centerX} - i;
                double sine;
                if (mirror >= 0 && mirror < i) {
                    sine = sines_[mirror];
                } else {
                    const double radius = std::sqrt(levels_.columnSquares_[i] + rowSquare_);
                    sine = std::sin(radius * shape.waveFrequency / 100);
                }
                sines_[i] = sine;
                v = shape.amplitude * n * sine;
                break;
            }
            case PERLIN_WAVES:
                if (levels_.waveSines_) {
                    v = shape.amplitude * n * levels_.waveSines_[static_cast<size_t>(i) + static_cast<size_t>(j_)];
                    break;
                }
                v = shape.amplitude * n * std::sin(waveArgument_ / 100);
                waveArgument_ += shape.waveFrequency;
                break;
            case PERLIN_INVERTED:
                v = (2 * m / (std::fabs(n) + m) - 1 + shape.amplitude / 100.0) * m;
                break;
            default:
                break;
            }
            return TruncatedSample(v, levels_.maximum_);
        }

      private:
        const PerlinLevels &levels_;
        double rowSquare_ = 0, waveArgument_ = 0;
        double *sines_ = nullptr;
        int32_t j_ = 0;
    };

    Row BeginRow(int32_t j, int32_t slot) const { return Row(*this, j, slot); }

  private:
    // (c - centre)^2 by the power function; the difference is exact in double.
    static double Square(int32_t c, int32_t centre) {
        return std::pow(static_cast<double>(c) - static_cast<double>(centre), 2.0);
    }

    PerlinShape shape_;
    int32_t maximum_ = 255;
    int32_t width_ = 0;
    Block<double> columnSquares_;
    Block<double> waveSines_; // by column + row, when the sums are exact
    Block<double> ringSines_; // a row of sines per slot
};

// Blends 3 and above keep 8-bit pixels and average 16-bit ones.
void PerlinBlends(uint32_t blend, NoiseSettings *s) {
    switch (blend) {
    case PERLIN_REPLACE:
        s->blend8 = s->blend16 = NoiseBlend::Replace;
        break;
    case PERLIN_AVERAGE:
        s->blend8 = s->blend16 = NoiseBlend::Average;
        break;
    case PERLIN_DIFFERENCE:
        s->blend8 = s->blend16 = NoiseBlend::Difference;
        break;
    default:
        s->blend8 = NoiseBlend::Keep;
        s->blend16 = NoiseBlend::Average;
        break;
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PerlinBitmap(BitmapRecord *bitmap, uint32_t seed, uint32_t frequency, uint32_t octaves,
                                      uint32_t opacity, uint32_t lowColor, uint32_t highColor, int32_t centerX,
                                      int32_t centerY, uint32_t waveFrequency, uint32_t amplitude, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kNullSizeGrey); rc != RC_SUCCESS) return rc;
    if (flags > kMaxFlags || frequency > kMaxFrequency || octaves > kMaxOctaves || opacity > kMaxOpacity ||
        amplitude > kMaxAmplitude)
        return RC_BAD_PARAMETER;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    NoiseSettings s;
    s.seed = seed;
    s.frequency = frequency;
    s.octaves = octaves;
    s.opacity = opacity;
    s.lowColor = lowColor;
    s.highColor = highColor;
    PerlinBlends(flags & kBlendMask, &s);
    PerlinShape shape;
    shape.pattern = flags & kPatternMask;
    shape.centerX = centerX;
    shape.centerY = centerY;
    shape.waveFrequency = waveFrequency;
    shape.amplitude = amplitude;
    PerlinLevels levels(shape);
    return PaintNoise(bitmap, s, levels);
}
