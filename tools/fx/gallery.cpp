// The gallery: each catalog effect with its defaults, a contact sheet with
// each name under its tile, and an index.html with the command lines.
#include "gallery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "bitmap.h"
#include "catalog/catalog.h"
#include "font.h"
#include "fx/fx.h"
#include "testcard.h"

namespace fxcli {
namespace {

// The card's size, the tile box on the sheet, and the pins every run gets
// so that the command lines in index.html give the same pictures.
constexpr int32_t kCardWidth = 320, kCardHeight = 240;
constexpr int32_t kColumns = 5, kPad = 10, kLabelScale = 2;
// 7 font rows at scale 2 plus 8 spare pixels make 22. ContactSheet starts the text 5 pixels below
// the box, which leaves 3 under it.
constexpr int32_t kLabelHeight = kGlyphHeight * kLabelScale + 8;
constexpr uint32_t kSeed = 1;
constexpr int64_t kClock = 1700000000;
constexpr uint32_t kTicks = 100000;
// The same grey as the page background #282828 in WriteIndex (hex 28 is 40).
constexpr uint8_t kBackground = 40;
constexpr uint8_t kLabelColour[3] = {235, 235, 235};
constexpr uint8_t kWarnColour[3] = {255, 80, 60};

// Creates the path one prefix at a time: "a/b" makes "a", then "a/b". An empty path makes nothing
// and fails at the final stat.
bool MakeDirectories(const std::string &dir) {
    // Starting at 1 keeps the leading slash of an absolute path from giving an empty prefix.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        const std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the result has to be
    // checked for being a directory.
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeCard(Image *card) {
    BitmapRecord bitmap;
    int rc = FxMakeTestCard(&bitmap, kCardWidth, kCardHeight, 24, -1);
    if (rc == RC_SUCCESS) rc = BitmapToImage(&bitmap, Image{}, card);
    // Reached after a failure as well, so the bitmap is released on both paths.
    PlatFreeBitmap(&bitmap);
    return rc;
}

// An 8-bit RGB copy scaled by area averaging to fit a box, aspect kept.
Image Thumbnail(const Image &source, int32_t boxWidth, int32_t boxHeight) {
    Image rgb = source;
    ConvertDepth(&rgb, 8);
    // The 1.0 keeps a small picture at its own size. A 640 x 480 source in a 320 x 240 box gets
    // 0.5.
    const double scale = std::min({1.0, double(boxWidth) / rgb.width, double(boxHeight) / rgb.height});
    Image t;
    // A very flat or narrow picture would round down to zero: 1000 x 1 in a box 320 wide has scale
    // 0.32 and a height of 0 without the floor of 1.
    t.width = std::max<int32_t>(1, static_cast<int32_t>(rgb.width * scale));
    t.height = std::max<int32_t>(1, static_cast<int32_t>(rgb.height * scale));
    t.channels = 3;
    t.samples.assign(size_t(t.width) * size_t(t.height) * 3, 0);
    const size_t c = size_t(rgb.channels);
    for (int32_t y = 0; y < t.height; ++y) {
        // Source rows y0 up to but not including y1 feed output row y. With 5 rows shrunk to 2,
        // row 0 takes rows 0 and 1, and row 1 takes rows 2 to 4. The product is formed in 64 bits
        // so that it cannot overflow.
        const int32_t y0 = int32_t(int64_t(y) * rgb.height / t.height);
        // At least one source row is taken, as with the columns below, so n is not zero in the
        // division.
        const int32_t y1 = std::max(y0 + 1, int32_t(int64_t(y + 1) * rgb.height / t.height));
        for (int32_t x = 0; x < t.width; ++x) {
            const int32_t x0 = int32_t(int64_t(x) * rgb.width / t.width);
            const int32_t x1 = std::max(x0 + 1, int32_t(int64_t(x + 1) * rgb.width / t.width));
            uint64_t sum[3] = {}, n = 0;
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx, ++n) {
                    const uint16_t *p = rgb.samples.data() + (size_t(sy) * size_t(rgb.width) + size_t(sx)) * c;
                    // Grey sources repeat their first sample in all three channels; an alpha
                    // sample is left out of the sum.
                    for (int k = 0; k < 3; ++k) sum[k] += p[c >= 3 ? k : 0];
                }
            for (int k = 0; k < 3; ++k)
                t.samples[(size_t(y) * size_t(t.width) + size_t(x)) * 3 + size_t(k)] = uint16_t(sum[k] / n);
        }
    }
    return t;
}

// One picture of the gallery, used by both the sheet and the index. An empty problem means the run
// went well; otherwise it is a short word shown beside the name in the warning colour.
struct Tile {
    std::string name, file, command, problem;
    Image picture;
};

// Lays the tiles out row by row, each picture centred in its box with the label below. tiles must
// not be empty, because the column count is a divisor; RunGallery puts the input in first.
Image ContactSheet(const std::vector<Tile> &tiles, int32_t boxWidth, int32_t boxHeight) {
    const int32_t columns = std::min<int32_t>(kColumns, int32_t(tiles.size()));
    // Division rounded up: 7 tiles in 5 columns give (7 + 4) / 5 = 2 rows.
    const int32_t rows = (int32_t(tiles.size()) + columns - 1) / columns;
    const int32_t cellWidth = boxWidth + kPad, cellHeight = boxHeight + kLabelHeight + kPad;
    Image sheet;
    sheet.width = columns * cellWidth + kPad;
    sheet.height = rows * cellHeight + kPad;
    sheet.channels = 3;
    sheet.samples.assign(size_t(sheet.width) * size_t(sheet.height) * 3, kBackground);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int32_t left = kPad + int32_t(i % size_t(columns)) * cellWidth;
        const int32_t top = kPad + int32_t(i / size_t(columns)) * cellHeight;
        const Image t = Thumbnail(tiles[i].picture, boxWidth, boxHeight);
        const int32_t ox = left + (boxWidth - t.width) / 2, oy = top + (boxHeight - t.height) / 2;
        for (int32_t y = 0; y < t.height; ++y)
            for (int32_t x = 0; x < t.width; ++x)
                for (size_t k = 0; k < 3; ++k)
                    sheet.samples[(size_t(oy + y) * size_t(sheet.width) + size_t(ox + x)) * 3 + k] =
                        t.samples[(size_t(y) * size_t(t.width) + size_t(x)) * 3 + k];
        std::string label = tiles[i].name;
        if (!tiles[i].problem.empty()) label += " (" + tiles[i].problem + ")";
        // A character takes (5 + 1) * 2 = 12 pixels, so a box 320 wide holds 26. Longer labels are
        // cut there to stay out of the next tile.
        const int32_t maxChars = boxWidth / ((kGlyphWidth + 1) * kLabelScale);
        if (int32_t(label.size()) > maxChars) label.resize(size_t(maxChars));
        const int32_t tx = left + (boxWidth - TextWidth(label, kLabelScale)) / 2;
        DrawText(&sheet, tx, top + boxHeight + 5, label, kLabelScale,
                 tiles[i].problem.empty() ? kLabelColour : kWarnColour);
    }
    return sheet;
}

// Escapes character by character, so an ampersand it has written is not escaped again. The result
// fits text and double-quoted attributes, the two places where WriteIndex uses it.
std::string Html(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

bool WriteIndex(const std::string &path, const std::vector<Tile> &tiles) {
    FILE *f = fopen(path.c_str(), "w");
    if (!f) return false;
    // This text is a printf format, hence the doubled percent sign in the style.
    fprintf(f, "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>fx gallery</title>\n"
               "<style>body{font-family:sans-serif;background:#282828;color:#eee}"
               "figure{display:inline-block;margin:8px;vertical-align:top;width:340px}"
               "img{max-width:320px;max-height:240px}code{font-size:11px;color:#bdf;word-break:break-all}"
               ".bad{color:#f64}</style></head><body>\n<h1>fx gallery</h1>\n"
               "<p><img src=\"contact-sheet.png\" alt=\"contact sheet\" style=\"max-width:100%%;max-height:none\"></p>\n");
    for (const Tile &t : tiles) {
        // The strings Html returns live until the end of this statement, long enough for their
        // c_str pointers.
        fprintf(f, "<figure><img src=\"%s\" alt=\"%s\"><figcaption><b>%s</b>%s%s%s<br><code>%s</code></figcaption></figure>\n",
                Html(t.file).c_str(), Html(t.name).c_str(), Html(t.name).c_str(),
                t.problem.empty() ? "" : " <span class=\"bad\">", Html(t.problem).c_str(),
                t.problem.empty() ? "" : "</span>", Html(t.command).c_str());
    }
    fprintf(f, "</body></html>\n");
    // fclose writes out what is still buffered, so a full disk may show only here.
    return fclose(f) == 0;
}

} // namespace

// Effects that fail or change nothing are marked and the run goes on, ending with kExitEffect. A
// file error or a cancel returns at once and leaves the files written so far.
int RunGallery(const std::string &dir, const std::string &imagePath, const RunOptions &given) {
    if (!MakeDirectories(dir)) {
        fprintf(stderr, "fx: %s: cannot make the directory\n", dir.c_str());
        return kExitFile;
    }
    Image input;
    std::string message;
    if (imagePath.empty()) {
        if (const int rc = MakeCard(&input); rc != RC_SUCCESS) {
            fprintf(stderr, "fx: cannot make the test card (code %d)\n", rc);
            return kExitEffect;
        }
    } else if (!ReadImage(imagePath, given.maxPixels, &input, &message)) {
        fprintf(stderr, "fx: %s\n", message.c_str());
        return kExitFile;
    }
    // A copy, because the caller's options are const and the seed must be the one printed in the
    // commands.
    RunOptions options = given;
    options.seedSet = true;
    options.seed = kSeed;
    // Both clocks are pinned before the first effect runs, with the values that go into the
    // command lines.
    PlatPinCalendarTime(1, kClock);
    PlatPinTickCount(1, kTicks);
    const std::string pins = " --seed " + std::to_string(kSeed) + " --clock " + std::to_string(kClock) +
                             " --ticks " + std::to_string(kTicks);

    std::vector<Tile> tiles;
    // The input is tile 0, and input.png is written because the command lines read it.
    tiles.push_back({"input", "input.png", "the input", "", input});
    if (!WriteImageAtomically(dir + "/input.png", input, options.quality, &message)) {
        fprintf(stderr, "fx: %s\n", message.c_str());
        return kExitFile;
    }
    int status = kExitOk;
    for (const fx::catalog::Effect *e : fx::catalog::Effects()) {
        // The picture starts as a copy of the input, to be replaced by ApplyEffect.
        Tile tile{e->name, std::string(e->name) + ".png", "fx" + pins + " " + std::string(e->name) + " input.png " + e->name + ".png",
                  "", input};
        const int rc = ApplyEffect(*e, EffectArgs{}, options, input, e->name, &tile.picture, &message);
        if (rc == kExitCancelled) {
            fprintf(stderr, "fx: gallery cancelled\n");
            return kExitCancelled;
        }
        if (rc != kExitOk) {
            tile.problem = "failed";
            fprintf(stderr, "fx: gallery: %s\n", message.c_str());
            status = kExitEffect;
        } else if (tile.picture.samples == input.samples) {
            // Every effect's defaults must show something.
            tile.problem = "unchanged";
            fprintf(stderr, "fx: gallery: %s left the picture unchanged\n", e->name);
            status = kExitEffect;
        }
        // Written for failed and unchanged effects too, since index.html links a file for each
        // tile.
        if (!WriteImageAtomically(dir + "/" + tile.file, tile.picture, options.quality, &message)) {
            fprintf(stderr, "fx: %s\n", message.c_str());
            return kExitFile;
        }
        tiles.push_back(std::move(tile));
    }
    const Image sheet = ContactSheet(tiles, kCardWidth, kCardHeight);
    const std::string sheetPath = dir + "/contact-sheet.png";
    if (!WriteImageAtomically(sheetPath, sheet, options.quality, &message)) {
        fprintf(stderr, "fx: %s\n", message.c_str());
        return kExitFile;
    }
    if (!WriteIndex(dir + "/index.html", tiles)) {
        fprintf(stderr, "fx: %s/index.html: cannot write\n", dir.c_str());
        return kExitFile;
    }
    // One less than the tiles, as the input is not an effect.
    printf("gallery: %zu effects in %s/\ncontact sheet: %s\nindex: %s/index.html\n", tiles.size() - 1, dir.c_str(),
           sheetPath.c_str(), dir.c_str());
    return status;
}

} // namespace fxcli
