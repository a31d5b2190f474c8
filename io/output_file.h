#pragma once
// Files the program writes, made safe for shared folders and for root:
// a regular file is written under a temporary name of its own, created
// exclusively and never through a link, and renamed into place only when
// complete; a device, FIFO or socket is written into, never replaced.
// A temporary file is removed on every way out: failure, the destructor,
// and SIGHUP, SIGINT, SIGQUIT, SIGTERM or SIGPIPE, which then end the
// program as they would have (a signal the program already catches or
// ignores is left to it). Only SIGKILL can leave one behind, named
// ".morvalix-" and six letters and digits. A file that replaces another is
// synced to the disk before it is renamed into place.

#include <string>
#include <string_view>

namespace morvalix {

class OutputFile {
 public:
  // What happens when something already exists at the name.
  enum class Existing {
    // A regular file is replaced. A device, FIFO, socket or symbolic link is
    // written into as a shell redirection would, a link to a regular file
    // truncating that file. "-" and "/dev/stdout" are standard output.
    WriteInto,
    // Anything there but a folder is replaced; a link is never followed.
    Replace,
  };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // discards what was never committed

  // Each returns false on failure and says why in `error`, one line. The
  // file is ready to write once `open` returns: a bad name fails there,
  // before anything is written.
  bool open(const std::string& path, Existing existing, std::string& error);
  bool write(std::string_view bytes, std::string& error);
  // Everything is written: flushes, and renames a temporary file into place.
  bool commit(std::string& error);
  // Gives up: removes the temporary file, or empties a file written in place.
  void discard();

 private:
  bool openTemporary(std::string& error);
  bool openInPlace(std::string& error);
  bool flush(std::string& error);
  bool failed(const std::string& reason, std::string& error);
  void close();

  std::string path_;       // as given; "-" for standard output
  std::string temporary_;  // empty when written in place
  int fd_ = -1;
  bool ownsFd_ = false;
  bool emptyOnDiscard_ = false;  // a regular file reached through a link
  int slot_ = -1;                // where the signal handler finds temporary_
  std::string buffer_;
};

// The whole of `bytes` as the file `path`, replacing whatever is there.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// Syncs the folder `folder` itself, so that the names just made or renamed
// in it are on the disk.
bool syncFolder(const std::string& folder, std::string& error);

// `bytes` to standard output, unbuffered; fails on a closed or full output.
bool writeStandardOutput(std::string_view bytes, std::string& error);

// For the tests of planted links only: the six letters of each temporary
// name (given anew on every try) in place of mkostemp's random ones, so
// that a test knows the names the writer will try. nullptr: mkostemp again.
namespace output_file_testing {
using TemporaryLetters = const char* (*)();
void setTemporaryLetters(TemporaryLetters letters);
}  // namespace output_file_testing

}  // namespace morvalix
