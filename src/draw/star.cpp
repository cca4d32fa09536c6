// Star: draws a shaded, anti-aliased star onto the picture. Its points lie
// on an ellipse and its inner vertices on a smaller one; every arm is split
// by a ridge into two facets, one in each of two colours, shaded like a
// bevelled solid along the arm and across each facet. The star is first
// rendered as blend weights into a working bitmap of the rectangle's size
// (weight of colour A in sample 0, of colour B in sample 2), then the two
// colours are blended into the picture by those weights.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/frame.h"
#include "tiles/tilegrid.h"

namespace fx {
namespace {

constexpr uint32_t kMaxInnerRadius = 100;
constexpr int32_t kMaxAngle = 36000;
constexpr int32_t kMaxShade = 100;
constexpr uint32_t kFilledPointed = STAR_POINTED | STAR_FILL_CENTRE;
constexpr int32_t kInnerRadiusForOutline = 4; // valley stars below it get no outline
constexpr int32_t kProgressPerRow = 10;       // ridge pass 1, shading 8, blend 1
constexpr int32_t kShadingSteps = 8;
constexpr int64_t kBandRows = 8; // rows a worker computes at a time
// Point records and outline samples together: beyond this the star cannot
// be drawn (a target with a 32-bit address space could not hold it either).
constexpr uint64_t kMaxTableBytes = uint64_t{256} << 20;

double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }

struct Pt {
    double x, y;
};

double Distance(Pt a, Pt b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Direction of the segment a -> b in degrees, y pointing up.
double Direction(Pt a, Pt b) { return Degrees(std::atan2(a.y - b.y, b.x - a.x)); }

// Turns p by beta within the ellipse of radii (a, b) about c.
Pt Turn(Pt p, Pt c, double a, double b, double beta) {
    const double x = (p.x - c.x) / a, y = (c.y - p.y) / b;
    const double r = std::hypot(x, y);
    double phi = std::atan2(y, x) + beta;
    if (phi > kTwoPi) phi -= kTwoPi;
    return {c.x + r * a * std::cos(phi), c.y - r * b * std::sin(phi)};
}

// x / d squared, or x squared where the divisor is 0.
double Term(double x, double d) {
    const double q = d != 0 ? x / d : x;
    return q * q;
}

struct Star {
    Pt c;              // centre, working-bitmap coordinates
    double A, B;       // outer radii
    double J;          // inner radii as a share of the outer ones
    uint32_t n;
    double rho1, rho2; // turn inside the ellipse, turn of the whole star
    bool pointed, fillCentre;
    int32_t innerRadius;
    int32_t radialShade, ridgePosition, facetShade, edgeShade;
    int32_t v;         // weight scale
    int32_t W, H;      // working bitmap
};

// The canonical arm every point shares, as the shading reads it.
struct Arm {
    Pt canon;      // tip (pointed) or inner vertex (valley), turned back onto the x axis
    double q;      // tip angle (pointed) or edge angle at the inner vertex (valley), degrees
    double length; // facet length L
};

// One point of the star at the real radii, for the outline.
struct Point {
    Arm arm;
    Pt origin;  // tip (pointed) or inner vertex (valley): where the outline's distance is taken
    Pt side[2]; // pointed: V+, V-; valley: T+, T-
    Pt ridge;   // pointed: l; valley: the ridge point R
    Pt ridgeEnd;
};

Pt FinalTurn(const Star &s, Pt p) { return Turn(Turn(p, s.c, s.A, s.B, s.rho1), s.c, 1, 1, s.rho2); }

// Point i of the pointed star at radii (a, b); `concave` is untouched.
Point PointedPoint(const Star &s, uint32_t i, double a, double b) {
    const Pt c = s.c;
    const double theta = static_cast<double>(i) * 360 / s.n, h = 180.0 / s.n;
    const double J = s.J;
    const auto onEllipse = [&](double deg, double ra, double rb) {
        return Pt{c.x + ra * std::cos(Radians(deg)), c.y - rb * std::sin(Radians(deg))};
    };
    Point p{};
    const Pt tc{c.x + a, c.y};
    const Pt vc{c.x + J * a * std::cos(Radians(h)), c.y - J * b * std::sin(Radians(h))};
    p.arm.canon = tc;
    p.arm.q = 180 - Degrees(std::atan2(tc.y - vc.y, vc.x - tc.x));
    p.arm.length = s.fillCentre ? Distance(tc, c) : Distance(tc, vc);

    const double Z = std::abs(s.ridgePosition) / 100.0 *
                     (180 - Degrees(std::atan2((tc.y - vc.y) / b, (vc.x - tc.x) / a)));
    const double delta = std::abs(Degrees(std::atan2((c.y - vc.y) / b, (vc.x - c.x) / a)));
    const double f = s.innerRadius != 0 ? std::sin(Radians(Z)) / std::sin(Radians(180 - delta - Z)) : 0;
    const Pt l{c.x + a * f * std::cos(Radians(delta)), c.y - b * f * std::sin(Radians(delta))};

    p.origin = FinalTurn(s, onEllipse(theta, a, b));
    p.side[0] = FinalTurn(s, onEllipse(theta + h, J * a, J * b));
    p.side[1] = FinalTurn(s, onEllipse(theta - h, J * a, J * b));
    p.ridge = FinalTurn(s, Turn(l, c, a, b, Radians(theta)));
    const uint32_t end = s.ridgePosition > 0 ? (i + 1) % s.n : i;
    p.ridgeEnd = FinalTurn(s, onEllipse(static_cast<double>(end) * 360 / s.n, a, b));
    return p;
}

// Point i of the valley star at radii (a, b); clears *concave when the edge
// angle at the inner vertex reaches 90 degrees.
Point ValleyPoint(const Star &s, uint32_t i, double a, double b, bool *concave) {
    const Pt c = s.c;
    const double theta = static_cast<double>(i) * 360 / s.n, h = 180.0 / s.n;
    const double J = s.J;
    const auto onEllipse = [&](double deg, double ra, double rb) {
        return Pt{c.x + ra * std::cos(Radians(deg)), c.y - rb * std::sin(Radians(deg))};
    };
    Point p{};
    const Pt vc{c.x + J * a, c.y};
    const Pt tpc{c.x + a * std::cos(Radians(h)), c.y - b * std::sin(Radians(h))};
    const Pt tmc{c.x + a * std::cos(Radians(h)), c.y + b * std::sin(Radians(h))};
    const Pt oc{c.x + a, c.y};
    p.arm.canon = vc;
    p.arm.q = Degrees(std::atan2(vc.y - tpc.y, tpc.x - vc.x));
    if (p.arm.q >= 90) *concave = false;
    p.arm.length = std::max({Distance(oc, vc), Distance(tpc, vc), Distance(tmc, vc)});

    const Pt toward = s.ridgePosition > 0 ? tpc : tmc;
    const double e = std::abs(std::atan2((vc.y - toward.y) / b, (toward.x - vc.x) / a));
    const double lambda = (s.ridgePosition / 100.0) * e;
    const Pt r = Turn(oc, vc, a, b, lambda);

    p.origin = FinalTurn(s, onEllipse(theta, J * a, J * b));
    p.side[0] = FinalTurn(s, onEllipse(theta + h, a, b));
    p.side[1] = FinalTurn(s, onEllipse(theta - h, a, b));
    p.ridge = FinalTurn(s, Turn(r, c, a, b, Radians(theta)));
    p.ridgeEnd = p.ridge;
    return p;
}

// ---- Outline samples ----

struct Sample {
    double x, y;
    uint32_t point;
    uint8_t kind; // 0, 1: the two outline edges; 2: the ridge
};

struct Segment {
    Pt from, to;
    uint32_t point;
    uint8_t kind;
};

// Calls fn(x, y) for the samples S + k (cos, -sin) of the segment, k = 0 ..
// trunc(|E - S|) - 1, that land in [0, W] x [0, H - 1]. The k range is cut
// to the box first, so a segment far larger than the image costs no more
// than its visible part; the samples themselves are tested one by one.
template <class Fn>
void ForEachSample(const Segment &seg, int32_t W, int32_t H, Fn fn) {
    const double length = Distance(seg.from, seg.to);
    if (!(length >= 1) || !std::isfinite(length) || !std::isfinite(seg.from.x) || !std::isfinite(seg.from.y)) return;
    const double theta = Radians(Direction(seg.from, seg.to));
    const double dx = std::cos(theta), dy = -std::sin(theta);
    double lo = 0, hi = std::trunc(length) - 1;
    const auto cut = [&](double s, double d, double top) {
        if (d == 0) {
            if (s < 0 || s > top) hi = -1;
            return;
        }
        double a = (0 - s) / d, b = (top - s) / d;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, std::floor(a) - 1);
        hi = std::min(hi, std::ceil(b) + 1);
    };
    cut(seg.from.x, dx, W);
    cut(seg.from.y, dy, H - 1);
    if (!(lo <= hi)) return;
    const auto k0 = static_cast<int64_t>(lo), k1 = static_cast<int64_t>(hi);
    for (int64_t k = k0; k <= k1; ++k) {
        const double x = seg.from.x + static_cast<double>(k) * dx, y = seg.from.y + static_cast<double>(k) * dy;
        if (x >= 0 && x <= W && y >= 0 && y <= H - 1) fn(x, y);
    }
}

// At most how many samples ForEachSample gives, without computing them.
uint64_t SampleBound(const Segment &seg, int32_t W, int32_t H) {
    const double length = Distance(seg.from, seg.to);
    if (!(length >= 1) || !std::isfinite(length)) return 0;
    // A sample lies in the box, whose diagonal bounds the visible run.
    const double visible = std::hypot(static_cast<double>(W), static_cast<double>(H)) + 4;
    return static_cast<uint64_t>(std::min(std::trunc(length), visible));
}

// The per-row sample lists: every row's samples in the order of their
// creation, held in one block with an index of where each row starts.
class SampleLists {
  public:
    // Makes the lists for the segments that `segments(fn)` passes to fn in
    // order; `keep(kind, x, y)` decides whether a sample is used.
    template <class Segments, class Keep>
    int Build(int32_t W, int32_t H, uint64_t budget, Segments segments, Keep keep) {
        uint64_t bound = 0;
        segments([&](const Segment &seg) { bound += SampleBound(seg, W, H); });
        if (bound * sizeof(Sample) > budget) return RC_OUT_OF_MEMORY;
        if (!starts_.Allocate(static_cast<size_t>(H) + 1, FX_HERE)) return RC_OUT_OF_MEMORY;
        std::fill_n(starts_.get(), static_cast<size_t>(H) + 1, size_t{0});
        // First pass counts each row's samples, the second files them.
        segments([&](const Segment &seg) {
            ForEachSample(seg, W, H, [&](double x, double y) {
                if (keep(seg.kind, x, y)) ++starts_[static_cast<size_t>(y) + 1];
            });
        });
        for (int32_t r = 0; r < H; ++r) starts_[static_cast<size_t>(r) + 1] += starts_[static_cast<size_t>(r)];
        const size_t total = starts_[static_cast<size_t>(H)];
        if (!samples_.Allocate(std::max<size_t>(total, 1), FX_HERE)) return RC_OUT_OF_MEMORY;
        Block<size_t> fill;
        if (!fill.Allocate(static_cast<size_t>(H), FX_HERE)) return RC_OUT_OF_MEMORY;
        std::copy_n(starts_.get(), static_cast<size_t>(H), fill.get());
        segments([&](const Segment &seg) {
            ForEachSample(seg, W, H, [&](double x, double y) {
                if (keep(seg.kind, x, y)) samples_[fill[static_cast<size_t>(y)]++] = {x, y, seg.point, seg.kind};
            });
        });
        return RC_SUCCESS;
    }
    const Sample *begin(int32_t row) const { return samples_.get() + starts_[static_cast<size_t>(row)]; }
    const Sample *end(int32_t row) const { return samples_.get() + starts_[static_cast<size_t>(row) + 1]; }

