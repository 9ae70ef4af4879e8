// The built programs on a live game: one writer at a time, a killed run's
// lock and journal, a file-size limit during a message append.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "common/counted_string.h"
#include "common/day_number.h"
#include "common/host_files.h"
#include "common/journal.h"
#include "common/mission_file.h"
#include "common/mission_lock.h"
#include "platform/clock.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
constexpr size_t kMessage = 186;

std::string In(const testing::TempDir& dir, const std::string& command) {
  return "cd '" + dir.path() + "' && " + command + " < /dev/null > run.out 2> run.err";
}

int Status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// A Ferrengi mission of player 2 of 5 days, begun `days_ago`.
MissionRecord FerrengiMission(const char* pilot, int days_ago) {
  MissionRecord m = BlankMissionRecord(kGeneratorBlankExperience);
  m.missionType = kSearchAndDestroy;
  m.missionSubType = kFerrengi;
  m.missionLength = 5;
  m.recipient = 2;
  m.target = NameTarget(pilot);
  m.experienceReward = 250;
  m.startDay = DayNumber(DateText(NewSystemClock()->Now())) - days_ago;
  return m;
}

// Player 2 active; slot 1 a Ferrengi mission of player 2 that ran out of time
// yesterday, so a run fails it and sends player 2 three messages; TWSMF.DAT
// already holds `messages` records.
void LayOutGame(const testing::TempDir& dir, size_t messages) {
  Bytes twdata(kTwDataMinimumLength);
  const Bytes name = WriteCountedString("Zyra", player_field::kNameCapacity);
  std::copy(name.begin(), name.end(), twdata.begin() + PlayerOffset(2));
  twdata[PlayerOffset(2) + player_field::kStatus] = 1;
  dir.Write("TWDATA.DAT", twdata);
  const MissionRecord m = FerrengiMission("Vuji Faevvus", 6);
  Bytes missions;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const RecordBytes r = EncodeMissionRecord(slot == 1 ? m : BlankMissionRecord(2));
    missions.insert(missions.end(), r.begin(), r.end());
  }
  ParameterRecord parameters = DefaultParameterRecord();
  parameters.creationPercentage = 0;  // no creation: only the failure writes
  const RecordBytes p = EncodeParameterRecord(parameters);
  missions.insert(missions.end(), p.begin(), p.end());
  dir.Write("MISSIONS.DAT", missions);
  dir.Write("TWSMF.DAT", Bytes(messages * kMessage, 0));
}

// A file-size limit that the run's messages would cross: the run sees it
// before it writes anything, and the next run, without the limit, does it all.
TEST(Safety, AFileSizeLimitEndsTheRunBeforeItChangesAnything) {
  testing::TempDir dir;
  LayOutGame(dir, 175);  // 32550 bytes: the three messages cross the limit of 32768
  const Bytes missions = dir.Read("MISSIONS.DAT");
  const int limited = Status(std::system(In(dir, "ulimit -f 64; " MISSIONS_PROGRAM).c_str()));
  EXPECT_EQ(limited, 1);
  const std::string err = dir.ReadText("run.err");
  EXPECT_NE(err.find("missions: TWSMF.DAT: would grow to 33108 bytes, beyond the limit of 32768"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("the run changed nothing"), std::string::npos) << err;
  EXPECT_FALSE(dir.Exists(kJournalFileName));
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 175 * kMessage);
  EXPECT_EQ(dir.Read("MISSIONS.DAT"), missions);

  EXPECT_EQ(Status(std::system(In(dir, MISSIONS_PROGRAM).c_str())), 0) << dir.ReadText("run.err");
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 178 * kMessage);
  EXPECT_EQ(dir.Read("MISSIONS.DAT")[0], kInactive);
  EXPECT_FALSE(dir.Exists(kJournalFileName));
}

