// The command line of `Pellork`, read in-process: only --help and --version.
#include "editor/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/startup.h"

namespace corvane {
namespace {

TEST(EditorCommandLine, EachWord) {
  const std::string usage = "Usage: Pellork [-C DIR] [--cp437]\n";
  // Each case gives the arguments, whether the program should go on to run, the exit status, and
  // the expected start of standard output and of standard error.
  const struct {
    std::vector<const char*> argv;
    bool run;
    int status;
    std::string out;
    std::string err_start;
  } cases[] = {
      {{"Pellork"}, true, 0, "", ""},
      {{"Pellork", "--cp437"}, true, 0, "", ""},
      {{"Pellork", "--version"}, false, 0, std::string("Pellork ") + kVersionWords + "\n", ""},
      {{"Pellork", "-h"}, false, 0, usage, ""},
      {{"Pellork", "/?"}, false, 0, usage, ""},
      {{"Pellork", "FORCE"}, false, 2, "", "Pellork: not understood: FORCE\n" + usage},
      {{"Pellork", "-q"}, false, 2, "", "Pellork: not understood: -q\n" + usage},
      {{"Pellork", "-C", "/bbs/TW1"}, true, 0, "", ""},
      {{"Pellork", "-C", "TW1", "-C", "TW2"}, false, 2, "",
       "Pellork: -C: one game directory at a time\nUsage: Pellork"},
  };
  for (const auto& c : cases) {
    // Failures are named by the last argument; the bare case is named by the program's name.
    SCOPED_TRACE(c.argv.back());
    const EditorCommandLine line = ReadEditorCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(line.verdict.run, c.run);
    // --cp437 is the last word in the only case that gives it, so the flag must be set exactly
    // when the last argument is --cp437.
    EXPECT_EQ(line.common.cp437, c.argv.back() == std::string("--cp437"));
    EXPECT_EQ(line.verdict.exitStatus, c.status);
    // Each stream is compared only as a prefix, plus whether it is empty; the -C case checks just
    // the start of the usage text after its message.
    EXPECT_EQ(line.verdict.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(line.verdict.out.empty(), c.out.empty());
    EXPECT_EQ(line.verdict.err.substr(0, c.err_start.size()), c.err_start);
    EXPECT_EQ(line.verdict.err.empty(), c.err_start.empty());
  }
}

}  // namespace
}  // namespace corvane
