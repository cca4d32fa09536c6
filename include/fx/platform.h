/*
 * fx/platform.h - the platform layer of the fx image effects library.
 *
 * Bitmaps, regions, row access, progress, memory and the small services the
 * effects rely on. A host uses it to make a bitmap, fill it, attach a region,
 * install a progress callback and read the result; fx.h adds the effects.
 *
 * Pixels
 *   A bitmap is width x height pixels at 1, 4, 8, 12, 16, 24, 32, 48 or 64
 *   bits per pixel. The row access (PlatRowGet / PlatRowPut) always delivers a
 *   row as samples:
 *     - 8-bit grey (colour order 2): one 8-bit sample per pixel;
 *     - 12- and 16-bit grey: one 16-bit sample (12-bit levels are scaled to
 *       the full 16-bit range on read and back on write);
 *     - 24 / 32 bits: 8-bit samples blue, green, red (and a fourth sample);
 *     - 48 / 64 bits: the same with 16-bit samples;
 *     - 1-, 4- and 8-bit palette images: 8-bit blue, green, red, written
 *       back as the nearest palette entry.
 *   Colour order 0 stores red first, 1 blue first, 2 is grey; the row access
 *   hides it. Row y of the row access is row y of the current view.
 *
 * Stored layout (PlatGetBitmapPixels)
 *   Rows of the orientation-1 view, top row first, each padded to a multiple
 *   of 4 bytes. 16-bit samples are native-endian; 12-bit grey holds levels
 *   0..4095 in 16 bits; 1- and 4-bit pixels are packed most significant bit
 *   first; palette entries are 4 bytes blue, green, red, 0.
 *
 * Orientation
 *   The view-orientation byte uses the familiar image-orientation numbering
 *   (1 top-left, 2 mirrored, 3 rotated 180, 4 upside down, 5 transposed,
 *   6 and 8 rotated a quarter turn, 7 transverse). It selects the view that
 *   the row access delivers; width and height describe that view. Changing
 *   it never moves pixels, so setting the old value back restores the view
 *   exactly.
 *
 * Regions
 *   A bitmap may carry a region (a pixel mask). Effects process its bounding
 *   rectangle, and row puts of a row access started for the region change
 *   only the pixels inside it.
 *
 * Results
 *   Operations that report a status return RC_SUCCESS (1) or a negative code.
 *
 * Threads
 *   The library starts no threads unless the host asks for workers
 *   (PlatSetWorkerThreads). Different bitmaps may be used on different
 *   threads at once. The status callback, the random generator, the worker
 *   setting and the memory account are per thread; a pinned clock is
 *   process-wide.
 */
#ifndef FX_PLATFORM_H
#define FX_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

/* Calling convention: the platform's standard one on 32-bit Windows. */
#if defined(_WIN32) && !defined(_WIN64)
#define FX_API __stdcall
#else
#define FX_API
#endif

#if defined(_WIN32)
#if defined(FX_BUILDING_LIBRARY)
#define FX_EXPORT __declspec(dllexport)
#else
#define FX_EXPORT
#endif
#elif defined(__GNUC__)
#define FX_EXPORT __attribute__((visibility("default")))
#else
#define FX_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ------------------------------------------------------ */

#define RC_SUCCESS 1
#define RC_OUT_OF_MEMORY (-1)
#define RC_BITMAP_NOT_ALLOCATED (-2)
#define RC_VALUE_OUT_OF_RANGE (-11)
#define RC_BAD_PARAMETER (-13)
#define RC_EMPTY_REGION (-56)
#define RC_WRONG_STRUCT_SIZE (-789)
#define RC_NULL_ARGUMENT (-814)
#define RC_STORAGE_NOT_SUPPORTED (-1360)
#define RC_GRAY32_NOT_SUPPORTED (-1364)

/* Codes of the platform layer itself. */
#define PLAT_ERR_INVALID_ARGUMENT (-3001) /* row number, size or operation out of range */
#define PLAT_ERR_BAD_STATE (-3002)        /* record inconsistent, access already started... */
#define PLAT_ERR_UNSUPPORTED (-3003)      /* depth or operation this layer does not provide */
#define PLAT_ERR_INJECTED_FAULT (-3004)   /* failure injected by the test switch */

/* ---- Geometry ---------------------------------------------------------- */

