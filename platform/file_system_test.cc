// Files of the game directory: names without regard to letter case,
// positioned access, and errors that name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <system_error>
#include <thread>

#include "platform/error.h"
#include "platform/file_system.h"
#include "testing/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {
namespace {

using testing::Bytes;

TEST(FileSystem, OpensAnExistingFileWhateverItsCase) {
  for (const char* existing : {"MISSIONS.DAT", "missions.dat", "Missions.Dat", "mIsSiOnS.dAt"}) {
    SCOPED_TRACE(existing);
    testing::TempDir dir;
    dir.Write(existing, Bytes{1, 2, 3});
    auto fs = NewDirectoryFileSystem(dir.path());
    auto file = fs->OpenOrCreate("Missions.Dat");
    EXPECT_EQ(file->name(), existing);
    EXPECT_EQ(file->Size(), 3u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{existing});
  }
}

TEST(FileSystem, CreatesAMissingFileUnderTheGivenName) {
  testing::TempDir dir;
  dir.Write("Other.Dat", Bytes{});
  auto fs = NewDirectoryFileSystem(dir.path());
  auto file = fs->OpenOrCreate("TWData.Dat");
  EXPECT_EQ(file->Size(), 0u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Other.Dat", "TWData.Dat"}));
}

TEST(FileSystem, SeveralMatchesAreAnErrorNamingThemAll) {
  testing::TempDir dir;
  if (!dir.TellsCaseApart()) GTEST_SKIP() << "names differing in case are one file here";
  dir.Write("TWDATA.DAT", Bytes{1});
  dir.Write("twdata.dat", Bytes{2});
  auto fs = NewDirectoryFileSystem(dir.path());
  try {
    fs->OpenOrCreate("TWData.Dat");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kAmbiguous);
    const std::string message = e.what();
    EXPECT_NE(message.find("TWDATA.DAT, twdata.dat"), std::string::npos) << message;
  }
  EXPECT_EQ(dir.Names().size(), 2u);
}

TEST(FileSystem, OpenExistingAndRemoveNeedAFile) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  try {
    fs->OpenExisting("TWOpenG.Dat");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotFound);
    EXPECT_NE(std::string(e.what()).find("TWOpenG.Dat"), std::string::npos);
  }
  EXPECT_TRUE(dir.Names().empty());  // nothing created
  EXPECT_THROW(fs->Remove("Missions.Dat"), Error);
  dir.Write("MISSIONS.DAT", Bytes{1});
  fs->Relist();
  fs->Remove("Missions.Dat");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(FileSystem, PositionedReadsAndWrites) {
  testing::TempDir dir;
  dir.Write("F.DAT", Bytes{1, 2, 3, 4});
  auto fs = NewDirectoryFileSystem(dir.path());
  auto file = fs->OpenExisting("f.dat");
  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(file->Read(2, buffer), 2u);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(file->Read(100, buffer), 0u);
  ReadZeroFilled(*file, 3, buffer);
  EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes({4, 0, 0, 0}));
  // Offsets beyond 4 GiB are computed in 64 bits (checked without writing).
  EXPECT_EQ(file->Read(uint64_t{1} << 33, buffer), 0u);
  const uint8_t data[] = {7, 8};
  file->Write(6, data);
  EXPECT_EQ(dir.Read("F.DAT"), Bytes({1, 2, 3, 4, 0, 0, 7, 8}));
}

// An append goes to the end as it is when it is written, after another's
// bytes, and leaves the file's writes in place where they were.
TEST(FileSystem, AnAppendGoesToTheEndAsItIsThen) {
  testing::TempDir dir;
  dir.Write("TWSMF.DAT", "ab");
  auto fs = NewDirectoryFileSystem(dir.path());
  auto ours = fs->OpenExisting("TWSMF.DAT");
  auto game = NewDirectoryFileSystem(dir.path())->OpenExisting("TWSMF.DAT");
  EXPECT_EQ(ours->Size(), 2u);
  game->Write(2, Bytes{'g', 'g'});
  EXPECT_EQ(ours->Append(Bytes{'o'}), 4u);
  ours->Write(0, Bytes{'A'});
  game->Append(Bytes{'G'});
  EXPECT_EQ(dir.ReadText("TWSMF.DAT"), "AbggoG");
  ours->Truncate(3);
  EXPECT_EQ(dir.ReadText("TWSMF.DAT"), "Abg");
}

