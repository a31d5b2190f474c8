/*
 * Encodes an RGB picture as PNG wholly in memory and passes the finished bytes to writeWholeFile,
 * so an encoding failure never touches the target path. A libpng error is stored in PngFailure and
 * then jumps back into encode, which frees the libpng structs and returns false. writePng owns the
 * memory stream, the row table and the failure text, and turns that text into the caller's error.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/output_file.h"

namespace morvalix {

namespace {

struct PngFailure {
  std::string message;
};

// libpng requires that this handler never return. The text is stored before the jump, which lands
// in the setjmp branch of encode.
void onPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Kept apart from writePng so that no C++ object with a destructor lives
// in the frame that setjmp returns to.
bool encode(std::FILE* file, const std::uint8_t* rgb, int width, int height, PngFailure& failure,
            png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp yields 0 on the first pass and 1 after onPngError jumps. Neither png nor info is
  // assigned between the two, so both still hold valid values for the clean-up.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (failure.message.empty()) failure.message = "cannot encode the picture";
    return false;
  }
  png_init_io(png, file);
  // Pictures of eight flat colours compress well even at the fastest level,
  // and a replay writes one per wait.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Widening y first keeps the whole product in size_t. At width 640, row 2 starts at byte 2 * 640
  // * 3 = 3840.
  for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string& error) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&bytes, &size);
  if (memory == nullptr) {
    error = "cannot write ";
    error += path;
    error += ": out of memory";
    return false;
  }
  PngFailure failure;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  bool ok = encode(memory, rgb, width, height, failure, rows.data());
  // The stream must be closed before bytes and size are used, since closing brings both up to
  // date. An earlier encoder message is kept over this one.
  if (std::fclose(memory) != 0 && ok) {
    ok = false;
    failure.message = "out of memory";
  }
  if (ok) {
    ok = writeWholeFile(path, std::string_view(bytes, size), error);
  } else {
    error = "cannot write ";
    error += path;
    error += ": ";
    error += failure.message;
  }
  // Closing the stream leaves its buffer to the caller, so it is freed here on success and failure
  // alike.
  std::free(bytes);
  return ok;
}

}  // namespace morvalix
