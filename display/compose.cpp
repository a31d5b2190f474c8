#include "display/compose.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/glyphs.h"

// Defining MORVALIX_COMPOSE_PORTABLE builds only the portable code, as on a
// processor other than x86-64, so that its tests can run here too.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(MORVALIX_COMPOSE_PORTABLE)
#include <immintrin.h>
#define MORVALIX_COMPOSE_X86 1
#endif

namespace morvalix {
namespace {

// The picture is made one band at a time: the 16 pixel rows of one text row.
// For each pixel the page's colour number becomes the colour shown (0 the
// background colour, 1-7 themselves); where a glyph stroke lies, the cell's
// text colour replaces it (the text layer has no background colour: its
// colour 0 is black). The shown colour is then spread into an RGB triple,
// bit 2 to red, bit 1 to green, bit 0 to blue, as paletteRgb has it.
//
// The strokes of a band are gathered first: for each cell the 16 bytes of
// its glyph slice, one per pixel row (the slice's 8 pixels, leftmost in the
// top bit), turned into a table of rows so that the pass over the pixels
// finds a row's bytes for four cells side by side; and the ink of each pixel.

constexpr int kBandPixels = kPageWidth * kCellHeight;

struct ShownColors {
  std::uint8_t of[kColorCount];  // colour number to shown colour
};

struct BandText {
  std::uint8_t bits[kCellHeight][kTextColumns];  // glyph row, cell
  alignas(32) std::uint8_t ink[kPageWidth];      // of each pixel's cell
};

// `text` is null for a band without strokes. `pixels` and `out` are the
// band's first page pixel and first RGB byte.
using BandFunction = void (*)(const ShownColors& colors, const std::uint8_t* pixels, const BandText* text,
                              std::uint8_t* out);

// ---- portable --------------------------------------------------------------------

void bandPortable(const ShownColors& colors, const std::uint8_t* pixels, const BandText* text, std::uint8_t* out) {
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x, ++pixels, out += 3) {
      unsigned k = colors.of[*pixels & 7];
      if (text != nullptr && ((text->bits[y][x / kCellWidth] << (x % kCellWidth)) & 0x80)) {
        k = text->ink[x];
      }
      out[0] = k & 4 ? 255 : 0;
      out[1] = k & 2 ? 255 : 0;
      out[2] = k & 1 ? 255 : 0;
    }
  }
}

#ifdef MORVALIX_COMPOSE_X86
// ---- x86, chosen at run time -------------------------------------------------------
//
// Byte j of the RGB row belongs to pixel j / 3 and shows bit 4, 2 or 1 of its
// shown colour for j % 3 = 0, 1, 2. A shuffle copies each pixel's byte to its
// three places, and a compare with the bit of the place makes 0xFF or 0x00.
//
// With 32-byte vectors, 32 pixels make 96 bytes, three stores. Store 0 takes
// pixels 0-10 (all in the low lane), store 1 pixels 10-21 (the low lane for
// its low half, the high lane for its high half), store 2 pixels 21-31 (the
// high lane). Shuffles stay within a lane, so the lanes each store needs are
// moved into place first, and the indexes count pixels within a lane. The
// 16-byte version is the same with one lane.
//
// The strokes: the byte of each cell is copied to its cell's 8 pixels and
// tested against the bit of each pixel (0x80 for the leftmost); where the bit
// is set, the pixel's ink replaces its colour.
struct Vectors {
  alignas(32) std::uint8_t spreadIndex[3][32];
  alignas(32) std::uint8_t spreadBit[3][32];
  alignas(32) std::uint8_t cellIndex[32];  // pixel to its cell among the four (two)
  alignas(32) std::uint8_t pixelBit[32];
};
constexpr Vectors makeVectors(int vectorBytes) {
  Vectors v{};
  for (int store = 0; store < 3; ++store) {
    for (int b = 0; b < vectorBytes; ++b) {
      const int j = store * vectorBytes + b;
      v.spreadIndex[store][b] = static_cast<std::uint8_t>(j / 3 % 16);
      v.spreadBit[store][b] = static_cast<std::uint8_t>(4 >> (j % 3));
    }
  }
  for (int b = 0; b < vectorBytes; ++b) {
    v.cellIndex[b] = static_cast<std::uint8_t>(b / 8);
    v.pixelBit[b] = static_cast<std::uint8_t>(0x80 >> (b % 8));
  }
  return v;
}
constexpr Vectors kVectors16 = makeVectors(16);
constexpr Vectors kVectors32 = makeVectors(32);