#if !defined(_WINDEF_) && !defined(_WINDEF_H)
typedef struct tagRECT {
    int32_t left, top, right, bottom; /* right and bottom exclusive */
} RECT;
typedef struct tagPOINT {
    int32_t x, y;
} POINT;
#endif

/* ---- Bitmaps ----------------------------------------------------------- */

#define PLAT_BITMAP_RECORD_SIZE 168u

/* flags */
#define PLAT_BITMAP_ALLOCATED 0x1u          /* pixel storage present */
#define PLAT_BITMAP_SPECIAL_MEMORY 0x4u     /* made with memory kind 128 */
#define PLAT_BITMAP_UNSUPPORTED_KIND 0x200u /* a storage kind no effect supports */

/* colour orders */
#define PLAT_ORDER_RGB 0
#define PLAT_ORDER_BGR 1
#define PLAT_ORDER_GRAY 2

/* memory kinds */
#define PLAT_MEMORY_CONVENTIONAL 1
#define PLAT_MEMORY_SPECIAL 128

typedef struct BitmapRecord {
    uint32_t structSize; /* 168 */
    int32_t width;       /* pixels per row of the current view */
    int32_t height;      /* rows of the current view */
    int32_t bitsPerPixel;
    uint32_t flags;
    uint8_t viewOrientation; /* 1..8 */
    uint8_t reserved1[3];
    int32_t colorOrder;
    uint32_t reserved2;
    union { /* owned by the platform layer */
        uint8_t bytes[136];
        void *alignPointer;
        int64_t alignInteger;
        double alignDouble;
    } platform;
} BitmapRecord;

typedef char fx_bitmap_record_is_168_bytes[(sizeof(BitmapRecord) == 168) ? 1 : -1];

/* Describes a bitmap without storage (allocated flag clear, orientation 1,
   colour order grey for 8, 12 and 16 bits, else blue-green-red). */
FX_EXPORT int FX_API PlatInitBitmapRecord(BitmapRecord *record, uint32_t structSize,
                                          int32_t width, int32_t height,
                                          int32_t bitsPerPixel);
/* Allocates zeroed storage for a described bitmap; memory kind 1 or 128. */
FX_EXPORT int FX_API PlatAllocBitmapStorage(BitmapRecord *record, int32_t memoryKind);
/* Init + storage in one call. palette: 256 entries of blue, green, red, 0
   for 1-, 4- and 8-bit palette images (null: a grey ramp); the last two
   arguments are reserved and must be 0. */
FX_EXPORT int FX_API PlatCreateBitmap(BitmapRecord *record, uint32_t structSize,
                                      int32_t memoryKind, int32_t width, int32_t height,
                                      int32_t bitsPerPixel, int32_t colorOrder,
                                      const uint8_t *palette, int32_t viewOrientation,
                                      int32_t reserved1, int32_t reserved2);
/* Gives a described bitmap without storage (PlatInitBitmapRecord, then its
   colour order and orientation set) a block from PlatAllocMemory or
   PlatResizeMemory as its storage, filled in the stored layout and at least
   as long as the stored rows (else PLAT_ERR_INVALID_ARGUMENT). The bitmap
   then owns the block and PlatFreeBitmap frees it; on failure it stays the
   caller's. Not for palette depths (PLAT_ERR_UNSUPPORTED). */
FX_EXPORT int FX_API PlatAdoptBitmapStorage(BitmapRecord *record, void *pixels);
/* Releases storage, palette and region; the record stays described. */
FX_EXPORT int FX_API PlatFreeBitmap(BitmapRecord *bitmap);
FX_EXPORT int FX_API PlatFinishBitmap(BitmapRecord *bitmap);
/* The stored pixels (see "Stored layout") and the bytes per stored row. */
FX_EXPORT uint8_t *FX_API PlatGetBitmapPixels(BitmapRecord *bitmap, size_t *bytesPerLine);
/* Copies up to count palette entries (4 bytes each) from index first. */
FX_EXPORT int FX_API PlatGetPalette(const BitmapRecord *bitmap, int32_t first, int32_t count,
                                    uint8_t *entries);

FX_EXPORT int FX_API PlatIsGrayBitmap(const BitmapRecord *bitmap);
/* destination null, options 0: sets the view orientation in place.
   destination given, options 7: makes the destination a separate copy of
   the bitmap's pixels seen in that orientation. structSize 168 or 0. */
FX_EXPORT int FX_API PlatChangeOrientation(BitmapRecord *destination, BitmapRecord *bitmap,
                                           uint32_t structSize, int32_t orientation,
                                           uint32_t options);
