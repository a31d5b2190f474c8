// The window's picture: the lesson's screen composed into a texture, the
// strip of notes below it, both fitted into the window's output; the
// textures made again when the renderer loses them.

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/compose.h"
#include "display/screen.h"
#include "platform/common/window_fit.h"
#include "platform/desktop/sdl_window_parts.h"
#include "platform/desktop/side_strip.h"

namespace morvalix::sdl_window {

PixelSize screenSize() {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    left = std::min(left, bounds.x);
    top = std::min(top, bounds.y);
    right = std::max(right, bounds.x + bounds.w);
    bottom = std::max(bottom, bounds.y + bounds.h);
  }
  // Without a display's size, sixteen times the picture: as large as --scale goes.
  if (left > right || top > bottom) return PixelSize{16 * kPageWidth, 16 * kPageHeight};
  return PixelSize{right - left, bottom - top};
}

int chooseScale(int requested, bool strip) {
  if (requested > 0) return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // With the strip of notes, the height counts as much less as the strip
  // makes the window taller.
  if (strip) usable.h = (usable.h - kFrameAllowanceY) * kPageHeight / (kPageHeight + kStripHeight) + kFrameAllowanceY;
  return fittingScale(usable.w, usable.h);
}

SdlSession::~SdlSession() {
  if (!window) {
    SDL_Quit();
    return;
  }
  // The window goes from the screen at once, and the rest is left to the
  // program's end, which closes its connections to the display. Under X,
  // SDL wakes its own event wait by sending the window an event over a
  // second connection; the server may take one sent in the last wait only
  // after a DestroyWindow of the first connection, and then answers "no
  // such window", which Xlib's default handler turns into exit status 1 as
  // SDL_Quit closes that connection. Nothing is lost by leaving SDL's
  // teardown out: the server frees the window with the program's
  // connection, and the program ends right after this.
  SDL_HideWindow(window);
}

SDL_Texture* createStripTexture(SDL_Renderer* renderer) {
  return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kStripWidth, kStripHeight);
}

// Brings the window up to date with the model, composing only the part
// changed since the picture shown last.
void SdlHost::show(const Screen& screen) {
  if (shown_ && screen.version() == shownVersion_) return;
  const Screen::ChangedArea area = shown_ ? screen.changedSince(shownVersion_) : kWholeScreen;
  composeColorArea(screen, area, colors_.data());
  hostPixelArea(colors_.data(), kXrgb8888, picture_.data(), area);
  shown_ = true;
  shownVersion_ = screen.version();
  upload();
  render();
  lastShownAt_ = now();
}

// The notes of the screen at a wait into the strip, if it has one.
void SdlHost::showNotes() {
  if (!stripTexture_ || !state_ || !strip_.show(noteStripText(*state_))) return;
  uploadStrip();
  render();
}

void SdlHost::uploadStrip() {
  if (!stripTexture_) return;
  std::vector<std::uint32_t> pixels(kStripPixels);
  strip_.draw(pixels.data());
  SDL_UpdateTexture(stripTexture_, nullptr, pixels.data(), kStripWidth * sizeof(std::uint32_t));
}

// The picture's place in an output of w x h, the strip below it if there
// is one.
StripLayout SdlHost::layout(int w, int h) const {
  if (!stripTexture_) return StripLayout{pictureRect(w, h), PixelRect{}};
  return layoutWithStrip(w, h);
}

// The picture, or while the leave question is open the picture with the
// question over it, into the texture.
void SdlHost::upload() {
  void* pixels = nullptr;
  int pitch = 0;
  if (!texture_ || SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const std::uint32_t* src = question_ ? withQuestion_.data() : picture_.data();
  for (int y = 0; y < kPageHeight; ++y, src += kPageWidth)
    std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, src, kPageWidth * sizeof(std::uint32_t));
  SDL_UnlockTexture(texture_);
}

// Shows the texture again: after an expose, a resize, a change of full
// screen.
void SdlHost::render() {
  // A window grown past the screen is cut down before anything is drawn
  // into it; the size it then gets brings another render.
  if (boundWindow()) return;
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const StripLayout fit = layout(w, h);
  // Whole factors keep every pixel square and sharp; only a window
  // smaller than the picture itself gets a smoothed, readable reduction.
  const SDL_ScaleMode mode = fit.picture.w < kPageWidth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  if ((shown_ || question_) && texture_) {
    const SDL_Rect dst{fit.picture.x, fit.picture.y, fit.picture.w, fit.picture.h};
    SDL_SetTextureScaleMode(texture_, mode);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  if ((shown_ || question_) && stripTexture_) {
    const SDL_Rect dst{fit.strip.x, fit.strip.y, fit.strip.w, fit.strip.h};
    SDL_SetTextureScaleMode(stripTexture_, mode);
    SDL_RenderCopy(renderer_, stripTexture_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
}

// The window's pixels cost memory in proportion to its size, and nothing
// beyond the screen is ever seen: a window larger than the screen (which
// only the absence of a window manager allows) is asked to shrink. True if
// it did.
bool SdlHost::boundWindow() {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const PixelSize bounded = boundedWindowSize(PixelSize{w, h}, screenSize_);
  if (bounded == PixelSize{w, h}) return false;
  SDL_SetWindowSize(window_, bounded.w, bounded.h);
  int nowW = 0;
  int nowH = 0;
  SDL_GetWindowSize(window_, &nowW, &nowH);
  // Refused: the picture is drawn at the size there is.
  return nowW != w || nowH != h;
}

void SdlHost::recreateTexture() {
  SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPageWidth,
                               kPageHeight);
  if (!texture_) fail(std::string("the window lost its picture (") + SDL_GetError() + ")");
  upload();
  if (stripTexture_) {
    SDL_DestroyTexture(stripTexture_);
    stripTexture_ = createStripTexture(renderer_);
    if (!stripTexture_) fail(std::string("the window lost its notes (") + SDL_GetError() + ")");
    uploadStrip();
  }
}

void SdlHost::updateRefresh() {
  SDL_DisplayMode mode{};
  int rate = 60;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  holdTicks_ = ticks(1000.0 / rate);
}

}  // namespace morvalix::sdl_window