__attribute__((target("ssse3"))) inline __m128i load16(const std::uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
__attribute__((target("avx2"))) inline __m256i load32(const std::uint8_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("ssse3"))) void bandSsse3(const ShownColors& colors, const std::uint8_t* pixels,
                                                 const BandText* text, std::uint8_t* out) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = colors.of[i & 7];
  const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i seven = _mm_set1_epi8(7);
  const __m128i index0 = load16(kVectors16.spreadIndex[0]), bit0 = load16(kVectors16.spreadBit[0]);
  const __m128i index1 = load16(kVectors16.spreadIndex[1]), bit1 = load16(kVectors16.spreadBit[1]);
  const __m128i index2 = load16(kVectors16.spreadIndex[2]), bit2 = load16(kVectors16.spreadBit[2]);
  const __m128i cellIndex = load16(kVectors16.cellIndex), pixelBit = load16(kVectors16.pixelBit);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kPageWidth; x += 16, pixels += 16, out += 48) {
      const __m128i k = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), seven);
      __m128i v = _mm_shuffle_epi8(table, k);
      if (text != nullptr) {
        // This row's byte of the two cells, each copied to its 8 pixels.
        std::uint16_t bits;
        std::memcpy(&bits, &text->bits[y][x / 8], 2);
        const __m128i cellBits = _mm_shuffle_epi8(_mm_set1_epi16(static_cast<short>(bits)), cellIndex);
        const __m128i mask = _mm_cmpeq_epi8(_mm_and_si128(cellBits, pixelBit), pixelBit);
        const __m128i ink = load16(text->ink + x);
        v = _mm_or_si128(_mm_andnot_si128(mask, v), _mm_and_si128(mask, ink));
      }
      const __m128i a = _mm_and_si128(_mm_shuffle_epi8(v, index0), bit0);
      const __m128i b = _mm_and_si128(_mm_shuffle_epi8(v, index1), bit1);
      const __m128i c = _mm_and_si128(_mm_shuffle_epi8(v, index2), bit2);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cmpeq_epi8(a, bit0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_cmpeq_epi8(b, bit1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_cmpeq_epi8(c, bit2));
    }
  }
}

template <bool kWithText>
__attribute__((target("avx2"))) inline void bandAvx2Rows(const ShownColors& colors, const std::uint8_t* pixels,
                                                          const BandText* text, std::uint8_t* out) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = colors.of[i & 7];
  const __m256i table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
  const __m256i seven = _mm256_set1_epi8(7);
  const __m256i index0 = load32(kVectors32.spreadIndex[0]), bit0 = load32(kVectors32.spreadBit[0]);
  const __m256i index1 = load32(kVectors32.spreadIndex[1]), bit1 = load32(kVectors32.spreadBit[1]);
  const __m256i index2 = load32(kVectors32.spreadIndex[2]), bit2 = load32(kVectors32.spreadBit[2]);
  const __m256i cellIndex = load32(kVectors32.cellIndex), pixelBit = load32(kVectors32.pixelBit);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kPageWidth; x += 32, pixels += 32, out += 96) {
      const __m256i k = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), seven);
      __m256i v = _mm256_shuffle_epi8(table, k);
      if constexpr (kWithText) {
        // This row's byte of the four cells, broadcast straight from memory
        // and each copied to its 8 pixels.
        float bits;
        std::memcpy(&bits, &text->bits[y][x / 8], 4);
        const __m256i cellBits = _mm256_shuffle_epi8(_mm256_castps_si256(_mm256_set1_ps(bits)), cellIndex);
        const __m256i mask = _mm256_cmpeq_epi8(_mm256_and_si256(cellBits, pixelBit), pixelBit);
        const __m256i ink = load32(text->ink + x);
        v = _mm256_blendv_epi8(v, ink, mask);
      }
      const __m256i low = _mm256_permute4x64_epi64(v, 0x44);
      const __m256i high = _mm256_permute4x64_epi64(v, 0xEE);
      const __m256i a = _mm256_and_si256(_mm256_shuffle_epi8(low, index0), bit0);
      const __m256i b = _mm256_and_si256(_mm256_shuffle_epi8(v, index1), bit1);
      const __m256i c = _mm256_and_si256(_mm256_shuffle_epi8(high, index2), bit2);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cmpeq_epi8(a, bit0));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_cmpeq_epi8(b, bit1));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_cmpeq_epi8(c, bit2));
    }
  }
}

