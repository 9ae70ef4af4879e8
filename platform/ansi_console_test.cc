// What the console sends to a terminal, and writes into a log.
#include <gtest/gtest.h>

#include "platform/ansi_console.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

struct Output {
  std::string bytes;
  std::function<void(std::string_view)> Sink() {
    return [this](std::string_view b) { bytes += b; };
  }
};

TEST(AnsiConsole, TerminalGetsColoursPositionsAndUtf8) {
  Output out;
  auto console = NewAnsiConsole(true, 25, out.Sink());
  console->Clear();
  EXPECT_EQ(out.bytes, "\x1b[1;25r\x1b[0m\x1b[2J\x1b[H\x1b[0;37m");
  out.bytes.clear();
  console->SetColor(kBlue);
  console->Print("\xC4\x01");
  console->SetColor(kLightBlue + kBlink);
  console->PrintLine("x");
  console->MoveTo(6, 22);
  console->SetColor(kYellow);
  console->Print(" 1 ");
  EXPECT_EQ(out.bytes,
            "\x1b[0;34m─☺\x1b[0;5;94mx\x1b[2;1H\x1b[6;22H\x1b[0;93m 1 ");
  out.bytes.clear();
  console->Finish();
  EXPECT_EQ(out.bytes, "\x1b[0m\x1b" "7\x1b[r\x1b" "8");
  out.bytes.clear();
  console->Finish();
  EXPECT_EQ(out.bytes, "");
}

TEST(AnsiConsole, TerminalFollowsWrapsAndScrolls) {
  Output out;
  auto console = NewAnsiConsole(true, 3, out.Sink());
  console->Clear();
  out.bytes.clear();
  console->MoveTo(3, 80);
  console->Print("ab");  // a in the last column of the last row: the screen scrolls
  EXPECT_EQ(out.bytes, "\x1b[3;80Ha\r\nb");
  out.bytes.clear();
  console->MoveTo(1, 80);
  console->PrintLine("c");
  EXPECT_EQ(out.bytes, "\x1b[1;80Hc\x1b[2;1H\x1b[3;1H");
}

TEST(AnsiConsole, LogGetsEachRowALineEndLeaves) {
  Output out;
  auto console = NewAnsiConsole(false, 25, out.Sink());
  console->Clear();
  console->SetColor(kLightRed);
  console->PrintLine("Initializing new MISSIONS.DAT...   ");
  console->PrintLine("");
  EXPECT_EQ(out.bytes, "Initializing new MISSIONS.DAT...\n\n");
  console->PrintLine("Analyzing Missions...");
  out.bytes.clear();
  // A counter in place writes nothing; a notice after it takes the row with
  // it, as the row stands.
  for (int slot : {1, 9}) {
    console->MoveTo(3, 22);
    console->Print(" " + std::to_string(slot) + " ");
  }
  EXPECT_EQ(out.bytes, "");
  console->PrintLine("Invalid Mission Data--Terminating Mission 9 ");
  console->MoveTo(3, 22);
  console->Print(" 12 ");
  console->PrintLine("Invalid Mission Data--Terminating Mission 12 ");
  for (int slot : {13, 50}) {
    console->MoveTo(3, 22);
    console->Print(" " + std::to_string(slot) + " ");
  }
  console->MoveTo(5, 1);
  console->PrintLine("Done");
  console->Finish();
  console->Finish();
  EXPECT_EQ(out.bytes,
            "Analyzing Missions... 9 Invalid Mission Data--Terminating Mission 9\n"
            "Analyzing Missions... 12 Invalid Mission Data--Terminating Mission 12\n"
            "Done\n");
}

TEST(AnsiConsole, LogGetsRowsNoLineEndLeftBeforeTheyAreLost) {
  Output out;
  auto console = NewAnsiConsole(false, 3, out.Sink());
  console->MoveTo(2, 5);
  console->Print("prompt?");
  console->Clear();  // a new screen: the old one's rows go in first
  EXPECT_EQ(out.bytes, "    prompt?\n");
  out.bytes.clear();
  console->Print("top");
  console->MoveTo(3, 1);
  console->PrintLine("\x01" "bottom");  // scrolls "top" off the screen
  console->PrintLine("next");
  EXPECT_EQ(out.bytes, "top\n☺bottom\nnext\n");
  out.bytes.clear();
  console->MoveTo(3, 78);
  console->Print("wrap");  // a wrap leaves the row as a line end does
  EXPECT_EQ(out.bytes, std::string(77, ' ') + "wra\n");
  out.bytes.clear();
  console->Finish();
  EXPECT_EQ(out.bytes, "p\n");
}