  private:
    Block<size_t> starts_;
    Block<Sample> samples_;
};

// ---- Weights ----

using WeightTable = int32_t[101][4];

const int32_t *WeightsAt(const WeightTable *table, double x, double y) {
    const auto index = [](double v) {
        const double f = std::abs(v) - std::floor(std::abs(v));
        return std::min(static_cast<int32_t>(100 * f), 100);
    };
    return table[index(x)][index(y)];
}

// A sample splats onto the four pixels around it: two in its own row (k[0],
// k[1]) and two in the row below (k[2], k[3]). A working row takes those of
// the row above's samples first, then its own, each list in order: exactly
// the sequence of a pass that walks the rows down and splats every sample
// into the row and the next, so every row can be computed on its own.
inline const int32_t *RowWeights(const int32_t *k, bool below) { return below ? k + 2 : k; }

// Ridge splat: both weights of the two pixels under the sample grow.
void SplatRidge(uint8_t *row, bool below, const Sample &s, const WeightTable *table, int32_t v) {
    const int32_t *k = RowWeights(WeightsAt(table, s.x, s.y), below);
    const auto px = static_cast<int32_t>(s.x);
    const auto add = [v](uint8_t *pixel, int32_t weight) {
        for (int ch : {0, 2})
            pixel[ch] = static_cast<uint8_t>(std::clamp(pixel[ch] + v * weight / 20000, 0, 255));
    };
    add(row + px * 3, k[0]);
    add(row + (px + 1) * 3, k[1]);
}

// The two shading factors along the arm and across the facet.
struct Shades {
    double sr, rs; // radial: 1 for a negative shade, else 0; |shade| / 100
    double a2, s2; // facet alike
};

Shades MakeShades(const Star &s) {
    return {s.radialShade < 0 ? 1.0 : 0.0, std::abs(s.radialShade) / 100.0, s.facetShade < 0 ? 1.0 : 0.0,
            std::abs(s.facetShade) / 100.0};
}

// Outline splat: the sample's channel of the two pixels gains up to v x e.
void SplatOutline(uint8_t *row, bool below, const Sample &s, const WeightTable *table, const Star &star,
                  const Point &point, const Shades &sh) {
    const double d = std::min(1.0, Distance({s.x, s.y}, point.origin) / point.arm.length);
    const double g1 = 1 - std::abs((sh.sr - d) * sh.rs), g2 = 1 - std::abs((sh.a2 - 1) * sh.s2);
    const double e = 1 - (1 - g1 * g2) * (100 - star.edgeShade) / 100;
    const int ch = (star.pointed ? s.kind == 1 : s.kind == 0) ? 0 : 2;
    const double top = std::max(star.v * e, 0.0);
    const int32_t *k = RowWeights(WeightsAt(table, s.x, s.y), below);
    const auto px = static_cast<int32_t>(s.x);
    const auto add = [&](uint8_t *pixel, int32_t weight) {
        const double value = pixel[ch] + star.v * e * weight / 10000;
        pixel[ch] = static_cast<uint8_t>(std::clamp(value, 0.0, top));
    };
    add(row + px * 3, k[0]);
    add(row + (px + 1) * 3, k[1]);
}

// ---- Shading ----

int64_t Clamp255(int64_t value) { return std::clamp<int64_t>(value, 0, 255); }

// Writes intensity C into the facet's channel of a working pixel.
void WriteFacet(uint8_t *pixel, int ch, int64_t C, int64_t v) {
    const int other = 2 - ch;
    if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) {
        pixel[ch] = static_cast<uint8_t>(Clamp255(v * C / 1000));
        return;
    }
    if (C == 0) {
        pixel[0] = pixel[2] = 0;
        return;
    }
    const int64_t m = v * C / 2;
    const int64_t s = pixel[ch], o = pixel[other];
    // m is 0 only for the faintest strokes: the facet gets nothing there.
    pixel[ch] = m == 0 ? 0 : static_cast<uint8_t>(Clamp255(((m - s * C) * 1000 / m * v * C + s * C * 1000) / 1000000));
    pixel[other] = static_cast<uint8_t>(Clamp255(o * C / 1000));
}