__attribute__((target("avx2"))) void bandAvx2(const ShownColors& colors, const std::uint8_t* pixels,
                                               const BandText* text, std::uint8_t* out) {
  if (text != nullptr) {
    bandAvx2Rows<true>(colors, pixels, text, out);
  } else {
    bandAvx2Rows<false>(colors, pixels, text, out);
  }
}
#endif

BandFunction chooseBandFunction() {
#ifdef MORVALIX_COMPOSE_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return bandAvx2;
  if (__builtin_cpu_supports("ssse3")) return bandSsse3;
#endif
  return bandPortable;
}

// ---- the text layer ------------------------------------------------------------

// One half of a wide glyph: the left (even) or right (odd) byte of each of
// its 16 rows.
void halfOfWideGlyph(const std::uint8_t* rows, bool right, std::uint8_t* slice) {
#ifdef MORVALIX_COMPOSE_X86
  // SSE2, which every x86-64 processor has: as 16-bit words (little-endian)
  // a row's left byte is the low byte and its right byte the high one.
  __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
  __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 16));
  if (right) {
    first = _mm_srli_epi16(first, 8);
    second = _mm_srli_epi16(second, 8);
  } else {
    first = _mm_and_si128(first, _mm_set1_epi16(0x00FF));
    second = _mm_and_si128(second, _mm_set1_epi16(0x00FF));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slice), _mm_packus_epi16(first, second));
#else
  for (int gy = 0; gy < kCellHeight; ++gy) slice[gy] = rows[2 * gy + (right ? 1 : 0)];
#endif
}

class StrokeGatherer {
 public:
  // Notes the strokes that a cell shows; returns whether there are any.
  bool gather(const Cell& cell, int column, BandText& text) {
    if (cell.part == Cell::Part::Empty || cell.ch == U' ' || cell.ch == U'\u3000') return false;
    const CachedGlyph& glyph = lookUp(cell.ch);
    // A character the fonts lack shows nothing.
    if (glyph.rows == nullptr) return false;
    const bool wide = glyph.width == 16;
    const bool right = cell.part == Cell::Part::RightHalf;
    if (right && !wide) return false;  // a single-width glyph has no right half to show
    const int c = column - 1;
    std::uint8_t* slice = columns_[c];
    if (wide) {
      halfOfWideGlyph(glyph.rows, right, slice);
    } else {
      std::memcpy(slice, glyph.rows, kCellHeight);
    }
    std::memset(text.ink + c * kCellWidth, cell.color & 7, kCellWidth);
    used_[c] = true;
    return true;
  }

  // Turns the cells' columns into the band's rows. Columns of cells that
  // showed nothing are never read: their bytes in `text` stay as cleared.
  void finish(BandText& text) const {
#ifdef MORVALIX_COMPOSE_X86
    // Sixteen cells at a time, a 16 x 16 byte transpose in SSE2: four rounds
    // of interleaving row i with row i + 8.
    for (int first = 0; first < kTextColumns; first += 16) {
      __m128i a[16], c[16];
      for (int i = 0; i < 16; ++i) {
        a[i] = used_[first + i] ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns_[first + i]))
                                : _mm_setzero_si128();
      }
      for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 8; ++i) {
          c[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
          c[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
        std::copy(c, c + 16, a);
      }
      for (int gy = 0; gy < kCellHeight; ++gy) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&text.bits[gy][first]), a[gy]);
      }
    }
