// The built editor at a terminal: a pseudo-terminal types a sysop's session,
// and afterwards the game directory and the terminal's own modes are checked.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/mission_file.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// A program, Pellork unless told, running on the slave side of a
// pseudo-terminal of 25 by 80, in a game directory (a TWDATA.DAT that is not
// empty, unless the test laid one out). The test keeps the slave open too, to
// read the terminal's modes after the run.
class PtySession {
 public:
  explicit PtySession(const testing::TempDir& dir, const std::string& arguments = "",
                      const std::string& program = PELLORK_PROGRAM) {
    if (!dir.Exists("TWDATA.DAT")) dir.Write("TWDATA.DAT", testing::Bytes(400, 0));
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      login_tty(slave_);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);  // the terminal speaks UTF-8
      // Through the shell: the program may be a command line (an emulator
      // and the program), which exec replaces with the program itself.
      const std::string command = "exec " + program + " " + arguments;
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Reads the program's output until it holds `text` (after what was already
  // waited for); false when it does not come in time.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (output_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ReadSome(100);
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Waits for the program to end, reading its output meanwhile; the raw
  // wait status, or -1 when it does not end in time.
  int WaitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      ReadSome(50);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (ReadSome(0)) {
        }
        return status;
      }
    }
    return -1;
  }

  // The terminal's modes now, against those it had before the run.
  void ExpectModesRestored() {
    struct termios after;
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    EXPECT_EQ(after.c_cflag, before_.c_cflag);
    EXPECT_EQ(after.c_cc[VSUSP], before_.c_cc[VSUSP]);
    EXPECT_EQ(after.c_cc[VMIN], before_.c_cc[VMIN]);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
  }

  // While the program runs, its terminal is in raw mode.
  void ExpectRawMode() {
    struct termios now;
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_FALSE(now.c_lflag & ECHO);
    EXPECT_FALSE(now.c_lflag & ICANON);
    EXPECT_FALSE(now.c_iflag & ICRNL);
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  bool ReadSome(int wait_ms) {
    struct pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, wait_ms) <= 0 || !(fd.revents & POLLIN)) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  struct termios before_ = {};
  std::string output_;
  size_t seen_ = 0;
};

TEST(PellorkAtATerminal, ASysopsSession) {
  testing::TempDir dir;
  PtySession session(dir);
  ASSERT_TRUE(session.WaitFor("Your Selection? ")) << session.output();
  session.ExpectRawMode();
  // A cursor key at the menu is swallowed whole; Enter arrives as CR, and a
  // CR LF pair counts once.
  session.Type("\x1b[Ae");
  ASSERT_TRUE(session.WaitFor("Edit which mission?")) << session.output();
  session.Type("3\r");
  ASSERT_TRUE(session.WaitFor("Mission Number")) << session.output();
  session.Type("ts" "si" "!77\r" "q");  // a Fighters mission in sector 77
  ASSERT_TRUE(session.WaitFor("Your Selection? ")) << session.output();
  session.Type("sp40\r\n");
  ASSERT_TRUE(session.WaitFor("Your Selection? ")) << session.output();
  session.Type("Q");
  const int status = session.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status << session.output();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  session.ExpectModesRestored();
  EXPECT_EQ(session.output().find("Display Menu"), std::string::npos) << session.output();
  EXPECT_NE(session.output().find("Quit"), std::string::npos);

  testing::Bytes expected;
  for (int slot = 1; slot <= 50; ++slot) {
    MissionRecord r = BlankMissionRecord(kEditorBlankExperience);
    if (slot == 3) {
      r.missionType = 1;
      r.missionSubType = 3;
      r.target = SectorTarget(77);
    }
    const RecordBytes b = EncodeMissionRecord(r);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  ParameterRecord parameters = DefaultParameterRecord();
  parameters.creationPercentage = 40;
  const RecordBytes b = EncodeParameterRecord(parameters);
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(dir.Read("Missions.Dat"), expected);
}

TEST(PellorkAtATerminal, ATerminatingSignalRestoresTheTerminal) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    testing::TempDir dir;
    PtySession session(dir);
    ASSERT_TRUE(session.WaitFor("Your Selection? ")) << session.output();
    session.Type("e");
    ASSERT_TRUE(session.WaitFor("Edit which mission?")) << session.output();
    kill(session.pid(), signal_number);
    const int status = session.WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    session.ExpectModesRestored();
    EXPECT_NE(session.output().find("\x1b[0m", session.output().find("Edit which")),
              std::string::npos);
  }
}

// With --cp437 (a BBS client), every escape sequence Pellork sends, up to the
// reset of a terminating signal, is one a classic BBS terminal knows.
TEST(PellorkAtATerminal, Cp437SendsClassicAnsiOnly) {
  testing::TempDir dir;
  PtySession session(dir, "--cp437");
  ASSERT_TRUE(session.WaitFor("Your Selection? ")) << session.output();
  session.Type("e");
  ASSERT_TRUE(session.WaitFor("Edit which mission?")) << session.output();
  session.Type("3\r");
  ASSERT_TRUE(session.WaitFor("Mission Number")) << session.output();
  session.Type("ts" "si" "!77\r" "p1\r");  // a refused recipient: the bell
  ASSERT_TRUE(session.WaitFor("\a")) << session.output();
  ASSERT_TRUE(session.WaitFor("Forward) ? ")) << session.output();
  kill(session.pid(), SIGTERM);
  const int status = session.WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  session.ExpectModesRestored();
  const std::string& out = session.output();
  EXPECT_NE(out.find("\x1b[0m\r", out.find("Who was")), std::string::npos) << out;
  EXPECT_EQ(testing::NonClassicAnsi(session.output(), true), std::vector<std::string>{})
      << out.substr(out.rfind("Who was"));
}

// At a terminal a dry run's screen ends saying nothing was written, and its
// event lines (standard error, the same terminal) come only after the screen
// is done with, as --verbose brings them for any run.
TEST(MissionsAtATerminal, ADryRunSaysSoAndItsEventLinesComeAfterTheScreen) {
  for (const char* arguments : {"--dry-run FORCE", "--dry-run --verbose FORCE"}) {
    SCOPED_TRACE(arguments);
    testing::TempDir dir;
    dir.Write("TWDATA.DAT", testing::Bytes(kTwDataMinimumLength, 0));
    PtySession session(dir, arguments, MISSIONS_PROGRAM);
    const int status = session.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status << session.output();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string& out = session.output();
    const size_t done = out.find("One Mission initialized.");
    const size_t nothing = out.find("Nothing was written: this was a dry run.");
    const size_t reset = out.rfind("\x1b[r");
    const size_t event = out.find("slot 1: created");
    ASSERT_NE(done, std::string::npos) << out;
    EXPECT_NE(nothing, std::string::npos) << out;
    EXPECT_GT(nothing, done);
    ASSERT_NE(event, std::string::npos) << out;
    EXPECT_GT(event, reset);
    EXPECT_GT(event, nothing);
    EXPECT_EQ(out.find("run: started"), out.rfind("run: started"));
    EXPECT_GT(out.find("run: started"), reset);
    EXPECT_NE(out.find("; nothing written; exit status 0"), std::string::npos) << out;
    EXPECT_FALSE(dir.Exists("Missions.Dat"));
  }
}

TEST(PellorkAtATerminal, CtrlCInterruptsAndRestoresTheTerminal) {
  testing::TempDir dir;
  PtySession session(dir);
  ASSERT_TRUE(session.WaitFor("Your Selection? ")) << session.output();
  session.Type("\x03");
  const int status = session.WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  session.ExpectModesRestored();
}

}  // namespace
}  // namespace corvane
