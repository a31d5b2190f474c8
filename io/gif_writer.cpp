/*
 * Encodes pictures as an animated GIF through giflib, gathering the encoded bytes in a string. The
 * constructor writes the header, palette and loop extension; add() then compares a picture with
 * the copy kept of the one before and passes the rectangle to draw to putFrame(). finish() must
 * come last, since closing the encoder writes the trailer that ends the file. The first failure
 * stays in error_, and add() and finish() return false from then on.
 */
#include "io/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "display/compose.h"

namespace morvalix {

namespace {

// The eight colours take indices 0-7, index 8 is the transparent one of the
// difference frames; a GIF palette has a power of two entries.
constexpr int kPaletteSize = 16;
constexpr int kTransparent = 8;

// giflib calls this for its output, with the address of bytes_ in UserData; a count other than the
// length asked for would be taken as a write error.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  return length;
}

}  // namespace

GifWriter::GifWriter(int width, int height) : width_(width), height_(height) {
  int code = 0;
  gif_ = EGifOpen(&bytes_, appendBytes, &code);
  if (gif_ == nullptr) {
    fail("cannot start the GIF", code);
    return;
  }
  // Must precede the screen descriptor, which writes the version into the header; the extensions
  // used here belong to GIF89a.
  EGifSetGifVersion(gif_, true);
  GifColorType colors[kPaletteSize] = {};
  for (int k = 0; k < kColorCount; ++k) {
    const auto rgb = paletteRgb(k);
    colors[k] = GifColorType{rgb[0], rgb[1], rgb[2]};
  }
  ColorMapObject* map = GifMakeMapObject(kPaletteSize, colors);
  const bool ok = map != nullptr && EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
  // EGifPutScreenDesc keeps its own copy of the palette, and freeing a null map does nothing.
  GifFreeMapObject(map);
  if (!ok) {
    fail("cannot write the GIF's screen", gif_->Error);
    return;
  }
  // The application extension that makes viewers loop the animation.
  static const char kLoopName[] = "NETSCAPE2.0";
  static const unsigned char kLoopForEver[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, kLoopName) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, kLoopForEver) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
    fail("cannot write the GIF's loop", gif_->Error);
  }
}

GifWriter::~GifWriter() {
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
  }
}

bool GifWriter::fail(const char* what, int code) {
  if (error_.empty()) {
    error_ = what;
    if (const char* why = GifErrorString(code)) {
      error_ += ": ";
      error_ += why;
    }
  }
  return false;
}

// `colors` is the whole picture, not just the rectangle, and with `transparent` set previous_ must
// still hold the picture before.
bool GifWriter::putFrame(int left, int top, int w, int h, const std::uint8_t* colors, bool transparent, int delay) {
  GraphicsControlBlock control{};
  // Each picture stays under the next, which draws only what changed.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparent ? kTransparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
      EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) != GIF_OK) {
    return fail("cannot write a GIF picture", gif_->Error);
  }
  row_.resize(static_cast<std::size_t>(w));
  for (int y = top; y < top + h; ++y) {
    // Offset into the whole picture: with width 640, row 2 and left 10 start at 1290.
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(left);
    for (int x = 0; x < w; ++x) {
      // The mask keeps a colour from ever reaching index 8, the transparent one.
      const std::uint8_t color = colors[start + static_cast<std::size_t>(x)] & 7;
      row_[static_cast<std::size_t>(x)] =
          static_cast<char>(transparent && static_cast<std::uint8_t>(previous_[start + static_cast<std::size_t>(x)]) == color
                                ? kTransparent
                                : color);
    }
    if (EGifPutLine(gif_, reinterpret_cast<GifPixelType*>(row_.data()), w) != GIF_OK) {
      return fail("cannot write a GIF picture", gif_->Error);
    }
  }
  return true;
}

bool GifWriter::add(const std::uint8_t* colors, int delayCentiseconds) {
  if (gif_ == nullptr || !error_.empty() || finished_) return false;
  const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  // The format stores the delay in 16 bits, so 70000 becomes 65535.
  const int delay = std::clamp(delayCentiseconds, 0, 65535);
  bool ok = false;
  if (frames_ == 0) {
    ok = putFrame(0, 0, width_, height_, colors, false, delay);
  } else {
    // The rectangle around every pixel that differs from the picture before.
    int x1 = width_, y1 = height_, x2 = -1, y2 = -1;
    for (int y = 0; y < height_; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      if (std::memcmp(colors + start, previous_.data() + start, static_cast<std::size_t>(width_)) == 0) continue;
      y1 = std::min(y1, y);
      y2 = y;
      for (int x = 0; x < width_; ++x) {
        if (colors[start + static_cast<std::size_t>(x)] != static_cast<std::uint8_t>(previous_[start + static_cast<std::size_t>(x)])) {
          x1 = std::min(x1, x);
          x2 = std::max(x2, x);
        }
      }
    }
    // A picture that did not change still takes its time: one transparent
    // pixel.
    if (x2 < 0) x1 = x2 = y1 = y2 = 0;
    // Both corners are inclusive, hence the + 1: changes at (3, 5) and (9, 6) give 7 x 2 pixels at
    // (3, 5).
    ok = putFrame(x1, y1, x2 - x1 + 1, y2 - y1 + 1, colors, true, delay);
  }
  // Copied only now, as putFrame() compares against the earlier picture.
  previous_.assign(reinterpret_cast<const char*>(colors), size);
  if (ok) ++frames_;
  return ok;
}

bool GifWriter::finish() {
  if (gif_ == nullptr || !error_.empty()) return false;
  if (finished_) return true;
  int code = 0;
  const int result = EGifCloseFile(gif_, &code);
  // The close has freed the encoder, so the destructor must not close it again.
  gif_ = nullptr;
  finished_ = true;
  if (result != GIF_OK) return fail("cannot end the GIF", code);
  return true;
}

}  // namespace morvalix