// Shades working row y: every pixel inside the ellipse and on an arm gets
// its facet's intensity.
void ShadeRow(uint8_t *row, int32_t y, const Star &s, const Arm *arms, bool concave, const Shades &sh) {
    const double cos2 = std::cos(s.rho2), sin2 = std::sin(s.rho2);
    const double k = s.ridgePosition / 100.0;
    const double armAngle = kTwoPi / s.n;
    for (int32_t px = 0; px < s.W; ++px) {
        const double dx = px - s.c.x, dy = y - s.c.y;
        const double u = dx * cos2 - dy * sin2, w = -(dx * sin2 + dy * cos2);
        const double X = u / s.A, Y = w / s.B;
        const double r2 = X * X + Y * Y;
        if (!(r2 < 1)) continue;
        const double P = Term(u, s.J * s.A) + Term(w, s.J * s.B);
        double f = 1;
        if (s.pointed) {
            if (!s.fillCentre) {
                if (P < 1) continue;
                f = P < 1.05 ? (P - 1) / 0.05 : 1;
            }
        } else {
            if (!(concave ? P > 1 : P > 0)) continue;
            f = r2 > 0.95 ? (1 - r2) / 0.05 : 1;
        }
        const double angle = std::atan2(Y, X);
        double phi = angle - s.rho1 + kPi / s.n;
        for (int turn = 0; turn < 2 && phi < 0; ++turn) phi += kTwoPi;
        const double turns = phi / armAngle;
        if (!(turns >= 0 && turns < 4294967296.0)) continue;
        const auto R = static_cast<uint32_t>(turns);
        const double phiR = angle - s.rho1 - R * armAngle;
        // An angle of a whole turn or more falls in arm R - n: the same arm.
        const Arm &arm = arms[R < s.n ? R : R - s.n];
        const double r = std::hypot(X, Y);
        const Pt p{s.c.x + r * std::cos(phiR), s.c.y - r * std::sin(phiR)};
        const double d = Distance(p, arm.canon) / arm.length;
        const double g = 1 - std::abs((sh.sr - d) * sh.rs);
        double alpha = Degrees(std::atan2(arm.canon.y - p.y, p.x - arm.canon.x));
        if (s.pointed) {
            if (alpha < 0) alpha += 360;
            alpha -= 180;
        }
        const double q = arm.q, kq = k * q;
        double t;
        int ch;
        if (kq <= alpha && alpha <= q) {
            if (q - kq == 0) continue;
            t = (alpha - kq) / (q - kq);
            ch = 0;
        } else if (std::abs(alpha) < q) {
            if (q + kq == 0) continue;
            t = (alpha - kq) / (q + kq);
            ch = 2;
        } else {
            continue;
        }
        const double intensity = (1 - std::abs(sh.s2 * (sh.a2 - std::abs(t)))) * 1000 * g * f;
        if (std::isnan(intensity)) continue;
        // A hair-thin arm makes d, and so C, huge: held to 32 bits.
        const auto C = static_cast<int64_t>(std::clamp(intensity, -2147483648.0, 2147483647.0));
        WriteFacet(row + px * 3, ch, C, s.v);
    }
}

