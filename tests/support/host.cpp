// The test host.
#include "support/host.h"

#include <cstring>
#include <stdexcept>

#include "testcard.h"

namespace fxtest {

// Wraps the platform's C calls for the tests, turning a failed creation, copy, row access or
// region call into std::runtime_error. A TestBitmap owns one BitmapRecord; its pixel methods open
// a short-lived HostRows, move a view row through that helper's buffer and close it again.
// RowAccess keeps such an access open for a test that drives the rows itself. ProgressRecorder
// swaps itself in as the status callback and restores the previous one when destroyed, so nested
// recorders must end in reverse order. The two depth tables supply the formats that tests loop
// over or draw from.
const std::vector<Depth> kAllDepths = {
    {"gray8", 8, PLAT_ORDER_GRAY},   {"gray12", 12, PLAT_ORDER_GRAY}, {"gray16", 16, PLAT_ORDER_GRAY},
    {"rgb24", 24, PLAT_ORDER_RGB},   {"bgr24", 24, PLAT_ORDER_BGR},   {"bgr32", 32, PLAT_ORDER_BGR},
    {"rgb32", 32, PLAT_ORDER_RGB},   {"bgr48", 48, PLAT_ORDER_BGR},   {"rgb48", 48, PLAT_ORDER_RGB},
    {"bgr64", 64, PLAT_ORDER_BGR},   {"pal1", 1, PLAT_ORDER_BGR},     {"pal4", 4, PLAT_ORDER_BGR},
    {"pal8", 8, PLAT_ORDER_BGR},
};

// The argument fuzz test picks from this list with rng() % depths.size(), so adding, removing or
// reordering entries changes which bitmaps a given seed produces.
const std::vector<Depth> kEffectDepths = {
    {"gray8", 8, PLAT_ORDER_GRAY}, {"gray16", 16, PLAT_ORDER_GRAY}, {"bgr24", 24, PLAT_ORDER_BGR},
    {"bgr32", 32, PLAT_ORDER_BGR}, {"bgr48", 48, PLAT_ORDER_BGR},
};

namespace {

// Small helper around a row access for the host's own reads and writes.
struct HostRows {
    RowContext ctx = nullptr;
    void *buffer = nullptr;
    explicit HostRows(const BitmapRecord *bitmap) {
        // The const_cast is needed because PlatRowBegin takes a non-const record, while const
        // methods such as Row and Samples also come through here.
        if (PlatRowBegin(const_cast<BitmapRecord *>(bitmap), &ctx, 2) != RC_SUCCESS)
            throw std::runtime_error("row access failed");
        buffer = PlatRowAllocBuffer(ctx);
        if (buffer == nullptr) {
            // A constructor that throws never gets its destructor run, so the open row access has
            // to be ended by hand before the throw.
            PlatRowEnd(ctx);
            throw std::runtime_error("row buffer failed");
        }
    }
    ~HostRows() {
        PlatFreeMemory(buffer, __LINE__, __FILE__);
        PlatRowEnd(ctx);
    }
    int32_t Step() const { return PlatRowPixelStep(ctx); }
    int32_t Bits() const { return PlatRowBitsPerSample(ctx); }
    // The index counts samples, not pixels: sample s of pixel x sits at x * Step() + s. The buffer
    // holds 16-bit elements when Bits() is 16 and bytes otherwise, so the cast must follow Bits().
    uint32_t At(int32_t i) const {
        return Bits() == 16 ? static_cast<uint16_t *>(buffer)[i] : static_cast<uint8_t *>(buffer)[i];
    }
    void Set(int32_t i, uint32_t v) {
        if (Bits() == 16) static_cast<uint16_t *>(buffer)[i] = static_cast<uint16_t>(v);
        else static_cast<uint8_t *>(buffer)[i] = static_cast<uint8_t>(v);
    }
};

} // namespace

TestBitmap::TestBitmap(int32_t width, int32_t height, const Depth &depth, const uint8_t *palette) {
    if (PlatCreateBitmap(&record_, 168, 1, width, height, depth.bitsPerPixel, depth.colorOrder, palette,
                         1, 0, 0) != RC_SUCCESS)
        throw std::runtime_error("bitmap creation failed");
}

// Depths 8, 12 and 16 become grey and all others BGR, so 8 here means gray8. An 8-bit palette
// bitmap needs the Depth constructor, since pal8 differs from gray8 just in its colour order.
TestBitmap::TestBitmap(int32_t width, int32_t height, int32_t bitsPerPixel)
    : TestBitmap(width, height,
                 Depth{"", bitsPerPixel,
                       bitsPerPixel == 8 || bitsPerPixel == 12 || bitsPerPixel == 16 ? PLAT_ORDER_GRAY
                                                                                    : PLAT_ORDER_BGR}) {}

TestBitmap TestBitmap::Card(int32_t width, int32_t height, const Depth &depth) {
    TestBitmap b;
    if (FxMakeTestCard(&b.record_, width, height, depth.bitsPerPixel, depth.colorOrder) != RC_SUCCESS)
        throw std::runtime_error("test card failed");
    return b;
}

// The record is copied as it stands and the source is left unchanged, so the caller must not free
// its own copy as well.
TestBitmap TestBitmap::Adopt(const BitmapRecord &record) {
    TestBitmap b;
    b.record_ = record;
    return b;
}

TestBitmap::~TestBitmap() {
    // A structSize of 168 marks a record that holds a bitmap. Default-constructed and moved-from
    // objects have 0 there and are skipped.
    if (record_.structSize == 168) PlatFreeBitmap(&record_);
}

TestBitmap::TestBitmap(TestBitmap &&other) noexcept : record_(other.record_) {
    // Zeroing the source clears its structSize, so its destructor skips the free and the bitmap is
    // released once, by the new owner.
    std::memset(&other.record_, 0, sizeof other.record_);
}

std::vector<uint32_t> TestBitmap::Row(int32_t y) const {
    HostRows rows(&record_);
    if (PlatRowGet(rows.ctx, rows.buffer, y, 0, 0) != RC_SUCCESS) throw std::runtime_error("get failed");
    std::vector<uint32_t> out(static_cast<size_t>(width()) * rows.Step());
    for (size_t i = 0; i < out.size(); ++i) out[i] = rows.At(static_cast<int32_t>(i));
    return out;
}

// Pass a full row as Row returns it, width() * PixelStep() samples: the loop takes its length from
// the vector alone. Values are cut to the sample width, so 0x1FF is stored as 0xFF in an 8-bit
// row.
void TestBitmap::SetRow(int32_t y, const std::vector<uint32_t> &samples) {
    HostRows rows(&record_);
    for (size_t i = 0; i < samples.size(); ++i) rows.Set(static_cast<int32_t>(i), samples[i]);
    if (PlatRowPut(rows.ctx, rows.buffer, y, 0, 0) != RC_SUCCESS) throw std::runtime_error("put failed");
}

uint32_t TestBitmap::Sample(int32_t x, int32_t y, int32_t s) const {
    return Row(y)[static_cast<size_t>(x) * PixelStep() + s];
}

void TestBitmap::SetSample(int32_t x, int32_t y, int32_t s, uint32_t value) {
    // The whole row is read, changed in one place and written back, which keeps the neighbouring
    // samples. Each call opens two row accesses, so SetRow is the cheaper way to change many
    // samples.
    std::vector<uint32_t> row = Row(y);
    row[static_cast<size_t>(x) * PixelStep() + s] = value;
    SetRow(y, row);
}

int32_t TestBitmap::PixelStep() const { return HostRows(&record_).Step(); }
int32_t TestBitmap::SampleBits() const { return HostRows(&record_).Bits(); }

// Uses one row access for the whole image, where calling Row in a loop would open one per row.
// Sample s of pixel (x, y) ends up at (y * width() + x) * PixelStep() + s.
std::vector<uint32_t> TestBitmap::Samples() const {
    HostRows rows(&record_);
    std::vector<uint32_t> out;
    const int32_t n = width() * rows.Step();
    for (int32_t y = 0; y < height(); ++y) {
        if (PlatRowGet(rows.ctx, rows.buffer, y, 0, 0) != RC_SUCCESS) throw std::runtime_error("get failed");
        for (int32_t i = 0; i < n; ++i) out.push_back(rows.At(i));
    }
    return out;
}

void TestBitmap::FillNoise(uint32_t seed) {
    HostRows rows(&record_);
    // The + 1 makes seed 0 start from state 1. The xorshift below maps 0 to 0, so a zero state
    // would fill the bitmap with zeros.
    uint32_t state = seed * 2654435761u + 1;
    const int32_t n = width() * rows.Step();
    const uint32_t mask = rows.Bits() == 16 ? 0xFFFF : 0xFF;
    for (int32_t y = 0; y < height(); ++y) {
        for (int32_t i = 0; i < n; ++i) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            rows.Set(i, state & mask);
        }
        if (PlatRowPut(rows.ctx, rows.buffer, y, 0, 0) != RC_SUCCESS) throw std::runtime_error("put failed");
    }
}