TEST(Safety, AJournalLeftByAKilledRunIsFinishedByEitherProgram) {
  for (const char* program : {MISSIONS_PROGRAM, PELLORK_PROGRAM}) {
    SCOPED_TRACE(program);
    testing::TempDir dir;
    LayOutGame(dir, 0);
    dir.Write("MISSIONS.DAT", Bytes(kMissionFileSize, 0));
    // The killed run had cleared slot 2 and sent one message; it got as far
    // as half the message.
    ChangeStep clear;
    clear.name = "MISSIONS.DAT";
    clear.offset = 60;
    clear.before = Bytes(60, 0);
    const RecordBytes blank = EncodeMissionRecord(BlankMissionRecord(2));
    clear.after = Bytes(blank.begin(), blank.end());
    ChangeStep message;
    message.kind = ChangeStep::kAppendAtEnd;
    message.name = "TWSMF.DAT";
    message.after = Bytes(kMessage, 'm');
    dir.Write(kJournalFileName, EncodeJournal({clear, message}));
    dir.Write("TWSMF.DAT", Bytes(kMessage / 2, 'm'));

    EXPECT_EQ(Status(std::system(In(dir, program).c_str())), 0) << dir.ReadText("run.err");
    EXPECT_FALSE(dir.Exists(kJournalFileName));
    EXPECT_EQ(dir.Read("TWSMF.DAT"), Bytes(kMessage, 'm'));
    const Bytes missions = dir.Read("MISSIONS.DAT");
    EXPECT_EQ(Bytes(missions.begin() + 60, missions.begin() + 120), clear.after);
    EXPECT_NE(dir.ReadText("run.err").find("finished the changes of a run that stopped"),
              std::string::npos);
  }
}

TEST(Safety, ASecondRunWaitsForTheFirstAndGoesOnWhenItEnds) {
  testing::TempDir dir;
  LayOutGame(dir, 0);
  auto files = NewDirectoryFileSystem(dir.path());
  auto first = files->TryLock(kLockFileName);  // the first run, still at work
  ASSERT_NE(first, nullptr);
  FILE* second = ::popen(In(dir, MISSIONS_PROGRAM).c_str(), "r");
  ASSERT_NE(second, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 0u) << "the second run did not wait";
  first.reset();
  EXPECT_EQ(Status(::pclose(second)), 0) << dir.ReadText("run.err");
  EXPECT_NE(dir.ReadText("run.err").find("another run held the mission file; got it after "),
            std::string::npos);
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 3 * kMessage);
}

// Starts MISSIONS_PAUSED_PROGRAM in dir, its output into paused.out and
// paused.err, and waits until it stands right before its journal; `pause`
// is where it waits for its go.
FILE* StartPaused(const testing::TempDir& dir, const testing::TempDir& pause) {
  const std::string command = "cd '" + dir.path() + "' && CORVANE_PAUSE='" + pause.path() +
                              "' " MISSIONS_PAUSED_PROGRAM " < /dev/null > paused.out 2> paused.err";
  FILE* run = ::popen(command.c_str(), "r");
  for (int i = 0; i < 2000 && !pause.Exists("paused"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(pause.Exists("paused")) << "the run did not reach its journal";
  return run;
}

// A sysop's cleanup deletes the lock file while a run holds it, and a second
// run takes a new one: the first run sees that its lock is gone and changes
// nothing, so the mission is settled once.
TEST(Safety, ALockFileDeletedDuringARunStopsThatRun) {
  testing::TempDir dir, pause;
  LayOutGame(dir, 0);
  FILE* first = StartPaused(dir, pause);
  ASSERT_NE(first, nullptr);
  std::filesystem::remove(dir.path() + "/" + kLockFileName);
  EXPECT_EQ(Status(std::system(In(dir, MISSIONS_PROGRAM).c_str())), 0) << dir.ReadText("run.err");
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 3 * kMessage);
  const Bytes settled_once = dir.Read("TWDATA.DAT");
  pause.Write("go", std::string());
  EXPECT_EQ(Status(::pclose(first)), 1);
  EXPECT_NE(dir.ReadText("paused.err")
                .find("missions: Missions.Lck: the lock file was deleted or replaced during the run"),
            std::string::npos)
      << dir.ReadText("paused.err");
  EXPECT_EQ(dir.Read("TWSMF.DAT").size(), 3 * kMessage);
  EXPECT_EQ(dir.Read("TWDATA.DAT"), settled_once);
  EXPECT_FALSE(dir.Exists(kJournalFileName));
}

// The game adds a message while the run works: the run's messages go after
// it, and nothing is lost or sent twice.
TEST(Safety, AMessageTheGameAddsDuringARunIsKept) {
  testing::TempDir dir, pause;
  LayOutGame(dir, 1);
  FILE* run = StartPaused(dir, pause);
  ASSERT_NE(run, nullptr);
  Bytes messages = dir.Read("TWSMF.DAT");
  const Bytes game(kMessage, 'g');
  messages.insert(messages.end(), game.begin(), game.end());
  dir.Write("TWSMF.DAT", messages);
  pause.Write("go", std::string());
  EXPECT_EQ(Status(::pclose(run)), 0) << dir.ReadText("paused.err");
  const Bytes now = dir.Read("TWSMF.DAT");
  ASSERT_EQ(now.size(), 5 * kMessage);
  EXPECT_EQ(Bytes(now.begin(), now.begin() + 2 * kMessage), messages);
  EXPECT_EQ(now[2 * kMessage + 1], '~');  // the first of the run's three
}

// Every file of the directory but what the test and the lock leave there.
std::map<std::string, Bytes> GameFilesIn(const testing::TempDir& dir) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : dir.Names()) {
    const std::filesystem::path path = dir.path() + "/" + name;
    if (name == "run.out" || name == "run.err" || name == kLockFileName) continue;
    files[name] = std::filesystem::is_regular_file(std::filesystem::symlink_status(path))
                      ? dir.Read(name)
                      : Bytes{'?'};
  }
  return files;
}

