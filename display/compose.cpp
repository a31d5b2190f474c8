#include "display/compose.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>

#include "display/glyphs.h"

namespace morvalix {
namespace {

// The picture is made one band at a time: the 16 pixel rows of one text row.
// For each pixel the page's colour number becomes the colour shown (0 the
// background colour, 1-7 themselves); where a glyph stroke lies, the cell's
// text colour replaces it (the text layer has no background colour: its
// colour 0 is black).
//
// Every loop over a pixel row is plain arithmetic, without branches or
// look-ups that depend on a pixel, so that the compiler turns it into vector
// code for whatever processor it builds for.

constexpr int kBandRows = kCellHeight;

// The eight pixels of a glyph byte, leftmost (the top bit) first: 0xFF where
// a stroke lies. One look-up covers a whole cell's pixel row.
using Spread = std::array<std::array<std::uint8_t, kCellWidth>, 256>;
constexpr Spread makeSpread() {
  Spread spread{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < kCellWidth; ++x) {
      spread[static_cast<std::size_t>(bits)][static_cast<std::size_t>(x)] = (bits << x) & 0x80 ? 0xFF : 0;
    }
  }
  return spread;
}
constexpr Spread kSpread = makeSpread();

// The glyphs met so far, each half already spread: a cell's
// pixel row is then one look-up. The lesson's screens repeat few characters,
// and finding a glyph in the font table costs more than drawing the cell.
class GlyphCache {
 public:
  struct Entry {
    char32_t ch;
    // Left and right half: false where the fonts lack the character, and
    // for the right half of a single-width glyph.
    bool shows[2];
    std::uint64_t half[2][kCellHeight];
  };
  // The entries (66 KiB) are filled only as characters come: an entry is
  // read only once its character has been stored in it.
  GlyphCache() {
    for (Entry& entry : entries_) entry.ch = 0xFFFFFFFF;
  }
  const Entry& find(char32_t ch) {
    Entry& entry = entries_[ch & 0xFF];
    if (entry.ch != ch) {
      const std::optional<Glyph> glyph = findGlyph(ch);
      const bool wide = glyph && glyph->width == 16;
      entry.ch = ch;
      entry.shows[0] = glyph.has_value();
      entry.shows[1] = wide;
      for (int h = 0; h < 2; ++h) {
        for (int gy = 0; gy < kCellHeight; ++gy) {
          std::uint64_t pixels = 0;
          if (entry.shows[h]) std::memcpy(&pixels, kSpread[glyph->rows[gy * (wide ? 2 : 1) + h]].data(), kCellWidth);
          entry.half[h][gy] = pixels;
        }
      }
    }
    return entry;
  }

 private:
  std::array<Entry, 256> entries_;
};

// The strokes of one text row, pixel by pixel: 0 where none lies, else the
// ink of the stroke's cell with bit 3 set (ink 0, black, is a stroke too).
struct BandStrokes {
  std::uint8_t ink[kBandRows][kPageWidth];
};

constexpr std::uint8_t kStroke = 8;
// The spread rows of a cell that shows no strokes.
constexpr std::uint64_t kNoStrokes[kBandRows] = {};

// The strokes of the cells of columns firstColumn to lastColumn (1-80).
// Every cell writes all its 16 rows, strokes or none, so the band needs no
// clearing and the rows need no test.
void gatherStrokes(const Screen& screen, int textRow, int firstColumn, int lastColumn, GlyphCache& glyphs,
                   BandStrokes& strokes) {
  const std::span<const Cell, kTextColumns> cells = screen.rowCells(textRow);
  for (int column = firstColumn - 1; column < lastColumn; ++column) {
    const std::uint64_t* rows = kNoStrokes;
    std::uint64_t ink = 0;
    const Cell& cell = cells[static_cast<std::size_t>(column)];
    if (cell.part != Cell::Part::Empty) {
      const GlyphCache::Entry& glyph = glyphs.find(cell.ch);
      const int half = cell.part == Cell::Part::RightHalf ? 1 : 0;
      if (glyph.shows[half]) {
        rows = glyph.half[half];
        // The ink in all eight bytes; a spread glyph row keeps it where its
        // strokes lie.
        ink = ((cell.color & 7) | kStroke) * 0x0101010101010101u;
      }
    }
    std::uint8_t* out = &strokes.ink[0][column * kCellWidth];
#pragma GCC unroll 16
    for (int gy = 0; gy < kBandRows; ++gy) {
      const std::uint64_t pixels = rows[gy] & ink;
      std::memcpy(out + gy * kPageWidth, &pixels, kCellWidth);
    }
  }
}

// The colour number shown at a pixel of page colour `k` and stroke `stroke`
// (BandStrokes): the page's colour (0 in the background colour), or where a
// stroke lies the stroke's ink.
// Inlined in both loops also where the page is built for size.
[[gnu::always_inline]] inline std::uint8_t shownColor(std::uint8_t k, std::uint8_t stroke, std::uint8_t background) {
  // The one pixel primitive stores colours 0-7 only.
  const auto below = static_cast<std::uint8_t>(k | (background & -static_cast<int>(k == 0)));
  return static_cast<std::uint8_t>((below & -static_cast<int>(stroke == 0)) | (stroke & 7));
}

// The colour numbers shown at `width` pixels of one pixel row, from the
// page pixels `page` and their strokes.
void shownRow(const std::uint8_t* page, const std::uint8_t* strokes, std::uint8_t background, int width,
              std::uint8_t* colors) {
  // Made in a row of its own, which the page and the strokes cannot be: the
  // compiler need not allow for each store changing what it reads next.
  std::uint8_t shown[kPageWidth];
  for (int x = 0; x < width; ++x) shown[x] = shownColor(page[x], strokes[x], background);
  std::memcpy(colors, shown, static_cast<std::size_t>(width));
}

}  // namespace

