/*
 * Reads a named input to its end or just past a limit, appending to the caller's string. The
 * checks are made on the open descriptor, so they apply to the very file that is read. They turn
 * away folders and, on request, whatever is not a regular file; a loop then reads in pieces.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace morvalix {

InputRead readInput(const std::string& path, std::size_t limit, std::string& text, std::string& reason,
                    InputKind kind) {
  const bool regularOnly = kind == InputKind::RegularFile;
  const bool standardInput = path == "-" && !regularOnly;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once instead of waiting.
  const int fd = standardInput ? STDIN_FILENO
                               : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) {
    const int err = errno;
    reason = std::strerror(err);
    return err == ENOENT ? InputRead::Missing : InputRead::Failed;
  }
  struct Closer {
    int fd;
    bool owned;
    ~Closer() {
      if (owned) ::close(fd);
    }
  } closer{fd, !standardInput};

  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
    return InputRead::Failed;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = "it is a folder";
    return InputRead::Failed;
  }
  if (regularOnly && !S_ISREG(info.st_mode)) {
    reason = "it is not a regular file";
    return InputRead::Failed;
  }
  if (S_ISREG(info.st_mode) && info.st_size >= 0) {
    text.reserve(text.size() + std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit) + 1);
  }
  const std::size_t start = text.size();
  char buffer[64 * 1024];
  // With a limit of 10 and ten bytes read, room is 1: end of file then means Whole, another byte
  // TooLong.
  while (text.size() - start <= limit) {
    const std::size_t room = std::min(sizeof buffer, limit + 1 - (text.size() - start));
    const ssize_t got = ::read(fd, buffer, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return InputRead::Failed;
    }
    if (got == 0) return InputRead::Whole;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return InputRead::TooLong;
}

}  // namespace morvalix
