#include "io/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

namespace morvalix {

namespace {

// The temporary files that exist at this moment, where a signal handler can
// reach them: plain arrays, since the handler may use nothing else. The
// replay's transcript and its picture writers may hold one each at once.
constexpr int kSlots = 8;
// Taken while a slot is chosen and filled: the picture writers open their
// files from several threads.
std::mutex gSlotsMutex;
char gTemporaries[kSlots][PATH_MAX];
// Lock-free atomics, which a signal handler may use, since the picture
// writers' threads create and forget temporaries beside the main thread.
std::atomic<int> gInUse[kSlots];
// Set by the handler before it removes the temporaries; from then on no
// temporary is created. `gCreating` counts the threads between choosing a
// name and holding the file, which the handler waits out: their files are
// then in the slots it goes through.
std::atomic<int> gEnding{0};
std::atomic<int> gCreating{0};

constexpr int kCleanedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

extern "C" void removeTemporariesAndStop(int signal) {
  gEnding.store(1);
  while (gCreating.load() != 0) {
  }
  for (int i = 0; i < kSlots; ++i) {
    if (gInUse[i].load()) ::unlink(gTemporaries[i]);
  }
  // The signal's own action follows, so the program ends as it would have.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

sigset_t cleanedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kCleanedSignals) sigaddset(&set, signal);
  return set;
}

void installHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = removeTemporariesAndStop;
  action.sa_mask = cleanedSignals();
  for (int signal : kCleanedSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    const bool isDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (isDefault) sigaction(signal, &action, nullptr);
  }
}

// Keeps the cleaning signals out while a temporary file appears or goes
// together with its record, so that the handler never misses one of ours
// nor removes a name that is not (or no longer) ours.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = cleanedSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void forget(int slot) {
  gInUse[slot].store(0);
}

// Twelve letters and digits: with 36 to the twelfth names, a clash is left
// to O_EXCL, which turns it into another try.
std::string randomName() {
  static unsigned counter = 0;
  unsigned char bytes[12];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    unsigned long long mix = static_cast<unsigned long long>(::getpid()) * 0x9e3779b97f4a7c15ull ^
                             static_cast<unsigned long long>(std::time(nullptr)) ^ (++counter * 0xbf58476d1ce4e5b9ull);
    for (unsigned char& byte : bytes) {
      mix ^= mix >> 29;
      mix *= 0x94d049bb133111ebull;
      byte = static_cast<unsigned char>(mix >> 56);
    }
  }
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".morvalix-";
  for (unsigned char byte : bytes) name += kAlphabet[byte % 36];
  return name;
}

// The folder that holds `path`, as a prefix to put before a name in it.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

bool writeAll(int fd, const char* data, std::size_t size, int& err) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int connectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::failed(const std::string& reason, std::string& error) {
  error = "cannot write ";
  error += path_ == "-" ? std::string("to standard output") : path_;
  error += ": ";
  error += reason;
  return false;
}

bool OutputFile::open(const std::string& path, Existing existing, std::string& error) {
  discard();
  path_ = path;
  if (path.empty() || path.back() == '/') return failed("not a file name", error);

  if (existing == Existing::WriteInto && (path == "-" || path == "/dev/stdout")) {
    // Standard output is written as it is: whatever it was opened as, and
    // however (appending included), is the caller's choice.
    path_.assign(1, '-');  // not `= "-"`, on which GCC 12 warns falsely (-Wrestrict)
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return failed("it is closed", error);
    if ((flags & O_ACCMODE) == O_RDONLY) return failed("it is open only for reading", error);
    fd_ = STDOUT_FILENO;
    return true;
  }

  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT) return failed(std::strerror(errno), error);
    return openTemporary(error);
  }
  if (S_ISDIR(named.st_mode)) return failed("it is a folder", error);
  if (S_ISREG(named.st_mode) || existing == Existing::Replace) return openTemporary(error);
  return openInPlace(error);
}

