// The game's fields at their offsets, and the bytes around them untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/host_files.h"
#include "common/real48.h"
#include "platform/error.h"
#include "testing/test_support.h"
#include "testing/game_files.h"

namespace corvane {
namespace {

using testing::Bytes;

// A host file prefilled with a pattern, so that stray writes show.
class HostFileTest : public ::testing::Test {
 protected:
  // Large enough to hold the planet block, which ends at 202096, so every field under test lies
  // inside the file and WriteInPlace never refuses.
  static constexpr size_t kSize = 210000;
  void SetUp() override {
    pattern_.resize(kSize);
    // The byte at each offset depends on the offset, so a write that lands in the wrong place
    // changes bytes that Changed reports.
    for (size_t i = 0; i < kSize; ++i) pattern_[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
    dir_.Write("TWDATA.DAT", pattern_);
    fs_ = &dir_.files();
    // Opened under a different letter case from the name TWDATA.DAT was written with. Changed and
    // At read it back under the upper-case name, so these tests depend on the file system matching
    // names regardless of case.
    file_ = fs_->OpenOrCreate("TWData.Dat");
  }
  // The offsets whose bytes differ from the pattern.
  std::vector<size_t> Changed() {
    const Bytes now = dir_.Read("TWDATA.DAT");
    std::vector<size_t> changed;
    for (size_t i = 0; i < now.size(); ++i) {
      // Bytes beyond the pattern's length count as changed, so a write that grew the file shows up
      // too.
      if (i >= pattern_.size() || now[i] != pattern_[i]) changed.push_back(i);
    }
    return changed;
  }
  Bytes At(size_t offset, size_t n) {
    const Bytes now = dir_.Read("TWDATA.DAT");
    // No bounds check; callers only ask for ranges within the file.
    return Bytes(now.begin() + static_cast<std::ptrdiff_t>(offset),
                 now.begin() + static_cast<std::ptrdiff_t>(offset + n));
  }
  static std::vector<size_t> Range(size_t from, size_t n) {
    std::vector<size_t> r;
    for (size_t i = from; i < from + n; ++i) r.push_back(i);
    return r;
  }

  testing::MemoryDir dir_;
  Bytes pattern_;
  FileSystem* fs_;
  std::unique_ptr<File> file_;
};

TEST_F(HostFileTest, WritesTouchExactlyTheirField) {
  // Offsets are worked out by hand. Player 1's alignment is 126 + 116 = 242 and its experience is
  // at 244. The value -3 goes out as FD FF and 32000 (0x7D00) as 00 7D. Sector 255's fighters are
  // at 19248 + 126 * 254 + 8 = 51260.
  const struct {
    const char* name;
    std::function<void(File&)> write;
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {"player 1 alignment", [](File& f) { WritePlayerAlignment(f, 1, -3); }, 242, {0xFD, 0xFF}},
      {"player 1 experience", [](File& f) { WritePlayerExperience(f, 1, 32000); }, 244, {0x00, 0x7D}},
      {"player 1 credits", [](File& f) { WritePlayerCredits(f, 1, EncodeReal48(1000)); }, 246,
       {0x8A, 0, 0, 0, 0, 0x7A}},
      {"sector 12 port value", [](File& f) { WriteSectorPortValue(f, 12, 300); }, 20634, {0x2C, 0x01}},
      {"sector 12 fighters", [](File& f) { WriteSectorFighters(f, 12, 3100); }, 20642, {0x1C, 0x0C}},
      {"sector 12 fighter code", [](File& f) { WriteSectorFighterCode(f, 12, -2); }, 20648, {0xFE, 0xFF}},
      {"sector 255 fighters", [](File& f) { WriteSectorFighters(f, 255, 0); }, 51260, {0, 0}},
      {"sector 255 fighter code", [](File& f) { WriteSectorFighterCode(f, 255, -2); }, 51266, {0xFE, 0xFF}},
      {"sector 12 port table", [](File& f) { WritePortTableValue(f, 12, 0); }, 197302, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calling SetUp for each case restores the pattern and reopens the file, so one case's bytes
    // never show up as another case's change.
    SetUp();
    c.write(*file_);
    // Exact equality requires every written byte to differ from the pattern at its offset, and
    // nothing outside the field to change.
    EXPECT_EQ(Changed(), Range(c.offset, c.bytes.size()));
    EXPECT_EQ(At(c.offset, c.bytes.size()), c.bytes);
  }
}

TEST_F(HostFileTest, PlayerReads) {
  // A 400-byte file of zeros replaces the pattern, so any player field beyond byte 400 reads as
  // zero.
  Bytes bytes(400, 0);
  bytes[126] = 3;  // player 1's name
  bytes[127] = 'A';
  bytes[128] = 'b';
  bytes[129] = ' ';
  bytes[130] = 'z';
  bytes[242] = 0x10;  // alignment 16
  bytes[244] = 0xFF;  // experience -1
  bytes[245] = 0xFF;
  bytes[362] = 1;    // player 1's status, inside player 2's block
  bytes[252] = 50;   // player 2's name, length beyond the field
  for (int i = 0; i < 41; ++i) bytes[253 + i] = static_cast<uint8_t>('a' + i % 26);
  dir_.Write("TWDATA.DAT", bytes);
  // Player 1's length byte is 3, so the 'z' at byte 130 is left out. Player 2's length of 50 is
  // cut to the field's 41 characters.
  EXPECT_EQ(ReadPlayerName(*file_, 1), "Ab ");
  EXPECT_EQ(ReadPlayerName(*file_, 2).size(), 41u);
  EXPECT_EQ(ReadPlayerAlignment(*file_, 1), 16);
  EXPECT_EQ(ReadPlayerExperience(*file_, 1), -1);
  EXPECT_EQ(ReadPlayerStatus(*file_, 1), 1);
  EXPECT_TRUE(IsActivePlayer(*file_, 1));
  // Player 2's status would be byte 488, past the 400-byte end, so it reads 0.
  EXPECT_FALSE(IsActivePlayer(*file_, 2));
  // Beyond the end of the file everything reads as zero.
  EXPECT_EQ(ReadPlayerStatus(*file_, 150), 0);
  EXPECT_EQ(ReadPlayerName(*file_, 100), "");
  EXPECT_EQ(ReadSectorFighters(*file_, 255), 0);
}

TEST_F(HostFileTest, ActivePlayersAreCountedFrom1To149) {
  Bytes bytes(20000, 0);
  for (int p : {1, 2, 5, 149, 150}) bytes[126 * p + 236] = 1;
  bytes[126 * 7 + 236] = 2;  // not a player
  dir_.Write("TWDATA.DAT", bytes);
  // Player 150's status byte lies within the 20000 bytes, so the count of 4 excludes it through
  // the loop's range, not the file's end. Player 7's status of 2 is not counted either.
  EXPECT_EQ(126u * 150 + 236, 19136u);
  EXPECT_EQ(CountActivePlayers(*file_), 4);
}

TEST_F(HostFileTest, PlanetBlockLeavesItsGapsAlone) {
  PlanetBlock planet;
  planet.name = "Voor I";
  planet.ownerName = "Federal Bureau of Expansion";
  // 0x0101 * (i + 1) makes both bytes of each amount the same, so amount 7 reads back as 07 07
  // whichever byte comes first.
  for (int i = 0; i < 7; ++i) planet.amounts[i] = static_cast<int16_t>(0x0101 * (i + 1));
  planet.typeCode = 5;
  planet.level = 2;
  planet.sector = 200;
  planet.player = 7;
  WritePlanetBlock(*file_, planet);
  // Only the names and the two bytes of each word may change. The gaps at 202078-202081,
  // 202084-202085 and 202092-202093 must keep the pattern.
  std::vector<size_t> expected = Range(201978, 84);      // the names
  for (size_t f : {202064u, 202066u, 202068u, 202070u, 202072u, 202074u, 202076u, 202082u,
                   202086u, 202088u, 202090u, 202094u}) {
    expected.push_back(f);
    expected.push_back(f + 1);
  }
  std::vector<size_t> changed = Changed();
  // A written byte that happens to equal the pattern does not show as changed.
  for (size_t i : changed) EXPECT_NE(std::find(expected.begin(), expected.end(), i), expected.end()) << i;
  const Bytes names = At(201978, 84);
  EXPECT_EQ(names[0], 6);
  EXPECT_EQ(std::string(names.begin() + 1, names.begin() + 7), "Voor I");
  // Bytes 7 to 41 pad the first name to its capacity with zeros. Byte 42 starts the owner's name,
  // and its 27 characters give that length byte.
  for (size_t i = 7; i < 42; ++i) EXPECT_EQ(names[i], 0) << i;
  EXPECT_EQ(names[42], 27);
  EXPECT_EQ(At(202076, 2), Bytes({0, 0}));
  EXPECT_EQ(At(202086, 2), Bytes({0x07, 0x07}));
  EXPECT_EQ(ReadPlanetSector(*file_), 200);
  EXPECT_EQ(ReadPlanetName(*file_), "Voor I");
}

TEST(HostBlocks, FerrengiAndAlienBlocksAndTheirClearing) {
  testing::MemoryDir dir;
  Bytes pattern(4000, 0xEE);
  dir.Write("FERRENGI.DAT", pattern);
  dir.Write("ALIENS.DAT", pattern);
  auto fs = &dir.files();
  auto ferrengi = fs->OpenOrCreate("Ferrengi.Dat");
  auto aliens = fs->OpenOrCreate("Aliens.Dat");

  // The fields are in declaration order: sector 42, fighters 3100 (0x0C1C, stored as 1C 0C) and
  // recipient 7, which the block holds three times.
  WriteFerrengiBlock(*ferrengi, {"Feccixu Vachiat", "Fexeldrav Jajjaku", 42, 3100, 7});
  Bytes f = dir.Read("FERRENGI.DAT");
  Bytes block(f.begin() + 2800, f.begin() + 2870);
  Bytes expected(70, 0);
  expected[0] = 15;
  std::copy_n("Feccixu Vachiat", 15, expected.begin() + 1);
  expected[26] = 17;
  std::copy_n("Fexeldrav Jajjaku", 17, expected.begin() + 27);
  expected[52] = 42;
  expected[54] = 0x1C;
  expected[55] = 0x0C;
  expected[62] = expected[64] = expected[66] = 7;
  expected[68] = 2;
  EXPECT_EQ(testing::Hex(block), testing::Hex(expected));
  // The bytes just before and just after the 70-byte block keep 0xEE.
  EXPECT_EQ(f[2799], 0xEE);
  EXPECT_EQ(f[2870], 0xEE);

  ClearFerrengiBlock(*ferrengi);
  f = dir.Read("FERRENGI.DAT");
  for (size_t i = 0; i < 70; ++i) {
    // Block bytes 15 to 68 are zeroed; bytes 0-14 and 69 keep what the write left there.
    const bool cleared = i >= 15 && i <= 68;
    EXPECT_EQ(f[2800 + i], cleared ? 0 : expected[i]) << i;
  }
  EXPECT_EQ(f[2870], 0xEE);

  WriteAlienBlock(*aliens, {"Axia Najapi", "Dudoc Erowal", 200, 101, EncodeReal48(22220)});
  Bytes a = dir.Read("ALIENS.DAT");
  EXPECT_EQ(a[3800], 11);
  EXPECT_EQ(a[3826], 12);
  // The nine words from 3852: sector 200, the fixed 1 and 4, a zero, fighters 101, then zeros up
  // to the credits at 3870.
  EXPECT_EQ(Bytes(a.begin() + 3852, a.begin() + 3870),
            Bytes({200, 0, 1, 0, 4, 0, 0, 0, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Real48 credits = EncodeReal48(22220);
  EXPECT_EQ(Bytes(a.begin() + 3870, a.begin() + 3876), Bytes(credits.begin(), credits.end()));
  EXPECT_EQ(a[3876], 0xEE);

  const Bytes before = a;
  ClearAlienBlock(*aliens);
  a = dir.Read("ALIENS.DAT");
  for (size_t i = 3790; i < 3890; ++i) {
    // Absolute bytes 3813 to 3875 are zeroed. The 13 bytes before them in the block, and the 0xEE
    // bytes around the block, are kept.
    const bool cleared = i >= 3813 && i <= 3875;
    EXPECT_EQ(a[i], cleared ? 0 : before[i]) << i;
  }
}

// A TWDATA.DAT too short for a field is not the game's whole file: the write
// is refused, naming the file, rather than growing it with made-up bytes.
// The Ferrengi and alien blocks are written whole even where the file ends.
TEST(HostBlocks, WritesBeyondTheEndGrowOnlyTheShipFiles) {
  testing::MemoryDir dir;
  // A 51261-byte file: sector 254's fighters at 51134 fit, but sector 255's at 51260 would need
  // 51262 bytes.
  dir.Write("TWData.Dat", Bytes(51261, 0));
  auto fs = &dir.files();
  auto twdata = fs->OpenExisting("TWData.Dat");
  WriteSectorFighters(*twdata, 254, 77);
  try {
    WriteSectorFighters(*twdata, 255, 77);  // bytes 51260 and 51261
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
    EXPECT_STREQ(e.what(), "TWData.Dat: 51261 bytes long, too short for a field of 2 bytes at offset 51260");
  }
  const Bytes bytes = dir.Read("TWData.Dat");
  // The refused write left the length unchanged, and the earlier write still stands at 51134.
  ASSERT_EQ(bytes.size(), 51261u);
  EXPECT_EQ(bytes[51260 - 126], 77);

  FerrengiRecord ferrengi;
  ferrengi.name = "Vuji";
  WriteFerrengiBlock(*fs->OpenOrCreate("Ferrengi.Dat"), ferrengi);
  // The Ferrengi file, created empty, grows to 2870 bytes, the end of its block.
  EXPECT_EQ(dir.Read("Ferrengi.Dat").size(), ferrengi_field::kBlock + ferrengi_field::kBlockSize);
}

}  // namespace
}  // namespace corvane
