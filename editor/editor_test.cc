// The editor's whole run on a temporary game directory: scripted keys, the
// screen in memory, and the bytes of MISSIONS.DAT afterwards.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/error.h"
#include "common/host_files.h"
#include "common/startup.h"
#include "testing/test_support.h"
#include "platform/virtual_screen.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Hex;

const std::vector<std::pair<int, int>> kOneBeep = {{14000, 1}, {2000, 1}, {14000, 1}, {2000, 1}};

// Every record built here has length 12, recipient 0, rewards 300, 40 and 5000, and start day
// 13000. That is why the slot screens show 12 Days, Everyone, 300, 40 and 5000, and why cases
// differ only in type, subtype and target.
MissionRecord Mission(uint8_t type, uint8_t sub_type, const Target& target) {
  MissionRecord r;
  r.missionType = type;
  r.missionSubType = sub_type;
  r.missionLength = 12;
  r.recipient = 0;
  r.target = target;
  r.experienceReward = 300;
  r.alignmentReward = 40;
  r.creditReward = 5000;
  r.startDay = 13000;
  return r;
}

// MISSIONS.DAT as bytes: slots 1 to 50 in order, each listed slot encoded from its record and each
// other one from BlankMissionRecord(0), then the parameter record as record 51. Tests compare
// whole files against this, so a stray write to another slot or to the parameters shows.
Bytes MissionFile(const std::map<int, MissionRecord>& slots,
                  const ParameterRecord& parameters = DefaultParameterRecord()) {
  Bytes bytes;
  for (int slot = 1; slot <= 50; ++slot) {
    const auto it = slots.find(slot);
    const RecordBytes b =
        EncodeMissionRecord(it != slots.end() ? it->second : BlankMissionRecord(0));
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  const RecordBytes b = EncodeParameterRecord(parameters);
  bytes.insert(bytes.end(), b.begin(), b.end());
  return bytes;
}

// A player in TWDATA.DAT: the counted name at 126p, the status at 126p + 236.
void SetPlayer(Bytes& twdata, int p, const std::string& name, uint8_t status) {
  // Player p's block starts at 126 × p; player 150's block begins at 18900.
  const size_t block = 126 * static_cast<size_t>(p);
  // The buffer only grows, up to the end of the status byte. After player 150 it is 18900 + 237 =
  // 19137 bytes, the length the not-whole note quotes, and a later call for a lower player keeps
  // that length.
  if (twdata.size() < block + 237) twdata.resize(block + 237);
  // The count byte comes first, then the name's bytes, as a counted string.
  twdata[block] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), twdata.begin() + static_cast<long>(block) + 1);
  twdata[block + 236] = status;
}

// Each test works on an in-memory game directory. Its TWDATA.DAT holds players 1, 2, 149 and 150
// of status 1 and player 3 of status 2. One screen, keyboard, tone recorder and clock last for the
// whole test, so several Run calls in one test share them.
class EditorTest : public ::testing::Test {
 protected:
  // files_ is declared after dir_, so dir_ is already built when dir_.files() is called. The
  // constructor then writes the players' TWDATA.DAT.
  EditorTest() : files_(&dir_.files()) {
    Bytes twdata;
    SetPlayer(twdata, 1, "Sysop", 1);
    SetPlayer(twdata, 2, "Zed Kilrane", 1);
    SetPlayer(twdata, 3, "Gone Player", 2);
    SetPlayer(twdata, 149, "Player 149", 1);
    SetPlayer(twdata, 150, "Last Player", 1);
    dir_.Write("TWDATA.DAT", twdata);
  }

  // Runs the editor on the keys; the screen is tall enough to keep a whole
  // session in view.
  void Run(const std::string& keys, FileSystem* files = nullptr) {
    // The keys are queued before the run starts. When they run out, the editor's next wait for a
    // key ends the run (RunEditor catches InputEnded), so a key string may stop in the middle of
    // any question.
    keyboard_.Type(keys);
    // A test may pass a wrapping file system to put a run of missions, the game or a fault between
    // the editor and dir_; nullptr uses dir_'s own.
    EditorPlatform platform{files ? *files : *files_, screen_, keyboard_, tone_, clock_};
    EditorRun run(platform);
    // Lines for the sysop's log go to notes_, so GameFilesThatAreNotWholeAreNoted can compare
    // them.
    run.report = [this](const std::string& note) { notes_.push_back(note); };
    RunEditor(run);
    // Every scripted key must have been read: a key the editor never asked for fails the test
    // here, even if the screen looks right.
    EXPECT_EQ(keyboard_.remaining(), 0u);
  }

  // Find gives the file's name as stored, whatever case is asked for. This reads the mission file
  // whether a test wrote MISSIONS.DAT or the editor made Missions.Dat.
  Bytes Missions() const { return dir_.Read(files_->Find("Missions.Dat")); }

  // Records are 60 bytes each from slot 1, so slot 3 is bytes 120 to 179. A file too short for the
  // slot gives an empty result instead of reading past its end.
  Bytes SlotBytes(int slot) const {
    const Bytes bytes = Missions();
    if (bytes.size() < 60u * static_cast<size_t>(slot)) return {};
    return Bytes(bytes.begin() + 60 * (slot - 1), bytes.begin() + 60 * slot);
  }

  // The whole screen, split at line ends; the count of lines is the number of rows a session used.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(screen_.ToString());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The row numbers (from 1) of the rows that start with text.
  std::vector<int> RowsStartingWith(const std::string& text) const {
    // rfind(text, 0) == 0 only tests whether the row starts with text.
    std::vector<int> rows;
    for (int row = 1; row <= screen_.rows(); ++row) {
      if (screen_.RowText(row).rfind(text, 0) == 0) rows.push_back(row);
    }
    return rows;
  }

  // `count` rows of text from row `first`.
  std::vector<std::string> Rows(int first, int count) const {
    std::vector<std::string> rows;
    for (int row = first; row < first + count; ++row) rows.push_back(screen_.RowText(row));
    return rows;
  }

  testing::MemoryDir dir_;
  FileSystem* files_;
  // 600 rows keep every row of a long session for RowsStartingWith. The 80 columns decide where an
  // echo wraps, as in the Forward case of CommandEchoesAndQuestions.
  VirtualScreen screen_{600, 80};
  testing::ScriptedKeyboard keyboard_;
  testing::RecordingTone tone_;
  testing::FixedClock clock_;
  std::vector<std::string> notes_;  // for the log
};

TEST_F(EditorTest, FirstRunMakesTheFilesAndShowsTheMenu) {
  // With an empty TWDATA.DAT and no MISSIONS.DAT, the editor must make the mission file and the
  // other files it opens.
  dir_.Write("TWDATA.DAT", Bytes{});
  Run("q");
  EXPECT_EQ(screen_.ToString(),
            "Corvane ── a player mission generator for\n" +
            std::string(kReleaseLine) + "\n"
            "Initializing new MISSIONS.DAT...\n"
            "Counting Players...\n"
            "\n"
            " <E] dit a Mission\n"
            " <S] et Mission Parameters\n"
            " <Q] uit Pellork\n"
            "  - Your Selection? Quit\n");
  // Row 3, the line that announces the new mission file, is light red; row 4 is in the light blue
  // set before the main menu.
  EXPECT_EQ(screen_.cell(3, 1).color, kLightRed);
  EXPECT_EQ(screen_.cell(4, 1).color, kLightBlue);
  // The prompt "  - Your Selection? " is 20 characters, so the echo Quit starts in column 21, in
  // the yellow set right after the key.
  EXPECT_EQ(screen_.cell(9, 21).color, kYellow);  // "Quit"
  // Once the run has ended, the cursor rests on row 10, below the echo.
  EXPECT_EQ(screen_.row(), 10);
  // The names come in alphabetical order. Every file but TWDATA.DAT was made by this run,
  // including the lock file Missions.Lck taken at start-up.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"Aliens.Dat", "Ferrengi.Dat", "Missions.Dat",
                                                    "Missions.Lck", "TWDATA.DAT", "TWSMF.Dat"}));
  // A new MISSIONS.DAT holds 50 blank slots with experience 0 and the default parameters.
  EXPECT_EQ(Missions(), MissionFile({}));  // the editor's blank records: experience 0
  // TWSMF.Dat is made empty.
  EXPECT_EQ(dir_.Read("TWSMF.Dat").size(), 0u);
}