std::vector<uint8_t> TestBitmap::StoredBytes() const {
    size_t stride = 0;
    const uint8_t *p = PlatGetBitmapPixels(const_cast<BitmapRecord *>(&record_), &stride);
    if (p == nullptr) return {};
    // Orientations 5 to 8 swap the axes, so the stored row count is then the view's width. A 7 x 5
    // view in orientation 6 has 7 stored rows, and using the height would drop the last two.
    const bool swapped = record_.viewOrientation >= 5;
    const size_t rows = static_cast<size_t>(swapped ? record_.width : record_.height);
    return std::vector<uint8_t>(p, p + stride * rows);
}

TestBitmap TestBitmap::Clone() const {
    TestBitmap b;
    if (PlatCopyBitmap(&b.record_, &record_, 168) != RC_SUCCESS) throw std::runtime_error("copy failed");
    return b;
}

ProgressRecorder::ProgressRecorder(int64_t failAt, int failCode) : failAt_(failAt), failCode_(failCode) {
    PlatExchangeStatusCallback(&ProgressRecorder::Callback, this, &previous_, &previousUser_);
}

ProgressRecorder::~ProgressRecorder() { PlatExchangeStatusCallback(previous_, previousUser_, nullptr, nullptr); }

int FX_API ProgressRecorder::Callback(int32_t percent, void *user) {
    auto *self = static_cast<ProgressRecorder *>(user);
    self->percents_.push_back(percent);
    // The percentage is recorded before this test, so failAt_ counts from 1 and the default 0
    // never matches. With failAt_ 3 the third call returns failCode_, and later calls succeed
    // again.
    return self->calls() == self->failAt_ ? self->failCode_ : RC_SUCCESS;
}

