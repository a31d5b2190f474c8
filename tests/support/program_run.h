#pragma once
// Runs the program as a child process, as a user's shell would, for the
// tests of its files, streams, options and signals. Tests run as root, so
// the program's outputs never go to the machine's own device nodes: a test
// makes its own nodes in its folder with makeDevice.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/frame.h"
#include "replay/replay.h"
#include "lesson_pupil.h"

extern char** environ;

namespace morvalix::test_support {

namespace fs = std::filesystem;

// A folder of the test's own, empty at the start and removed at the end.
class TestFolder {
 public:
  explicit TestFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("morvalix-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TestFolder() { fs::remove_all(path_); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}
inline std::string quoted(const fs::path& path) { return quoted(path.string()); }

// The program, ready to start a shell command.
inline std::string program() { return quoted(std::string(MORVALIX_BINARY)); }

inline std::string readFile(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct ShellRun {
  int status = -1;  // the exit status; -1 when a signal ended it
  int signal = 0;   // the signal that ended it
  std::string err;  // what it wrote on standard error
};

inline ShellRun decodeStatus(int raw) {
  ShellRun run;
  if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
  return run;
}

// Runs `command` with /bin/sh; standard error is captured unless the
// command sends it elsewhere itself.
inline ShellRun runShell(const std::string& command) {
  const fs::path err = fs::temp_directory_path() / ("morvalix-stderr-" + std::to_string(::getpid()));
  const std::string line = "exec 2>" + quoted(err) + "; " + command;
  ShellRun run = decodeStatus(std::system(line.c_str()));
  run.err = readFile(err);
  fs::remove(err);
  return run;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program with `arguments` (already quoted for the shell) and the
// given standard input, keeping what it writes on both outputs.
inline ProgramRun runMorvalix(const std::string& arguments, const std::string& input = "") {
  const TestFolder dir("kit-run");
  writeFile(dir / "in", input);
  const ShellRun shell =
      runShell(program() + " " + arguments + " <" + quoted(dir / "in") + " >" + quoted(dir / "out"));
  return ProgramRun{shell.status, readFile(dir / "out"), shell.err};
}

// Makes a character device node such as the machine's null (1, 3), zero
// (1, 5), full (1, 7) or urandom (1, 9). False where that is not allowed.
inline bool makeDevice(const fs::path& path, unsigned major, unsigned minor) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

// Starts the program with `arguments`, with an empty file as standard
// input and standard output and error into the files "out" and "err" of
// `logs`, and the signals the tests send at their default action whatever
// the test's own parent left them at.
inline pid_t spawnProgram(const std::vector<std::string>& arguments, const fs::path& logs) {
  const fs::path in = logs / "in", out = logs / "out", err = logs / "err";
  writeFile(in, "");
  std::vector<std::string> args{MORVALIX_BINARY};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

inline ShellRun waitForProgram(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return decodeStatus(raw);
}

// The whole lesson answered right at once, as a KEYS file's text.
inline std::string wholeLessonKeys() { return toUtf8(test_support::playLessonByRule()); }

// What the program should write for `keys`, made in this process.
inline std::string expectedTranscript(const std::string& keys) {
  std::string out;
  const auto parsed = parseKeys(keys);
  const ReplayOutcome outcome =
      replayLesson(parsed.value(), [&](const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
        out += waitRecord(screen, state, kind, wait) + '\n';
      });
  out += endRecord(outcome) + '\n';
  return out;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace morvalix::test_support