// ---- Blending ----

template <class T>
void BlendRow(T *row, const uint8_t *weights, int32_t left, int32_t W, int32_t step, const T *colorA, const T *colorB) {
    constexpr double kMax = SampleTraits<T>::kMax;
    const int32_t samples = step == 1 ? 1 : 3;
    for (int32_t x = 0; x < W; ++x) {
        const uint8_t *wt = weights + x * 3;
        if (wt[0] == 0 && wt[2] == 0) continue;
        const double a = wt[0] / 255.0, b = wt[2] / 255.0;
        T *pixel = row + static_cast<ptrdiff_t>(left + x) * step;
        for (int32_t i = 0; i < samples; ++i) {
            const double p = pixel[i];
            double value;
            if (wt[0] != 0 && wt[2] != 0) {
                const double keep = a + b < 1 ? 1 - a - b : 0;
                value = keep * p + a * colorA[i] + b * colorB[i];
            } else if (wt[0] != 0) {
                value = p * (1 - a) + colorA[i] * a;
            } else {
                value = p * (1 - b) + colorB[i] * b;
            }
            pixel[i] = static_cast<T>(std::clamp(value, 0.0, kMax));
        }
    }
}

// ---- Renderer ----

class Renderer {
  public:
    Renderer(BitmapRecord *bitmap, BitmapRecord *working, const Star &star, const RECT &rect, uint32_t colorA,
             uint32_t colorB)
        : bitmap_(bitmap), working_(working), s_(star), rect_(rect), colorA_(colorA), colorB_(colorB) {}