// Two writers appending records to one file at once, as the run and the
// game do: every record lands whole after the others, none over another's.
TEST(FileSystem, AppendsOfTwoWritersAtOnceNeverLandOnEachOther) {
#ifdef _WIN32
  // Windows places a write at the end-of-file offset as a whole; Wine, which
  // runs these tests, does not.
  GTEST_SKIP() << "not under Wine";
#endif
  testing::TempDir dir;
  dir.Write("TWSMF.DAT", "");
  constexpr size_t kRecord = 186;
  constexpr int kEach = 20000;
  const auto writer = [&](uint8_t fill) {
    auto file = NewDirectoryFileSystem(dir.path())->OpenExisting("TWSMF.DAT");
    const Bytes record(kRecord, fill);
    for (int i = 0; i < kEach; ++i) file->Append(record);
  };
  std::thread game(writer, uint8_t{'g'});
  writer('o');
  game.join();
  const Bytes all = dir.Read("TWSMF.DAT");
  ASSERT_EQ(all.size(), 2 * kEach * kRecord);
  for (size_t at = 0; at < all.size(); at += kRecord) {
    ASSERT_EQ(Bytes(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + kRecord)),
              Bytes(kRecord, all[at]))
        << "record at " << at;
  }
}

// A file knows when its name leads to another: a copy renamed over it, or
// the file deleted.
TEST(FileSystem, AnOpenFileKnowsWhenItsNameLeadsElsewhere) {
  testing::TempDir dir;
  dir.Write("TWDATA.DAT", "data");
  auto fs = NewDirectoryFileSystem(dir.path());
  auto file = fs->OpenExisting("TWDATA.DAT");
  EXPECT_TRUE(file->StillNamed());
  dir.Write("copy", "data");
  std::error_code error;
  std::filesystem::rename(dir.path() + "/copy", dir.path() + "/TWDATA.DAT", error);
  if (error) GTEST_SKIP() << "an open file cannot be replaced here: " << error.message();
  EXPECT_FALSE(file->StillNamed());
  EXPECT_TRUE(fs->OpenExisting("TWDATA.DAT")->StillNamed());
}

