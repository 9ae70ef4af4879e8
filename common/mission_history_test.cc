// The mission history's lines and the run's append.
#include "common/mission_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace corvane {
namespace {

// Spelt out here rather than taken from kHistoryHeader, so a change to the column names or their
// order fails these tests.
constexpr char kHeader[] =
    "time,slot,event,kind,sector,pilot,recipient,recipient_name,player,player_name,experience,"
    "alignment,credits,days,reward_experience,reward_alignment,reward_credits,detail";

// A completion with every field filled but sector, where the recipient is also the player paid.
HistoryRecord Completion() {
  HistoryRecord r;
  r.time = "2026-12-12 04:10:00";
  r.slot = 3;
  r.event = HistoryEvent::kCompleted;
  r.kind = "Ferrengi";
  r.pilot = "Vuji Faevvus";
  r.recipient = 2;
  r.recipientName = "Zyra";
  r.player = 2;
  r.playerName = "Zyra";
  r.experience = 100;
  r.alignment = 40;
  r.credits = 55000;
  r.days = 5;
  r.rewardExperience = 250;
  r.rewardAlignment = 40;
  r.rewardCredits = 55000;
  r.detail = "limit reached";
  return r;
}

TEST(HistoryLine, GoldenLinesAndTheirRecords) {
  HistoryRecord creation;
  creation.time = "2026-01-02 03:04:05";
  creation.slot = 50;
  creation.kind = "Port rescue";
  creation.sector = 200;
  creation.days = 25;
  // A negative reward keeps its sign; the decoder accepts down to -32768.
  creation.rewardExperience = -3;
  creation.rewardAlignment = 0;
  // The largest int32, the upper bound the decoder allows for reward credits.
  creation.rewardCredits = 2147483647;

  HistoryRecord loss = Completion();
  loss.event = HistoryEvent::kFailed;
  loss.experience = -125;
  loss.alignment = 0;
  loss.credits = 0;
  // An empty detail leaves the line ending in a comma.
  loss.detail = "";

  // A game's names as players choose them: colour codes, quotes, commas,
  // blanks at the ends, code page 437 letters, control bytes, and a name a
  // spreadsheet would take for a formula.
  HistoryRecord names = Completion();
  names.event = HistoryEvent::kEnded;
  // With no player, experience, alignment and credits are written empty; the decoder rejects a
  // line holding them without a player.
  names.player.reset();
  names.playerName = "";
  names.experience = names.alignment = 0;
  names.credits = 0;
  // "~1" is stripped as a colour code on encoding, so the record read back differs in its pilot.
  names.pilot = "~1Vuji \"the\" Faevvus";
  // A comma and blanks at both ends each force quotes.
  names.recipientName = " Kel, Jr ";
  // Only a first character triggers the formula guard, so this detail stays bare.
  names.detail = "destroyed by player 4 =SUM(A1)";
  HistoryRecord odd = names;
  // Begins with '-', so it gets an apostrophe; its code page 437 byte becomes two UTF-8 bytes.
  odd.recipientName = "-=Z\x81ra=-";
  // CR, LF and 0x7F each become "?", so the field needs no quotes and cannot be restored on
  // reading.
  odd.pilot = "a\r\nb\x7F";
  // An apostrophe is itself a guard character, so another is added; decoding removes one because
  // what follows still needs the guard.
  odd.detail = "'quoted";

  const struct {
    const char* name;
    HistoryRecord record;
    std::string line;
    HistoryRecord read;  // what a reader gets back
  } cases[] = {
      {"a completion held by a limit", Completion(),
       "2026-12-12 04:10:00,3,completed,Ferrengi,,Vuji Faevvus,2,Zyra,2,Zyra,100,40,55000,5,250,"
       "40,55000,limit reached",
       Completion()},
      {"a creation for everyone", creation,
       "2026-01-02 03:04:05,50,created,Port rescue,200,,0,,,,,,,25,-3,0,2147483647,", creation},
      {"a loss", loss,
       "2026-12-12 04:10:00,3,failed,Ferrengi,,Vuji Faevvus,2,Zyra,2,Zyra,-125,0,0,5,250,40,55000,",
       loss},
      {"quoted names", names,
       "2026-12-12 04:10:00,3,ended,Ferrengi,,\"Vuji \"\"the\"\" Faevvus\",2,\" Kel, Jr \",,,,,,5,"
       "250,40,55000,destroyed by player 4 =SUM(A1)",
       [&] {
         HistoryRecord read = names;
         read.pilot = "Vuji \"the\" Faevvus";
         return read;
       }()},
      {"guarded and cleaned names", odd,
       "2026-12-12 04:10:00,3,ended,Ferrengi,,a??b?,2,'-=Z\xC3\xBCra=-,,,,,,5,250,40,55000,"
       "''quoted",
       [&] {
         HistoryRecord read = odd;
         read.pilot = "a??b?";
         return read;
       }()},
  };
  // Each case is checked both ways: the exact line, and the record decoded from it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeHistoryLine(c.record), c.line);
    EXPECT_EQ(DecodeHistoryLine(c.line), std::optional<HistoryRecord>(c.read));
  }
  EXPECT_TRUE(IsHistoryHeader(kHeader));
  // The header is no record: its first field is not a time.
  EXPECT_EQ(DecodeHistoryLine(kHeader), std::nullopt);
}

