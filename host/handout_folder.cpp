#include "host/handout_folder.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "host/output_file.h"

namespace morvalix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListHeader =
    "# The files of this handout, written by morvalix --handout; any other file here is kept as it is.";
constexpr std::string_view kWritingHeader = "# A handout morvalix --handout is writing: every file here is its own.";
constexpr std::string_view kMarkerText = "A handout written by morvalix --handout; the next one replaces only the files listed in "
                                         ".morvalix-handout-files and keeps every other file.\n";
// The hidden folder a handout is written in inside DIR when DIR cannot be
// swapped whole.
constexpr std::string_view kInPlacePrefix = ".morvalix-new-";
constexpr std::size_t kMaxListBytes = 1 << 20;

// Ends the run where a kill would have: nothing more happens to the folder.
struct Stopped {
  std::string step;
};

// The handout's list of its files, as read from a folder.
struct FileList {
  bool found = false;    // a regular file with a known first line
  bool writing = false;  // a folder being written: every file in it is ours
  std::set<std::string> files;
};

bool validName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto end = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return name.find('\0') == std::string::npos;
}

// Reads `path` only if it is a regular file itself, never through a link.
bool readRegularFile(const fs::path& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kMaxListBytes;
  bytes.clear();
  char buffer[8192];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    ok = bytes.size() <= kMaxListBytes;
  }
  ::close(fd);
  return ok;
}