TEST(AnsiConsole, Cp437GoesOutAsItIsButNoControlByte) {
  Output out;
  TerminalOptions cp437;
  cp437.cp437 = true;
  auto terminal = NewAnsiConsole(true, 25, out.Sink(), cp437);
  terminal->Print(std::string("\xC4\xB3 \x01\x1B\x07\x7F\0!", 9));
  EXPECT_EQ(out.bytes, std::string("\xC4\xB3 \xFE\xFE\xFE\xFE !"));
  terminal->Finish();

  Output log;
  auto console = NewAnsiConsole(false, 25, log.Sink(), cp437);
  console->PrintLine("Corvane \xC4\xC4 a player\x1B");
  console->Event("slot 1: \xC4\x0D");
  console->Finish();
  EXPECT_EQ(log.bytes, "Corvane \xC4\xC4 a player\xFE\nslot 1: \xC4\xFE\n");
}

// A BBS client knows classic ANSI: colours by one parameter each, bold for
// the bright ones, the cursor by its position. No scrolling region: the
// client's screen has the console's rows.
TEST(AnsiConsole, Cp437TerminalSendsClassicAnsiOnly) {
  EXPECT_EQ(AnsiColorSequence(kLightBlue + kBlink, true), "\x1b[0m\x1b[1m\x1b[5m\x1b[34m");
  EXPECT_EQ(AnsiColorSequence(kLightGrey, true), "\x1b[0m\x1b[37m");
  Output out;
  TerminalOptions cp437;
  cp437.cp437 = true;
  auto console = NewAnsiConsole(true, 3, out.Sink(), cp437);
  console->Clear();
  for (int color = 0; color < 32; ++color) {
    console->SetColor(color);
    console->Print("x");
  }
  console->SetColor(kYellow);
  console->MoveTo(3, 1);
  out.bytes.clear();
  console->PrintLine("\xC4!");  // the screen scrolls
  EXPECT_EQ(out.bytes, "\x1b[0m\x1b[1m\x1b[33m\x1b[3;1H\xC4!\r\n");
  console->MoveTo(3, 79);
  console->Print("wrap");
  console->Finish();
  EXPECT_EQ(out.bytes.substr(out.bytes.size() - 4), "\x1b[0m");
  EXPECT_EQ(testing::NonClassicAnsi(out.bytes, true), std::vector<std::string>{});
  EXPECT_EQ(testing::NonClassicAnsi(AnsiScreenReset(true), true), std::vector<std::string>{});
  // The test itself tells the other sequences apart.
  EXPECT_EQ(testing::NonClassicAnsi("\x1b[0;94m\x1b[1;25r\x1b" "7\x1b[2J\x1b[93m", false),
            (std::vector<std::string>{"ESC[0;94m", "ESC[1;25r", "ESC7", "ESC[2J", "ESC[93m"}));
}

// Event lines: in a log among the rows; on a terminal, with --verbose, on
// standard error once the screen is done with, never into it. A quiet
// console writes the event lines only, at a terminal too.
TEST(AnsiConsole, EventLinesGoToTheLogOrAfterTheScreenToStandardError) {
  const auto with = [](void (*set)(TerminalOptions&)) {
    TerminalOptions options;
    set(options);
    return options;
  };
  const TerminalOptions verbose = with([](TerminalOptions& o) { o.verbose = true; });
  const TerminalOptions quiet = with([](TerminalOptions& o) { o.quiet = true; });
  const TerminalOptions no_blank_rows = with([](TerminalOptions& o) { o.blankRowsInLog = false; });
  const std::string all = "one\n\nslot 3: created ☺\ntwo\n";
  const struct {
    const char* name;
    bool terminal;
    TerminalOptions options;
    std::string in_log;  // standard output, when it is no terminal
    std::string on_error;
  } cases[] = {
      {"log", false, {}, all, ""},
      {"log, verbose", false, verbose, all, ""},
      {"log without blank rows", false, no_blank_rows, "one\nslot 3: created ☺\ntwo\n",
       ""},
      {"quiet log", false, quiet, "slot 3: created ☺\n", ""},
      {"quiet at a terminal", true, quiet, "slot 3: created ☺\n", ""},
      {"terminal", true, {}, "", ""},
      {"terminal, verbose", true, verbose, "", "slot 3: created ☺\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Output out, error;
    auto console = NewAnsiConsole(c.terminal, 25, out.Sink(), c.options, error.Sink());
    console->PrintLine("one");
    console->PrintLine("");
    console->Print("two");
    console->Event("slot 3: created \x01");
    EXPECT_EQ(error.bytes, "");  // not while the screen is up
    console->Finish();
    if (c.terminal && !c.options.quiet) {
      EXPECT_EQ(out.bytes.find("slot"), std::string::npos);
      EXPECT_NE(out.bytes.find("two"), std::string::npos);
    } else {
      EXPECT_EQ(out.bytes, c.in_log);
    }
    EXPECT_EQ(error.bytes, c.on_error);
    // After the screen, a line goes out at once.
    console->Event("run: ended");
    EXPECT_EQ(error.bytes.ends_with("run: ended\n"), c.terminal && c.options.verbose);
  }
}

}  // namespace
}  // namespace corvane