void composeColors(const Screen& screen, std::uint8_t* colors) {
  composeColorArea(screen, kWholeScreen, colors);
}

namespace {

// `area` within the screen's 25 x 80 cells (possibly empty).
Screen::ChangedArea onScreen(Screen::ChangedArea area) {
  area.first = std::max(area.first, 1);
  area.last = std::min(area.last, kTextRows);
  area.firstColumn = std::max(area.firstColumn, 1);
  area.lastColumn = std::min(area.lastColumn, kTextColumns);
  return area.firstColumn > area.lastColumn ? Screen::ChangedArea{} : area;
}

// Calls row(offset, page, ink, background, width) for each pixel row of the
// cells of `area`: `offset` is the area's first pixel of the row in the
// picture, `page` the page pixels from there, `ink` their strokes
// (BandStrokes), `width` the area's width in pixels.
template <typename Row>
void forEachPixelRow(const Screen& screen, Screen::ChangedArea area, Row row) {
  area = onScreen(area);
  if (area.empty()) return;
  const auto background = static_cast<std::uint8_t>(screen.backgroundColor() & 7);
  const Page& page = screen.page(screen.displayPage());
  const int left = (area.firstColumn - 1) * kCellWidth;
  const int width = (area.lastColumn - area.firstColumn + 1) * kCellWidth;
  // Kept from picture to picture (the fonts never change, so a glyph spread
  // once stays right): the next picture mostly repeats the characters of the
  // last. Not on the stack: the page's wasm stack is small.
  static thread_local GlyphCache glyphs;
  BandStrokes strokes;
  for (int textRow = area.first; textRow <= area.last; ++textRow) {
    gatherStrokes(screen, textRow, area.firstColumn, area.lastColumn, glyphs, strokes);
    for (int gy = 0; gy < kBandRows; ++gy) {
      const auto offset = static_cast<std::size_t>((textRow - 1) * kBandRows + gy) * kPageWidth + static_cast<std::size_t>(left);
      // Whole rows (a new screen, the first picture) are a loop of a known
      // length, which the compiler makes better vector code of.
      if (width == kPageWidth) {
        row(offset, page.data() + offset, strokes.ink[gy], background, kPageWidth);
      } else {
        row(offset, page.data() + offset, &strokes.ink[gy][left], background, width);
      }
    }
  }
}

}  // namespace

void composeColorArea(const Screen& screen, Screen::ChangedArea area, std::uint8_t* colors) {
  forEachPixelRow(screen, area,
                  [colors](std::size_t offset, const std::uint8_t* page, const std::uint8_t* ink, std::uint8_t background,
                           int width) { shownRow(page, ink, background, width, colors + offset); });
}