// The editor writes none of the game's files: game files that are not whole
// are noted for the log, and the sysop goes on.
TEST_F(EditorTest, GameFilesThatAreNotWholeAreNoted) {
  // Messages are 186 bytes, so 200 bytes is one whole message and 14 bytes more; the second
  // message lacks 186 − 14 = 172.
  dir_.Write("TWSMF.DAT", Bytes(200, 0));
  Run("Q");
  // The TWDATA.DAT note follows from the fixture: 19137 bytes ends at player 150's status byte.
  EXPECT_EQ(notes_,
            (std::vector<std::string>{
                "TWDATA.DAT: 19137 bytes long, shorter than the 202096 bytes of the game's fields "
                "that the programs use",
                "TWSMF.DAT: 200 bytes long, not whole messages of 186 bytes: the last one lacks "
                "172 bytes; no message is added until it is mended"}));
  // The file is noted, not mended: it keeps its 200 bytes.
  EXPECT_EQ(dir_.Read("TWSMF.DAT"), Bytes(200, 0));
}

TEST_F(EditorTest, AValidFileIsLeftAsFound) {
  // Slot 7 is a valid Fighters mission in sector 77, and the file must come out byte for byte as
  // it went in.
  const Bytes file = MissionFile({{7, Mission(1, 3, SectorTarget(77))}});
  dir_.Write("MISSIONS.DAT", file);
  Run("q");
  // With no new file to announce, row 3 is empty and Counting Players follows on row 4.
  EXPECT_EQ(Rows(3, 2), (std::vector<std::string>{"", "Counting Players..."}));
  EXPECT_EQ(Missions(), file);
}