bool isRegularFile(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isRealFolder(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isThere(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// False when the list is there but damaged.
bool readFileList(const fs::path& folder, FileList& list) {
  list = {};
  std::string bytes;
  if (!readRegularFile(folder / std::string(kHandoutManifest), bytes)) return !isThere(folder / std::string(kHandoutManifest));
  std::size_t start = 0;
  bool first = true;
  while (start < bytes.size()) {
    auto end = bytes.find('\n', start);
    if (end == std::string::npos) return false;  // cut short
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (first) {
      first = false;
      if (line == kListHeader) continue;
      if (line == kWritingHeader) {
        list.writing = true;
        continue;
      }
      return false;
    }
    if (!validName(line)) return false;
    list.files.insert(line);
  }
  list.found = !first;
  return list.found;
}

std::string listText(const std::set<std::string>& files) {
  std::string text(kListHeader);
  text += '\n';
  for (const std::string& file : files) text += file + '\n';
  return text;
}

std::string writingText() { return std::string(kWritingHeader) + '\n'; }

// The folders that hold the files of `files`, "screens" for "screens/a.png".
bool holdsListed(const std::set<std::string>& files, const std::string& folder) {
  const std::string prefix = folder + "/";
  const auto at = files.lower_bound(prefix);
  return at != files.end() && at->compare(0, prefix.size(), prefix) == 0;
}

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string join(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code code;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

bool syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The signals a run holds until the folder is in a safe state.
sigset_t heldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, signal);
  return set;
}

class HeldSignals {
 public:
  HeldSignals() {
    const sigset_t set = heldSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  // Lets a signal that came meanwhile take its course.
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  static bool pending() {
    sigset_t waiting;
    if (sigpending(&waiting) != 0) return false;
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
      if (sigismember(&waiting, signal) == 1) return true;
    }
    return false;
  }

 private:
  sigset_t previous_;
};

class Run {
 public:
  Run(const HandoutOptions& options, std::string shown) : options_(options), shown_(std::move(shown)) {}

  // False with errno set when the step is to fail; throws Stopped when the
  // run is to end there.
  bool step(const std::string& name) const {
    if (!options_.atStep) return true;
    const int outcome = options_.atStep(name);
    if (outcome == kHandoutStopHere) throw Stopped{name};
    if (outcome == 0) return true;
    errno = outcome;
    return false;
  }

  bool unlink(const fs::path& path, const std::string& name) const {
    return step("remove " + name) && ::unlink(path.c_str()) == 0;
  }
  bool rmdir(const fs::path& path, const std::string& name) const {
    return step("remove " + name + "/") && ::rmdir(path.c_str()) == 0;
  }
  // Never over something that is there.
  bool move(const fs::path& from, const fs::path& to, const std::string& name) const {
    return step("move " + name) && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
  }

  bool fail(std::string& error, const std::string& line) const {
    error = line;
    return false;
  }
  const std::string& shown() const { return shown_; }
  const HandoutOptions& options() const { return options_; }

 private:
  const HandoutOptions& options_;
  std::string shown_;  // DIR as the user gave it
};

// Clears `root`, a folder a run of the handout made or an earlier handout:
// removes the files `list` names (every regular file of a folder being
// written) and every link to a file that `keep` holds at the same place,
// moves anything else to that place in `keep` when it is free, and removes
// the folders this empties. True when `root` is gone; what could not be
// removed nor moved is then still in `root`, and named in `left`.
bool clearEntries(const Run& run, const fs::path& root, const std::string& folder, const FileList& list,
                  const fs::path& keep, std::vector<std::string>& left) {
  bool empty = true;
  for (const std::string& name : namesIn(folder.empty() ? root : root / folder)) {
    const std::string path = join(folder, name);
    if (folder.empty() && (name == kHandoutMarker || name == kHandoutManifest)) continue;  // last of all
    const fs::path here = root / path;
    struct stat info {};
    if (::lstat(here.c_str(), &info) != 0) continue;
    const bool ours = S_ISREG(info.st_mode) && (list.writing || list.files.count(path) != 0);
    if (S_ISDIR(info.st_mode)) {
      const bool listed = list.writing || holdsListed(list.files, path);
      if (!listed && !keep.empty() && !isThere(keep / path) && isRealFolder((keep / path).parent_path()) &&
          run.move(here, keep / path, path)) {
        continue;
      }
      if (clearEntries(run, root, path, list, keep, left) && run.rmdir(here, path)) continue;
      empty = false;
    } else if ((!keep.empty() && sameFile(here, keep / path)) || ours) {
      if (!run.unlink(here, path)) {
        left.push_back(path);
        empty = false;
      }
    } else if (!keep.empty() && !isThere(keep / path) && isRealFolder((keep / path).parent_path()) &&
               run.move(here, keep / path, path)) {
      // A file that reached the earlier folder while the new one was made.
    } else {
      left.push_back(path);
      empty = false;
    }
  }
  return empty;
}

bool clearFolder(const Run& run, const fs::path& root, const FileList& list, const fs::path& keep,
                 std::vector<std::string>& left) {
  if (!clearEntries(run, root, "", list, keep, left)) return false;
  for (std::string_view name : {kHandoutMarker, kHandoutManifest}) {
    const fs::path path = root / std::string(name);
    if (isThere(path) && !run.unlink(path, std::string(name))) return false;
  }
  return run.rmdir(root, root.filename().string());
}

// A hidden folder of an earlier run that was killed: its name, a folder of
// its own owned by this user, holding the handout's list.
bool isLeftover(const fs::path& path, std::string_view prefix, FileList& list) {
  const std::string name = path.filename().string();
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  // Emptied but for the folder itself: a run killed as it removed it.
  if (namesIn(path).empty()) return true;
  return readFileList(path, list) && list.found;
}

void clearLeftovers(const Run& run, const fs::path& folder, const std::vector<std::string>& prefixes, const fs::path& keep) {
  for (const std::string& name : namesIn(folder)) {
    for (const std::string& prefix : prefixes) {
      FileList list;
      std::vector<std::string> left;
      if (isLeftover(folder / name, prefix, list) && !clearFolder(run, folder / name, list, keep, left) &&
          run.options().notice) {
        run.options().notice("kept " + (folder / name).string() + ": it holds files that are not the handout's");
      }
    }
  }
}

// The short name the hidden folders beside DIR are named after: DIR's own
// name, or where that would make too long a name a digest of it.
std::string stemFor(const std::string& leaf, long nameMax) {
  if (static_cast<long>(leaf.size() + 12) <= nameMax) return leaf;
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : leaf) hash = (hash ^ c) * 1099511628211ull;
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("morvalix-") + digest;
}

bool makeFolder(const Run& run, const fs::path& path, const fs::path& like, std::string& error) {
  struct stat model {};
  const mode_t mode = ::lstat(like.c_str(), &model) == 0 ? (model.st_mode & 07777) : 0777;
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  return run.fail(error, "cannot create " + path.string() + ": " + std::strerror(errno));
}

// Gives `fresh` DIR's mode, group (and owner, for root).
void copyOwnership(const fs::path& fresh, const struct stat& dir) {
  const int ignored = ::chown(fresh.c_str(), ::geteuid() == 0 ? dir.st_uid : static_cast<uid_t>(-1), dir.st_gid);
  (void)ignored;
  ::chmod(fresh.c_str(), dir.st_mode & 07777);
}

enum class Linked { Done, Failed, CannotLink };

// Links into `fresh` every file of `dir` that is not the earlier handout's,
// at the same place, making the folders they are in.
Linked linkForeign(const Run& run, const fs::path& dir, const fs::path& fresh, const std::string& folder,
                   const FileList& earlier, std::string& error) {
  for (const std::string& name : namesIn(folder.empty() ? dir : dir / folder)) {
    const std::string path = join(folder, name);
    if (folder.empty() && (name == kHandoutMarker || name == kHandoutManifest)) continue;
    struct stat info {};
    if (::lstat((dir / path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      struct stat there {};
      const bool made = ::lstat((fresh / path).c_str(), &there) == 0;
      if (made && !S_ISDIR(there.st_mode)) {
        run.fail(error, run.shown() + "/" + path + " is not the handout's, and the new handout has a file of that name; "
                                              "move it away and write the handout again");
        return Linked::Failed;
      }
      // Open to this user while it fills, then as the teacher's folder is.
      if (!made && ::mkdir((fresh / path).c_str(), 0700) != 0) {
        run.fail(error, "cannot create " + (fresh / path).string() + ": " + std::strerror(errno));
        return Linked::Failed;
      }
      const Linked inner = linkForeign(run, dir, fresh, path, earlier, error);
      if (!made) copyOwnership(fresh / path, info);
      if (inner != Linked::Done) return inner;
      // A folder only the earlier handout used, holding nothing else.
      if (!made && holdsListed(earlier.files, path) && namesIn(fresh / path).empty()) ::rmdir((fresh / path).c_str());
      continue;
    }
    if (S_ISREG(info.st_mode) && earlier.files.count(path) != 0) continue;
    if (isThere(fresh / path)) {
      run.fail(error, run.shown() + "/" + path + " is not the handout's, and the new handout has a file of that name; "
                                            "move it away and write the handout again");
      return Linked::Failed;
    }
    if (!run.step("link " + path) || ::linkat(AT_FDCWD, (dir / path).c_str(), AT_FDCWD, (fresh / path).c_str(), 0) != 0) {
      const int err = errno;
      if (err == EPERM || err == EXDEV || err == EMLINK || err == EOPNOTSUPP || err == EACCES) return Linked::CannotLink;
      run.fail(error, "cannot keep " + run.shown() + "/" + path + " in the new handout: " + std::strerror(err));
      return Linked::Failed;
    }
  }
  return Linked::Done;
}

bool writeMarkerAndList(const Run& run, const fs::path& root, const std::set<std::string>& files, std::string& error) {
  for (std::string_view name : {kHandoutManifest, kHandoutMarker}) {
    if (run.options().mayWrite && !run.options().mayWrite(std::string(name))) {
      return run.fail(error, "cannot write " + std::string(name) + ": no space left on the device");
    }
    if (!run.step("write " + std::string(name))) return run.fail(error, "cannot write " + std::string(name) + ": " + std::strerror(errno));
    const std::string bytes = name == kHandoutManifest ? listText(files) : std::string(kMarkerText);
    if (!writeWholeFile((root / std::string(name)).string(), bytes, error)) return false;
  }
  return true;
}

// Runs `contents` into `root` and lists what it wrote.
bool writeContents(const Run& run, const HandoutContents& contents, const fs::path& root, std::vector<HandoutFile>& written,
                   std::set<std::string>& files, bool& interrupted, std::string& error) {
  HandoutOptions inner = run.options();
  inner.mayWrite = [&](const std::string& file) {
    if (HeldSignals::pending()) interrupted = true;
    return !interrupted && (!run.options().mayWrite || run.options().mayWrite(file));
  };
  written.clear();
  const bool ok = contents(root.string(), written, error, inner);
  if (interrupted || HeldSignals::pending()) {
    interrupted = true;
    return false;
  }
  if (!ok) return false;
  for (const HandoutFile& file : written) {
    if (!validName(file.name) || file.name == kHandoutMarker || file.name == kHandoutManifest) {
      return run.fail(error, "the handout names a file it may not write: " + file.name);
    }
    files.insert(file.name);
  }
  return true;
}

struct Target {
  fs::path dir;     // the folder itself, links resolved
  fs::path parent;  // the folder it is in
  std::string leaf;
  bool exists = false;
  struct stat info {};
};

bool findTarget(const Run& run, const std::string& given, Target& target, std::string& error) {
  if (given.empty()) return run.fail(error, "--handout needs a folder");
  if (given == "-") return run.fail(error, "--handout needs a folder, not - (for a folder named -, write ./-)");
  std::error_code code;
  fs::path path = fs::absolute(fs::path(given), code).lexically_normal();
  if (code) return run.fail(error, "cannot write the handout to " + given + ": " + code.message());
  // "kit/" names the folder kit.
  while (path.filename().empty() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // A link to a folder: the handout goes into the folder, the link stays.
    struct stat linked {};
    if (::stat(path.c_str(), &linked) != 0 || !S_ISDIR(linked.st_mode)) {
      return run.fail(error, given + " is a link to something that is not a folder");
    }
    path = fs::canonical(path, code);
    if (code) return run.fail(error, "cannot write the handout to " + given + ": " + code.message());
  }
  target.dir = path;
  target.parent = path.parent_path();
  target.leaf = path.filename().string();
  if (target.leaf.empty() || target.leaf == "." || target.leaf == ".." || path == path.root_path()) {
    return run.fail(error, "cannot write the handout to " + given + ": choose a folder inside it");
  }
  target.exists = ::lstat(path.c_str(), &target.info) == 0;
  if (!target.exists && errno != ENOENT) return run.fail(error, "cannot write the handout to " + given + ": " + std::strerror(errno));
  if (target.exists && !S_ISDIR(target.info.st_mode)) return run.fail(error, given + " exists and is not a folder");
  return true;
}

// The handout written inside DIR and moved into place file by file.
bool writeInPlace(const Run& run, const Target& target, const FileList& earlier, const HandoutContents& contents,
                  std::vector<HandoutFile>& written, std::string& error, const std::string& reason) {
  const fs::path& dir = target.dir;
  std::string pattern = (dir / (std::string(kInPlacePrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return run.fail(error, "cannot write the handout in " + run.shown() + ": " + std::strerror(errno));
  }
  const fs::path staging = pattern;
  const FileList writing{true, true, {}};
  std::vector<std::string> left;
  std::set<std::string> files;
  bool interrupted = false;
  if (!writeWholeFile((staging / std::string(kHandoutManifest)).string(), writingText(), error) ||
      !writeContents(run, contents, staging, written, files, interrupted, error)) {
    clearFolder(run, staging, writing, {}, left);
    written.clear();
    if (interrupted) error = "interrupted";
    return false;
  }
  // Nothing of the teacher's is in the way of the new files.
  for (const std::string& file : files) {
    std::string folder;
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
      folder = file.substr(0, slash);
      if (isThere(dir / folder) && !isRealFolder(dir / folder)) {
        clearFolder(run, staging, writing, {}, left);
        written.clear();
        return run.fail(error, run.shown() + "/" + folder + " is not the handout's, and the new handout has a folder of that name; "
                                                    "move it away and write the handout again");
      }
    }
    if (isThere(dir / file) && !(earlier.files.count(file) != 0 && isRegularFile(dir / file))) {
      clearFolder(run, staging, writing, {}, left);
      written.clear();
      return run.fail(error, run.shown() + "/" + file + " is not the handout's, and the new handout has a file of that name; "
                                                "move it away and write the handout again");
    }
  }
  if (run.options().notice) {
    run.options().notice("writing the handout in place in " + run.shown() + " (" + reason +
                         "): the other files in it are kept, but an interruption can leave part of the earlier "
                         "handout beside part of the new one");
  }
  // While the files move, the list names the earlier ones and the new ones.
  std::set<std::string> both = earlier.files;
  both.insert(files.begin(), files.end());
  if (!writeMarkerAndList(run, dir, both, error)) {
    clearFolder(run, staging, writing, {}, left);
    written.clear();
    return false;
  }
  for (const std::string& file : files) {
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
      const std::string folder = file.substr(0, slash);
      if (!isRealFolder(dir / folder) && !makeFolder(run, dir / folder, staging / folder, error)) {
        clearFolder(run, staging, writing, {}, left);
        return false;
      }
    }
    if (!run.step("place " + file) || ::rename((staging / file).c_str(), (dir / file).c_str()) != 0) {
      const int err = errno;
      clearFolder(run, staging, writing, {}, left);
      return run.fail(error, "cannot write " + run.shown() + "/" + file + ": " + std::strerror(err));
    }
  }
  // The earlier handout's files the new one does not have; one that cannot
  // be removed stays on the list, for the next run.
  std::set<std::string> listed = files;
  for (auto file = earlier.files.rbegin(); file != earlier.files.rend(); ++file) {
    if (files.count(*file) != 0 || !isRegularFile(dir / *file)) continue;
    if (!run.unlink(dir / *file, *file)) {
      listed.insert(*file);
      continue;
    }
    for (std::string folder = *file; folder.find('/') != std::string::npos;) {
      folder = folder.substr(0, folder.rfind('/'));
      if (holdsListed(files, folder) || !namesIn(dir / folder).empty() || !run.rmdir(dir / folder, folder)) break;
    }
  }
  // Only now, with the earlier files gone, does the list name the new ones alone.
  if (!writeMarkerAndList(run, dir, listed, error)) {
    clearFolder(run, staging, writing, {}, left);
    return false;
  }
  clearFolder(run, staging, writing, {}, left);
  syncFolder(dir);
  return true;
}

}  // namespace

bool writeHandoutFolder(const std::string& given, const HandoutContents& contents, std::vector<HandoutFile>& written,
                        std::string& error, const HandoutOptions& options) {
  written.clear();
  const HeldSignals held;
  Run run(options, given);
  try {
    Target target;
    if (!findTarget(run, given, target, error)) return false;
    std::error_code code;
    if (!target.exists && !fs::is_directory(target.parent, code) && !fs::create_directories(target.parent, code)) {
      return run.fail(error, "cannot write the handout: cannot create " + target.parent.string() +
                                 (code ? ": " + code.message() : ""));
    }
    long nameMax = ::pathconf(target.parent.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = 255;
    const std::string stem = stemFor(target.leaf, nameMax);
    const std::string newPrefix = "." + stem + ".new-";
    // What a run that was killed left beside DIR and in it.
    clearLeftovers(run, target.parent, {newPrefix, "." + stem + ".old-"}, target.exists ? target.dir : fs::path());
    if (target.exists) clearLeftovers(run, target.dir, {std::string(kInPlacePrefix)}, {});

    FileList earlier;
    if (target.exists) {
      // A handout has its marker and its list, both files of their own; a
      // run killed between writing the one and the other leaves the list.
      const fs::path marker = target.dir / std::string(kHandoutMarker);
      const bool marked = isRegularFile(marker);
      const bool listed = readFileList(target.dir, earlier) && earlier.found && !earlier.writing;
      // A marker that is a link, or anything else but a file, makes no handout.
      if (listed && !marked && isThere(marker)) {
        return run.fail(error, given + " is not empty and holds no earlier handout (its " + std::string(kHandoutMarker) +
                                   " is not a file); choose an empty or new folder");
      }
      if (!listed && (marked || isThere(target.dir / std::string(kHandoutManifest)))) {
        return run.fail(error, given + " holds a handout without a readable list of its files (" +
                                   std::string(kHandoutManifest) + "); move its files away or choose another folder");
      }
      if (!listed && !namesIn(target.dir).empty()) {
        return run.fail(error, given + " is not empty and holds no earlier handout; choose an empty or new folder");
      }
      if (!listed) earlier = {};
    }

    // Where DIR cannot be swapped whole, it is written in place.
    std::string inPlace;
    if (target.exists) {
      struct stat parent {};
      if (::stat(target.parent.c_str(), &parent) == 0 &&
          (parent.st_dev != target.info.st_dev || parent.st_ino == target.info.st_ino)) {
        inPlace = "it is the top of a mounted drive";
      } else if (::access(target.parent.c_str(), W_OK) != 0) {
        inPlace = "the folder it is in cannot be written";
      }
    }

    while (inPlace.empty()) {
      std::string pattern = (target.parent / (newPrefix + "XXXXXX")).string();
      if (::mkdtemp(pattern.data()) == nullptr) {
        const int err = errno;
        if (!target.exists || (err != EACCES && err != EPERM && err != EROFS)) {
          return run.fail(error, "cannot write the handout beside " + given + ": " + std::strerror(err));
        }
        inPlace = "the folder it is in cannot be written";
        break;
      }
      const fs::path fresh = pattern;
      const FileList writing{true, true, {}};
      std::vector<std::string> left;
      std::set<std::string> files;
      bool interrupted = false;
      if (target.exists) {
        copyOwnership(fresh, target.info);
      } else {
        // mkdtemp keeps the folder to its owner; the handout is for sharing,
        // as any folder the user would make.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(fresh.c_str(), 0777 & ~mask);
      }
      if (!writeWholeFile((fresh / std::string(kHandoutManifest)).string(), writingText(), error) ||
          !writeContents(run, contents, fresh, written, files, interrupted, error) ||
          !writeMarkerAndList(run, fresh, files, error)) {
        clearFolder(run, fresh, writing, {}, left);
        written.clear();
        if (interrupted) error = "interrupted";
        return false;
      }
      // From here the folder's list names the handout's files, and everything
      // else in it is a link to a file DIR holds.
      const FileList ownList{true, false, files};
      if (!target.exists) {
        if (!run.step("rename") || ::rename(fresh.c_str(), target.dir.c_str()) != 0) {
          const int err = errno;
          clearFolder(run, fresh, ownList, {}, left);
          written.clear();
          return run.fail(error, "cannot write the handout to " + given + ": " + std::strerror(err));
        }
        syncFolder(target.parent);
        break;
      }
      const Linked linked = linkForeign(run, target.dir, fresh, "", earlier, error);
      if (linked != Linked::Done || HeldSignals::pending()) {
        clearFolder(run, fresh, ownList, target.dir, left);
        written.clear();
        if (linked == Linked::Failed) return false;
        if (linked == Linked::Done) return run.fail(error, "interrupted");
        inPlace = "its drive keeps no second link to a file";
        break;
      }
      if (!run.step("exchange") ||
          ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.dir.c_str(), RENAME_EXCHANGE) != 0) {
        const int err = errno;
        clearFolder(run, fresh, ownList, target.dir, left);
        written.clear();
        if (err == EXDEV || err == EBUSY || err == EACCES || err == EPERM || err == EROFS || err == EINVAL ||
            err == ENOSYS || err == EOPNOTSUPP) {
          inPlace = std::string("it cannot be swapped whole: ") + std::strerror(err);
          break;
        }
        return run.fail(error, "cannot replace the earlier handout in " + given + ": " + std::strerror(err));
      }
      syncFolder(target.parent);
      // `fresh` now holds the earlier handout, with links to the files now in
      // DIR; anything that reached it meanwhile goes to DIR.
      if (!clearFolder(run, fresh, earlier, target.dir, left) && options.notice) {
        options.notice("kept " + fresh.string() + ": it holds files that are not the handout's");
      }
      break;
    }
    if (!inPlace.empty() && !writeInPlace(run, target, earlier, contents, written, error, inPlace)) return false;
  } catch (const Stopped& stopped) {
    written.clear();
    error = "stopped before " + stopped.step;
    return false;
  }
  for (std::string_view name : {kHandoutManifest, kHandoutMarker}) {
    std::string bytes;
    readRegularFile(fs::path(given) / std::string(name), bytes);
    written.push_back({std::string(name), bytes.size(), {}});
  }
  return true;
}

}  // namespace morvalix