// A range of a real file seen in place where the system allows it (not on
// Windows, whose mapping would keep the game from shortening the file), and
// a SIGBUS under the scan told, not fatal.
TEST(FileSystem, ScanInPlaceSeesTheBytesWhereTheyStand) {
  testing::TempDir dir;
  Bytes bytes(3 * 4096 + 10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  dir.Write("TWOPENG.DAT", bytes);
  auto fs = NewDirectoryFileSystem(dir.path());
  auto file = fs->OpenForReading("twopeng.dat");
#ifdef _WIN32
  const InPlace in_place = InPlace::kNotAvailable;
#else
  const InPlace in_place = InPlace::kScanned;
#endif
  for (const auto& [offset, size] : {std::pair<uint64_t, size_t>{0, bytes.size()},
                                     {4100, 5000},
                                     {4096, 1},
                                     {bytes.size() - 1, 1},
                                     {bytes.size(), 0}}) {
    SCOPED_TRACE(offset);
    const std::string seen =
        in_place != InPlace::kScanned
            ? "(none)"
            : std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                          bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    EXPECT_EQ(testing::SeenInPlace(*file, offset, size), std::pair(in_place, seen));
  }
  if (in_place != InPlace::kScanned) return;
  EXPECT_EQ(testing::SeenInPlace(*file, 100, bytes.size()),
            std::pair(InPlace::kShrank, std::string("(none)")));
#ifndef _WIN32
  // The pages of a mapping beyond the end of a file shortened under it raise
  // SIGBUS when touched. Here the scan copies its first bytes into such a
  // page of another file: the scan stops where it stands, and is told.
  dir.Write("SHORTENED", Bytes(2 * 4096, 'x'));
  const int fd = ::open((dir.path() + "/SHORTENED").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* const map = ::mmap(nullptr, 2 * 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(::ftruncate(fd, 100), 0);
  AnchorPattern pattern;
  pattern.anchor = "\r\n";
  AnchorPlace place;
  char copy;
  AnchorScan scan;
  scan.pattern = &pattern;
  scan.places = std::span(&place, 1);
  scan.copies = std::span(&copy, 1);
  scan.head = std::span(static_cast<char*>(map) + 4096, 4096);
  EXPECT_EQ(file->ScanInPlace(0, bytes.size(), scan), InPlace::kShrank);
  EXPECT_FALSE(scan.done);
  ::munmap(map, 2 * 4096);
  ::close(fd);
  // And the next scan runs as if nothing had happened.
  EXPECT_EQ(testing::SeenInPlace(*file, 4096, 1).first, InPlace::kScanned);
#endif
}

TEST(FileSystem, ReadingOnlyCreatesNothingAndRefusesWrites) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  EXPECT_THROW(fs->OpenForReading("TWOPENG.DAT"), Error);
  EXPECT_TRUE(dir.Names().empty());
  dir.Write("twopeng.dat", "abc");
  fs->Relist();
  std::filesystem::permissions(dir.path() + "/twopeng.dat", std::filesystem::perms::owner_read);
  auto file = fs->OpenForReading("TWOPENG.DAT");
  uint8_t byte[1];
  EXPECT_EQ(file->Read(1, byte), 1u);
  EXPECT_EQ(byte[0], 'b');
  EXPECT_THROW(file->Write(0, byte), Error);
}

// Whoever can write the game directory can put anything at a game file's
// name: every open refuses what is not a regular file reached directly, names
// it, and writes nothing anywhere. A hard link is a file like any other.
TEST(FileSystem, EveryOpenRefusesWhatIsNotARegularFileReachedDirectly) {
  testing::TempDir dir, outside;
  outside.Write("victim", "outside");
  dir.Write("inside", "inside");
  const std::string at = dir.path() + "/TWSMF.DAT";
  const auto link_to = [&at](const std::string& target) {
    return [&at, target] {
      std::error_code e;
      std::filesystem::create_symlink(target, at, e);
      return e;
    };
  };
  const struct {
    const char* name;
    std::function<std::error_code()> lay_out;  // at dir/TWSMF.DAT
    const char* what;                           // "" for a file that opens
  } cases[] = {
      {"a symbolic link to a file outside", link_to(outside.path() + "/victim"),
       "it is a symbolic link"},
      {"a symbolic link inside", link_to("inside"), "it is a symbolic link"},
      {"a dangling symbolic link", link_to(outside.path() + "/new"), "it is a symbolic link"},
      {"a directory",
       [&] {
         std::error_code e;
         std::filesystem::create_directory(at, e);
         return e;
       },
       "it is a directory, not a regular file"},
#ifndef _WIN32
      {"a FIFO",
       [&] {
         return std::error_code(::mkfifo(at.c_str(), 0600) == 0 ? 0 : errno,
                                std::generic_category());
       },
       "it is a FIFO, not a regular file"},
#endif
      {"a hard link",
       [&] {
         std::error_code e;
         std::filesystem::create_hard_link(outside.path() + "/victim", at, e);
         return e;
       },
       ""},
  };
  std::unique_ptr<FileSystem> fs;
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<File>()>>> opens = {
      {"OpenOrCreate", [&] { return fs->OpenOrCreate("TWSMF.Dat"); }},
      {"OpenExisting", [&] { return fs->OpenExisting("twsmf.dat"); }},
      {"OpenForReading", [&] { return fs->OpenForReading("TWSMF.DAT"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (const std::error_code e = c.lay_out()) {
      std::cout << "skipped, " << c.name << ": " << e.message() << "\n";
      continue;
    }
    fs = NewDirectoryFileSystem(dir.path());
    for (const auto& [open, call] : opens) {
      SCOPED_TRACE(open);
      try {
        std::unique_ptr<File> file = call();
        EXPECT_EQ(c.what, std::string()) << "opened";
        EXPECT_EQ(file->Size(), 7u);
      } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::kUnsafe);
        EXPECT_TRUE(std::string(e.what()).ends_with("TWSMF.DAT: cannot open: " + std::string(c.what)))
            << e.what();
      }
    }
    EXPECT_EQ(outside.Names(), std::vector<std::string>{"victim"});
    EXPECT_EQ(outside.ReadText("victim"), "outside");
    EXPECT_EQ(dir.ReadText("inside"), "inside");
    std::filesystem::remove(dir.path() + "/TWSMF.DAT");
  }
}

TEST(FileSystem, RenameReplacesTheTargetWhateverItsCase) {
  testing::TempDir dir;
  dir.Write("missions.dat", "new");
  dir.Write("MISSIONS.BAK", "old");
  auto fs = NewDirectoryFileSystem(dir.path());
  fs->Rename("Missions.Dat", "Missions.Bak");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"MISSIONS.BAK"});
  EXPECT_EQ(dir.ReadText("MISSIONS.BAK"), "new");
  EXPECT_THROW(fs->Rename("Missions.Dat", "X"), Error);
}

TEST(FileSystem, ALockIsHeldUntilReleased) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  auto lock = fs->TryLock("Missions.Lck");
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(dir.Exists("Missions.Lck"));
  EXPECT_EQ(fs->TryLock("MISSIONS.LCK"), nullptr);
  lock.reset();
  EXPECT_NE(fs->TryLock("MISSIONS.LCK"), nullptr);
}

