// What the console sends to a terminal, and writes into a log.
#include <gtest/gtest.h>

#include "platform/ansi_console.h"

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

TEST(AnsiConsole, LogGetsPlainLines) {
  Output out;
  auto console = NewAnsiConsole(false, 25, out.Sink());
  console->Clear();
  console->SetColor(kLightRed);
  console->PrintLine("Initializing new MISSIONS.DAT...   ");
  console->MoveTo(6, 22);
  console->Print(" 50 ");
  EXPECT_EQ(out.bytes, "");  // nothing before the end
  console->Finish();
  EXPECT_EQ(out.bytes, "Initializing new MISSIONS.DAT...\n\n\n\n\n                      50\n");
}

TEST(AnsiConsole, LogGetsRowsAsTheyScrollOff) {
  Output out;
  auto console = NewAnsiConsole(false, 2, out.Sink());
  console->PrintLine("one");
  console->PrintLine("\x01two");
  EXPECT_EQ(out.bytes, "one\n");
  console->Finish();
  EXPECT_EQ(out.bytes, "one\n☺two\n");
}

}  // namespace
}  // namespace corvane