// Whoever can write the game directory can put anything at a file's name:
// each program refuses what is not a regular file reached directly, names
// it, and changes nothing, inside the directory or out. A hard link is a
// file like any other.
TEST(Safety, EachProgramRefusesWhatIsNotARegularFileAtAGameFilesName) {
  const struct {
    const char* name;
    std::function<int(const std::string& at, const std::string& outside)> lay_out;
    const char* what;  // "" for a file that works
  } kinds[] = {
      {"a symbolic link to outside",
       [](const std::string& at, const std::string& outside) {
         return ::symlink(outside.c_str(), at.c_str());
       },
       "it is a symbolic link"},
      {"a symbolic link inside",
       [](const std::string& at, const std::string&) { return ::symlink("inside", at.c_str()); },
       "it is a symbolic link"},
      {"a dangling symbolic link",
       [](const std::string& at, const std::string& outside) {
         return ::symlink((outside + ".new").c_str(), at.c_str());
       },
       "it is a symbolic link"},
      {"a directory", [](const std::string& at, const std::string&) { return ::mkdir(at.c_str(), 0755); },
       "it is a directory, not a regular file"},
      {"a FIFO", [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600); },
       "it is a FIFO, not a regular file"},
      {"a hard link",
       [](const std::string& at, const std::string& outside) {
         return ::link(outside.c_str(), at.c_str());
       },
       ""},
  };
  const struct {
    const char* name;
    const char* command;
  } programs[] = {{"missions", MISSIONS_PROGRAM " FORCE"},
                  {"Pellork", PELLORK_PROGRAM},
                  {"corvane-show", SHOW_PROGRAM}};
  for (const char* file : {"TWDATA.DAT", "MISSIONS.DAT", "TWSMF.DAT", "TWOPENG.DAT"}) {
    for (const auto& kind : kinds) {
      for (const auto& program : programs) {
        // The editor never opens the announcements.
        if (std::string(file) == "TWOPENG.DAT" && std::string(program.name) == "Pellork") continue;
        SCOPED_TRACE(std::string(file) + " as " + kind.name + ", " + program.name);
        testing::TempDir dir, outside;
        LayOutGame(dir, 1);
        // Slot 2 a Ferrengi mission in its time: the run searches the
        // announcements for its pilot.
        Bytes missions = dir.Read("MISSIONS.DAT");
        const RecordBytes record = EncodeMissionRecord(FerrengiMission("Axia Najapi", 0));
        std::copy(record.begin(), record.end(), missions.begin() + kRecordSize);
        dir.Write("MISSIONS.DAT", missions);
        dir.Write("TWOPENG.DAT", std::string("~2Kel ~5bought a planet\r\n"));
        // What stands at the name leads to a copy of the file, outside and
        // inside.
        const Bytes bytes = dir.Read(file);
        outside.Write("victim", bytes);
        dir.Write("inside", bytes);
        dir.Remove(file);
        ASSERT_EQ(kind.lay_out(dir.path() + "/" + file, outside.path() + "/victim"), 0);
        const auto before = GameFilesIn(dir);

        const int status = Status(std::system(In(dir, program.command).c_str()));
        const std::string err = dir.ReadText("run.err");
        if (*kind.what == '\0') {
          EXPECT_EQ(status, 0) << err;
          continue;
        }
        EXPECT_EQ(status, 1) << err;
        EXPECT_NE(err.find(std::string(file) + ": cannot open: " + kind.what), std::string::npos)
            << err;
        EXPECT_EQ(GameFilesIn(dir), before);
        EXPECT_EQ(outside.Names(), std::vector<std::string>{"victim"});
        EXPECT_EQ(outside.Read("victim"), bytes);
      }
    }
  }
}