bool ProgressRecorder::Installed() const {
    PlatStatusCallback cb = nullptr;
    void *user = nullptr;
    // The current callback is read by exchanging it for null, then put straight back by the next
    // call. Without that second exchange, asking would uninstall the recorder.
    PlatExchangeStatusCallback(nullptr, nullptr, &cb, &user);
    PlatExchangeStatusCallback(cb, user, nullptr, nullptr);
    return cb == &ProgressRecorder::Callback && user == this;
}

RowAccess::RowAccess(BitmapRecord *bitmap) {
    if (PlatRowBegin(bitmap, &ctx_, 0) != RC_SUCCESS) throw std::runtime_error("row access failed");
    // The sample width is read once and kept, so At and Set need no platform call per sample.
    bits_ = PlatRowBitsPerSample(ctx_);
    buffer_ = PlatRowAllocBuffer(ctx_);
    if (buffer_ == nullptr) {
        PlatRowEnd(ctx_);
        throw std::runtime_error("row buffer failed");
    }
}

RowAccess::~RowAccess() {
    PlatFreeMemory(buffer_, __LINE__, __FILE__);
    PlatRowEnd(ctx_);
}

uint32_t RowAccess::At(int32_t i) const {
    return bits_ == 16 ? static_cast<uint16_t *>(buffer_)[i] : static_cast<uint8_t *>(buffer_)[i];
}

void RowAccess::Set(int32_t i, uint32_t value) {
    if (bits_ == 16) static_cast<uint16_t *>(buffer_)[i] = static_cast<uint16_t>(value);
    else static_cast<uint8_t *>(buffer_)[i] = static_cast<uint8_t>(value);
}

std::vector<uint8_t> DistinctPalette() {
    // Starting from zeros leaves the fourth byte of each entry at 0, as the loop writes just the
    // first three.
    std::vector<uint8_t> palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        // The cast keeps the low byte: entry 7 gives 7 * 37 + 11 = 270, stored as 14.
        palette[4 * i] = static_cast<uint8_t>(i * 37 + 11);  // 37 is odd: every blue differs
        palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[4 * i + 2] = static_cast<uint8_t>(i * 101 + 60);
    }
    return palette;
}

void SetRegionRect(BitmapRecord *bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const RECT r{left, top, right, bottom};
    // Throwing here stops a test from carrying on with a region other than the one it asked for.
    if (PlatSetRegionRect(bitmap, nullptr, &r, PLAT_REGION_SET) != RC_SUCCESS)
        throw std::runtime_error("region failed");
}

void SetRegionEllipse(BitmapRecord *bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const RECT r{left, top, right, bottom};
    if (PlatSetRegionEllipse(bitmap, nullptr, &r, PLAT_REGION_SET) != RC_SUCCESS)
        throw std::runtime_error("region failed");
}

bool InRegion(const BitmapRecord *bitmap, int32_t x, int32_t y) { return PlatRegionContains(bitmap, x, y) != 0; }

std::string DepthName(const Depth &d) { return d.name; }

uint64_t Fnv1a(const std::vector<uint8_t> &bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ULL;
    return h;
}

} // namespace fxtest