    int Run() {
        if (int rc = Prepare(); rc != RC_SUCCESS) return rc;
        const RECT progress{0, 0, s_.W, static_cast<int32_t>(std::min<int64_t>(int64_t{kProgressPerRow} * s_.H, INT32_MAX))};
        if (int rc = PlatRowStartRect(image_.context(), &progress); rc != RC_SUCCESS) return rc;
        if (int rc = RidgePass(); rc != RC_SUCCESS) return rc;
        if (int rc = ShadingPass(); rc != RC_SUCCESS) return rc;
        if (int rc = BlendPass(); rc != RC_SUCCESS) return rc;
        PlatFinishBitmap(working_);
        PlatFinishBitmap(bitmap_);
        return RC_SUCCESS;
    }

  private:
    int Prepare() {
        if (int rc = work_.Begin(working_, 2); rc != RC_SUCCESS) return rc;
        if (int rc = image_.Begin(bitmap_, 2); rc != RC_SUCCESS) return rc;
        // Per slot a band of working rows, with a margin for the splats
        // past the right edge, and of image rows.
        band_ = plat::WorkerThreads() > 1 ? kBandRows : 1;
        slots_ = TaskSlots((s_.H + band_ - 1) / band_);
        const auto slots = static_cast<size_t>(slots_) * static_cast<size_t>(band_);
        if (int rc = weights_.Allocate(slots, static_cast<size_t>(work_.byteCount()) + 4 * static_cast<size_t>(work_.pixelStep()), FX_HERE);
            rc != RC_SUCCESS)
            return rc;
        if (int rc = imageRows_.Allocate(slots, static_cast<size_t>(image_.byteCount()), FX_HERE, BlockTable::Fill::Uncleared);
            rc != RC_SUCCESS)
            return rc;
        if (!table_.Allocate(101, FX_HERE)) return RC_OUT_OF_MEMORY;
        const uint64_t recordBytes = uint64_t{s_.n} * (sizeof(Arm) + sizeof(Point));
        if (recordBytes > kMaxTableBytes) return RC_OUT_OF_MEMORY;
        if (!arms_.Allocate(s_.n, FX_HERE) || !points_.Allocate(s_.n, FX_HERE)) return RC_OUT_OF_MEMORY;
        if (!colorA_.Allocate(6, FX_HERE) || !colorB_.Allocate(6, FX_HERE)) return RC_OUT_OF_MEMORY;
        PlatInitBilinearTable(table_.get());
        PlatColorToSamples(colorA_.get(), colorA_.value, image_.bitsPerSample(), image_.pixelStep());
        PlatColorToSamples(colorB_.get(), colorB_.value, image_.bitsPerSample(), image_.pixelStep());
        BuildRecords();
        return BuildLists(kMaxTableBytes - recordBytes);
    }