// Where the system tells who holds a lock (Linux's /proc/locks), the lock's
// holder is named: here this process; nobody once it lets go.
TEST(FileSystem, TheHolderOfALock) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not tell who holds a lock";
#else
  if (!std::filesystem::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks";
  testing::TempDir dir;
  dir.Write("Other.Lck", Bytes{});
  auto fs = NewDirectoryFileSystem(dir.path());
  auto lock = fs->TryLock("Missions.Lck");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(fs->LockHolder("MISSIONS.LCK").rfind("process " + std::to_string(getpid()) + " (", 0),
            0u)
      << fs->LockHolder("MISSIONS.LCK");
  EXPECT_EQ(fs->LockHolder("Other.Lck"), "");
  EXPECT_EQ(fs->LockHolder("None.Lck"), "");
  lock.reset();
  EXPECT_EQ(fs->LockHolder("Missions.Lck"), "");
#endif
}

// A lock on a file that was deleted, or replaced by another, protects
// nothing: the lock says so. (Windows keeps a held lock file from being
// deleted at all.)
TEST(FileSystem, ALockKnowsWhenItsFileIsGone) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  auto lock = fs->TryLock("Missions.Lck");
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(lock->InPlace());
  std::error_code error;
  std::filesystem::remove(dir.path() + "/Missions.Lck", error);
  if (error) {
    EXPECT_TRUE(dir.Exists("Missions.Lck"));
    EXPECT_TRUE(lock->InPlace());
    return;
  }
  EXPECT_FALSE(lock->InPlace());
  dir.Write("Missions.Lck", Bytes{});
  EXPECT_FALSE(lock->InPlace());
}

