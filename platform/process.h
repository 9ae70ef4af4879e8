// Process-wide settings the programs make at start, and their command line.
#ifndef CORVANE_PLATFORM_PROCESS_H_
#define CORVANE_PLATFORM_PROCESS_H_

#include <string>
#include <vector>

namespace corvane {

// The words of the program's command line in UTF-8, the program's name
// first, for main to pass on as its own. POSIX systems give them as typed;
// Windows gives main's words in the ANSI code page, which lacks most of the
// letters of a directory's name, so there they come from the system's wide
// command line.
class Utf8CommandLine {
 public:
  Utf8CommandLine(int argc, char** argv);
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;  // to each word, then nullptr
};

// A write past the file-size limit fails with an error the program reports,
// instead of ending the process by a signal with the file half written.
void IgnoreFileSizeLimitSignal();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_PROCESS_H_