    // The unit star's arms for the shading, then the real star's points for
    // the outline; the concavity the shading reads is the real star's.
    void BuildRecords() {
        bool concave = true;
        for (uint32_t i = 0; i < s_.n; ++i)
            arms_[i] = (s_.pointed ? PointedPoint(s_, i, 1, 1) : ValleyPoint(s_, i, 1, 1, &concave)).arm;
        concave = true;
        for (uint32_t i = 0; i < s_.n; ++i)
            points_[i] = s_.pointed ? PointedPoint(s_, i, s_.A, s_.B) : ValleyPoint(s_, i, s_.A, s_.B, &concave);
        concave_ = concave;
    }

    int BuildLists(uint64_t budget) {
        const Star &s = s_;
        const Point *points = points_.get();
        const auto segments = [&](auto fn) {
            for (uint8_t kind : {uint8_t{0}, uint8_t{1}})
                for (uint32_t i = 0; i < s.n; ++i) fn(Segment{points[i].origin, points[i].side[kind], i, kind});
            if (s.pointed) {
                for (uint32_t i = 0; i < s.n; ++i) {
                    fn(Segment{points[i].ridge, points[i].side[0], i, 2});
                    fn(Segment{points[i].ridge, points[i].ridgeEnd, i, 2});
                }
            } else if (s.innerRadius != 100) {
                for (uint32_t i = 0; i < s.n; ++i) fn(Segment{points[i].origin, points[i].ridge, i, 2});
            }
        };
        // Ridge samples are used outside the inner ellipse (pointed), always
        // with the centre filled, inside the outer ellipse (valley).
        const double cos2 = std::cos(s.rho2), sin2 = std::sin(s.rho2);
        const double ra = s.pointed ? s.J * s.A : s.A, rb = s.pointed ? s.J * s.B : s.B;
        const auto keep = [&](uint8_t kind, double x, double y) {
            if (kind != 2 || s.fillCentre) return true;
            const double dx = x - s.c.x, dy = y - s.c.y;
            const double value = Term(dx * cos2 - dy * sin2, ra) + Term(dx * sin2 + dy * cos2, rb);
            return s.pointed ? !(value < 1) : value < 1;
        };
        return lists_.Build(s.W, s.H, budget, segments, keep);
    }

    // The rows 0 .. H - 1 of a pass, fetched, computed and delivered by
    // the row functions f(y, buffer), in bands of band_ rows (one without
    // workers: most rows cost little beside handing them to a worker).
    template <class Fetch, class Compute, class Deliver>
    int DriveBands(Fetch &&fetchRow, Compute &&computeRow, Deliver &&deliverRow) {
        const int64_t band = band_, rows = s_.H;
        const auto count = [&](int64_t t) { return std::min(band, rows - t * band); };
        const auto each = [&](int64_t t, int32_t slot, auto &&f) {
            for (int64_t i = 0; i < count(t); ++i)
                if (int rc = f(t * band + i, static_cast<int32_t>(slot * band + i)); rc != RC_SUCCESS) return rc;
            return RC_SUCCESS;
        };
        return DriveTasksOnWorkers(
            (rows + band - 1) / band, slots_, [&](int64_t t, int32_t slot) { return each(t, slot, fetchRow); },
            [&](int64_t t, int32_t slot) {
                each(t, slot, [&](int64_t y, int32_t buffer) {
                    computeRow(y, buffer);
                    return RC_SUCCESS;
                });
            },
            [&](int64_t t, int32_t slot) { return each(t, slot, deliverRow); });
    }