bool OutputFile::openTemporary(std::string& error) {
  const std::string folder = folderOf(path_);
  const std::lock_guard<std::mutex> lock(gSlotsMutex);
  int slot = 0;
  while (slot < kSlots && gInUse[slot].load()) ++slot;
  if (slot == kSlots) return failed("too many files open at once", error);
  installHandlersOnce();

  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = folder + randomName();
    if (temporary.size() >= PATH_MAX) return failed(std::strerror(ENAMETOOLONG), error);
    SignalsHeld held;
    // Blocking the signals holds them off this thread only: the picture
    // writers' threads leave them to another, whose handler waits until this
    // file is in its slot (or is never made).
    gCreating.fetch_add(1);
    if (gEnding.load()) {
      gCreating.fetch_sub(1);
      return failed("the program is ending", error);
    }
    std::memcpy(gTemporaries[slot], temporary.c_str(), temporary.size() + 1);
    gInUse[slot].store(1);
    // O_EXCL refuses any name that exists, a planted link included, and
    // O_NOFOLLOW says so twice. 0644 is then narrowed by the umask.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int err = errno;
    if (fd < 0) forget(slot);
    gCreating.fetch_sub(1);
    if (fd < 0) {
      if (err == EEXIST) continue;
      return failed(std::strerror(err), error);
    }
    slot_ = slot;
    temporary_ = temporary;
    fd_ = fd;
    ownsFd_ = true;
    return true;
  }
  return failed("no free temporary name in its folder", error);
}

bool OutputFile::openInPlace(std::string& error) {
  struct stat target {};
  if (::stat(path_.c_str(), &target) != 0) {
    // A link to nothing: a shell would create its target, but a link that
    // leads nowhere is also what a planted one looks like.
    if (errno == ENOENT) return failed("it is a link to a missing file", error);
    return failed(std::strerror(errno), error);
  }
  if (S_ISDIR(target.st_mode)) return failed("it is a folder", error);
  const int fd = S_ISSOCK(target.st_mode) ? connectSocket(path_)
                                          : ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno), error);
  fd_ = fd;
  ownsFd_ = true;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
    if (::ftruncate(fd, 0) != 0) {
      const int err = errno;
      close();
      return failed(std::strerror(err), error);
    }
    emptyOnDiscard_ = true;
  }
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (fd_ < 0) return failed("it is not open", error);
  buffer_.append(bytes);
  return buffer_.size() < kBufferSize || flush(error);
}

bool OutputFile::flush(std::string& error) {
  int err = 0;
  const bool ok = writeAll(fd_, buffer_.data(), buffer_.size(), err);
  buffer_.clear();
  return ok || failed(std::strerror(err), error);
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) return failed("it is not open", error);
  if (!flush(error)) {
    discard();
    return false;
  }
  if (ownsFd_) {
    const int fd = fd_;
    fd_ = -1;
    ownsFd_ = false;
    if (::close(fd) != 0) {
      const int err = errno;
      discard();
      return failed(std::strerror(err), error);
    }
  }
  if (!temporary_.empty()) {
    SignalsHeld held;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int err = errno;
      discard();
      return failed(std::strerror(err), error);
    }
    forget(slot_);
    slot_ = -1;
    temporary_.clear();
  }
  fd_ = -1;
  emptyOnDiscard_ = false;
  return true;
}

void OutputFile::close() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
}

void OutputFile::discard() {
  buffer_.clear();
  if (emptyOnDiscard_ && fd_ >= 0) {
    const int ignored = ::ftruncate(fd_, 0);
    (void)ignored;
  }
  emptyOnDiscard_ = false;
  close();
  if (!temporary_.empty()) {
    SignalsHeld held;
    ::unlink(temporary_.c_str());
    forget(slot_);
    slot_ = -1;
    temporary_.clear();
  }
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  OutputFile file;
  return file.open(path, OutputFile::Existing::Replace, error) && file.write(bytes, error) && file.commit(error);
}

bool writeStandardOutput(std::string_view bytes, std::string& error) {
  OutputFile out;
  return out.open("-", OutputFile::Existing::WriteInto, error) && out.write(bytes, error) && out.commit(error);
}

}  // namespace morvalix
