// Files of the game directory: names without regard to letter case,
// positioned access, and errors that name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <system_error>

#include "platform/error.h"
#include "platform/file_system.h"
#include "testing/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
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

TEST(FileSystem, AnOpenThatFailsNamesTheFileAndTheCause) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() + "/ALIENS.DAT");
  auto fs = NewDirectoryFileSystem(dir.path());
  try {
    fs->OpenOrCreate("Aliens.Dat");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIo);
    const std::string message = e.what();
    EXPECT_NE(message.find("ALIENS.DAT: cannot open: not a regular file"), std::string::npos) << message;
  }
}

TEST(FileSystem, ReadingOnlyCreatesNothingAndRefusesWrites) {
  testing::TempDir dir;
  auto fs = NewDirectoryFileSystem(dir.path());
  EXPECT_THROW(fs->OpenForReading("TWOPENG.DAT"), Error);
  EXPECT_TRUE(dir.Names().empty());
  dir.Write("twopeng.dat", "abc");
  std::filesystem::permissions(dir.path() + "/twopeng.dat", std::filesystem::perms::owner_read);
  auto file = fs->OpenForReading("TWOPENG.DAT");
  uint8_t byte[1];
  EXPECT_EQ(file->Read(1, byte), 1u);
  EXPECT_EQ(byte[0], 'b');
  EXPECT_THROW(file->Write(0, byte), Error);
}

TEST(FileSystem, RefusesWhatIsNotARegularFile) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() + "/TWSMF.DAT");
  std::vector<const char*> names = {"TWSMF.DAT"};
  // A device, where the system has links to one (Windows has none to make).
  std::error_code no_link;
  std::filesystem::create_symlink("/dev/zero", dir.path() + "/TWOPENG.DAT", no_link);
  if (!no_link) names.push_back("TWOPENG.DAT");
  auto fs = NewDirectoryFileSystem(dir.path());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    try {
      fs->OpenForReading(name);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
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

TEST(FileSystem, NamesCompareWithoutLetterCaseOfAToZOnly) {
  EXPECT_TRUE(SameNameIgnoringCase("TWOpenG.Dat", "twopeng.dat"));
  EXPECT_FALSE(SameNameIgnoringCase("TWOpenG.Dat", "twopeng.da"));
  EXPECT_FALSE(SameNameIgnoringCase("\xC4.DAT", "\xE4.DAT"));
}

}  // namespace
}  // namespace corvane