FX_EXPORT int FX_API PlatCopyBitmap(BitmapRecord *destination, const BitmapRecord *source,
                                    uint32_t structSize);
FX_EXPORT int FX_API PlatCopyBitmapRect(BitmapRecord *destination, const BitmapRecord *source,
                                        uint32_t structSize, int32_t left, int32_t top,
                                        int32_t width, int32_t height);
/* Resamples in place: mode 0 nearest (target i takes source
   trunc((i + 0.5) x from / to)), 2 the mean of the source pixels under each
   target weighted by how much of them it covers (rounded), 4 bilinear. The
   region is resampled by nearest positions. */
FX_EXPORT int FX_API PlatResizeBitmap(BitmapRecord *bitmap, int32_t width, int32_t height,
                                      int32_t mode);
/* colour 0x00BBGGRR; a grey bitmap gets (2R + 5G + B) / 8, truncated, a
   fourth sample the maximum; 16-bit samples are the 8-bit values x 257. */
FX_EXPORT int FX_API PlatFillBitmap(BitmapRecord *bitmap, uint32_t colour);

/* The block is clipped to both bitmaps and written only inside the
   destination's region. The source is first converted to the destination's
   layout; the combining operations then work on each colour (or grey) sample
   with d the destination's, s the source's value and M the samples' maximum,
   and keep the destination's fourth sample. */
#define PLAT_PASTE_COPY 0x320u          /* plain copy (also written 800) */
#define PLAT_PASTE_SOURCE_REGION 0x30u  /* only source pixels inside its region */
#define PLAT_PASTE_LIGHTEN 0x300u       /* max(d, s) */
#define PLAT_PASTE_SCREEN 0x601u        /* d + s - d x s / M */
#define PLAT_PASTE_AVERAGE 0x900u       /* (d + s + 1) / 2 */
#define PLAT_PASTE_SCREEN_LAYER 0x1611u /* d + s - d x s / M, as 0x601 */
FX_EXPORT int FX_API PlatPasteBitmap(BitmapRecord *destination, int32_t destinationLeft,
                                     int32_t destinationTop, int32_t width, int32_t height,
                                     const BitmapRecord *source, int32_t sourceLeft,
                                     int32_t sourceTop, uint32_t operation);

/* Turns the bitmap in place into 8-bit grey (colour order 2): same size,
   view and region; each pixel's level as the row access's grey mode reads
   it ((2R + 5G + B) / 8, 16-bit samples by their high byte, palette pixels
   their entry's grey). Already 8-bit grey: unchanged. bitsPerPixel 8 only,
   else PLAT_ERR_UNSUPPORTED. On failure the bitmap is as it was. */
FX_EXPORT int FX_API PlatConvertToGray(BitmapRecord *bitmap, int32_t bitsPerPixel);

/* ---- Regions ----------------------------------------------------------- */

/* How a new shape combines with the region already attached. */
#define PLAT_REGION_SET 1
#define PLAT_REGION_AND 2
#define PLAT_REGION_OR 3
#define PLAT_REGION_XOR 4
#define PLAT_REGION_DIFF 5

/* The transformation argument is reserved and must be null. Coordinates
   are those of the current view; shapes are clipped to the bitmap. */
FX_EXPORT int FX_API PlatSetRegionRect(BitmapRecord *bitmap, const void *transformation,
                                       const RECT *rect, int32_t mode);
/* The ellipse inscribed in rect (pixel centres inside it). */
FX_EXPORT int FX_API PlatSetRegionEllipse(BitmapRecord *bitmap, const void *transformation,
                                          const RECT *rect, int32_t mode);
/* Even-odd filled polygon (pixel centres inside it). */
FX_EXPORT int FX_API PlatSetRegionPolygon(BitmapRecord *bitmap, const void *transformation,
                                          const POINT *points, int32_t count, int32_t mode);
/* width x height bytes, nonzero inside. */
FX_EXPORT int FX_API PlatSetRegionMask(BitmapRecord *bitmap, const void *transformation,
                                       const uint8_t *mask, size_t bytesPerLine, int32_t mode);
FX_EXPORT int FX_API PlatFreeRegion(BitmapRecord *bitmap);
FX_EXPORT int FX_API PlatBitmapHasRegion(const BitmapRecord *bitmap);
/* Bounds of the region (empty: 0, 0, 0, 0), or the whole bitmap without one. */
FX_EXPORT int FX_API PlatGetRegionBounds(const BitmapRecord *bitmap, const void *transformation,
                                         RECT *rect);
