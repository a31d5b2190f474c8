#include "display/compose.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "display/glyphs.h"

namespace morvalix {
namespace {

// The picture is made one band at a time: the 16 pixel rows of one text row.
// For each pixel the page's colour number becomes the colour shown (0 the
// background colour, 1-7 themselves); where a glyph stroke lies, the cell's
// text colour replaces it (the text layer has no background colour: its
// colour 0 is black). Each byte of the 32-bit pixel is then full where the
// shown colour has the bit of that byte's channel.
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

// The glyphs met so far in one picture, each half already spread: a cell's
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

// Every cell writes all its 16 rows, strokes or none, so the band needs no
// clearing and the rows need no test.
void gatherStrokes(const Screen& screen, int textRow, GlyphCache& glyphs, BandStrokes& strokes) {
  const std::span<const Cell, kTextColumns> cells = screen.rowCells(textRow);
  for (int column = 0; column < kTextColumns; ++column) {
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

// The colour number shown at each pixel of one pixel row, with bit 3 set
// in every pixel: the whole-pixel form below fills the bytes that are always
// full from it. `page` is the row's first page pixel.
constexpr std::uint8_t kAlways = 8;

void shownRow(const std::uint8_t* page, const std::uint8_t* strokes, std::uint8_t background,
              std::uint8_t* shown) {
  for (int x = 0; x < kPageWidth; ++x) {
    // The one pixel primitive stores colours 0-7 only.
    const std::uint8_t k = page[x];
    const auto below = static_cast<std::uint8_t>(k | (background & -static_cast<int>(k == 0)));
    shown[x] = static_cast<std::uint8_t>((below & -static_cast<int>(strokes[x] == 0)) | strokes[x] | kAlways);
  }
}

// Colour numbers to pixels, in one of two forms of the same arithmetic:
// each is the form that a compiler turns into fast vector code.
//
// Byte by byte, for formats whose every byte is a whole channel byte, full
// or empty, or always 0 or always 0xFF (both host formats): a byte is full
// where the colour has all the bits of `bit` (bit 0 for a byte always full,
// 16 for one never full, as no shown colour has bit 4). GCC vectorises the four
// interleaved byte streams far better than whole-pixel arithmetic.
struct WholeBytes {
  bool usable = true;
  std::uint8_t bit[4];
};

WholeBytes wholeBytes(const PixelFormat& format) {
  // The masks byte by byte, in the order the bytes of a pixel lie in memory.
  std::uint8_t red[4], green[4], blue[4], always[4];
  std::memcpy(red, &format.red, 4);
  std::memcpy(green, &format.green, 4);
  std::memcpy(blue, &format.blue, 4);
  std::memcpy(always, &format.opaque, 4);
  WholeBytes whole;
  for (int i = 0; i < 4; ++i) {
    const auto channel = static_cast<std::uint8_t>(red[i] | green[i] | blue[i]);
    if (channel != 0) {
      whole.usable = whole.usable && channel == 0xFF && always[i] == 0;
      whole.bit[i] = static_cast<std::uint8_t>((red[i] ? 4 : 0) | (green[i] ? 2 : 0) | (blue[i] ? 1 : 0));
    } else {
      whole.usable = whole.usable && (always[i] == 0 || always[i] == 0xFF);
      whole.bit[i] = always[i] ? 0 : 16;
    }
  }
  return whole;
}

void wholeBytePixels(const std::uint8_t* shown, const WholeBytes& format, std::uint32_t* out) {
  // A copy: the stores below could otherwise reach the format, as far as the
  // compiler knows, and it would read it again at every pixel.
  const WholeBytes f = format;
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  for (int x = 0; x < kPageWidth; ++x) {
    const std::uint8_t k = shown[x];
    bytes[4 * x] = static_cast<std::uint8_t>(-static_cast<int>((k & f.bit[0]) == f.bit[0]));
    bytes[4 * x + 1] = static_cast<std::uint8_t>(-static_cast<int>((k & f.bit[1]) == f.bit[1]));
    bytes[4 * x + 2] = static_cast<std::uint8_t>(-static_cast<int>((k & f.bit[2]) == f.bit[2]));
    bytes[4 * x + 3] = static_cast<std::uint8_t>(-static_cast<int>((k & f.bit[3]) == f.bit[3]));
  }
}

// Whole pixels, for every format: one multiply by `spread` puts each colour
// bit in the bottom bit (after the shift by 2) of every byte of its channel,
// and times 0xFF fills those bytes. Each byte belongs to at most one
// channel, so the copies of the colour never overlap, and no other byte gets
// a bit. A byte always 0xFF that is no channel's, other than the lowest,
// takes bit 3 (always set) the same way, so that it needs no bits added; its
// copy of the colour starts at the top bit of the byte below, which no other
// copy reaches.
// Clang's WebAssembly back end vectorises this and not the byte streams.
struct SpreadPixels {
  std::uint32_t spread = 0, channels = 0, opaque = 0;
  // The filled bytes are the pixel: every channel byte is all channel, and
  // every opaque bit comes from bit 3. Both host formats are so, and leaving
  // out the trimming and the added bits makes the pictures 10-15 % faster
  // in wasm.
  bool filledIsPixel = true;
};

SpreadPixels spreadPixels(const PixelFormat& format) {
  SpreadPixels p{0, format.red | format.green | format.blue, format.opaque};
  const std::uint32_t channelOfBit[3] = {format.blue, format.green, format.red};
  for (int bit = 0; bit < 3; ++bit) {
    for (int byte = 0; byte < 4; ++byte) {
      if ((channelOfBit[bit] >> (8 * byte)) & 0xFF) p.spread |= 1u << (8 * byte + 2 - bit);
    }
  }
  std::uint32_t opaqueLeft = format.opaque;
  for (int byte = 0; byte < 4; ++byte) {
    const std::uint32_t channel = (p.channels >> (8 * byte)) & 0xFF;
    const std::uint32_t always = (format.opaque >> (8 * byte)) & 0xFF;
    p.filledIsPixel = p.filledIsPixel && (channel == 0 || channel == 0xFF);
    // Bit 3 lands in the lowest byte's bit 2 only from a shift of -1.
    if (byte > 0 && channel == 0 && always == 0xFF) {
      p.spread |= 1u << (8 * byte + 2 - 3);
      opaqueLeft &= ~(0xFFu << (8 * byte));
    }
  }
  p.filledIsPixel = p.filledIsPixel && opaqueLeft == 0;
  return p;
}

template <bool kFilledIsPixel>
void spreadPixelRow(const std::uint8_t* shown, const SpreadPixels& format, std::uint32_t* out) {
  const SpreadPixels f = format;
  for (int x = 0; x < kPageWidth; ++x) {
    const std::uint32_t ones = ((shown[x] * f.spread) >> 2) & 0x01010101u;
    const std::uint32_t filled = ones * 0xFFu;
    out[x] = kFilledIsPixel ? filled : (filled & f.channels) | f.opaque;
  }
}

// Clang's WebAssembly back end leaves the byte streams scalar: there the
// whole-pixel form is 2.6 times as fast without wasm SIMD, 6 times with it.
#if defined(__wasm__)
constexpr bool kByteStreamsVectorise = false;
#else
constexpr bool kByteStreamsVectorise = true;
#endif

}  // namespace

void compose(const Screen& screen, std::uint32_t* pixels, PixelFormat format) {
  composeRows(screen, Screen::ChangedRows{1, kTextRows}, pixels, format);
}

void composeRows(const Screen& screen, Screen::ChangedRows rows, std::uint32_t* pixels, PixelFormat format) {
  if (rows.first < 1) rows.first = 1;
  if (rows.last > kTextRows) rows.last = kTextRows;
  if (rows.empty()) return;
  const WholeBytes whole = kByteStreamsVectorise ? wholeBytes(format) : WholeBytes{false, {}};
  const SpreadPixels spread = spreadPixels(format);
  const auto background = static_cast<std::uint8_t>(screen.backgroundColor() & 7);
  const Page& page = screen.page(screen.displayPage());
  // A page that holds no pixels yet shows as colour 0.
  static const std::array<std::uint8_t, kPageWidth> kBlankRow{};
  const bool hasPixels = page.size() >= kPicturePixels;

  // On the heap: the page's wasm stack is small.
  const auto glyphs = std::make_unique<GlyphCache>();
  BandStrokes strokes;
  for (int textRow = rows.first; textRow <= rows.last; ++textRow) {
    gatherStrokes(screen, textRow, *glyphs, strokes);
    for (int gy = 0; gy < kBandRows; ++gy) {
      const auto py = static_cast<std::size_t>((textRow - 1) * kBandRows + gy);
      const std::uint8_t* row = hasPixels ? page.data() + py * kPageWidth : kBlankRow.data();
      std::uint8_t shown[kPageWidth];
      shownRow(row, strokes.ink[gy], background, shown);
      if (whole.usable) {
        wholeBytePixels(shown, whole, pixels + py * kPageWidth);
      } else if (spread.filledIsPixel) {
        spreadPixelRow<true>(shown, spread, pixels + py * kPageWidth);
      } else {
        spreadPixelRow<false>(shown, spread, pixels + py * kPageWidth);
      }
    }
  }
}

std::vector<std::uint32_t> compose(const Screen& screen, PixelFormat format) {
  std::vector<std::uint32_t> pixels(kPicturePixels);
  compose(screen, pixels.data(), format);
  return pixels;
}

}  // namespace morvalix