    // Working row y from the working bitmap into a buffer.
    int GetWorking(int64_t y, int32_t slot) {
        return PlatRowGet(work_.context(), weights_[static_cast<size_t>(slot)], static_cast<int32_t>(y), 0, 0);
    }
    // Puts working row y from its buffer and reports `steps` progress steps.
    int PutWorking(int64_t y, int32_t slot, int32_t steps) {
        if (int rc = PlatRowPut(work_.context(), weights_[static_cast<size_t>(slot)], static_cast<int32_t>(y), 0, 0);
            rc != RC_SUCCESS)
            return rc;
        for (int32_t i = 0; i < steps; ++i)
            if (int rc = AdvanceProgress(image_.context(), 1); rc != RC_SUCCESS) return rc;
        return RC_SUCCESS;
    }

    // Pass A: the ridge lines into the working bitmap, one progress step a row.
    int RidgePass() {
        const bool draws = s_.v > 0;
        return DriveBands(
            [&](int64_t y, int32_t slot) { return GetWorking(y, slot); },
            [&](int64_t t, int32_t slot) {
                if (!draws) return;
                uint8_t *row = weights_[static_cast<size_t>(slot)];
                const auto y = static_cast<int32_t>(t);
                if (y > 0)
                    for (const Sample *p = lists_.begin(y - 1); p != lists_.end(y - 1); ++p)
                        if (p->kind == 2) SplatRidge(row, true, *p, table_.get(), s_.v);
                for (const Sample *p = lists_.begin(y); p != lists_.end(y); ++p)
                    if (p->kind == 2) SplatRidge(row, false, *p, table_.get(), s_.v);
            },
            [&](int64_t y, int32_t slot) { return PutWorking(y, slot, 1); });
    }

    // Pass B: the facets, eight progress steps a row.
    int ShadingPass() {
        const Shades sh = MakeShades(s_);
        return DriveBands(
            [&](int64_t y, int32_t slot) { return GetWorking(y, slot); },
            [&](int64_t y, int32_t slot) {
                if (s_.v > 0)
                    ShadeRow(weights_[static_cast<size_t>(slot)], static_cast<int32_t>(y), s_, arms_.get(), concave_, sh);
            },
            [&](int64_t y, int32_t slot) { return PutWorking(y, slot, kShadingSteps); });
    }

    // Pass C: the outline, then the weights blend the colours into the image.
    int BlendPass() {
        const Shades sh = MakeShades(s_);
        const bool outline = s_.v > 0 && (s_.pointed || s_.innerRadius >= kInnerRadiusForOutline);
        const auto fetch = [&](int64_t y, int32_t slot) {
            if (int rc = GetWorking(y, slot); rc != RC_SUCCESS) return rc;
            return PlatRowGet(image_.context(), imageRows_[static_cast<size_t>(slot)], static_cast<int32_t>(rect_.top + y),
                              0, 0);
        };
        const auto compute = [&](int64_t t, int32_t slot) {
            uint8_t *weights = weights_[static_cast<size_t>(slot)];
            uint8_t *image = imageRows_[static_cast<size_t>(slot)];
            const auto y = static_cast<int32_t>(t);
            if (outline) {
                if (y > 0)
                    for (const Sample *p = lists_.begin(y - 1); p != lists_.end(y - 1); ++p)
                        if (p->kind != 2) SplatOutline(weights, true, *p, table_.get(), s_, points_[p->point], sh);
                for (const Sample *p = lists_.begin(y); p != lists_.end(y); ++p)
                    if (p->kind != 2) SplatOutline(weights, false, *p, table_.get(), s_, points_[p->point], sh);
            }
            if (image_.bitsPerSample() == 16)
                BlendRow(reinterpret_cast<uint16_t *>(image), weights, rect_.left, s_.W, image_.pixelStep(),
                         reinterpret_cast<const uint16_t *>(colorA_.get()),
                         reinterpret_cast<const uint16_t *>(colorB_.get()));
            else BlendRow(image, weights, rect_.left, s_.W, image_.pixelStep(), colorA_.get(), colorB_.get());
        };
        const auto deliver = [&](int64_t y, int32_t slot) {
            return PlatRowPut(image_.context(), imageRows_[static_cast<size_t>(slot)], static_cast<int32_t>(rect_.top + y),
                              0, 0);
        };
        return DriveBands(fetch, compute, deliver);
    }

