// Build-time generator of the glyph table: reads the Shinonome bitmap fonts
// (16 x 16 JIS X 0208 and 8 x 16 JIS X 0201, both gzip-compressed PCF) with
// FreeType, keys every glyph by Unicode, and writes a C++ file holding a
// table sorted by code point, declared in display/glyph_table.h, that
// display/glyphs.cpp searches.
//
//   fontgen <shnmk16.pcf.gz> <shnm8x16r.pcf.gz> <out glyph_table.cpp> [--only-for FILE...]
//
// With --only-for the table keeps only what a small build needs: ASCII, the
// half-width katakana, the full-width forms of ASCII, the ideographic space,
// and every character that occurs in the given UTF-8 files (the lesson's
// sources, which hold every text it prints).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/text.h"

namespace {

constexpr int kCellHeight = 16;

struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One glyph as it will be stored: 16 rows of width / 8 bytes, leftmost
// pixel in the top bit.
struct Bitmap {
  int width = 0;
  std::vector<std::uint8_t> bytes;
};

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) throw FontError("cannot initialise FreeType");
  }
  ~FreeTypeLibrary() { FT_Done_FreeType(library_); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

class Font {
 public:
  Font(FT_Library library, const std::string& path, int cellWidth) : path_(path), cellWidth_(cellWidth) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb"); file != nullptr) {
      std::fclose(file);
    } else {
      throw FontError(path + ": " + std::strerror(errno) + " (install Debian's xfonts-shinonome)");
    }
    if (FT_Error error = FT_New_Face(library, path.c_str(), 0, &face_); error != 0) {
      face_ = nullptr;
      throw FontError(path + ": cannot read the font (FreeType error " + std::to_string(error) + ")");
    }
    if (face_->num_fixed_sizes < 1 || face_->num_charmaps < 1) {
      throw FontError(path + ": not a bitmap font with a character map");
    }
    // The PCF fonts carry one charmap, keyed by the font's own encoding
    // (JIS codes here); FreeType does not select a non-Unicode one by itself.
    if (FT_Set_Charmap(face_, face_->charmaps[0]) != 0 || FT_Select_Size(face_, 0) != 0) {
      throw FontError(path + ": cannot select the charmap and bitmap strike");
    }
    ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
  }
  ~Font() {
    if (face_ != nullptr) FT_Done_Face(face_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Every code of the charmap with its glyph, in ascending code order.
  std::vector<std::pair<unsigned long, Bitmap>> glyphs() const {
    std::vector<std::pair<unsigned long, Bitmap>> result;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face_, &index); index != 0;
         code = FT_Get_Next_Char(face_, code, &index)) {
      result.emplace_back(code, render(code, index));
    }
    if (result.empty()) throw FontError(path_ + ": the charmap holds no characters");
    return result;
  }

  int clippedPixels() const { return clipped_; }

 private:
  Bitmap render(FT_ULong code, FT_UInt index) const {
    if (FT_Error error = FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO); error != 0) {
      throw FontError(path_ + ": cannot render the glyph of code " + std::to_string(code) + " (FreeType error " +
                      std::to_string(error) + ")");
    }
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& source = slot->bitmap;
    if (source.pixel_mode != FT_PIXEL_MODE_MONO && source.rows != 0 && source.width != 0) {
      throw FontError(path_ + ": the glyph of code " + std::to_string(code) + " is not a 1-bit bitmap");
    }
    Bitmap bitmap;
    bitmap.width = cellWidth_;
    const int rowBytes = cellWidth_ / 8;
    bitmap.bytes.assign(static_cast<std::size_t>(rowBytes * kCellHeight), 0);
    // The strike's top row stands at the font's ascent above the baseline,
    // so that every glyph keeps the baseline the font gives it.
    const int top = ascent_ - slot->bitmap_top;
    for (unsigned y = 0; y < source.rows; ++y) {
      const unsigned char* row = source.buffer + static_cast<std::ptrdiff_t>(y) * source.pitch;
      for (unsigned x = 0; x < source.width; ++x) {
        if (((row[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
        const int px = slot->bitmap_left + static_cast<int>(x);
        const int py = top + static_cast<int>(y);
        if (px < 0 || px >= cellWidth_ || py < 0 || py >= kCellHeight) {
          ++clipped_;
          continue;
        }
        bitmap.bytes[static_cast<std::size_t>(py * rowBytes + px / 8)] |=
            static_cast<std::uint8_t>(0x80u >> (px % 8));
      }
    }
    return bitmap;
  }

  std::string path_;
  int cellWidth_;
  FT_Face face_ = nullptr;
  int ascent_ = 0;
  mutable int clipped_ = 0;
};

class Converter {
 public:
  explicit Converter(const char* from) {
    descriptor_ = iconv_open("UTF-32LE", from);
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
      throw FontError(std::string("iconv cannot convert from ") + from + " to UTF-32LE");
    }
  }
  ~Converter() { iconv_close(descriptor_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The one code point that the bytes stand for, or nothing if the encoding
  // has none (or makes more than one of them).
  std::optional<char32_t> decode(const std::string& bytes) {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    std::string input = bytes;
    std::array<char, 16> output{};
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(descriptor_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    if (output.size() - outLeft != 4) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(output.data());
    return static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  }

 private:
  iconv_t descriptor_;
};

bool isJisByte(unsigned value) { return value >= 0x21 && value <= 0x7E; }

// JIS X 0208 row and cell bytes to the Shift-JIS byte pair.
std::string shiftJisBytes(unsigned j1, unsigned j2) {
  const unsigned s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
  const unsigned s2 = (j1 & 1) != 0 ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

std::string eucJpBytes(unsigned j1, unsigned j2) {
  return {static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
}

// JIS X 0201 as code page 932 reads it: 0x20-0x7E are ASCII (0x5C is the
// backslash, 0x7E the tilde), 0xA1-0xDF the half-width katakana.
std::optional<char32_t> jisX0201ToUnicode(unsigned long code) {
  if (code >= 0x20 && code <= 0x7E) return static_cast<char32_t>(code);
  if (code >= 0xA1 && code <= 0xDF) return static_cast<char32_t>(0xFF61 + (code - 0xA1));
  return std::nullopt;
}

struct Table {
  std::vector<Bitmap> bitmaps;
  // code point -> index into bitmaps; the first claim of a code point wins.
  std::map<char32_t, std::size_t> entries;
  int aliases = 0;
  int skipped = 0;

  std::size_t add(Bitmap bitmap) {
    bitmaps.push_back(std::move(bitmap));
    return bitmaps.size() - 1;
  }
  bool claim(char32_t codePoint, std::size_t bitmap) { return entries.emplace(codePoint, bitmap).second; }
};

void addNarrowFont(Table& table, const Font& font) {
  for (auto& [code, bitmap] : font.glyphs()) {
    const auto codePoint = jisX0201ToUnicode(code);
    if (!codePoint) {
      ++table.skipped;
      continue;
    }
    table.claim(*codePoint, table.add(std::move(bitmap)));
  }
}

void addWideFont(Table& table, const Font& font) {
  Converter cp932("CP932");
  // Other readings of the same JIS codes: EUC-JP and plain Shift_JIS take
  // JIS X 0208 as the standard does (U+301C wave dash, U+2212 minus, U+2016
  // double bar, U+00A2 cent...), where CP932 has the full-width forms.
  Converter eucJp("EUC-JP");
  Converter shiftJis("SHIFT_JIS");
  struct Pending {
    char32_t codePoint;
    std::size_t bitmap;
  };
  std::vector<Pending> aliases;
  std::map<unsigned long, std::size_t> byJisCode;
  for (auto& [code, bitmap] : font.glyphs()) {
    const unsigned j1 = static_cast<unsigned>(code >> 8);
    const unsigned j2 = static_cast<unsigned>(code & 0xFF);
    if (!isJisByte(j1) || !isJisByte(j2)) {
      ++table.skipped;
      continue;
    }
    const auto primary = cp932.decode(shiftJisBytes(j1, j2));
    if (!primary) {
      ++table.skipped;
      continue;
    }
    const std::size_t index = table.add(std::move(bitmap));
    byJisCode[code] = index;
    table.claim(*primary, index);
    for (Converter* other : {&eucJp, &shiftJis}) {
      const std::string bytes = other == &eucJp ? eucJpBytes(j1, j2) : shiftJisBytes(j1, j2);
      if (const auto alias = other->decode(bytes); alias && *alias != *primary) aliases.push_back({*alias, index});
    }
  }
  // Spellings that other converters give and glibc's do not: the em dash
  // for the horizontal bar, the overline for the full-width macron, and the
  // yen sign for the full-width yen sign.
  static constexpr std::pair<unsigned long, char32_t> kExtraAliases[] = {
      {0x213D, U'\u2014'}, {0x2131, U'\u203E'}, {0x216F, U'\u00A5'}};
  for (const auto& [code, codePoint] : kExtraAliases) {
    if (auto found = byJisCode.find(code); found != byJisCode.end()) aliases.push_back({codePoint, found->second});
  }
  // Aliases come last so that they never displace a code point that some
  // glyph has as its own CP932 reading.
  for (const Pending& alias : aliases) {
    if (table.claim(alias.codePoint, alias.bitmap)) ++table.aliases;
  }
}

void forceBlank(Table& table, char32_t codePoint, int width) {
  Bitmap blank;
  blank.width = width;
  blank.bytes.assign(static_cast<std::size_t>(width / 8 * kCellHeight), 0);
  auto found = table.entries.find(codePoint);
  if (found != table.entries.end()) {
    const Bitmap& existing = table.bitmaps[found->second];
    bool empty = true;
    for (std::uint8_t b : existing.bytes) empty = empty && b == 0;
    if (empty && existing.width == width) return;
    found->second = table.add(std::move(blank));
  } else {
    table.entries.emplace(codePoint, table.add(std::move(blank)));
  }
}

// The code points of a UTF-8 text; malformed bytes are passed over (the
// decoder marks them U+FFFD, which no source of the lesson holds).
std::set<char32_t> charactersOf(const std::string& text) {
  std::set<char32_t> found;
  for (char32_t ch : morvalix::toUtf32(text)) {
    if (ch != 0xFFFD) found.insert(ch);
  }
  return found;
}

// Drops every entry that neither the fixed ranges nor `wanted` hold.
void keepOnly(Table& table, const std::set<char32_t>& wanted) {
  auto always = [](char32_t ch) {
    return (ch >= 0x20 && ch <= 0x7E) || (ch >= 0xFF61 && ch <= 0xFF9F) || (ch >= 0xFF01 && ch <= 0xFF5E) ||
           ch == 0x3000;
  };
  for (auto it = table.entries.begin(); it != table.entries.end();) {
    if (always(it->first) || wanted.count(it->first) != 0) {
      ++it;
    } else {
      it = table.entries.erase(it);
    }
  }
}

std::string hex(unsigned value, int digits) {
  static const char* kDigits = "0123456789abcdef";
  std::string text = "0x";
  for (int i = digits - 1; i >= 0; --i) text += kDigits[(value >> (4 * i)) & 0xF];
  return text;
}

// Writes `declaration = { ... };`, each value followed by a comma,
// `perLine` values a line.
template <typename Value, typename Format>
void writeArray(std::ostream& out, const char* declaration, const std::vector<Value>& values, int perLine,
                Format format) {
  out << declaration << " = {\n";
  int column = 0;
  for (const Value& value : values) {
    out << format(value) << ',';
    if (++column == perLine) {
      out << '\n';
      column = 0;
    }
  }
  out << "\n};\n\n";
}

std::string generate(const Table& table, const std::string& wideFont, const std::string& narrowFont) {
  std::vector<char32_t> codePoints;
  std::vector<int> widths;
  std::vector<long> entryOffsets;
  std::vector<std::uint8_t> bits;
  // Only bitmaps that some entry uses are written; offsets count bytes.
  std::vector<long> offsets(table.bitmaps.size(), -1);
  for (const auto& [codePoint, index] : table.entries) {
    if (offsets[index] < 0) {
      offsets[index] = static_cast<long>(bits.size());
      bits.insert(bits.end(), table.bitmaps[index].bytes.begin(), table.bitmaps[index].bytes.end());
    }
    codePoints.push_back(codePoint);
    widths.push_back(table.bitmaps[index].width);
    entryOffsets.push_back(offsets[index]);
  }

  std::ostringstream out;
  out << "// Generated by tools/fontgen from " << wideFont << " and " << narrowFont << ".\n"
      << "// Do not edit: it is made anew at every build.\n\n"
      << "#include \"display/glyph_table.h\"\n\n"
      << "namespace morvalix::glyph_table {\n\n"
      << "const std::size_t kGlyphCount = " << table.entries.size() << ";\n\n";
  const auto decimal = [](auto value) { return std::to_string(value); };
  writeArray(out, "const char32_t kGlyphCodePoints[]", codePoints, 12,
             [](char32_t codePoint) { return hex(static_cast<unsigned>(codePoint), 6); });
  writeArray(out, "const std::uint8_t kGlyphWidths[]", widths, 32, decimal);
  writeArray(out, "const std::uint32_t kGlyphOffsets[]", entryOffsets, 16, decimal);
  writeArray(out, "const std::uint8_t kGlyphBits[]", bits, 16, [](std::uint8_t b) { return hex(b, 2); });
  out << "}  // namespace morvalix::glyph_table\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool only = argc > 4 && std::strcmp(argv[4], "--only-for") == 0;
  if (argc < 4 || (argc > 4 && !only)) {
    std::fprintf(stderr,
                 "usage: fontgen <shnmk16.pcf.gz> <shnm8x16r.pcf.gz> <out glyph_table.cpp> [--only-for FILE...]\n");
    return 2;
  }
  const std::string wideFont = argv[1];
  const std::string narrowFont = argv[2];
  const std::string outPath = argv[3];
  try {
    FreeTypeLibrary library;
    Font wide(library.get(), wideFont, 16);
    Font narrow(library.get(), narrowFont, 8);
    Table table;
    // The narrow font first: ASCII and the half-width katakana are one cell
    // wide, whatever the wide font's aliases might claim.
    addNarrowFont(table, narrow);
    addWideFont(table, wide);
    forceBlank(table, U' ', 8);
    forceBlank(table, U'\u3000', 16);
    if (only) {
      std::set<char32_t> wanted;
      for (int i = 5; i < argc; ++i) {
        std::ifstream source(argv[i], std::ios::binary);
        if (!source) throw FontError(std::string("cannot read ") + argv[i]);
        std::ostringstream text;
        text << source.rdbuf();
        const std::set<char32_t> found = charactersOf(text.str());
        wanted.insert(found.begin(), found.end());
      }
      keepOnly(table, wanted);
    }
    if (wide.clippedPixels() + narrow.clippedPixels() > 0) {
      std::fprintf(stderr, "fontgen: warning: %d glyph pixels fell outside their cells and were dropped\n",
                   wide.clippedPixels() + narrow.clippedPixels());
    }
    const std::string text = generate(table, wideFont, narrowFont);
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
      std::fprintf(stderr, "fontgen: cannot write %s\n", outPath.c_str());
      std::remove(outPath.c_str());
      return 1;
    }
    std::printf("fontgen: %zu characters (%d aliases), %d font codes without a Unicode reading\n",
                table.entries.size(), table.aliases, table.skipped);
  } catch (const FontError& error) {
    std::fprintf(stderr, "fontgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
