#pragma once
// An animated GIF of pictures of colour numbers 0-7, written picture by
// picture so that a long animation never sits in memory whole.

#include <cstdint>
#include <string>

struct GifFileType;

namespace morvalix {

class GifWriter {
 public:
  // Loops for ever; the palette is the screen's eight colours.
  GifWriter(int width, int height);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds a picture (width x height colour numbers, top row first) shown for
  // `delayCentiseconds`. After the first picture only the rectangle that
  // changed is stored, its unchanged pixels transparent.
  bool add(const std::uint8_t* colors, int delayCentiseconds);
  // Ends the file. The bytes are then in bytes().
  bool finish();

  const std::string& bytes() const { return bytes_; }
  const std::string& error() const { return error_; }
  int frames() const { return frames_; }

 private:
  bool fail(const char* what, int code);
  bool putFrame(int left, int top, int w, int h, const std::uint8_t* colors, bool transparent, int delay);

  int width_;
  int height_;
  GifFileType* gif_ = nullptr;
  std::string bytes_;
  std::string error_;
  std::string previous_;
  std::string row_;
  int frames_ = 0;
  bool finished_ = false;
};

}  // namespace morvalix