// Run as root, as cron often does, missions gives the files it creates to
// the game's user (the directory's owner): afterwards the game can still add
// its messages, and missions and Pellork still run as that user.
TEST(Safety, FilesARootRunCreatesStayTheGames) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
  constexpr char kUser[] = "corvane-game";
  if (::getpwnam(kUser) == nullptr) {
    ASSERT_EQ(std::system((std::string("useradd --system --no-create-home --shell /bin/sh ") +
                           kUser + " > /dev/null 2>&1").c_str()),
              0)
        << "useradd failed (Debian: apt-get install passwd)";
  }
  const struct passwd* user = ::getpwnam(kUser);
  ASSERT_NE(user, nullptr);
  testing::TempDir dir;
  LayOutGame(dir, 1);
  dir.Remove("TWSMF.DAT");  // made anew by the run, as FERRENGI.DAT and ALIENS.DAT
  ASSERT_EQ(std::system(("chown -R " + std::string(kUser) + ": '" + dir.path() + "'").c_str()), 0);
  ::chmod((dir.path() + "/TWDATA.DAT").c_str(), 0664);
  ::chmod(dir.path().c_str(), 0775);
  // The run's output goes elsewhere: a file root made in the directory is
  // what this test looks for.
  testing::TempDir out;
  const auto run = [&](const std::string& as, const std::string& command) {
    const std::string to = out.path() + "/" + (as.empty() ? "root" : as);
    const std::string line = "cd '" + dir.path() + "' && " + command + " < /dev/null > '" + to +
                             ".out' 2> '" + to + ".err'";
    return Status(std::system((as.empty() ? line
                                          : "runuser -u " + as + " -- sh -c \"" + line + "\"")
                                  .c_str()));
  };
  ::chmod(out.path().c_str(), 0777);
  // The programs where the game's user can reach them, whatever the build
  // directory's modes (the emulator that runs them, if any, stays).
  const auto reachable = [&](const std::string& program) {
    const size_t space = program.rfind(' ');
    const size_t start = space == std::string::npos ? 0 : space + 1;
    const std::filesystem::path path = program.substr(start);
    const std::string copy = out.path() + "/" + path.filename().string();
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    ::chmod(copy.c_str(), 0755);
    return program.substr(0, start) + copy;
  };
  const std::string missions = reachable(MISSIONS_PROGRAM);
  const std::string pellork = reachable(PELLORK_PROGRAM);
  ASSERT_EQ(run("", missions + " FORCE"), 0) << out.ReadText("root.err");
  for (const std::string& name : dir.Names()) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::lstat((dir.path() + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user->pw_uid);
    EXPECT_EQ(st.st_gid, user->pw_gid);
  }
  // What the run created: the lock read and write for the owner and group,
  // the game's files as TWDATA.DAT.
  for (const auto& [created, mode] : std::vector<std::pair<const char*, unsigned>>{
           {kLockFileName, 0660}, {"TWSMF.Dat", 0664}, {"Ferrengi.Dat", 0664}, {"Aliens.Dat", 0664}}) {
    SCOPED_TRACE(created);
    struct stat st;
    ASSERT_EQ(::lstat((dir.path() + "/" + created).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
  // The game, then missions and Pellork, as the game's user.
  const size_t messages = dir.Read("TWSMF.Dat").size();
  EXPECT_EQ(run(kUser, "{ printf x >> TWSMF.Dat; }"), 0) << out.ReadText(std::string(kUser) + ".err");
  EXPECT_EQ(dir.Read("TWSMF.Dat").size(), messages + 1);
  EXPECT_EQ(run(kUser, "truncate -s " + std::to_string(messages) + " TWSMF.Dat"), 0);
  EXPECT_EQ(run(kUser, missions + " FORCE"), 0) << out.ReadText(std::string(kUser) + ".err");
  EXPECT_EQ(run(kUser, pellork), 0) << out.ReadText(std::string(kUser) + ".err");
}

TEST(Safety, AKilledProcessesLockIsReleased) {
  testing::TempDir dir;
  auto files = NewDirectoryFileSystem(dir.path());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = NewDirectoryFileSystem(dir.path())->TryLock(kLockFileName);
    const char byte = lock ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(files->TryLock(kLockFileName), nullptr);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_NE(files->TryLock(kLockFileName), nullptr);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace corvane
