// The command line of `Pellork`, read in-process: only --help and --version.
#include "editor/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/startup.h"

namespace corvane {
namespace {

TEST(EditorCommandLine, EachWord) {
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
      {{"Pellork", "-h"}, false, 0, "Usage: Pellork\n", ""},
      {{"Pellork", "/?"}, false, 0, "Usage: Pellork\n", ""},
      {{"Pellork", "FORCE"}, false, 2, "", "Pellork: not understood: FORCE\nUsage: Pellork\n"},
      {{"Pellork", "-q"}, false, 2, "", "Pellork: not understood: -q\nUsage: Pellork\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    const EditorCommandLine line = ReadEditorCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(line.verdict.run, c.run);
    EXPECT_EQ(line.common.cp437, c.argv.back() == std::string("--cp437"));
    EXPECT_EQ(line.verdict.exitStatus, c.status);
    EXPECT_EQ(line.verdict.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(line.verdict.out.empty(), c.out.empty());
    EXPECT_EQ(line.verdict.err.substr(0, c.err_start.size()), c.err_start);
    EXPECT_EQ(line.verdict.err.empty(), c.err_start.empty());
  }
}

}  // namespace
}  // namespace corvane