void composePixelArea(const Screen& screen, Screen::ChangedArea area, const std::array<std::uint32_t, kColorCount>& palette,
                      std::uint32_t* pixels) {
  // The palette in a copy of its own, which the stores cannot reach.
  std::uint32_t colorPixel[kColorCount];
  std::copy(palette.begin(), palette.end(), colorPixel);
  forEachPixelRow(screen, area,
                  [pixels, &colorPixel](std::size_t offset, const std::uint8_t* page, const std::uint8_t* ink,
                                        std::uint8_t background, int width) {
                    // Straight into `pixels`, not through a row of its own
                    // (the page's memcpy of a pixel row is a call out of the
                    // wasm).
                    std::uint32_t* out = pixels + offset;
                    for (int x = 0; x < width; ++x) out[x] = colorPixel[shownColor(page[x], ink[x], background) & 7];
                  });
}

ColorPicture composeColors(const Screen& screen) {
  ColorPicture colors(kPicturePixels);
  composeColors(screen, colors.data());
  return colors;
}

static_assert(std::endian::native == std::endian::little, "the host formats give the bytes of a pixel in memory");

namespace {

// A byte of a host pixel of colour `k`: full where the colour has every bit
// of the byte's fill `bits`, else empty.
inline std::uint8_t hostByte(std::uint8_t k, std::uint8_t bits) {
  return static_cast<std::uint8_t>(-static_cast<int>((k & bits) == bits));
}

// The host pixels of `count` colours of a row, the bytes filled by the bits
// b0 to b3 (PixelBytes). Inlined, so that a whole row's loop has a known
// length.
[[gnu::always_inline]] inline void hostRow(const std::uint8_t* colors, std::uint32_t* pixels, int count, std::uint8_t b0,
                                           std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  // A copy of the row, which the stores below cannot reach: the compiler
  // need not allow for them changing the colours it reads.
  std::uint8_t row[kPageWidth];
  std::memcpy(row, colors, static_cast<std::size_t>(count));
  auto* out = reinterpret_cast<std::uint8_t*>(pixels);
  for (int x = 0; x < count; ++x) {
    const std::uint8_t k = row[x];
    out[4 * x] = hostByte(k, b0);
    out[4 * x + 1] = hostByte(k, b1);
    out[4 * x + 2] = hostByte(k, b2);
    out[4 * x + 3] = hostByte(k, b3);
  }
}

}  // namespace

std::array<std::uint32_t, kColorCount> hostPalette(PixelBytes format) {
  std::array<std::uint32_t, kColorCount> palette{};
  for (int k = 0; k < kColorCount; ++k) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = hostByte(static_cast<std::uint8_t>(k), format.fill[i]);
    std::memcpy(&palette[static_cast<std::size_t>(k)], bytes, sizeof bytes);
  }
  return palette;
}

void hostPixels(const std::uint8_t* colors, PixelBytes format, std::uint32_t* pixels) {
  hostPixelArea(colors, format, pixels, kWholeScreen);
}

void hostPixelArea(const std::uint8_t* colors, PixelBytes format, std::uint32_t* pixels, Screen::ChangedArea area) {
  area = onScreen(area);
  if (area.empty()) return;
  const int left = (area.firstColumn - 1) * kCellWidth;
  const int width = (area.lastColumn - area.firstColumn + 1) * kCellWidth;
  // Byte by byte, a byte full where the colour has every bit of its fill:
  // GCC vectorises the four interleaved byte streams sixteen pixels at a
  // time, where whole 32-bit pixels go four at a time. (Clang's WebAssembly
  // back end leaves them scalar, as it does every form of this loop in the
  // page, which is built without wasm SIMD.)
  const auto [b0, b1, b2, b3] = format.fill;
  for (int py = (area.first - 1) * kCellHeight; py < area.last * kCellHeight; ++py) {
    const std::size_t at = static_cast<std::size_t>(py) * kPageWidth + static_cast<std::size_t>(left);
    // Whole rows are a loop of a known length, as in forEachPixelRow.
    if (width == kPageWidth) {
      hostRow(colors + at, pixels + at, kPageWidth, b0, b1, b2, b3);
    } else {
      hostRow(colors + at, pixels + at, width, b0, b1, b2, b3);
    }
  }
}

}  // namespace morvalix
