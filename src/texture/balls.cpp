// Ball templates: disc coverage with an anti-aliased rim, sphere heights and
// the light on a sphere; the product table of the 8-bit blends.
#include "texture/balls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/constants.h"

namespace fx::balls {
namespace {

// All templates of one call together; a larger request is refused before
// anything is built (a disc of radius 6000 needs about 0.9 GB).
constexpr int64_t kMaxTemplateBytes = int64_t{1} << 30;

// The cells must start at zero: BuildMask adds rim fractions to what a cell already holds, and
// BuildHeight and BuildShade leave skipped cells as they are.
uint16_t *NewCells(int32_t rho) {
    const size_t side = static_cast<size_t>(2 * int64_t{rho} + 1);
    auto *cells = static_cast<uint16_t *>(PlatAllocMemory(side * side, sizeof(uint16_t), FX_HERE));
    if (cells != nullptr) std::memset(cells, 0, side * side * sizeof(uint16_t));
    return cells;
}

void FreeCells(uint16_t *cells) {
    if (cells != nullptr) PlatFreeMemory(cells, FX_HERE);
}

} // namespace

bool TemplatesFit(int64_t firstRadius, int64_t count, int32_t arrays) {
    int64_t bytes = 0;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t rho = firstRadius + k;
        // The early exit also keeps the squared side well inside 64 bits.
        if (rho > 100000) return false; // one array alone would pass the limit
        const int64_t side = 2 * rho + 1;
        bytes += side * side * 2 * arrays;
        if (bytes > kMaxTemplateBytes) return false;
    }
    return true;
}

// Needs rho of at least 1, which Build ensures by returning early for 0. With 0 the rim loop would
// take the root of a negative number, and a NaN never meets its exit test.
void BuildMask(int32_t rho, uint16_t *mask) {
    const BallTemplate t{rho};
    const int64_t r2 = int64_t{rho} * rho;
    for (int32_t a = -rho; a <= rho; ++a)
        for (int32_t b = -rho; b <= rho; ++b)
            if (int64_t{a} * a + int64_t{b} * b <= r2) mask[t.Cell(a, b)] = 255;
    // The rim: where the circle crosses row (or column) l between cells w
    // and w + 1, the outer cell gets the covered fraction. The last step is
    // the first l at or past the diagonal, unless the circle meets it there
    // exactly.
    for (int32_t l = 1;; ++l) {
        // For rho 5 and l 1 the root of 24 is 4.899, so w is 4 and cell 5 gets 0.899 x 255, stored
        // as 229. Because l starts at 1, g stays below rho and o never passes the array's edge.
        const double g = std::sqrt(static_cast<double>(r2 - int64_t{l} * l));
        if (g <= l && g == l) break;
        const auto w = static_cast<int32_t>(std::floor(g));
        const double f = (g - w) * 255;
        const int32_t o = w + 1;
        // The eight mirror images of one crossing. When o equals l they name four cells twice, so
        // the fraction is added twice there.
        const int32_t cells[8][2] = {{o, l}, {o, -l}, {-o, l}, {-o, -l}, {l, o}, {l, -o}, {-l, o}, {-l, -o}};
        for (const auto &c : cells) {
            uint16_t &m = mask[t.Cell(c[0], c[1])];
            m = static_cast<uint16_t>(std::min(255.0, m + f));
        }
        if (g <= l) break;
    }
}

void BuildHeight(int32_t rho, const uint16_t *mask, uint16_t *height) {
    const BallTemplate t{rho};
    const int64_t r2 = int64_t{rho} * rho;
    for (int32_t a = -rho; a <= rho; ++a)
        for (int32_t b = -rho; b <= rho; ++b) {
            const size_t i = t.Cell(a, b);
            const int64_t q = r2 - int64_t{a} * a - int64_t{b} * b;
            // Rim cells outside the circle have coverage but q <= 0, so their height stays 0. For
            // rho 5, the cell 3 from the centre along an axis has q = 16 and height 4 x 254 / 5 =
            // 203.
            if (mask[i] != 0 && q > 0)
                height[i] = static_cast<uint16_t>(std::sqrt(static_cast<double>(q)) * 254 / rho);
        }
}