// Where the lock file or the journal belongs, a symbolic link is refused and
// nothing is created at its target.
TEST(FileSystem, FilesOfOurOwnAreNeverReachedThroughALink) {
  testing::TempDir dir;
  std::error_code error;
  std::filesystem::create_symlink("../outside-lock", dir.path() + "/Missions.Lck", error);
  std::filesystem::create_symlink("target.jnl", dir.path() + "/Missions.Jnl", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  dir.Write("target.jnl", Bytes{1});
  auto fs = NewDirectoryFileSystem(dir.path());
  for (const auto& open : std::vector<std::function<void()>>{
           [&] { fs->TryLock("MISSIONS.LCK"); }, [&] { fs->OpenOwn("missions.jnl"); },
           [&] { fs->CreateOwn("Missions.Jnl"); }}) {
    try {
      open();
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("Missions."), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../outside-lock"));
  EXPECT_EQ(dir.Read("target.jnl"), Bytes{1});
  EXPECT_EQ(fs->CreateOwn("Missions.New")->name(), "Missions.New");
}

// The directory is listed once: what others do to it is seen after Relist,
// what the file system itself does at once.
TEST(FileSystem, TheDirectoryIsListedOnceAndKeptUpToDateWithItsOwnChanges) {
  testing::TempDir dir;
  dir.Write("TWDATA.DAT", "d");
  auto fs = NewDirectoryFileSystem(dir.path());
  EXPECT_EQ(fs->Find("twdata.dat"), "TWDATA.DAT");
  // Others: a file created, one deleted.
  dir.Write("TWOPENG.DAT", "g");
  dir.Remove("TWDATA.DAT");
  EXPECT_EQ(fs->Find("TWOpenG.Dat"), "");
  EXPECT_EQ(fs->Find("TWData.Dat"), "TWDATA.DAT");
  fs->Relist();
  EXPECT_EQ(fs->Find("TWOpenG.Dat"), "TWOPENG.DAT");
  EXPECT_EQ(fs->Find("TWData.Dat"), "");
  // Its own: creations, a rename over another file, a deletion, the lock.
  fs->OpenOrCreate("Missions.Dat");
  fs->CreateOwn("Missions.Jnl");
  auto lock = fs->TryLock("Missions.Lck");
  fs->OpenOrCreate("MISSIONS.BAK");
  fs->Rename("missions.dat", "Missions.Bak");
  fs->Remove("TWOPENG.DAT");
  for (const auto& [name, found] : std::vector<std::pair<const char*, const char*>>{
           {"MISSIONS.DAT", ""},
           {"missions.bak", "MISSIONS.BAK"},
           {"MISSIONS.JNL", "Missions.Jnl"},
           {"missions.lck", "Missions.Lck"},
           {"TWOPENG.DAT", ""}}) {
    EXPECT_EQ(fs->Find(name), found) << name;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MISSIONS.BAK", "Missions.Jnl", "Missions.Lck"}));
}

// Run as the administrator, the programs give the files they create to the
// directory's owner, and take that owner's files for their own.
TEST(FileSystem, TheAdministratorsFilesGoToTheDirectorysOwner) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no owners to give";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "only the administrator gives files away";
  testing::TempDir dir;
  dir.Write("TWDATA.DAT", "d");
  dir.Write("Missions.Jnl", "j");
  dir.Write("Stranger.Jnl", "s");
  ASSERT_EQ(::chown(dir.path().c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chown((dir.path() + "/Missions.Jnl").c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chown((dir.path() + "/Stranger.Jnl").c_str(), 4323, 4323), 0);
  ::chmod((dir.path() + "/TWDATA.DAT").c_str(), 0640);
  auto fs = NewDirectoryFileSystem(dir.path());
  fs->CreateFilesLike("twdata.dat");
  EXPECT_NO_THROW(fs->OpenOwn("Missions.Jnl"));
  EXPECT_THROW(fs->OpenOwn("Stranger.Jnl"), Error);
  fs->CreateOwn("Missions.New");
  auto lock = fs->TryLock("Missions.Lck");
  fs->OpenOrCreate("TWSMF.Dat");
  for (const auto& [name, mode] : std::vector<std::pair<const char*, unsigned>>{
           {"Missions.New", 0660}, {"Missions.Lck", 0660}, {"TWSMF.Dat", 0640}}) {
    struct stat st;
    ASSERT_EQ(::stat((dir.path() + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u) << name;
    EXPECT_EQ(st.st_gid, 4322u) << name;
    EXPECT_EQ(st.st_mode & 0777, mode) << name;
  }
#endif
}

TEST(FileSystem, NamesCompareWithoutLetterCaseOfAToZOnly) {
  EXPECT_TRUE(SameNameIgnoringCase("TWOpenG.Dat", "twopeng.dat"));
  EXPECT_FALSE(SameNameIgnoringCase("TWOpenG.Dat", "twopeng.da"));
  EXPECT_FALSE(SameNameIgnoringCase("\xC4.DAT", "\xE4.DAT"));
}

}  // namespace
}  // namespace corvane