#else
    for (int c = 0; c < kTextColumns; ++c) {
      if (!used_[c]) continue;
      for (int gy = 0; gy < kCellHeight; ++gy) text.bits[gy][c] = columns_[c][gy];
    }
#endif
  }

  void reset() { std::fill(std::begin(used_), std::end(used_), false); }

 private:
  // The glyphs last found, by the low bits of the character: a text row
  // holds few different characters, and the same ones picture after picture.
  struct CachedGlyph {
    char32_t ch = 0xFFFFFFFF;  // no character
    int width = 0;
    const std::uint8_t* rows = nullptr;  // null: the fonts have none
  };
  static constexpr std::size_t kCacheSize = 1024;

  static const CachedGlyph& lookUp(char32_t ch) {
    static thread_local std::array<CachedGlyph, kCacheSize> cache;
    CachedGlyph& entry = cache[ch % kCacheSize];
    if (entry.ch != ch) {
      const auto found = findGlyph(ch);
      entry = found ? CachedGlyph{ch, found->width, found->rows} : CachedGlyph{ch, 0, nullptr};
    }
    return entry;
  }

  std::uint8_t columns_[kTextColumns][kCellHeight];  // glyph rows of each cell's slice
  bool used_[kTextColumns] = {};
};

// The strokes of each text row as last gathered, with the cells they were
// gathered from: from one picture to the next most rows are unchanged, and
// comparing a row's cells is far cheaper than finding its glyphs again.
struct GatheredRow {
  bool valid = false;
  bool strokes = false;
  std::array<Cell, kTextColumns> cells;
  BandText text;
};

}  // namespace

void compose(const Screen& screen, std::uint8_t* rgb) {
  static const BandFunction band = chooseBandFunction();
  static thread_local std::vector<GatheredRow> gathered(kTextRows);
  ShownColors colors;
  for (int k = 0; k < kColorCount; ++k) {
    colors.of[k] = static_cast<std::uint8_t>(k == 0 ? screen.backgroundColor() & 7 : k);
  }
  const Page& page = screen.page(screen.displayPage());
  // A page that holds no pixels yet shows as colour 0.
  static const std::vector<std::uint8_t> kBlankBand(kBandPixels, 0);
  const bool hasPixels = page.size() >= static_cast<std::size_t>(kPageWidth * kPageHeight);

  StrokeGatherer gatherer;
  for (int textRow = 1; textRow <= kTextRows; ++textRow) {
    GatheredRow& row = gathered[static_cast<std::size_t>(textRow - 1)];
    // The cells of a row lie side by side in the Screen; compare them
    // directly when they do, through the accessor otherwise.
    const Cell* first = &screen.cell(textRow, 1);
    const bool contiguous = &screen.cell(textRow, kTextColumns) == first + (kTextColumns - 1);
    bool same = row.valid;
    if (same && contiguous) {
      same = std::equal(row.cells.begin(), row.cells.end(), first);
    } else if (same) {
      for (int column = 1; same && column <= kTextColumns; ++column) {
        same = row.cells[static_cast<std::size_t>(column - 1)] == screen.cell(textRow, column);
      }
    }
    if (!same) {
      std::memset(&row.text, 0, sizeof row.text);
      row.strokes = false;
      gatherer.reset();
      for (int column = 1; column <= kTextColumns; ++column) {
        const Cell& cell = contiguous ? first[column - 1] : screen.cell(textRow, column);
        row.cells[static_cast<std::size_t>(column - 1)] = cell;
        row.strokes = gatherer.gather(cell, column, row.text) || row.strokes;
      }
      if (row.strokes) gatherer.finish(row.text);
      row.valid = true;
    }
    const auto offset = static_cast<std::size_t>((textRow - 1) * kBandPixels);
    band(colors, hasPixels ? page.data() + offset : kBlankBand.data(), row.strokes ? &row.text : nullptr,
         rgb + offset * 3);
  }
}

std::vector<std::uint8_t> compose(const Screen& screen) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kPictureBytes));
  compose(screen, rgb.data());
  return rgb;
}

}  // namespace morvalix
