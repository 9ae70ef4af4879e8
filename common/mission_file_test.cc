// MISSIONS.DAT records as bytes.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "common/mission_file.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Hex;

Bytes ToBytes(const RecordBytes& r) { return Bytes(r.begin(), r.end()); }

// Builds the expected blank by hand, not through BlankMissionRecord: byte 4 is 1, bytes 5 to 43
// blanks, byte 44 the experience reward's low byte, the rest zero.
Bytes BlankBytes(uint8_t experience) {
  Bytes b(60, 0);
  b[4] = 1;
  for (int i = 5; i < 44; ++i) b[i] = ' ';
  b[44] = experience;
  return b;
}

// The two programs' blanks differ only in byte 44: 2 for the generator, 0 for the editor.
TEST(MissionRecord, BlankRecordsOfBothPrograms) {
  EXPECT_EQ(Hex(ToBytes(EncodeMissionRecord(BlankMissionRecord(kGeneratorBlankExperience)))),
            Hex(BlankBytes(2)));
  EXPECT_EQ(Hex(ToBytes(EncodeMissionRecord(BlankMissionRecord(kEditorBlankExperience)))),
            Hex(BlankBytes(0)));
}

// Every field gets a distinct non-zero value, so a field at a wrong offset shows in the bytes.
TEST(MissionRecord, EveryFieldAtItsOffset) {
  MissionRecord r;
  r.missionType = 3;
  r.missionSubType = 5;
  r.missionLength = 25;
  r.recipient = 149;
  r.target = SectorTarget(200);
  r.experienceReward = -2;
  r.alignmentReward = 0x1234;
  r.creditReward = 2000000;
  r.spare = {9, 8, 7, 6};
  r.startDay = 13494;
  const Bytes b = ToBytes(EncodeMissionRecord(r));
  Bytes expected(60, 0);
  expected[0] = 3;
  expected[1] = 5;
  expected[2] = 25;
  expected[3] = 149;
  expected[4] = 200;
  expected[44] = 0xFE;
  expected[45] = 0xFF;
  expected[46] = 0x34;
  expected[47] = 0x12;
  // 2000000 is 0x1E8480, stored low byte first as 80 84 1E 00 in bytes 48 to 51, so byte 51 stays
  // 0.
  expected[48] = 0x80;
  expected[49] = 0x84;
  expected[50] = 0x1E;
  expected[52] = 9;
  expected[53] = 8;
  expected[54] = 7;
  expected[55] = 6;
  // 13494 is 0x34B6: 0xB6 first, then 0x34; bytes 58 and 59 stay 0.
  expected[56] = 13494 & 0xFF;
  expected[57] = 13494 >> 8;
  EXPECT_EQ(Hex(b), Hex(expected));
  EXPECT_EQ(DecodeMissionRecord(EncodeMissionRecord(r)), r);
}

TEST(MissionRecord, NameTargetIsFilledWithBlanks) {
  const Target t = NameTarget("Zed");
  EXPECT_EQ(std::string(t.begin(), t.end()), "Zed" + std::string(37, ' '));
  const Target s = SectorTarget(200);
  EXPECT_EQ(s[0], 200);
  for (int i = 1; i < kTargetSize; ++i) EXPECT_EQ(s[i], 0);
}

TEST(ParameterRecord, DefaultsAndOddOffset) {
  Bytes expected(60, 0);
  for (int i = 0; i < 10; ++i) expected[i] = '0';
  expected[10] = 25;
  expected[11] = 0x64;
  expected[12] = 0x00;
  EXPECT_EQ(Hex(ToBytes(EncodeParameterRecord(DefaultParameterRecord()))), Hex(expected));
  // A byte set in the unused area checks that decoding keeps it.
  RecordBytes raw{};
  raw[11] = 0x20;
  raw[12] = 0x4E;  // 20000
  raw[59] = 0xAB;
  const ParameterRecord p = DecodeParameterRecord(raw);
  EXPECT_EQ(p.baseGenerationValue, 20000);
  EXPECT_EQ(EncodeParameterRecord(p), raw);  // unused bytes come back as read
}

TEST(MissionFile, NewFileHasBlankSlotsAndDefaults) {
  testing::MemoryDir dir;
  auto fs = &dir.files();
  {
    auto file = fs->OpenOrCreate("Missions.Dat");
    EXPECT_EQ(FillNewMissionFile(*file, kEditorBlankExperience), DefaultParameterRecord());
  }
  // The file object from the inner block is gone by here, so the directory is read after it is
  // released.
  const Bytes bytes = dir.Read("Missions.Dat");
  // 50 slots of 60 bytes, then the parameter record at 3000, give 3060.
  ASSERT_EQ(bytes.size(), 3060u);
  for (int slot = 0; slot < 50; ++slot) {
    SCOPED_TRACE(slot + 1);
    EXPECT_EQ(Hex(Bytes(bytes.begin() + slot * 60, bytes.begin() + slot * 60 + 60)),
              Hex(BlankBytes(0)));
  }
  EXPECT_EQ(Hex(Bytes(bytes.begin() + 3000, bytes.end())),
            Hex(ToBytes(EncodeParameterRecord(DefaultParameterRecord()))));
}

TEST(MissionFile, ShortRecordIsAnError) {
  testing::MemoryDir dir;
  // 3059 bytes: slot 50 ends at byte 2999 and reads whole, while record 51, at 3000, lacks its
  // last byte.
  dir.Write("Missions.Dat", Bytes(3059, 0));
  auto fs = &dir.files();
  auto file = fs->OpenOrCreate("Missions.Dat");
  EXPECT_NO_THROW(ReadMissionRecord(*file, 50));
  try {
    ReadParameterRecord(*file);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
    // The message names the file and the record number.
    EXPECT_NE(std::string(e.what()).find("Missions.Dat: record 51"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace corvane