FX_EXPORT int FX_API PlatGetProcessingRect(const BitmapRecord *bitmap,
                                           const void *transformation, RECT *rect);
/* Nonzero when view pixel (x, y) is inside the region (always without one). */
FX_EXPORT int FX_API PlatRegionContains(const BitmapRecord *bitmap, int32_t x, int32_t y);

/* Region handles: a copy of a region kept apart from the bitmap, in view
   coordinates, that may reach past the bitmap. Handles are platform
   objects in the memory account; PlatReleaseHandle(PLAT_HANDLE_REGION, h)
   ends a handle's use and PlatDeleteObject(h) frees it. The transformation
   arguments are reserved and must be null. */
typedef struct PlatRegionObject *PlatRegionHandle;
#define PLAT_HANDLE_REGION 3

/* A copy of the attached region, including any part a move took outside
   the bitmap. Without a region the handle stands for the whole plane:
   setting it back (mode 1) leaves no region. */
FX_EXPORT int FX_API PlatGetRegionHandle(BitmapRecord *bitmap, const void *transformation,
                                         PlatRegionHandle *handle);
/* Moves the region by dx columns and dy rows of the view. The part that
   leaves the bitmap is kept (a later handle holds it, a move back restores
   the region exactly); puts, bounds and masks see only the part inside.
   Without a region: nothing to move, RC_SUCCESS. */
FX_EXPORT int FX_API PlatOffsetRegion(BitmapRecord *bitmap, const void *transformation,
                                      int32_t dx, int32_t dy);
/* mode 1: the handle's region, clipped to the bitmap, replaces the region;
   mode 0: the region becomes its intersection with the handle's (attached
   as it is when there is none). Other modes: PLAT_ERR_INVALID_ARGUMENT; a
   released handle: PLAT_ERR_BAD_STATE. */
FX_EXPORT int FX_API PlatSetRegionHandle(BitmapRecord *bitmap, const void *transformation,
                                         PlatRegionHandle handle, int32_t mode);
/* kind PLAT_HANDLE_REGION only; a null handle is RC_SUCCESS. */
FX_EXPORT int FX_API PlatReleaseHandle(int32_t kind, PlatRegionHandle handle);
/* Frees a platform object (a region handle, a pen, a brush); null is
   RC_SUCCESS. An object still selected into a device context is refused
   with PLAT_ERR_BAD_STATE and stays; a pointer that is no live object gives
   PLAT_ERR_INVALID_ARGUMENT. */
FX_EXPORT int FX_API PlatDeleteObject(void *object);

/* ---- Progress ---------------------------------------------------------- */

/* Called with a percentage; anything but RC_SUCCESS asks the running
   effect to stop, and the effect returns that value. One per thread. */
typedef int(FX_API *PlatStatusCallback)(int32_t percent, void *user);

FX_EXPORT int FX_API PlatExchangeStatusCallback(PlatStatusCallback callback, void *user,
                                                PlatStatusCallback *oldCallback,
                                                void **oldUser);
/* block: 32 bytes of the caller's. */
FX_EXPORT int FX_API PlatProgressInit(void *block);
FX_EXPORT int FX_API PlatProgressReport(void *block, int32_t percent);
FX_EXPORT int FX_API PlatSignalUnchanged(void);

/* ---- Row access -------------------------------------------------------- */

typedef struct PlatRowAccess *RowContext;

/* Row modes. 2 is the normal mode: rows in the bitmap's own layout (see
   "Pixels"). Bit 0x10 gives one 8-bit grey sample per pixel of any depth
   (colour: (2R + 5G + B) / 8 of the samples, 16-bit samples by their high
   byte, palette pixels their entry's grey); bit 0x100 one 16-bit grey
   sample (8-bit levels x 257). A grey put writes the level into blue, green
   and red (palette: the nearest entry) and keeps a fourth sample. Both bits
   together: PLAT_ERR_INVALID_ARGUMENT. Bit 0x80 and all other bits are
   accepted and change nothing. */
#define PLAT_ROW_NORMAL 2
#define PLAT_ROW_GREY8 0x10
#define PLAT_ROW_GREY16 0x100