TEST_F(EditorTest, MenuKeysInEitherCase) {
  dir_.Write("MISSIONS.DAT", MissionFile({}));
  const struct {
    const char* keys;
    const char* echo;
  } cases[] = {
      {"x", "Display Menu"},       {"\r", "Display Menu"}, {"1", "Display Menu"},
      {"e", "Edit a Mission"},     {"E", "Edit a Mission"},
      {"s", "Set Mission Parameters"}, {"S", "Set Mission Parameters"},
      {"Q", "Quit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys);
    // Row 9 is the first selection row, after two banner rows, row 3, Counting Players, a blank
    // row and three menu items. A single key then uses up the input, so each run stops after its
    // echo or at its first question.
    EXPECT_EQ(screen_.RowText(9), std::string("  - Your Selection? ") + c.echo);
  }
  // After any key but Q, the menu comes again; Q and q end the run.
  Run("xq");
  // After Display Menu the menu is drawn again from a blank row, and q then quits.
  EXPECT_EQ(Rows(9, 6), (std::vector<std::string>{"  - Your Selection? Display Menu", "",
                                                  " <E] dit a Mission", " <S] et Mission Parameters",
                                                  " <Q] uit Pellork", "  - Your Selection? Quit"}));
  // The first menu fills 9 rows and the second 5: 14 in all.
  EXPECT_EQ(Lines().size(), 14u);
}

TEST_F(EditorTest, EndOfInputEndsTheRunCleanly) {
  dir_.Write("MISSIONS.DAT", MissionFile({}));
  // Each key string stops at a different question: the main menu, the slot question, a command
  // key, the type or length question, the parameters screen, and the percentage.
  for (const char* keys : {"", "x", "e", "e3", "e3\rt", "e3\rl1", "s", "sp5"}) {
    SCOPED_TRACE(keys);
    Run(keys);  // returns, with no endless menu
    // Fewer than 40 lines shows the run ended at the first missing key instead of drawing the menu
    // again and again.
    EXPECT_LT(Lines().size(), 40u);
    // No answer was finished, so nothing is written.
    EXPECT_EQ(Missions(), MissionFile({}));
  }
}

TEST_F(EditorTest, SlotQuestion) {
  dir_.Write("MISSIONS.DAT", MissionFile({}));
  const struct {
    const char* answer;
    int slot;  // 0: back to the main menu
  } cases[] = {{"\r", 1}, {"1\r", 1}, {"50\r", 50}, {" 7\r", 7}, {"0\r", 0},
               {"51\r", 0}, {"ab\r", 0}, {"-1\r", 0}, {" \r", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each answer is followed by q. At the slot screen it quits editing; at the main menu it quits
    // the editor.
    Run(std::string("e") + c.answer + "q");
    // Row 10 is the slot question, right below the E echo on row 9.
    ASSERT_EQ(screen_.RowText(10).rfind("Edit which mission? (<CR> to start at #1)", 0), 0u);
    EXPECT_EQ(screen_.cell(10, 1).color, kLightGreen);
    // An answer outside 1 to 50, or one that is not a number, goes back to the main menu, which
    // starts after a blank row. Enter alone opens slot 1, and a number after a blank is still
    // read.
    if (c.slot == 0) {
      EXPECT_EQ(Rows(11, 2), (std::vector<std::string>{"", " <E] dit a Mission"}));
    } else {
      EXPECT_EQ(Rows(11, 2), (std::vector<std::string>{
                                 "", "Mission Number : " + std::to_string(c.slot)}));
    }
  }
}

TEST_F(EditorTest, TheRecordOfEveryKind) {
  const Target name = NameTarget("Captain Zyrk");
  MissionRecord ferrengi = Mission(1, 1, name);
  ferrengi.recipient = 2;
  ferrengi.alignmentReward = -20;
  ferrengi.creditReward = 2000000;
  MissionRecord alien = Mission(1, 2, NameTarget("Dyranen Battleship 0123456789 abcdefghij"));
  alien.recipient = 150;
  MissionRecord stray_recipient = Mission(3, 4, SectorTarget(255));
  stray_recipient.recipient = 200;  // beyond the players: an empty name
  Bytes twdata = dir_.Read("TWDATA.DAT");
  // Player 4's name holds an escape sequence and a bell. The screen shows them as the code page
  // 437 glyphs ← and •, not as control codes.
  SetPlayer(twdata, 4, "Esc\x1b[2J\x07", 1);
  dir_.Write("TWDATA.DAT", twdata);
  MissionRecord control_name = Mission(3, 5, SectorTarget(1));
  control_name.recipient = 4;
  MissionRecord made_by_hand = Mission(1, 3, SectorTarget(90));
  made_by_hand.startDay = 0;  // no run fails it
  // Slots 2 to 12 cover each type and subtype pair the screen names and several it does not; slot
  // 1 stays blank.
  dir_.Write("MISSIONS.DAT", MissionFile({{2, ferrengi},
                                          {3, alien},
                                          {4, Mission(1, 3, SectorTarget(77))},
                                          {5, stray_recipient},
                                          {6, control_name},
                                          {7, Mission(1, 4, name)},
                                          {8, Mission(3, 1, name)},
                                          {9, Mission(2, 1, name)},
                                          {10, Mission(0, 9, name)},
                                          {11, Mission(1, 0, SectorTarget(3))},
                                          {12, made_by_hand}}));
  // Enter starts at slot 1, eleven presses of ] step through slots 2 to 12, and q leaves on the
  // twelfth.
  Run("e\r]]]]]]]]]]]q");
  const std::vector<int> starts = RowsStartingWith("Mission Number ");
  ASSERT_EQ(starts.size(), 12u);
  // rows(n) gives the 10 rows of the nth slot screen: the number, eight field rows and the
  // selection prompt.
  const auto rows = [&](int n) { return Rows(starts[static_cast<size_t>(n - 1)], 10); };
  const auto line = [](const char* key, const char* label, const std::string& value) {
    return std::string("─<") + key + "] " + label + " : " + value;
  };
  // The L row adds " Days" unless its text is the never-expires one. The prompt row of slot 12 has
  // no echo, since q ends the editing there, so that row ends at the question mark.
  const auto common = [&](int slot, const std::string& type, const std::string& sub_type,
                          const std::string& days, const std::string& given,
                          const std::string& experience, const std::string& alignment,
                          const std::string& credits, const std::string& target) {
    return std::vector<std::string>{
        "Mission Number : " + std::to_string(slot),
        line("T", "Mission Type", type),
        line("S", "Mission SubType", sub_type),
        line("L", "Length of Mission", days.starts_with("Never") ? days : days + " Days"),
        line("P", "Mission Given To", given),
        line("X", "Experience Value", experience),
        line("A", "Alignment Value", alignment),
        line("C", "Credit Reward", credits),
        target,
        std::string("  - Your Selection(Q = Quit, [ = Back, ] = Forward) ?") +
            (slot == 12 ? "" : " Forward one Mission Record"),
    };
  };
  EXPECT_EQ(rows(1), common(1, "Inactive", "Inactive", "0", "Everyone", "0", "0", "0",
                            line("!", "(Inactive Mission)", "Inactive")));
  // Recipient 2 is shown by name and number, and a negative alignment with its sign.
  EXPECT_EQ(rows(2), common(2, "Search and Destroy", "Ferrengi", "12", "Zed Kilrane ── #2", "300",
                            "-20", "2000000", line("!", "Target Ferrengi", "Captain Zyrk")));
  EXPECT_EQ(rows(3), common(3, "Search and Destroy", "Alien", "12", "Last Player ── #150", "300",
                            "40", "5000",
                            line("!", "Target Alien", "Dyranen Battleship 0123456789 abcdefghij")));
  EXPECT_EQ(rows(4), common(4, "Search and Destroy", "Fighters", "12", "Everyone", "300", "40",
                            "5000", line("!", "Sector Fighters are in", "77")));
  // Recipient 200 lies past the end of TWDATA.DAT, so only the separator and #200 follow an empty
  // name.
  EXPECT_EQ(rows(5), common(5, "Rescue", "Port", "12", " ── #200", "300", "40", "5000",
                            line("!", "Sector Port is in", "255")));
  EXPECT_EQ(rows(6), common(6, "Rescue", "Planet", "12", "Esc←[2J• ── #4", "300", "40", "5000",
                            line("!", "Sector Planet is in", "1")));
  const std::string problem = line("!", "(There's a problem)", "Invalid Data");
  // Subtype 4 is a Rescue subtype, so under Search and Destroy it is Invalid Data and the target
  // row reports a problem.
  EXPECT_EQ(rows(7), common(7, "Search and Destroy", "Invalid Data", "12", "Everyone", "300", "40",
                            "5000", problem));
  // Under Rescue, the subtype's text for an unknown value is spelled Invalid data, in lower case.
  EXPECT_EQ(rows(8), common(8, "Rescue", "Invalid data", "12", "Everyone", "300", "40", "5000",
                            problem));
  // Type 2 is neither kind, so both the type and the subtype show Invalid Data.
  EXPECT_EQ(rows(9), common(9, "Invalid Data", "Invalid Data", "12", "Everyone", "300", "40",
                            "5000", problem));
  // Type 0 is Inactive whatever else the slot holds: slot 10's subtype 9 and its name are not
  // shown.
  EXPECT_EQ(rows(10), common(10, "Inactive", "Inactive", "12", "Everyone", "300", "40", "5000",
                             line("!", "(Inactive Mission)", "Inactive")));
  EXPECT_EQ(rows(11), common(11, "Search and Destroy", "Invalid Data", "12", "Everyone", "300",
                             "40", "5000", problem));
  // Start day 0 shows the length as never expiring, instead of 12 Days.
  EXPECT_EQ(rows(12), common(12, "Search and Destroy", "Fighters", "Never expires (no start day)",
                             "Everyone", "300", "40", "5000",
                             line("!", "Sector Fighters are in", "90")));

  // Colours: the number line, the labels, the values, the marked values.
  const int r2 = starts[1];
  // Colour values by column of "Mission Number : 2": columns 1 to 14 hold the label, 15 its blank,
  // 16 the colon, and 17 to 19 the blank, the 2 and the trailing blank.
  const std::vector<std::pair<int, int>> number_line = {{1, 9}, {15, 9}, {16, 1}, {17, 14},
                                                        {18, 14}, {19, 14}};
  for (const auto& [column, color] : number_line) {
    EXPECT_EQ(screen_.cell(r2, column).color, color) << column;
  }
  EXPECT_EQ(screen_.cell(r2, 19).character, ' ');  // the print form's trailing blank
  EXPECT_EQ(screen_.cell(r2 + 1, 21).color, kYellow);   // "Search and Destroy"
  EXPECT_EQ(screen_.cell(r2 + 8, 24).color, kYellow);   // the name
  EXPECT_EQ(screen_.cell(r2 + 8, 63).color, kYellow);   // all 40 bytes: blanks to column 63
  // The name starts at column 24, after "─<!] Target Ferrengi : ". Its 40 bytes end at column 63,
  // so the colour changes at 64.
  EXPECT_EQ(screen_.cell(r2 + 8, 64).color, kLightGrey);
  // Slot 9 has an invalid type, so its type, subtype and target values are light red. Slot 8's
  // subtype is red too, while slot 7's valid type stays yellow.
  const int r9 = starts[8];
  EXPECT_EQ(screen_.cell(r9 + 1, 21).color, kLightRed);  // type
  EXPECT_EQ(screen_.cell(r9 + 2, 24).color, kLightRed);  // subtype
  EXPECT_EQ(screen_.cell(r9 + 8, 28).color, kLightRed);  // target
  EXPECT_EQ(screen_.cell(starts[7] + 2, 24).color, kLightRed);
  EXPECT_EQ(screen_.cell(starts[6] + 1, 21).color, kYellow);
  // Each command ends with an empty line, and each pass begins with one.
  EXPECT_EQ(Rows(starts[1] - 2, 2), (std::vector<std::string>{"", ""}));
}

// One slot command: the record before, the keys typed at its screen, the record expected in slot 3
// afterwards, and how many refusals beeped.
struct CommandCase {
  const char* name;
  MissionRecord before;
  std::string keys;  // after the slot is on the screen
  MissionRecord after;
  // Each beep is four tones in tone_.
  size_t beeps = 0;
};

// Takes the record by value, so the named constant it is given stays unchanged.
MissionRecord With(MissionRecord r, void (*change)(MissionRecord&)) {
  change(r);
  return r;
}

TEST_F(EditorTest, CommandsChangeTheSlotInTheFile) {
  const MissionRecord blank = BlankMissionRecord(0);
  // The fixture's TWDATA.DAT is too short for fighters, so making or moving a Fighters or Rescue
  // slot asks for no strength, and these keys need no answer after it.
  const MissionRecord fighters = Mission(1, 3, SectorTarget(77));
  const MissionRecord ferrengi = Mission(1, 1, NameTarget("Captain Zyrk"));
  const MissionRecord port = Mission(3, 4, SectorTarget(12));
  const std::string forty(40, 'N');
  const auto nine = [](MissionRecord r) {
    r.experienceReward = 9;
    return r;
  };
  // L takes two characters, so 123 keeps 12 and beeps once for the 3; the name field takes 40, so
  // X and Y beep twice. Recipients 2 and 149 of status 1 are taken; 1, 150, 3 (status 2) and 4 (no
  // player) are refused. A Port sector must be at least 11. A refused value leaves slot 3 as it
  // was.
  const CommandCase cases[] = {
      {"T D clears the slot", fighters, "td", blank},
      {"T D on a blank slot", blank, "td", blank},
      {"T S on a blank slot", blank, "ts",
       With(blank, [](MissionRecord& r) { r.missionType = 1; r.missionSubType = 1;
                                          r.target = NameTarget("A Ferrengi"); })},
      {"T S on Fighters", fighters, "ts",
       With(fighters, [](MissionRecord& r) { r.target = SectorTarget(200); })},
      {"T S on an Alien", Mission(1, 2, NameTarget("Qix")), "tS",
       Mission(1, 2, NameTarget("An Alien"))},
      {"T S on a Ferrengi", ferrengi, "ts", Mission(1, 1, NameTarget("A Ferrengi"))},
      {"T S on a Port", port, "ts", Mission(1, 1, NameTarget("A Ferrengi"))},
      {"T R on a Ferrengi", ferrengi, "tr", Mission(3, 1, SectorTarget(200))},
      {"T other key", ferrengi, "tx", ferrengi},
      {"S F", fighters, "sf", Mission(1, 1, NameTarget("A Ferrengi"))},
      {"S A", fighters, "sa", Mission(1, 2, NameTarget("An Alien"))},
      {"S I", ferrengi, "si", Mission(1, 3, SectorTarget(200))},
      {"S P", Mission(3, 1, SectorTarget(9)), "sp", Mission(3, 4, SectorTarget(200))},
      {"S N", port, "sN", Mission(3, 5, SectorTarget(200))},
      {"S P under type 1", ferrengi, "sp", ferrengi},
      {"S on a blank slot", blank, "s", blank},
      {"S on type 2", Mission(2, 1, SectorTarget(9)), "s", Mission(2, 1, SectorTarget(9))},
      {"L 1", ferrengi, "l1\r", With(ferrengi, [](MissionRecord& r) { r.missionLength = 1; })},
      {"L 31", ferrengi, "l31\r", With(ferrengi, [](MissionRecord& r) { r.missionLength = 31; })},
      {"L 0", ferrengi, "l0\r", ferrengi, 1},
      {"L 32", ferrengi, "l32\r", ferrengi, 1},
      {"L empty", ferrengi, "l\r", ferrengi, 1},
      {"L 123 is cut at two", ferrengi, "l123\r",
       With(ferrengi, [](MissionRecord& r) { r.missionLength = 12; }), 1},
      {"P 0", With(ferrengi, [](MissionRecord& r) { r.recipient = 2; }), "p0\r", ferrengi},
      {"P 2", ferrengi, "p2\r", With(ferrengi, [](MissionRecord& r) { r.recipient = 2; })},
      {"P 149", ferrengi, "p149\r", With(ferrengi, [](MissionRecord& r) { r.recipient = 149; })},
      {"P 150, active but never looked at", ferrengi, "p150\r", ferrengi, 1},
      {"P 1, active but never a recipient", ferrengi, "p1\r", ferrengi, 1},
      {"P 3, status 2", ferrengi, "p3\r", ferrengi, 1},
      {"P 4, no such player", ferrengi, "p4\r", ferrengi, 1},
      {"P 151", ferrengi, "p151\r", ferrengi, 1},
      {"P -2", ferrengi, "p-2\r", ferrengi, 1},
      {"X 1", ferrengi, "x1\r", With(ferrengi, [](MissionRecord& r) { r.experienceReward = 1; })},
      {"X 5000", ferrengi, "x5000\r",
       With(ferrengi, [](MissionRecord& r) { r.experienceReward = 5000; })},
      {"X 0", ferrengi, "x0\r", ferrengi, 1},
      {"X 5001", ferrengi, "x5001\r", ferrengi, 1},
      {"A 0", ferrengi, "a0\r", With(ferrengi, [](MissionRecord& r) { r.alignmentReward = 0; })},
      {"A 5000", ferrengi, "a5000\r",
       With(ferrengi, [](MissionRecord& r) { r.alignmentReward = 5000; })},
      {"A 5001", ferrengi, "a5001\r", ferrengi, 1},
      {"A -1", ferrengi, "a-1\r", ferrengi, 1},
      {"C 0", ferrengi, "c0\r", With(ferrengi, [](MissionRecord& r) { r.creditReward = 0; })},
      {"C 2000000", ferrengi, "c2000000\r",
       With(ferrengi, [](MissionRecord& r) { r.creditReward = 2000000; })},
      {"C 2000001", ferrengi, "c2000001\r", ferrengi, 1},
      {"C -1", ferrengi, "c-1\r", ferrengi, 1},
      {"! Ferrengi name", ferrengi, "!Zed\r", Mission(1, 1, NameTarget("Zed"))},
      {"! empty name", ferrengi, "!\r", ferrengi, 1},
      {"! blank name", ferrengi, "!   \r", ferrengi, 1},
      {"! name after blanks", ferrengi, "! Zed\r", Mission(1, 1, NameTarget(" Zed"))},
      {"! Alien name of 40", Mission(1, 2, NameTarget("Qix")), "!" + forty + "\r",
       Mission(1, 2, NameTarget(forty))},
      {"! name typed past 40", ferrengi, "!" + forty + "XY\r", Mission(1, 1, NameTarget(forty)),
       2},
      {"! sector 255", fighters, "!255\r", Mission(1, 3, SectorTarget(255))},
      {"! sector 11 of a Port", port, "!11\r", Mission(3, 4, SectorTarget(11))},
      {"! sector 10 of a Port", port, "!10\r", port, 1},
      {"! sector 1", fighters, "!1\r", fighters, 1},
      {"! sector of a Planet", Mission(3, 5, SectorTarget(9)), "!30\r",
       Mission(3, 5, SectorTarget(30))},
      {"! sector 0", fighters, "!0\r", fighters, 1},
      {"! sector 256", fighters, "!256\r", fighters, 1},
      {"! on a blank slot", blank, "!", blank},
      {"! on an invalid kind", Mission(3, 1, SectorTarget(9)), "!", Mission(3, 1, SectorTarget(9))},
      {"unknown key", ferrengi, "z", ferrengi},
      // Enter alone is 0, where 0 is taken; Esc leaves the value as it was.
      {"P Enter alone", With(ferrengi, [](MissionRecord& r) { r.recipient = 2; }), "p\r",
       ferrengi},
      {"A Enter alone", ferrengi, "a\r",
       With(ferrengi, [](MissionRecord& r) { r.alignmentReward = 0; })},
      {"C Enter alone", ferrengi, "c\r", With(ferrengi, [](MissionRecord& r) { r.creditReward = 0; })},
      {"L Esc, then X", ferrengi, "l5\x1bx9\r", nine(ferrengi)},
      {"P Esc, then X", With(ferrengi, [](MissionRecord& r) { r.recipient = 2; }), "p\x1bx9\r",
       nine(With(ferrengi, [](MissionRecord& r) { r.recipient = 2; }))},
      {"X Esc, then X", ferrengi, "x77\x1bx9\r", nine(ferrengi)},
      {"A Esc, then X", ferrengi, "a\x1bx9\r", nine(ferrengi)},
      {"C Esc, then X", ferrengi, "c9\x1bx9\r", nine(ferrengi)},
      {"! name Esc, then X", ferrengi, "!Zed\x1bx9\r", nine(ferrengi)},
      {"! sector Esc, then X", fighters, "!30\x1bx9\r", nine(fighters)},
  };
  // A named slot sits on each side of slot 3, so a write one record off changes a neighbour and
  // fails the whole-file compare.
  const MissionRecord neighbour = Mission(1, 2, NameTarget("Neighbour"));
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("MISSIONS.DAT", MissionFile({{2, neighbour}, {3, c.before}, {4, neighbour}}));
    tone_.clear();
    // e3 and Enter open slot 3; the case's keys follow, and the run ends when they run out.
    Run("e3\r" + c.keys);
    EXPECT_EQ(Missions(), MissionFile({{2, neighbour}, {3, c.after}, {4, neighbour}}))
        << Hex(SlotBytes(3));
    // One beep for each refused value or extra key, four tones each.
    EXPECT_EQ(tone_.tones().size(), 4 * c.beeps);
  }
}

// A slot the sysop makes active is a mission begun then: its spare bytes get
// the length of the announcement file (0 when there is none), as a mission
// the generator creates does. A slot active already keeps its marker, and a
// change not written (refused, or no change) writes none.
TEST_F(EditorTest, ASlotMadeActiveGetsTheAnnouncementFileLength) {
  // 42 bytes: 32 for the first line with its CR LF and 10 for the second. A slot made active with
  // this file gets the marker 42.
  const std::string news = "Kel~6 DESTROYED ~1Vuji Faevvus\r\nOld news\r\n";
  MissionRecord marked = Mission(1, 1, NameTarget("Captain Zyrk"));
  // A marker of 7, which an already active slot must keep.
  SetCreationMarker(marked, 7);
  MissionRecord junk = BlankMissionRecord(0);
  junk.spare = {1, 2, 3, 4};  // a blank slot with other bytes there
  const struct {
    const char* name;
    bool file;
    MissionRecord before;
    std::string keys;
    uint32_t marker;
  } cases[] = {
      {"T S on a blank slot", true, BlankMissionRecord(0), "ts", uint32_t(news.size())},
      {"T R on a blank slot", true, BlankMissionRecord(0), "tr", uint32_t(news.size())},
      {"T S, no announcement file", false, BlankMissionRecord(0), "ts", 0},
      {"T S over other spare bytes", true, junk, "ts", uint32_t(news.size())},
      {"an active slot changed", true, marked, "x1\r", 7},
      {"an active slot given another type", true, marked, "tr", 7},
      {"T other key on a blank slot", true, junk, "tx", 0x04030201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The announcement file is written with another case of its name, which the editor must still
    // find.
    if (c.file) dir_.Write("TwOpenG.Dat", news);
    // Removes the file an earlier case wrote, for the case with no announcement file.
    if (!c.file && !files_->Find("TWOPENG.DAT").empty()) files_->Remove("TWOPENG.DAT");
    dir_.Write("MISSIONS.DAT", MissionFile({{3, c.before}}));
    Run("e3\r" + c.keys);
    const MissionRecord after = ReadMissionRecord(*files_->OpenForReading("MISSIONS.DAT"), 3);
    // The junk bytes 1, 2, 3, 4 read as 0x04030201, so an unknown T key on a blank slot leaves the
    // spare bytes as they were.
    EXPECT_EQ(CreationMarker(after), c.marker) << Hex(SlotBytes(3));
    if (c.file) {
      // Reading the file's length must not change the file.
      EXPECT_EQ(dir_.Read("TwOpenG.Dat"), Bytes(news.begin(), news.end()));
    }
  }
}

TEST_F(EditorTest, SlotNumbersWrapAround) {
  dir_.Write("MISSIONS.DAT", MissionFile({}));
  const struct {
    const char* keys;
    std::vector<std::string> shown;
  } cases[] = {
      {"e50\r]q", {"Mission Number : 50", "Mission Number : 1"}},
      {"e\r[[q", {"Mission Number : 1", "Mission Number : 50", "Mission Number : 49"}},
      {"e49\r]]][q", {"Mission Number : 49", "Mission Number : 50", "Mission Number : 1",
                      "Mission Number : 2", "Mission Number : 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // Every Mission Number row is collected in order, so the sequence of slots visited is
    // compared: ] from 50 goes to 1, and [ from 1 to 50.
    Run(c.keys);
    std::vector<std::string> shown;
    for (int row : RowsStartingWith("Mission Number ")) shown.push_back(screen_.RowText(row));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(EditorTest, CommandEchoesAndQuestions) {
  const MissionRecord ferrengi = Mission(1, 1, NameTarget("Captain Zyrk"));
  // The prompt is 54 characters, so an echo starts in column 55. Forward one Mission Record, 26
  // characters, then reaches column 80. That is why the Forward case has one empty row more than
  // Back.
  const std::string prompt = "  - Your Selection(Q = Quit, [ = Back, ] = Forward) ? ";
  const struct {
    MissionRecord record;
    const char* keys;
    std::vector<std::string> rows;  // from the selection prompt on
  } cases[] = {
      {ferrengi, "td", {prompt + "Mission Type",
                        "[D]eactivate Mission, [S]earch and Destroy, [R]escue?", "",
                        "Mission Number : 3"}},
      // A sector the mission newly reads and that holds no fighters is
      // said; this game's TWDATA.DAT is too short for any.
      {ferrengi, "si", {prompt + "Mission SubType", "[F]errengi, [A]lien, or F[I]ghters?",
                        "Sector 200 holds no fighters, and TWDATA.DAT is too short to place any.",
                        "", "", "Mission Number : 3"}},
      {Mission(3, 4, SectorTarget(9)), "sn",
       {prompt + "Mission SubType", "[P]ort or Pla[N]et?",
        "Sector 200 holds no fighters, and TWDATA.DAT is too short to place any.", "", "",
        "Mission Number : 3"}},
      {BlankMissionRecord(0), "s", {prompt + "Mission SubType", "", "", "Mission Number : 3"}},
      {ferrengi, "l20\r", {prompt + "Mission Length", "Length of Mission (1 to 31 days) : 20", "",
                           "", "Mission Number : 3"}},
      {ferrengi, "p2\r", {prompt + "Mission Recipient", "(0 = Everyone, 2 to 149 = a Player)",
                          "Who was this mission given to? 2", "", "", "Mission Number : 3"}},
      {ferrengi, "x9\r", {prompt + "Experience Point Value",
                          "How many experience points should the user receive for this",
                          "mission (and lose if they fail it, 1 to 5000) ? 9", "", "",
                          "Mission Number : 3"}},
      {ferrengi, "c9\r", {prompt + "Credit Reward",
                          "How many credits should the user receive for successfully",
                          "completing this mission (0 to 2000000) ? 9", "", "",
                          "Mission Number : 3"}},
      {ferrengi, "a9\r", {prompt + "Alignment Value",
                          "How many alignment points should the user receive for successfully",
                          "completing this mission (0 to 5000) ? 9", "", "",
                          "Mission Number : 3"}},
      {ferrengi, "!Zed\r", {prompt + "Mission Data", "Which Ferrengi should the player be after? Zed",
                            "", "", "Mission Number : 3"}},
      {Mission(1, 2, NameTarget("Qix")), "!Zed\r",
       {prompt + "Mission Data", "Which Alien should the player be after? Zed", "", "",
        "Mission Number : 3"}},
      {Mission(3, 5, SectorTarget(9)), "!99\r",
       {prompt + "Mission Data",
        "(Note--if the sector holds no fighters, you will be asked to place some)",
        "Which sector should the fighters be located in (11 to 255) ? 99",
        "Sector 99 holds no fighters, and TWDATA.DAT is too short to place any.", "", "",
        "Mission Number : 3"}},
      {BlankMissionRecord(0), "!", {prompt + "Mission Data", "", "", "Mission Number : 3"}},
      // The echo ends in the last column: the cursor is on the next row already.
      {ferrengi, "]",
       {prompt + "Forward one Mission Record", "", "", "", "Mission Number : 4"}},
      {ferrengi, "[", {prompt + "Back one Mission Record", "", "", "Mission Number : 2"}},
      {ferrengi, "z", {prompt.substr(0, prompt.size() - 1), "", "Mission Number : 3"}},
      {ferrengi, "q", {prompt.substr(0, prompt.size() - 1), "", " <E] dit a Mission"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    dir_.Write("MISSIONS.DAT", MissionFile({{3, c.record}}));
    // Each case shows slot 3 and types its keys. Rows are compared from the first selection prompt
    // on, through the empty rows, to the first line of the next screen.
    Run(std::string("e3\r") + c.keys);
    const std::vector<int> prompts = RowsStartingWith("  - Your Selection(");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(Rows(prompts[0], static_cast<int>(c.rows.size())), c.rows);
  }

  // The colours of a command with lines, a question and an answer.
  dir_.Write("MISSIONS.DAT", MissionFile({{3, ferrengi}}));
  // p, then 2 and Enter: the recipient question takes two rows, with the answer on the second.
  Run("e3\rp2\r");
  const int row = RowsStartingWith("  - Your Selection(")[0];
  // Column 54 is the prompt's last blank, in white; the echo begins at 55.
  EXPECT_EQ(screen_.cell(row, 54).color, kWhite);
  EXPECT_EQ(screen_.cell(row, 55).color, kYellow);       // the echo
  EXPECT_EQ(screen_.cell(row + 1, 1).color, kLightGreen);
  // "Who was this mission given to? " is 31 characters, so column 31 is still the light green
  // question.
  EXPECT_EQ(screen_.cell(row + 2, 31).color, kLightGreen);
  EXPECT_EQ(screen_.cell(row + 2, 32).color, kYellow);   // the answer
  // The changed recipient is read back from the file on the next pass.
  EXPECT_EQ(screen_.RowText(row + 9), "─<P] Mission Given To : Zed Kilrane ── #2");
}

TEST_F(EditorTest, ParametersScreen) {
  // There is no MISSIONS.DAT yet, so the new record's defaults 25 and 100 are shown.
  dir_.Write("TWDATA.DAT", Bytes{});
  // S, then P with 40 and Enter, back at the main menu, then S again; the input runs out at the
  // second screen's selection.
  Run("sp40\rs");
  // Broken between words, no line filling the last column.
  const std::vector<std::string> help = {
      "Every time MISSIONS.EXE runs, there is a definable percentage chance that it",
      "will create one mission, generated randomly. Enter this percentage chance here.",
      "Note that since MISSIONS is run every time TW2002 is, you should set this to",
      "something less than 20% for an average game, above 30% for a very active game,",
      "and possibly higher for a game with more than 50 players.",
  };
  // Rows from 9: the percentage screen, its help, the answer row, the menu, and the screen again
  // showing 40.
  std::vector<std::string> expected = {
      "  - Your Selection? Set Mission Parameters",
      "",
      "─<P] Percentage Chance to Create a Mission :  25",
      "─<B] Base Random Generation Value :  100",
      "  - Your Selection? Mission Creation Percentage"};
  expected.insert(expected.end(), help.begin(), help.end());
  expected.insert(expected.end(), {":40", "", "", " <E] dit a Mission", " <S] et Mission Parameters",
                                   " <Q] uit Pellork", "  - Your Selection? Set Mission Parameters",
                                   "", "─<P] Percentage Chance to Create a Mission :  40",
                                   "─<B] Base Random Generation Value :  100",
                                   "  - Your Selection?"});
  EXPECT_EQ(Rows(9, static_cast<int>(expected.size())), expected);
  // In the percentage row the 25 sits in columns 47 and 48, after " :  " from column 43.
  EXPECT_EQ(screen_.cell(11, 47).color, kYellow);
  EXPECT_EQ(screen_.cell(11, 49).character, ' ');  // the print form's trailing blank
  EXPECT_EQ(screen_.cell(11, 49).color, kYellow);
  EXPECT_EQ(screen_.cell(13, 21).color, kYellow);        // "Mission Creation Percentage"
  EXPECT_EQ(screen_.cell(14, 1).color, kLightGreen);
  // The answer row starts with a blue colon; what is typed is yellow from column 2.
  EXPECT_EQ(screen_.cell(19, 1).color, kBlue);           // ":"
  EXPECT_EQ(screen_.cell(19, 2).color, kYellow);

  // The second run's rows are read from row 13 again: the base value's heading, its help, the
  // answer 7 and a blank row.
  Run("sb7\r");
  EXPECT_EQ(Rows(13, 6), (std::vector<std::string>{
                             "  - Your Selection? Base Generation Chance",
                             "This is the value upon which the random generation of fighters, credits, and",
                             "other things which determine the difficulty of the missions are based on.",
                             "Enter a value from 1 to 20000.", ":7", ""}));
  EXPECT_EQ(screen_.cell(13, 21).color, kYellow);
  EXPECT_EQ(screen_.cell(14, 1).color, kLightGreen);
  EXPECT_EQ(screen_.cell(17, 1).color, kBlue);
}

// The help texts fit a narrower terminal too, broken between words: each
// line leaves the last column free, and together they are the whole text.
TEST_F(EditorTest, TheHelpTextsFitTheScreensWidth) {
  const struct {
    const char* keys;
    const char* heading;  // the line before the help
    std::string text;
  } helps[] = {
      {"sp\x1b", "  - Your Selection? Mission Creation Percentage",
       "Every time MISSIONS.EXE runs, there is a definable percentage chance that it will "
       "create one mission, generated randomly. Enter this percentage chance here. Note that "
       "since MISSIONS is run every time TW2002 is, you should set this to something less "
       "than 20% for an average game, above 30% for a very active game, and possibly higher "
       "for a game with more than 50 players."},
      {"sb\x1b", "  - Your Selection? Base Generation Chance",
       "This is the value upon which the random generation of fighters, credits, and other "
       "things which determine the difficulty of the missions are based on. Enter a value "
       "from 1 to 20000."},
  };
  dir_.Write("TWDATA.DAT", Bytes{});
  // The texts must wrap again for each screen width, 80 and 60 columns.
  for (const int width : {80, 60}) {
    for (const auto& help : helps) {
      SCOPED_TRACE(std::to_string(width) + " columns, " + help.keys);
      // Each case gets a fresh screen of that width, so the lines come from this run alone.
      screen_ = VirtualScreen(600, width);
      Run(help.keys);
      const std::vector<std::string> lines = Lines();
      const auto at = std::find(lines.begin(), lines.end(), help.heading);
      ASSERT_NE(at, lines.end());
      std::string joined;
      // The help runs from the heading down to the answer row, which starts with a colon.
      for (auto line = at + 1; line != lines.end() && !line->starts_with(":"); ++line) {
        // Each line is shorter than the width, which leaves the last column free, so no line wraps
        // on its own.
        EXPECT_LT(line->size(), static_cast<size_t>(width)) << *line;
        EXPECT_FALSE(line->empty());
        // The lines joined by single blanks must give the text back: no word is lost, split or
        // doubled.
        joined += (joined.empty() ? "" : " ") + *line;
      }
      EXPECT_EQ(joined, help.text);
    }
  }
}

TEST_F(EditorTest, ParameterRangesAndTheRecordWrittenBack) {
  ParameterRecord before = DefaultParameterRecord();
  // The reserved bytes get A, B, C and so on, and the unused bytes 0x5A; every case expects them
  // written back unchanged.
  for (size_t i = 0; i < before.reserved.size(); ++i) before.reserved[i] = static_cast<uint8_t>('A' + i);
  before.unused.fill(0x5A);
  const struct {
    const char* keys;
    int percentage;
    int base;
    size_t beeps = 0;  // a refused value sounds the bell once
  } cases[] = {
      {"sp100\r", 100, 100}, {"sp1\r", 1, 100},    {"sP0\r", 25, 100, 1}, {"sp101\r", 25, 100, 1},
      {"sp\r", 25, 100, 1},  {"sp-5\r", 25, 100, 1}, {"sb20000\r", 25, 20000}, {"sB1\r", 25, 1},
      {"sb0\r", 25, 100, 1}, {"sb20001\r", 25, 100, 1}, {"sb-5\r", 25, 100, 1},
      {"sb99999\r", 25, 100, 1}, {"sb65636\r", 25, 100, 1},
      {"sx", 25, 100},        {"s\r", 25, 100},
  };
  // Accepted ranges are percentage 1 to 100 and base 1 to 20000. 65636 is refused with a beep,
  // though 65636 − 65536 = 100 would match the value already there. sx and Enter alone change
  // nothing, yet the record is still written back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    dir_.Write("MISSIONS.DAT", MissionFile({}, before));
    tone_.clear();
    Run(c.keys);
    EXPECT_EQ(tone_.tones().size(), 4 * c.beeps);
    // Expected: the record as it was, with only the case's two values.
    ParameterRecord after = before;
    after.creationPercentage = static_cast<uint8_t>(c.percentage);
    after.baseGenerationValue = static_cast<int16_t>(c.base);
    EXPECT_EQ(Missions(), MissionFile({}, after));
  }
}

TEST_F(EditorTest, AFailedWriteEndsTheRunNamingTheFile) {
  // sx writes record 51 back even when unchanged, and e3 with l5 writes slot 3, so either way a
  // write meets the fault.
  for (const char* keys : {"sx", "e3\rl5\r"}) {
    SCOPED_TRACE(keys);
    dir_.Write("MISSIONS.DAT", MissionFile({}));
    testing::FaultyFileSystem faulty(*files_);
    // Every write to the mission file fails.
    faulty.FailOn(testing::Fault::kWrite, "missions.dat");
    keyboard_.Type(keys);
    EditorPlatform platform{faulty, screen_, keyboard_, tone_, clock_};
    EditorRun run(platform);
    try {
      RunEditor(run);
      // Reaching this line means the failed write did not end the run.
      ADD_FAILURE() << "the run ended without an error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kIo);
      // The message names the file in capitals.
      EXPECT_NE(std::string(e.what()).find("MISSIONS.DAT"), std::string::npos) << e.what();
    }
    // The fault was really met, so the Error came from it.
    EXPECT_TRUE(faulty.fired());
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A run of missions that works on the mission file just as the editor is
// about to write: it settles the slot or still holds the lock. The editor's
// start-up takes the lock first; the run comes at the next.
class RunBetweenDisplayAndWrite : public testing::FaultyFileSystem {
 public:
  // kSettlesSlot3 rewrites slot 3 as a settled blank before the editor's first save takes the
  // lock. kHoldsTheLock refuses every lock after the start-up's.
  enum What { kSettlesSlot3, kHoldsTheLock };
  RunBetweenDisplayAndWrite(FileSystem& base, What what)
      : FaultyFileSystem(base), base_(base), what_(what) {}
  std::unique_ptr<FileLock> TryLock(std::string_view name) override {
    // The first lock is the start-up's, and it is always passed through.
    if (++locks_ == 1) return base_.TryLock(name);
    // Every later try fails, as if a run still held the file.
    if (what_ == kHoldsTheLock) return nullptr;
    // Only the second lock, the first save's, finds the slot changed; later locks pass untouched.
    if (locks_ == 2) {
      WriteMissionRecord(*base_.OpenExisting("Missions.Dat"), 3, BlankMissionRecord(2));
    }
    return base_.TryLock(name);
  }

 private:
  FileSystem& base_;
  What what_;
  // Counts TryLock calls across the whole run.
  int locks_ = 0;
};

TEST_F(EditorTest, AChangeToASlotARunSettledMeanwhileIsNotWritten) {
  // Slot 3 as the sysop sees it.
  const MissionRecord mission = Mission(1, 1, NameTarget("A Ferrengi"));
  dir_.Write("MISSIONS.DAT", MissionFile({{3, mission}}));
  RunBetweenDisplayAndWrite files(*files_, RunBetweenDisplayAndWrite::kSettlesSlot3);
  // The length 5 is within range and is refused only because the shown bytes no longer match the
  // file.
  Run("e3\rl5\r", &files);
  const RecordBytes settled = EncodeMissionRecord(BlankMissionRecord(2));
  // The file keeps the run's settled blank, not the length 5.
  EXPECT_EQ(Hex(SlotBytes(3)), Hex(Bytes(settled.begin(), settled.end())));
  const std::vector<int> refusals = RowsStartingWith(
      "Not saved: a run of missions changed this mission meanwhile; here it is now.");
  ASSERT_EQ(refusals.size(), 1u);
  // The slot as it now is, shown again below the line.
  EXPECT_EQ(screen_.RowText(refusals[0] + 3), "Mission Number : 3");
  // The row under the number row gives the type, now Inactive.
  EXPECT_EQ(screen_.RowText(refusals[0] + 4).find("Inactive") != std::string::npos, true)
      << screen_.RowText(refusals[0] + 4);
}

TEST_F(EditorTest, WhileARunHoldsTheLockTheEditorWaitsThenWritesNothing) {
  dir_.Write("MISSIONS.DAT", MissionFile({}));
  RunBetweenDisplayAndWrite files(*files_, RunBetweenDisplayAndWrite::kHoldsTheLock);
  Run("e3\rl5\r", &files);
  // Nothing is written, not even the length.
  EXPECT_EQ(Missions(), MissionFile({}));
  // The wait is announced once.
  EXPECT_EQ(RowsStartingWith("Another run is using MISSIONS.DAT; waiting for it to finish...").size(), 1u);
  EXPECT_EQ(RowsStartingWith("Not saved: a run of missions still holds MISSIONS.DAT.").size(), 1u);
  // The FixedClock counts the seconds slept: the editor waited 60 in all before giving up.
  EXPECT_NEAR(clock_.slept(), 60, 0.01);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A game whose TWDATA.DAT is whole: sector 40 holds a player's fighters, the
// others none.
class FightersTest : public EditorTest {
 protected:
  FightersTest() {
    // TWDATA.DAT is lengthened to kTwDataMinimumLength so that sectors' fighters can be read and
    // written; then sector 40 gets 700 fighters with code 9.
    Bytes twdata = dir_.Read("TWDATA.DAT");
    twdata.resize(kTwDataMinimumLength);
    dir_.Write("TWDATA.DAT", twdata);
    auto file = files_->OpenExisting("TWDATA.DAT");
    WriteSectorFighters(*file, 40, 700);
    WriteSectorFighterCode(*file, 40, 9);
  }

  // The fighters and their code in sector s.
  std::pair<int, int> Sector(int s) const {
    const Bytes twdata = dir_.Read("TWDATA.DAT");
    // The code lies kFighterCode − kFighters bytes past the fighters. Both are 16-bit words read
    // low byte first.
    const size_t at = SectorOffset(s) + sector_field::kFighters;
    const auto word = [&](size_t offset) {
      return static_cast<int16_t>(twdata[offset] | twdata[offset + 1] << 8);
    };
    return {word(at), word(at + sector_field::kFighterCode - sector_field::kFighters)};
  }
};

// A save that makes the slot a mission completed by its sector's fighters
// being gone, or moves it to another sector or kind, offers to place them
// where there are none: creation's strength for the credit reward, its
// code; declined, the sysop is told that the next run counts it completed.
TEST_F(FightersTest, AMissionMadeByHandGetsItsFightersOrSaysItIsDone) {
  MissionRecord ferrengi = Mission(1, 1, NameTarget("Captain Zyrk"));  // 5000 credits: 22
  const MissionRecord fighters200 = Mission(1, 3, SectorTarget(200));
  MissionRecord blank = BlankMissionRecord(0);
  // 22 is the strength offered for this slot's 5000 credits; Enter alone takes it.
  const std::string offer = "Fighters to place there (0 = none, <CR> = 22) ?";
  const std::string empty200 =
      "Sector 200 holds no fighters: the next run would count the mission completed.";
  const struct {
    const char* name;
    MissionRecord before;
    std::string keys;
    int sector;                 // the slot's sector afterwards
    std::pair<int, int> there;  // its fighters and code afterwards
    std::vector<std::string> said;  // the lines after the command's own
    size_t beeps = 0;
  } cases[] = {
      {"the offered strength", ferrengi, "si\r", 200, {22, -2},
       {empty200, offer, "22 fighters placed in sector 200."}},
      {"a strength typed", ferrengi, "si500\r", 200, {500, -2},
       {empty200, offer + " 500", "500 fighters placed in sector 200."}},
      {"declined", ferrengi, "si0\r", 200, {0, 0},
       {empty200, offer + " 0",
        "No fighters placed: the next run will count this mission as completed."}},
      {"a strength refused is asked again", ferrengi, "si40000\r9\r", 200, {9, -2},
       {empty200, offer + " 40000", offer + " 9", "9 fighters placed in sector 200."}, 1},
      {"a blank slot made a rescue: at least 1", blank, "tr\r", 200, {1, -2},
       {empty200, "Fighters to place there (0 = none, <CR> = 1) ?",
        "1 fighters placed in sector 200."}},
      {"moved to another sector", fighters200, "!42\r\r", 42, {22, -2},
       {"Sector 42 holds no fighters: the next run would count the mission completed.", offer,
        "22 fighters placed in sector 42."}},
      {"a sector with fighters asks nothing", fighters200, "!40\r", 40, {700, 9}, {""}},
      {"another change asks nothing", fighters200, "c1000\r", 200, {0, 0}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A strength of 40000 is refused with one beep, and the offer comes again. A blank slot made a
    // Rescue has 0 credits, yet 1 is offered. Moving to sector 40, which holds 700 fighters, asks
    // nothing and leaves them with code 9. A credit change asks nothing.
    dir_.Write("MISSIONS.DAT", MissionFile({{3, c.before}}));
    tone_.clear();
    // The sectors a case may change, kept so they can be put back afterwards.
    const std::pair<int, int> before200 = Sector(200), before42 = Sector(42);
    Run("e3\r" + c.keys);
    const MissionRecord after = ReadMissionRecord(*files_->OpenForReading("MISSIONS.DAT"), 3);
    // TargetSector gives 42 when the ! key moved the slot there.
    EXPECT_EQ(TargetSector(after), c.sector);
    // Placed fighters carry code -2; a declined offer leaves 0 fighters and code 0.
    EXPECT_EQ(Sector(c.sector), c.there);
    const std::vector<int> prompts = RowsStartingWith("  - Your Selection(");
    ASSERT_FALSE(prompts.empty());
    // The said lines start 2 rows below the prompt for S and T, whose question fits one row, and 3
    // rows below it for ! and C, whose question takes two.
    const int first = prompts[0] + (c.keys[0] == '!' ? 3 : c.keys[0] == 'c' ? 3 : 2);
    // A said list of one empty string asks that the row right after the question be empty: no line
    // about fighters.
    EXPECT_EQ(Rows(first, static_cast<int>(c.said.size())), c.said);
    EXPECT_EQ(tone_.tones().size(), 4 * c.beeps);
    // Written back for the next case.
    auto twdata = files_->OpenExisting("TWDATA.DAT");
    for (const auto& [s, was] : {std::pair(200, before200), std::pair(42, before42)}) {
      WriteSectorFighters(*twdata, s, static_cast<int16_t>(was.first));
      WriteSectorFighterCode(*twdata, s, static_cast<int16_t>(was.second));
    }
  }
}

// The game may put fighters into the sector while the sysop answers: the
// save then writes the slot alone, and says so.
TEST_F(FightersTest, FightersTheGamePutThereMeanwhileStay) {
  // Passes every call on to the directory, but when the save takes its lock it first writes 31
  // fighters into sector 200, as the game could while the sysop answered.
  class GamePlacesFighters : public testing::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<FileLock> TryLock(std::string_view name) override {
      if (++locks_ == 2) {  // the save's: the start-up took the first
        auto twdata = OpenExisting("TWDATA.DAT");
        // Only the count is written; the code stays 0.
        WriteSectorFighters(*twdata, 200, 31);
      }
      return ForwardingFileSystem::TryLock(name);
    }
    int locks_ = 0;
  };
  dir_.Write("MISSIONS.DAT", MissionFile({{3, Mission(1, 1, NameTarget("Captain Zyrk"))}}));
  GamePlacesFighters game(*files_);
  // si makes slot 3 a Fighters hunt in sector 200, and Enter takes the offered 22.
  Run("e3\rsi\r", &game);
  // The slot is still saved as Fighters.
  EXPECT_EQ(ReadMissionRecord(*files_->OpenForReading("MISSIONS.DAT"), 3).missionSubType,
            kFighters);
  // The game's 31 stay, with code 0: the save put none of its 22 over them.
  EXPECT_EQ(Sector(200), std::pair(31, 0));
  EXPECT_EQ(RowsStartingWith("Sector 200 holds fighters by now: none placed.").size(), 1u);
}

// The slot and its fighters are one step: wherever a save stops, the next
// start of the editor leaves both written or neither, never a slot the next
// run would pay for nothing.
TEST_F(FightersTest, AStopLeavesTheSlotAndItsFightersBothOrNeither) {
  const MissionRecord ferrengi = Mission(1, 1, NameTarget("Captain Zyrk"));
  bool whole = false;
  // Stops the save at its 1st, 2nd and later writes until a run finishes with no stop; 100 tries
  // bound the loop.
  for (int k = 1; !whole; ++k) {
    SCOPED_TRACE(k);
    ASSERT_LT(k, 100);
    dir_.Write("MISSIONS.DAT", MissionFile({{3, ferrengi}}));
    {
      auto twdata = files_->OpenExisting("TWDATA.DAT");
      WriteSectorFighters(*twdata, 200, 0);
      WriteSectorFighterCode(*twdata, 200, 0);
    }
    testing::FaultyFileSystem faulty(*files_);
    faulty.StopAtWrite(k);
    // The keys go on their own keyboard, so the fixture's keyboard holds only what Run types next.
    testing::ScriptedKeyboard keys("e3\rsi\rq");
    EditorPlatform platform{faulty, screen_, keys, tone_, clock_};
    EditorRun stopped(platform);
    try {
      RunEditor(stopped);
    } catch (const testing::StopDead&) {
    }
    // If no stop fired, the save needed fewer than k writes and finished, which ends the loop
    // after this pass.
    whole = !faulty.fired();
    // The next start of the editor finishes what a stop left; q then ends it.
    Run("q");  // the next start finishes what a stop left
    const bool slot = ReadMissionRecord(*files_->OpenForReading("MISSIONS.DAT"), 3).missionSubType ==
                      kFighters;
    // The slot is written as Fighters exactly when sector 200 holds the offered 22 with code -2:
    // both or neither.
    EXPECT_EQ(slot, Sector(200) == std::pair(22, -2)) << Hex(SlotBytes(3));
    // Once the save ran whole, the slot must be written.
    EXPECT_TRUE(slot || !whole);
  }
}

}  // namespace
}  // namespace corvane