TEST(HistoryLine, LinesThatAreNoneAreNotRead) {
  const std::string good = EncodeHistoryLine(Completion());
  ASSERT_TRUE(DecodeHistoryLine(good));
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"a field more", good + ",x"},
      {"an open quote", "2026-12-12 04:10:00,3,completed,\"Ferrengi,,,2,,,,,,,5,250,40,55000,"},
      {"a quote inside a field", "2026-12-12 04:10:00,3,completed,Fe\"rr,,,2,,,,,,,5,250,40,55000,"},
      {"no time", "yesterday,3,completed,Ferrengi,,,2,,,,,,,5,250,40,55000,"},
      {"an unknown event", "2026-12-12 04:10:00,3,won,Ferrengi,,,2,,,,,,,5,250,40,55000,"},
      {"a slot not a number", "2026-12-12 04:10:00,x,completed,Ferrengi,,,2,,,,,,,5,250,40,55000,"},
      {"amounts to nobody", "2026-12-12 04:10:00,3,completed,Ferrengi,,,2,,,,100,,,5,250,40,55000,"},
      {"experience beyond 16 bits",
       "2026-12-12 04:10:00,3,completed,Ferrengi,,,2,,2,,40000,0,0,5,250,40,55000,"},
      {"a line end inside", good.substr(0, 20) + "\n" + good.substr(20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each line is rejected whole; in "a line end inside" the newline starts the slot field, which
    // then is no number.
    EXPECT_EQ(DecodeHistoryLine(c.line), std::nullopt);
  }
}

// Reads of the history, to show what an append reads of it.
class WatchedFiles : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Wraps each opened file so every byte offset its Read asks for is recorded in reads.
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    class Watched : public testing::ForwardingFile {
     public:
      Watched(std::unique_ptr<File> base, std::vector<uint64_t>& reads)
          : ForwardingFile(std::move(base)), reads_(reads) {}
      size_t Read(uint64_t offset, std::span<uint8_t> out) override {
        // One entry per byte asked for, so a one-byte read past the end records just the file's
        // length.
        for (size_t i = 0; i < out.size(); ++i) reads_.push_back(offset + i);
        return ForwardingFile::Read(offset, out);
      }

     private:
      // Refers to the owning WatchedFiles' vector, which must outlive this wrapper.
      std::vector<uint64_t>& reads_;
    };
    return std::make_unique<Watched>(ForwardingFileSystem::OpenOrCreate(name), reads);
  }
  std::vector<uint64_t> reads;  // the offsets asked for
};

// The header goes into an empty file; a last line cut short is the
// journal's to end (common/journal_test.cc).
TEST(AppendHistory, AddsLinesAfterTheHeaderReadingOnlyTheLength) {
  const std::string line = EncodeHistoryLine(Completion()) + "\r\n";
  const std::string header = std::string(kHeader) + "\r\n";
  // A megabyte of filler: reading any old content would show up as many offsets.
  const std::string old_lines = header + line + std::string(1 << 20, 'x') + "\r\n";
  const struct {
    const char* name;
    const char* file;  // nullptr: missing
    std::string before;
    std::string after;
  } cases[] = {
      {"missing", nullptr, "", header + line + line},
      {"empty", "Missions.Hst", "", header + line + line},
      {"another letter case", "MISSIONS.HST", "", header + line + line},
      {"whole lines", "Missions.Hst", old_lines, old_lines + line + line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryDir dir;
    if (c.file != nullptr) dir.Write(c.file, c.before);
    WatchedFiles watched(dir.files());
    // Two records in one call give two lines, after a header only when the file was empty.
    AppendHistory(watched, {Completion(), Completion()});
    const std::string name = c.file != nullptr ? c.file : "Missions.Hst";
    EXPECT_EQ(dir.ReadText(name), c.after);
    EXPECT_EQ(dir.Names().size(), 1u);
    // Only the byte past its end.
    EXPECT_EQ(watched.reads, std::vector<uint64_t>{c.before.size()});
  }
}

TEST(AppendHistory, NoEventsTouchNothing) {
  testing::MemoryDir dir;
  AppendHistory(dir.files(), {});
  // No records: the function returns before opening anything, so no file appears.
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace corvane