FX_EXPORT int FX_API PlatRowBegin(BitmapRecord *bitmap, RowContext *context, int32_t mode);
FX_EXPORT int32_t FX_API PlatRowPixelStep(RowContext context);
FX_EXPORT int32_t FX_API PlatRowByteCount(RowContext context);
FX_EXPORT int32_t FX_API PlatRowBitsPerSample(RowContext context);
FX_EXPORT void *FX_API PlatRowAllocBuffer(RowContext context);
/* Starts report their first percentage; puts advance the report one row. */
FX_EXPORT int FX_API PlatRowStart(RowContext context);
FX_EXPORT int FX_API PlatRowStartRegion(RowContext context);
FX_EXPORT int FX_API PlatRowStartRange(RowContext context, int32_t firstPercent,
                                       int32_t lastPercent);
FX_EXPORT int FX_API PlatRowStartRegionRange(RowContext context, int32_t firstPercent,
                                             int32_t lastPercent);
FX_EXPORT int FX_API PlatRowStartRectRange(RowContext context, int32_t firstPercent,
                                           int32_t lastPercent, const RECT *rect);
FX_EXPORT int FX_API PlatRowStartRect(RowContext context, const RECT *rect);
FX_EXPORT int FX_API PlatRowGet(RowContext context, void *buffer, int32_t row, int32_t reserved1,
                                int32_t reserved2);
FX_EXPORT int FX_API PlatRowPut(RowContext context, const void *buffer, int32_t row,
                                int32_t reserved1, int32_t reserved2);
/* Counts count rows of a started access as done, as that many puts would
   for progress (the callback hears the same reports), writing nothing.
   Returns the first callback result other than RC_SUCCESS, else RC_SUCCESS
   (also on an access never started). count < 0: PLAT_ERR_INVALID_ARGUMENT. */
FX_EXPORT int FX_API PlatRowSkip(RowContext context, int32_t count);
FX_EXPORT int FX_API PlatRowEnd(RowContext context);

/* ---- Memory ------------------------------------------------------------ */

/* count x elementSize bytes (contents undefined), or null; an overflowing
   size gives null. */
FX_EXPORT void *FX_API PlatAllocMemory(size_t count, size_t elementSize, int32_t line,
                                       const char *file);
FX_EXPORT void FX_API PlatFreeMemory(void *block, int32_t line, const char *file);
/* A block from PlatAllocMemory made bytes long, its first bytes kept (a large
   block's pages are moved, not copied); the new address, or null with the
   block as it was and still the caller's. bytes 0 gives null. */
FX_EXPORT void *FX_API PlatResizeMemory(void *block, size_t bytes);
FX_EXPORT void FX_API PlatFillMemory(void *block, int32_t value, size_t count);
FX_EXPORT void FX_API PlatCopyMemory(void *destination, const void *source, size_t count);

/* ---- Image helper operations ------------------------------------------ */

/* The whole-bitmap image operations below read the whole bitmap (in its
   current view) and write only inside an attached region. */

/* Adds grain: every pixel gets one offset n, uniform in -a .. a with
   a = amount x M / 1000 (M the row samples' maximum, 255 or 65535), on each
   colour or grey sample, clamped; a fourth sample is kept. n comes from a
   hash of the pixel's view position and the amount: the same call gives the
   same grain, and PlatRand is neither drawn from nor reseeded. amount 0..1000
   (0 changes nothing), else PLAT_ERR_INVALID_ARGUMENT; mode 0 only, else
   PLAT_ERR_UNSUPPORTED. */
FX_EXPORT int FX_API PlatAddNoise(BitmapRecord *bitmap, uint32_t amount, int32_t mode);

/* The three functional light models over a FunctionalLightParams record
   (fx/light.h, which gives its fields and the weights): 1 a point light, 2 a
   directional light, 3 a spot. Each works on the bitmap in its current
   view over the processing rectangle, puts honouring a region, progress
   0..100 over the rectangle's rows. Null bitmap or record RC_NULL_ARGUMENT,
   record size RC_WRONG_STRUCT_SIZE, a field out of range RC_BAD_PARAMETER,
   all before anything changes. */
struct FunctionalLightParams;
FX_EXPORT int FX_API PlatFunctionalLight1(BitmapRecord *bitmap, const struct FunctionalLightParams *params);
FX_EXPORT int FX_API PlatFunctionalLight2(BitmapRecord *bitmap, const struct FunctionalLightParams *params);
FX_EXPORT int FX_API PlatFunctionalLight3(BitmapRecord *bitmap, const struct FunctionalLightParams *params);