    // A colour as one pixel of the image's samples (three of 16 bits at most).
    struct ColorBlock : Block<uint8_t> {
        explicit ColorBlock(uint32_t c) : value(c) {}
        uint32_t value;
    };

    BitmapRecord *bitmap_, *working_;
    const Star &s_;
    RECT rect_;
    ColorBlock colorA_, colorB_;
    RowAccess work_, image_;
    int32_t slots_ = 1;
    int64_t band_ = 1;
    BlockTable weights_, imageRows_; // slots_ x band_ rows each
    Block<WeightTable> table_;
    Block<Arm> arms_;
    Block<Point> points_;
    SampleLists lists_;
    bool concave_ = true;
};

bool ParamsValid(const DrawStarParams *p, const RECT &rect) {
    if (p == nullptr) return false;
    if (p->x < rect.left || p->x > rect.right || p->y < rect.top || p->y > rect.bottom) return false;
    if (p->points < 1 || p->innerRadius > kMaxInnerRadius) return false;
    for (int32_t angle : {p->rotation, p->tilt})
        if (angle < -kMaxAngle || angle > kMaxAngle) return false;
    for (int32_t shade : {p->radialShade, p->ridgePosition, p->facetShade, p->edgeShade})
        if (shade < -kMaxShade || shade > kMaxShade) return false;
    return p->flags == 0 || p->flags == STAR_POINTED || p->flags == kFilledPointed;
}

double AngleRadians(int32_t value) { return (value < 0 ? value + kMaxAngle : value) * kPi / 18000; }

Star MakeStar(const DrawStarParams &p, const RECT &rect) {
    Star s{};
    s.c = {static_cast<double>(p.x - rect.left), static_cast<double>(p.y - rect.top)};
    s.A = (static_cast<uint32_t>(p.width) + 1u) / 2u;
    s.B = (static_cast<uint32_t>(p.height) + 1u) / 2u;
    s.J = p.innerRadius / 100.0;
    s.n = p.points;
    s.rho1 = AngleRadians(p.rotation);
    s.rho2 = AngleRadians(p.tilt);
    s.pointed = (p.flags & STAR_POINTED) != 0;
    s.fillCentre = (p.flags & STAR_FILL_CENTRE) != 0;
    s.innerRadius = static_cast<int32_t>(p.innerRadius);
    s.radialShade = p.radialShade;
    s.ridgePosition = p.ridgePosition;
    s.facetShade = p.facetShade;
    s.edgeShade = p.edgeShade;
    s.v = static_cast<int32_t>(int64_t{p.opacity} * 255 / 100 % 256);
    s.W = rect.right - rect.left;
    s.H = rect.bottom - rect.top;
    return s;
}

// The working bitmap of the rectangle's size, cleared to black; freed with
// its record on exit.
class WorkingBitmap {
  public:
    ~WorkingBitmap() {
        if (!record_) return;
        if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
    }
    int Create(const BitmapRecord *bitmap, int32_t W, int32_t H) {
        if (!record_.Allocate(1, FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        const int32_t kind = (bitmap->flags & PLAT_BITMAP_SPECIAL_MEMORY) != 0 ? PLAT_MEMORY_SPECIAL
                                                                              : PLAT_MEMORY_CONVENTIONAL;
        if (int rc = PlatCreateBitmap(record_.get(), PLAT_BITMAP_RECORD_SIZE, kind, W, H, 24, PLAT_ORDER_BGR, nullptr, 1,
                                      0, 0);
            rc != RC_SUCCESS)
            return rc;
        CallbackSuspension quiet;
        quiet.Suspend();
        return PlatFillBitmap(record_.get(), 0);
    }
    BitmapRecord *get() const { return record_.get(); }

  private:
    Block<BitmapRecord> record_;
};

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_DrawStarBitmap(BitmapRecord *bitmap, const DrawStarParams *params) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    if (!ParamsValid(params, rect)) return RC_BAD_PARAMETER;

    const Star star = MakeStar(*params, rect);
    // No area to draw on, or a star of radius 0: nothing to draw.
    if (star.W <= 0 || star.H <= 0 || star.A == 0 || star.B == 0) return PlatSignalUnchanged();
    WorkingBitmap working;
    if (int rc = working.Create(bitmap, star.W, star.H); rc != RC_SUCCESS) return rc;
    Renderer renderer(bitmap, working.get(), star, rect, params->colorA, params->colorB);
    return renderer.Run();
}