void BuildShade(int32_t rho, const Light &light, const uint16_t *mask, uint16_t *shade) {
    const BallTemplate t{rho};
    const int64_t r2 = int64_t{rho} * rho;
    const double theta = light.angle * kPi / 18000;
    const double elevation = kQuarterPi;
    // Integer halving: radius 5 puts the light 7 from the centre, not 7.5.
    const double h = rho + rho / 2;
    const double lx = std::cos(theta) * std::sin(elevation) * h;
    const double ly = std::sin(theta) * std::sin(elevation) * h;
    const double lz = std::cos(elevation) * h;
    const double full = light.full;
    for (int32_t a = -rho; a <= rho; ++a)
        for (int32_t b = -rho; b <= rho; ++b) {
            const size_t i = t.Cell(a, b);
            const int64_t q = r2 - int64_t{a} * a - int64_t{b} * b;
            if (mask[i] == 0 || q <= 0) continue;
            const double z = std::sqrt(static_cast<double>(q));
            const double nx = b / static_cast<double>(rho), ny = a / static_cast<double>(rho), nz = z / rho;
            const double vx = lx - b, vy = ly - a, vz = lz - z;
            // The cosine between the surface normal and the direction to the light, times full. It
            // is negative where the surface faces away, hence the clamp to 0 below.
            const double lit = (nx * vx + ny * vy + nz * vz) / std::sqrt(vx * vx + vy * vy + vz * vz) * full;
            shade[i] = static_cast<uint16_t>(std::clamp(lit, 0.0, full));
        }
}

int TemplateSet::Allocate(size_t count) {
    Reset();
    table_ = static_cast<BallTemplate *>(PlatAllocMemory(count, sizeof(BallTemplate), FX_HERE));
    if (table_ == nullptr) return RC_OUT_OF_MEMORY;
    // The memory is raw, so each entry is constructed before count_ makes it visible to Reset,
    // which frees every pointer it finds.
    for (size_t i = 0; i < count; ++i) new (&table_[i]) BallTemplate{};
    count_ = count;
    return RC_SUCCESS;
}

int TemplateSet::Build(size_t i, int32_t rho, const Light *light) {
    BallTemplate &t = table_[i];
    t.radius = rho;
    if (rho == 0) return RC_SUCCESS;
    // Arrays obtained before a failure stay in the entry and are released by Reset. Build an entry
    // once per Allocate, since its pointers are overwritten without being freed.
    if ((t.mask = NewCells(rho)) == nullptr || (t.height = NewCells(rho)) == nullptr ||
        (light != nullptr && (t.shade = NewCells(rho)) == nullptr))
        return RC_OUT_OF_MEMORY;
    BuildMask(rho, t.mask);
    BuildHeight(rho, t.mask, t.height);
    if (light != nullptr) BuildShade(rho, *light, t.mask, t.shade);
    return RC_SUCCESS;
}

void TemplateSet::Reset() {
    if (table_ == nullptr) return;
    for (size_t i = 0; i < count_; ++i) {
        FreeCells(table_[i].mask);
        FreeCells(table_[i].height);
        FreeCells(table_[i].shade);
    }
    PlatFreeMemory(table_, FX_HERE);
    table_ = nullptr;
    count_ = 0;
}

int ProductTable::Build() {
    if (!table_.Allocate(256 * 256, FX_HERE)) return RC_OUT_OF_MEMORY;
    // Products round down: 100 x 100 gives 39 and 100 x 155 gives 60, so blending 100 over 100
    // with weight 100 yields 99.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b) table_[(a << 8) | b] = static_cast<uint8_t>(a * b / 255);
    return RC_SUCCESS;
}

} // namespace fx::balls
