// Running a built program through the shell, as a sysop's script would, with
// its standard output and errors caught in files.
#ifndef CORVANE_TESTS_SHELL_RUN_H_
#define CORVANE_TESTS_SHELL_RUN_H_

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "testing/test_support.h"

namespace corvane::testing {

struct Result {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out;
  std::string err;
};

// Runs the shell `command` with standard input from `input` (named as the
// command's last step sees it) and its output into run.out and run.err of
// `output`.
inline Result RunShell(const std::string& command, const TempDir& output,
                       const std::string& input = "/dev/null") {
  const std::string line = "(" + command + " < " + input + ") > '" + output.path() +
                           "/run.out' 2> '" + output.path() + "/run.err'";
  const int raw = std::system(line.c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = output.ReadText("run.out");
  result.err = output.ReadText("run.err");
  return result;
}

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_SHELL_RUN_H_