/* ordered[j] = ring[(centre + j - count / 2) mod count]. */
FX_EXPORT void FX_API PlatOrderRowRing(void *const *ring, void **ordered, int32_t count,
                                       int32_t centre);
/* The same order for the window slides: window[j] is the ring row j - count / 2
   rows from the centre row, the centre at count / 2. */
FX_EXPORT void FX_API PlatOrderRowWindow(void *const *ring, void **window, int32_t count,
                                         int32_t centre);
/* fine[i] for i = 0 .. count - 1: wave[i / 10] and wave[i / 10 + 1] mixed by
   the weights trunc((1 - f) * 10) and trunc(f * 10), f = i / 10.0 - i / 10,
   divided by their sum (9 or 10). Reads wave[0 .. (count - 1) / 10 + 1];
   windowRows does not change the result; nothing for count <= 0 or a null
   table. */
FX_EXPORT void FX_API PlatExpandTable10(double *fine, const double *wave, int32_t count, int32_t windowRows);
/* Window histograms of one channel, for sliding minimum and maximum filters.
   8-bit: 256 counters, one per level. 16-bit: 256 tables of
   PLAT_HISTOGRAM16_TABLE counters, table h counting in entry l the samples
   h x 256 + l and in entry 256 every sample whose high byte is h.

   PlatInitWindowHistogram clears the histogram and counts the window of
   pixel x = (sampleIndex - channel) / step: the samples `channel` (of `step`
   per pixel) of all `rows` rows of the window table, columns x - before ..
   x + after - 1 clamped to 0 .. width - 1; an edge column that clamping
   repeats is counted once with its multiplicity, so the cost is rows x
   min(before + after, width). The sliding filters pass before = (N - 1) / 2,
   after = N / 2 + 1, rows = N and area = N x N, which must equal rows x
   (before + after). Bad arguments: RC_NULL_ARGUMENT (a null table, row or
   histogram) or PLAT_ERR_INVALID_ARGUMENT, the histogram untouched. */
#define PLAT_HISTOGRAM16_TABLE 257
FX_EXPORT int FX_API PlatInitWindowHistogram(const void *const *window, int32_t sampleIndex,
                                             uint64_t *histogram, uint32_t before,
                                             uint32_t after, uint32_t rows, uint64_t area,
                                             int32_t width, int32_t channel, int32_t step);
FX_EXPORT int FX_API PlatInitWindowHistogram16(const void *const *window, int32_t sampleIndex,
                                               uint64_t *histogram, uint32_t before,
                                               uint32_t after, uint32_t rows, uint64_t area,
                                               int32_t width, int32_t channel, int32_t step);
/* The highest / lowest occupied level; -1 for an empty (or null) histogram. */
FX_EXPORT int32_t FX_API PlatHistogramMax(const uint64_t *histogram);
FX_EXPORT int32_t FX_API PlatHistogramMin(const uint64_t *histogram);
FX_EXPORT int32_t FX_API PlatHistogramMax16(const uint64_t *histogram);
FX_EXPORT int32_t FX_API PlatHistogramMin16(const uint64_t *histogram);
/* The extreme after one step of the window: old is the extreme before it,
   candidate the larger (Max) / smaller (Min) of old and every sample that
   entered, left nonzero when a sample equal to old left. Returns the
   candidate, unless left is set and candidate == old: then old while its
   level is still occupied, else the next occupied level searched from old
   downwards (Max) / upwards (Min), which is the exact extreme. */
FX_EXPORT int32_t FX_API PlatHistogramRescanMax(const uint64_t *histogram, int32_t old,
                                                int32_t candidate, int32_t left);
FX_EXPORT int32_t FX_API PlatHistogramRescanMin(const uint64_t *histogram, int32_t old,
                                                int32_t candidate, int32_t left);
FX_EXPORT int32_t FX_API PlatHistogramRescanMax16(const uint64_t *histogram, int32_t old,
                                                  int32_t candidate, int32_t left);
FX_EXPORT int32_t FX_API PlatHistogramRescanMin16(const uint64_t *histogram, int32_t old,
                                                  int32_t candidate, int32_t left);

/* One pixel of colour 0x00BBGGRR at 8 or 16 bits per sample: blue, green,
   red, or one grey sample (2R + 5G + B) / 8 for pixel step 1. 16-bit samples
   are the 8-bit values x 257. */
