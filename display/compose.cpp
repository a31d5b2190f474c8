#include "display/compose.h"

#include <array>
#include <cstring>
#include <optional>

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
// Every loop over a pixel row is plain arithmetic on bytes, without branches
// or look-ups that depend on a pixel, so that the compiler turns it into
// vector code for whatever processor it builds for.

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

// The format byte by byte, in the order the bytes of a pixel lie in memory:
// which bit of the shown colour fills the byte, what it fills, what is
// always set.
struct PixelBytes {
  std::uint8_t bit[4], full[4], always[4];
};

PixelBytes pixelBytes(const PixelFormat& format) {
  std::uint8_t red[4], green[4], blue[4];
  std::memcpy(red, &format.red, 4);
  std::memcpy(green, &format.green, 4);
  std::memcpy(blue, &format.blue, 4);
  PixelBytes bytes;
  for (int i = 0; i < 4; ++i) {
    bytes.bit[i] = static_cast<std::uint8_t>((red[i] ? 4 : 0) | (green[i] ? 2 : 0) | (blue[i] ? 1 : 0));
    bytes.full[i] = static_cast<std::uint8_t>(red[i] | green[i] | blue[i]);
  }
  std::memcpy(bytes.always, &format.opaque, 4);
  return bytes;
}

inline std::uint8_t pixelByte(std::uint8_t shown, std::uint8_t bit, std::uint8_t full, std::uint8_t always) {
  const auto filled = static_cast<std::uint8_t>(-static_cast<int>((shown & bit) != 0));
  return static_cast<std::uint8_t>((filled & full) | always);
}

// The strokes of one text row, pixel by pixel: 0 where none lies, else the
// ink of the stroke's cell with bit 3 set (ink 0, black, is a stroke too).
struct BandStrokes {
  std::uint8_t ink[kBandRows][kPageWidth];
};

constexpr std::uint8_t kStroke = 8;

void gatherStrokes(const Screen& screen, int textRow, BandStrokes& strokes) {
  std::memset(&strokes, 0, sizeof strokes);
  // Both halves of a double-width character look up its glyph once.
  char32_t lastCh = 0xFFFFFFFF;
  std::optional<Glyph> glyph;
  for (int column = 1; column <= kTextColumns; ++column) {
    const Cell& cell = screen.cell(textRow, column);
    if (cell.part == Cell::Part::Empty || cell.ch == U' ' || cell.ch == U'\u3000') continue;
    if (cell.ch != lastCh) {
      glyph = findGlyph(cell.ch);
      lastCh = cell.ch;
    }
    // A character the fonts lack shows nothing.
    if (!glyph) continue;
    const bool wide = glyph->width == 16;
    const bool right = cell.part == Cell::Part::RightHalf;
    if (right && !wide) continue;  // a single-width glyph has no right half to show
    const int stride = wide ? 2 : 1;
    const int half = right ? 1 : 0;
    // The ink in all eight bytes; a spread glyph byte keeps it where its
    // strokes lie.
    const std::uint64_t ink = ((cell.color & 7) | kStroke) * 0x0101010101010101u;
    for (int gy = 0; gy < kBandRows; ++gy) {
      const std::uint8_t bits = glyph->rows[gy * stride + half];
      if (bits == 0) continue;
      std::uint64_t pixels;
      std::memcpy(&pixels, kSpread[bits].data(), kCellWidth);
      pixels &= ink;
      std::memcpy(&strokes.ink[gy][(column - 1) * kCellWidth], &pixels, kCellWidth);
    }
  }
}

// One pixel row of a band. `page` is the row's first page pixel.
void composeRow(const std::uint8_t* page, const std::uint8_t* strokes, std::uint8_t background,
                const PixelBytes& format, std::uint32_t* out) {
  std::uint8_t shown[kPageWidth];
  for (int x = 0; x < kPageWidth; ++x) {
    const auto k = static_cast<std::uint8_t>(page[x] & 7);
    const std::uint8_t below = k != 0 ? k : background;
    shown[x] = strokes[x] != 0 ? static_cast<std::uint8_t>(strokes[x] & 7) : below;
  }
  // Byte by byte: the compiler sees four interleaved byte streams, which it
  // vectorises far better than shifts and ors of whole pixels. The format
  // is copied first: the stores below could otherwise reach it, as far as
  // the compiler knows, and it would read it again at every pixel.
  const PixelBytes f = format;
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  for (int x = 0; x < kPageWidth; ++x) {
    const std::uint8_t k = shown[x];
    bytes[4 * x] = pixelByte(k, f.bit[0], f.full[0], f.always[0]);
    bytes[4 * x + 1] = pixelByte(k, f.bit[1], f.full[1], f.always[1]);
    bytes[4 * x + 2] = pixelByte(k, f.bit[2], f.full[2], f.always[2]);
    bytes[4 * x + 3] = pixelByte(k, f.bit[3], f.full[3], f.always[3]);
  }
}

}  // namespace

void compose(const Screen& screen, std::uint32_t* pixels, PixelFormat format) {
  const PixelBytes bytes = pixelBytes(format);
  const auto background = static_cast<std::uint8_t>(screen.backgroundColor() & 7);
  const Page& page = screen.page(screen.displayPage());
  // A page that holds no pixels yet shows as colour 0.
  static const std::array<std::uint8_t, kPageWidth> kBlankRow{};
  const bool hasPixels = page.size() >= kPicturePixels;

  for (int textRow = 1; textRow <= kTextRows; ++textRow) {
    BandStrokes strokes;
    gatherStrokes(screen, textRow, strokes);
    for (int gy = 0; gy < kBandRows; ++gy) {
      const auto py = static_cast<std::size_t>((textRow - 1) * kBandRows + gy);
      const std::uint8_t* row = hasPixels ? page.data() + py * kPageWidth : kBlankRow.data();
      composeRow(row, strokes.ink[gy], background, bytes, pixels + py * kPageWidth);
    }
  }
}

std::vector<std::uint32_t> compose(const Screen& screen, PixelFormat format) {
  std::vector<std::uint32_t> pixels(kPicturePixels);
  compose(screen, pixels.data(), format);
  return pixels;
}

}  // namespace morvalix
