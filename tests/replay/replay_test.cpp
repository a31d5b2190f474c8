// The headless replay: reading KEYS, the transcript, the command line, and
// the whole lesson answered right at once.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/glyphs.h"
#include "replay/replay.h"
#include "lesson/driver.h"
#include "support/lesson_pupil.h"
#include "support/program_run.h"

namespace morvalix {
namespace {

namespace fs = std::filesystem;

// Tests the replay on two levels: parseKeys and replayLesson are called directly, and the built
// program is run as a child process and judged by its exit status, its two output streams and the
// files it leaves. One set of keys, produced by rightAtOnceKeys, serves both the glyph check and
// the run that must score 460. The program tests keep their input and output in a folder of their
// own, so a listing of that folder also shows files that should not be there. Refused command
// lines are held to one pattern throughout: status 2, one line on standard error and nothing on
// standard output.
struct KeysCase {
  std::string text;
  std::vector<Key> keys;
};

TEST(ParseKeys, EveryCharacterIsOneKey) {
  // CR, LF and CR LF each read as one Return (13), so "\r\r\n\n" splits into CR, CR LF and LF and
  // gives three keys, not four. The full-width digit is three bytes in UTF-8 but still one key.
  const KeysCase cases[] = {
      {"3\n", {U'3', 13}},
      {"3\r\n", {U'3', 13}},
      {"\r\r\n\n", {13, 13, 13}},
      {"1\b2", {U'1', 8, U'2'}},
      {"１y", {U'１', U'y'}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseKeys(c.text).value(), c.keys) << c.text;
  // The byte 0xFF occurs nowhere in valid UTF-8. The text is refused as a whole; the readable 'a'
  // before it is not returned as a key.
  EXPECT_FALSE(parseKeys("a\xff").has_value());
}

// A run that answers every question right at once.
std::u32string rightAtOnceKeys() { return test_support::playLessonByRule(); }

TEST(WholeLesson, EveryCharacterShownHasAGlyph) {
  // The title, every frame answered right, all four diagrams, the results,
  // the celebration and the farewell.
  const std::u32string keys = rightAtOnceKeys();
  // A set, so a character shown at many waits is looked up, and reported if it has no glyph, only
  // once.
  std::set<char32_t> shown;
  const ReplayOutcome outcome =
      replayLesson(std::vector<Key>(keys.begin(), keys.end()), [&](const Screen& screen, const LessonState&, WaitKind, int) {
        // Rows and columns of the screen count from 1, so both loops include their upper bound.
        for (int row = 1; row <= kTextRows; ++row) {
          for (int column = 1; column <= kTextColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (cell.part != Cell::Part::Empty) shown.insert(cell.ch);
          }
        }
      });
  EXPECT_TRUE(outcome.finished);
  // Without this floor the loop below would pass on an empty set, for instance if the callback
  // never ran.
  EXPECT_GT(shown.size(), 500u);
  // The cast makes the stream write a number, so that a missing あ is reported as U+3042.
  for (char32_t ch : shown) EXPECT_TRUE(findGlyph(ch).has_value()) << "U+" << std::hex << static_cast<int>(ch);
}

using test_support::linesOf;
using test_support::ProgramRun;

// The input is what the program reads as its keys when the arguments say "--replay -".
ProgramRun runProgram(const std::string& arguments, const std::string& input = "") {
  return test_support::runMorvalix(arguments, input);
}

class ReplayProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs running at the same time apart. Tests within one
    // process share the name, so the folder is removed before it is made, which also clears what
    // an interrupted run left behind.
    dir = fs::temp_directory_path() / ("morvalix-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Binary mode keeps bytes such as CR and 0xFF as they are. The stream is a temporary that closes
  // at the end of its statement, so the file is complete before its path is handed out.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(ReplayProgram, RightAtOnceFinishesWith460) {
  const std::string keys = write("keys", toUtf8(rightAtOnceKeys()));
  const ProgramRun run = runProgram("--replay " + keys + " --transcript " + (dir / "t.jsonl").string());
  ASSERT_EQ(run.status, 0) << run.err;
  std::stringstream text;
  text << std::ifstream(dir / "t.jsonl").rdbuf();
  const auto records = linesOf(text.str());
  ASSERT_FALSE(records.empty());
  const std::string& last = records.back();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The transcript has one line for each wait and then the end line, hence the wait count is one
  // less than the number of records.
  EXPECT_EQ(last.rfind("{\"end\": \"finished\", \"waits\": " + std::to_string(records.size() - 1) + ", \"score\": 460, ",
                       0),
            0u)
      << last;
  for (const Frame& frame : lessonFrameScript()) {
    // With no wrong answer nothing comes back in a repeat pass, so each frame is presented once.
    // The quotes around the number keep frame 8 from being found inside "88".
    EXPECT_NE(last.find("\"" + std::to_string(frame.number) + "\": 1"), std::string::npos) << frame.number;
  }
  // No temporary file is left beside it.
  EXPECT_EQ(test_support::namesIn(dir), (std::vector<std::string>{"keys", "t.jsonl"}));
  // The farewell's wait keeps the transcript's kind of a single-key wait.
  ASSERT_GE(records.size(), 2u);
  const std::string& farewell = records[records.size() - 2];
  EXPECT_NE(farewell.find("おわり"), std::string::npos);
  EXPECT_NE(farewell.find("\"kind\": \"key\", "), std::string::npos) << farewell;
}

TEST_F(ReplayProgram, TranscriptRecordsEachWaitWithRowsAndColours) {
  // The title takes the k, frame 2 takes the x, and a third wait finds no key left: three wait
  // records and the end record make four. Running out of keys is still a success with status 0.
  const ProgramRun run = runProgram("--replay - --shots " + (dir / "shots").string(), "kx");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto records = linesOf(run.out);
  ASSERT_EQ(records.size(), 4u);
  // The title screen's wait, then two keys of frame 2's answer entry.
  EXPECT_EQ(records[0].rfind("{\"wait\": 1, \"kind\": \"key\", \"frame\": 0, \"score\": 0, \"rows\": [\"", 0), 0u);
  EXPECT_NE(records[0].find("MORVALIX Ver1.3    Brelk"), std::string::npos);
  EXPECT_NE(records[0].find("\"colors\": [\"" + std::string(80, '.') + "\""), std::string::npos);
  EXPECT_EQ(records[1].rfind("{\"wait\": 2, \"kind\": \"line\", \"frame\": 2, ", 0), 0u);
  // A record holds the screen as it stands before that wait's key is taken, so the x typed at the
  // second wait first appears in the third record.
  EXPECT_EQ(records[1].find("下さい? x"), std::string::npos);
  EXPECT_NE(records[2].find("下さい? x"), std::string::npos);
  EXPECT_EQ(records[3].rfind("{\"end\": \"out-of-keys\", \"waits\": 3, \"score\": 0, \"presentations\": {\"2\": 1}}", 0),
            0u)
      << records[3];
  EXPECT_TRUE(fs::exists(dir / "shots" / "000001.png"));
  EXPECT_TRUE(fs::exists(dir / "shots" / "000003.png"));
  // Pictures carry the number of their wait, padded to six digits. The end record is no wait and
  // has no picture.
  EXPECT_FALSE(fs::exists(dir / "shots" / "000004.png"));
  EXPECT_GT(fs::file_size(dir / "shots" / "000001.png"), 100u);
}

// Nothing in the environment changes what the program writes: not the
// one-letter names a compression setting might once have been read from,
// nor the locale, the time zone, the temporary folder, SDL's settings or
// where the window would open and keep its progress.
TEST_F(ReplayProgram, TheEnvironmentChangesNoPicture) {
  const std::string keys = write("keys", "k123\r");
  const std::string settings =
      "M=0 F=248 L=1 S=1 W=1 B=1 Z=9 LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 TZ=Asia/Tokyo "
      "TMPDIR=/nonexistent SDL_VIDEODRIVER=dummy MALLOC_PERTURB_=165 DISPLAY=:99 WAYLAND_DISPLAY=wayland-9 "
      "XDG_RUNTIME_DIR=/nonexistent XDG_STATE_HOME=/nonexistent HOME=/nonexistent";
  std::string unset;
  for (const char* name : {"M", "F", "L", "S", "W", "B", "Z", "LANG", "LC_ALL", "LC_NUMERIC", "TZ", "TMPDIR",
                           "SDL_VIDEODRIVER", "MALLOC_PERTURB_", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                           "XDG_STATE_HOME", "HOME"}) {
    // Each name set in the settings above must be listed here too. Otherwise the clean run would
    // inherit the value of whoever runs the tests, and the two runs would differ by more than the
    // settings.
    unset += std::string(" -u ") + name;
  }
  const test_support::ShellRun clean = test_support::runShell(
      "env" + unset + " " + test_support::program() + " --replay " + keys + " --shots " + (dir / "clean").string() +
      " >" + (dir / "clean.jsonl").string());
  ASSERT_EQ(clean.status, 0) << clean.err;
  // The same names are unset first and then given their values, so the settings are the only
  // difference between the two environments.
  const test_support::ShellRun set = test_support::runShell(
      "env" + unset + " " + settings + " " + test_support::program() + " --replay " + keys + " --shots " +
      (dir / "set").string() + " >" + (dir / "set.jsonl").string());
  ASSERT_EQ(set.status, 0) << set.err;
  // An unknown locale or a folder that does not exist must not even cause a warning.
  EXPECT_EQ(set.err, "");
  EXPECT_EQ(test_support::readFile(dir / "set.jsonl"), test_support::readFile(dir / "clean.jsonl"));
  const auto pictures = test_support::namesIn(dir / "clean");
  // Keeps the comparison below from passing on two empty folders.
  ASSERT_GE(pictures.size(), 5u);
  EXPECT_EQ(test_support::namesIn(dir / "set"), pictures);
  for (const std::string& name : pictures) {
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print the bytes of both PNG
    // files on a mismatch.
    EXPECT_TRUE(test_support::readFile(dir / "set" / name) == test_support::readFile(dir / "clean" / name)) << name;
  }
}

TEST_F(ReplayProgram, BadInputIsOneLineOnStandardErrorAndStatus2) {
  const std::string notUtf8 = write("bad", "1\xff\n");
  // Valid keys, so that the cases using them can be refused only for their other arguments.
  const std::string good = write("good", "x");
  // An ordinary file standing where --shots needs a folder.
  write("plainfile", "");
  const std::string cases[] = {
      "--bogus",
      "--replay",
      "--replay " + (dir / "missing").string(),
      "--replay " + dir.string(),
      "--replay " + notUtf8,
      "--replay " + good + " --transcript " + (dir / "no" / "such" / "t.jsonl").string(),
      "--replay " + good + " --shots " + (dir / "plainfile").string(),
      "--replay " + good + " --scale 2",
      "--transcript x",
      "--scale 0",
  };
  for (const auto& arguments : cases) {
    const ProgramRun run = runProgram(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << arguments << ": " << run.err;
    // Also holds for the cases with valid keys: no part of a transcript may be written before the
    // refusal.
    EXPECT_EQ(run.out, "") << arguments;
  }
  // The missing parent folders of a transcript are not created.
  EXPECT_FALSE(fs::exists(dir / "no"));
}


// The memory the program may take while it reads KEYS, as a guard: a
// reading without bound fails under it instead of filling the machine. The
// sanitizers reserve far more address space, so they run without it.
std::string memoryGuard() {
#if defined(__SANITIZE_ADDRESS__)
  return "";
#else
  // The shell counts this limit in KiB: 262144 KiB is 256 MiB, far above the 4 MiB allowed for the
  // keys. It applies to whatever the same shell starts afterwards, so the text must come before
  // the command.
  return "ulimit -v 262144; ";
#endif
}

TEST(ReplayKeys, KeysThatCannotBeReadAreOneLineAndStatus2) {
  test_support::TestFolder folder("keys-unreadable");
  // These sources fail at different points: /proc/self/mem opens but cannot be read at its start,
  // "<&-" leaves standard input closed, and a folder is given once as standard input and once by
  // name.
  const std::string cases[] = {
      "--replay /proc/self/mem",
      "--replay - <&-",
      "--replay - <" + test_support::quoted(folder.path()),
      "--replay " + test_support::quoted(folder.path()),
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments);
    const test_support::ShellRun run =
        test_support::runShell(test_support::program() + " " + arguments + " >" + test_support::quoted(folder / "out"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test_support::linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("morvalix: cannot read the keys from ", 0), 0u) << run.err;
    EXPECT_EQ(test_support::readFile(folder / "out"), "");
  }
}

TEST(ReplayKeys, KeysAreRefusedPastTheirLimitWhateverTheSource) {
  test_support::TestFolder folder("keys-limit");
  // The whole lesson, then keys never pressed because the lesson has ended,
  // up to the limit and one byte past it.
  const std::string lesson = test_support::wholeLessonKeys();
  // The padding brings the file to exactly kKeysLimit bytes. The lesson's keys must be shorter
  // than the limit, or the subtraction would wrap round to a huge length.
  test_support::writeFile(folder / "at-limit", lesson + std::string(kKeysLimit - lesson.size(), ' '));
  test_support::writeFile(folder / "past-limit", lesson + std::string(kKeysLimit + 1 - lesson.size(), ' '));
  // On Linux, character device 1,5 is the zero device and 1,9 is urandom. Making device nodes
  // usually needs privileges, so the cases that use them are skipped where it fails.
  const bool devices = test_support::makeDevice(folder / "zero", 1, 5) && test_support::makeDevice(folder / "urandom", 1, 9);
  struct Case {
    std::string command;  // what runs in the folder; MORVALIX is the program
    bool needsDevices;
  };
  // The first three have an end, one byte too far. The output of yes and the devices never end, so
  // the program has to stop reading by itself.
  const Case cases[] = {
      {"MORVALIX --replay past-limit", false},
      {"MORVALIX --replay - <past-limit", false},
      {"cat past-limit | MORVALIX --replay -", false},
      {"yes | MORVALIX --replay -", false},
      {"MORVALIX --replay zero", true},
      {"MORVALIX --replay - <zero", true},
      {"MORVALIX --replay urandom", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.needsDevices && !devices) continue;
    std::string command = c.command;
    // Replaces the eight letters of the placeholder wherever they stand, as in "yes | MORVALIX".
    // Each command must contain it, since replace throws when find returns npos.
    command.replace(command.find("MORVALIX"), 8, test_support::program());
    // The program must come last in each command: a pipeline's status is that of its last part,
    // and the ">out" added here applies to that part alone.
    const test_support::ShellRun run = test_support::runShell(memoryGuard() + "cd " + test_support::quoted(folder.path()) + " && " +
                                                    command + " >out");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test_support::linesOf(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("are longer than the limit of 4 MiB (4194304 bytes)"), std::string::npos) << run.err;
    EXPECT_EQ(test_support::readFile(folder / "out"), "");
  }
  // The limit itself is still allowed: 4194304 bytes are read and 4194305 are refused.
  const test_support::ShellRun atLimit = test_support::runShell(memoryGuard() + "cd " + test_support::quoted(folder.path()) + " && " +
                                                      test_support::program() + " --replay - <at-limit >out");
  ASSERT_EQ(atLimit.status, 0) << atLimit.err;
  const auto records = test_support::linesOf(test_support::readFile(folder / "out"));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().rfind("{\"end\": \"finished\", ", 0), 0u) << records.back();
  EXPECT_NE(records.back().find("\"score\": 460"), std::string::npos) << records.back();
}

TEST(ReplayOptions, ARepeatedOptionOrAnOptionForAValueIsRefused) {
  test_support::TestFolder folder("options");
  test_support::writeFile(folder / "keys", "kx");
  // The names are relative and the command runs inside the folder, so a file made by mistake would
  // show up in the listing below. That includes one called "--shots", if an option were taken as
  // the value of the option before it.
  const std::string cases[] = {
      "--replay keys --replay keys",
      "--replay keys --transcript a --transcript b",
      "--replay keys --shots a --shots b",
      "--replay keys --transcript a --shots b --transcript a",
      "--scale 2 --scale 3",
      "--fullscreen --fullscreen",
      "--replay keys --transcript --shots",
      "--replay keys --shots --transcript",
      "--replay --transcript t",
      "--replay keys --transcript --help",
      "--scale --fullscreen",
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments);
    const test_support::ShellRun run = test_support::runShell("cd " + test_support::quoted(folder.path()) + " && " +
                                                    test_support::program() + " " + arguments + " >out");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(test_support::linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(test_support::readFile(folder / "out"), "");
    // No output was made under any name, an option's included.
    EXPECT_EQ(test_support::namesIn(folder.path()), (std::vector<std::string>{"keys", "out"}));
  }
}

TEST_F(ReplayProgram, HelpAndVersion) {
  const ProgramRun help = runProgram("--help");
  EXPECT_EQ(help.status, 0);
  // Besides option names the list holds phrases of the help text, such as the limit on keys and
  // the exit statuses, so rewording the help means changing them here as well.
  for (const char* option : {"--replay", "--transcript", "--shots", "--scale", "--fullscreen", "--version", "4 MiB",
                             "standard output if FILE is -", "exit status: 0 ", "; 2 for a bad argument",
                             "128+N when signal N ended it"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const ProgramRun version = runProgram("--version");
  EXPECT_EQ(version.status, 0);
  // Only the start is compared, so the version number can change without touching this test.
  EXPECT_EQ(version.out.rfind("morvalix ", 0), 0u);
}

}  // namespace
}  // namespace morvalix