FX_EXPORT int FX_API PlatColorToSamples(void *buffer, uint32_t colour, int32_t bitsPerSample,
                                        int32_t pixelStep);
/* table[fx][fy]: weights of (x, y), (x+1, y), (x, y+1), (x+1, y+1) for
   offsets in hundredths, summing to 10000. */
FX_EXPORT void FX_API PlatInitBilinearTable(int32_t (*table)[101][4]);
/* Box mean over (2 size + 1)^2 pixels, edge rows and columns repeated,
   rounded; size 0 changes nothing, 0..65535 (else PLAT_ERR_INVALID_ARGUMENT).
   Reads the whole bitmap, writes only inside an attached region; a fourth
   sample keeps its value. */
FX_EXPORT int FX_API PlatTextureFilter(BitmapRecord *bitmap, int32_t size);

/* Every sample (all samples of a pixel) becomes the maximum (step A) or the
   minimum (step B) of its channel over the (2 size + 1) square around it,
   edges repeated; size 0 changes nothing, a negative size is
   PLAT_ERR_INVALID_ARGUMENT. Reads the whole bitmap, writes only inside its
   region. */
FX_EXPORT int FX_API PlatColoredPencilStepA(BitmapRecord *bitmap, int32_t size);
FX_EXPORT int FX_API PlatColoredPencilStepB(BitmapRecord *bitmap, int32_t size);
/* Smears the bitmap along a direction: angle in hundredths of a degree,
   counter-clockwise from +x with y up (4500 runs to the upper right). With
   L = |length| (capped at twice the longer side, which changes nothing),
   each pixel becomes the rounded mean of the positions -(L - 1) / 2 .. L / 2
   on the digital line through it: one pixel per column with row offset
   round((x + k) t) - round(x t), t = -tan(angle), when |cos| >= |sin|, else
   one pixel per row with t = -cot(angle). Positions off the bitmap are
   skipped; L <= 1 changes nothing. Colour samples only (a fourth sample is
   kept); mode must be 1, else PLAT_ERR_UNSUPPORTED. Writes only inside the
   region. */
FX_EXPORT int FX_API PlatDirectionalBlur(BitmapRecord *bitmap, int32_t length, int32_t angle,
                                         int32_t mode);
/* Fills 2r + 1 weights, r = trunc(3 sigma): entry l is
   round(1000 exp(-(r - l)^2 / (2 sigma^2))), mirrored about the centre r,
   which weighs 1000. Returns the total weight, or -1 for a null kernel, a
   sigma not finite or <= 0, or r > 32767. */
FX_EXPORT int32_t FX_API PlatMakeGaussKernel(uint16_t *kernel, double sigma);

/* ---- Workers ----------------------------------------------------------- */

/* How many threads compute an effect's rows for calls made on this thread:
   1..256, 1 until set (the rows are then computed on the calling thread and
   no thread is started). With more, effects whose rows do not depend on one
   another compute them on a pool of count - 1 workers and the calling
   thread; the calling thread still reads and puts every row, in ascending
   order, so progress, cancel, regions, the memory account and the output
   are those of a call with one thread. The pool is started on the first
   such call, reused by later calls from any thread, and ends with the
   library. A count outside 1..256 gives RC_VALUE_OUT_OF_RANGE and keeps the
   setting. */
FX_EXPORT int FX_API PlatSetWorkerThreads(int32_t count);
FX_EXPORT int32_t FX_API PlatGetWorkerThreads(void);

/* ---- Random numbers and clocks ----------------------------------------- */

/* The classic C runtime generator, per thread: 0..32767, state 1 until seeded. */
FX_EXPORT int FX_API PlatRand(void);
FX_EXPORT void FX_API PlatSrand(uint32_t seed);
/* Milliseconds since an arbitrary start, and seconds since 1970. */
FX_EXPORT uint32_t FX_API PlatTickCount(void);
FX_EXPORT int64_t FX_API PlatCalendarTime(void);
/* Pin a clock to a fixed value (pinned nonzero) or let it run again. */
FX_EXPORT void FX_API PlatPinTickCount(int pinned, uint32_t milliseconds);
FX_EXPORT void FX_API PlatPinCalendarTime(int pinned, int64_t seconds);

#ifdef __cplusplus
}
#endif

#endif /* FX_PLATFORM_H */
