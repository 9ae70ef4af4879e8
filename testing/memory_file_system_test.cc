// The in-memory file system keeps the file seam's contract: names without
// regard to letter case, positioned access, handles that outlive the name,
// and the lock.
#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/error.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;

// Returns the kind of Error the call throws; when nothing is thrown it records a failure and
// returns kInvalid.
ErrorKind KindOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no error";
  return ErrorKind::kInvalid;
}

TEST(MemoryFileSystem, MatchesNamesWithoutLetterCase) {
  MemoryFileSystem fs;
  fs.SetFile("missions.dat", Bytes{1, 2, 3});
  auto file = fs.OpenOrCreate("MISSIONS.DAT");
  // The handle keeps the name as stored, not as asked.
  EXPECT_EQ(file->name(), "missions.dat");
  EXPECT_EQ(file->Size(), 3u);
  fs.OpenOrCreate("TWData.Dat");
  // Names sort by byte value, so uppercase "TWData.Dat" comes before "missions.dat".
  EXPECT_EQ(fs.Names(), (std::vector<std::string>{"TWData.Dat", "missions.dat"}));

  // An exact-name SetFile makes a second file that differs only in letter case, so a lookup in any
  // case becomes ambiguous, and the message lists both names.
  fs.SetFile("MISSIONS.DAT", Bytes{4});
  try {
    fs.OpenExisting("Missions.Dat");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kAmbiguous);
    EXPECT_NE(std::string(e.what()).find("MISSIONS.DAT, missions.dat"), std::string::npos) << e.what();
  }
}

TEST(MemoryFileSystem, WhatNeedsAFileCreatesNone) {
  MemoryFileSystem fs;
  EXPECT_EQ(KindOf([&] { fs.OpenExisting("TWOPENG.DAT"); }), ErrorKind::kNotFound);
  EXPECT_EQ(KindOf([&] { fs.OpenForReading("TWOPENG.DAT"); }), ErrorKind::kNotFound);
  EXPECT_EQ(KindOf([&] { fs.Remove("TWOPENG.DAT"); }), ErrorKind::kNotFound);
  EXPECT_EQ(KindOf([&] { fs.Rename("TWOPENG.DAT", "X"); }), ErrorKind::kNotFound);
  EXPECT_TRUE(fs.Names().empty());
}

TEST(MemoryFileSystem, PositionedReadsAndWrites) {
  MemoryFileSystem fs;
  fs.SetFile("F.DAT", Bytes{1, 2, 3, 4});
  auto file = fs.OpenExisting("f.dat");
  uint8_t buffer[4] = {9, 9, 9, 9};
  // Reading at 2 in a 4-byte file gives the 2 bytes left.
  EXPECT_EQ(file->Read(2, buffer), 2u);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(file->Read(uint64_t{1} << 40, buffer), 0u);
  ReadZeroFilled(*file, 3, buffer);
  // Only byte 4 lies at or past offset 3; the rest of the buffer is zero.
  EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes({4, 0, 0, 0}));
  const uint8_t data[] = {7, 8};
  // Writing at 6 leaves zeros at offsets 4 and 5.
  file->Write(6, data);
  EXPECT_EQ(fs.FileBytes("F.DAT"), Bytes({1, 2, 3, 4, 0, 0, 7, 8}));

  auto reading = fs.OpenForReading("F.DAT");
  EXPECT_EQ(KindOf([&] { reading->Write(0, data); }), ErrorKind::kInvalid);
  fs.set_size_limit(9);
  // With a limit of 9, 2 bytes at offset 8 would need 10; the huge offset fails the same way
  // without overflowing, and neither write changes the file.
  EXPECT_EQ(KindOf([&] { file->Write(8, data); }), ErrorKind::kIo);
  EXPECT_EQ(KindOf([&] { file->Write(uint64_t{1} << 62, data); }), ErrorKind::kIo);
  EXPECT_EQ(fs.FileBytes("F.DAT").size(), 8u);
  file->Close();
  // A closed handle reports kIo.
  EXPECT_EQ(KindOf([&] { file->Read(0, buffer); }), ErrorKind::kIo);
}

TEST(MemoryFileSystem, ScanInPlaceGivesTheFilesBytes) {
  MemoryFileSystem fs;
  fs.SetFile("A", Bytes{1, 2, 3, 4, 5});
  auto file = fs.OpenForReading("a");
  EXPECT_EQ(testing::SeenInPlace(*file, 1, 3), std::pair(InPlace::kScanned, std::string("\2\3\4")));
  EXPECT_EQ(testing::SeenInPlace(*file, 5, 0), std::pair(InPlace::kScanned, std::string()));
  // Three bytes at 3 reach past the 5-byte file, so nothing is scanned.
  EXPECT_EQ(testing::SeenInPlace(*file, 3, 3), std::pair(InPlace::kShrank, std::string("(none)")));
}

TEST(MemoryFileSystem, AnOpenFileOutlivesItsName) {
  MemoryFileSystem fs;
  fs.SetFile("MISSIONS.NEW", Bytes{1});
  fs.SetFile("MISSIONS.DAT", Bytes{2});
  auto file = fs.OpenExisting("missions.new");
  // The source's node takes the target's stored name.
  fs.Rename("Missions.New", "missions.dat");  // replaces MISSIONS.DAT under its name
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"MISSIONS.DAT"});
  const uint8_t data[] = {3};
  // A handle opened under the old name writes to the renamed file.
  file->Write(1, data);
  EXPECT_EQ(fs.FileBytes("MISSIONS.DAT"), Bytes({1, 3}));
  fs.Remove("MISSIONS.DAT");
  // After Remove, the open handle still sees both bytes.
  EXPECT_EQ(file->Size(), 2u);
  EXPECT_TRUE(fs.Names().empty());
}

TEST(MemoryFileSystem, ALockIsHeldUntilReleased) {
  MemoryFileSystem fs;
  auto lock = fs.TryLock("Missions.Lck");
  ASSERT_NE(lock, nullptr);
  // TryLock created the lock file in the letter case it was given.
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"Missions.Lck"});
  // A second lock under another letter case is refused while the first is held.
  EXPECT_EQ(fs.TryLock("MISSIONS.LCK"), nullptr);
  lock.reset();
  EXPECT_NE(fs.TryLock("MISSIONS.LCK"), nullptr);
}

}  // namespace
}  // namespace corvane
