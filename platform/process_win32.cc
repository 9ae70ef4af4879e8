// Process settings and the command line on Windows.
#include <windows.h>
#include <shellapi.h>

#include "platform/process.h"

namespace corvane {

// Nothing to do: Windows has no file-size limit signal; a write past a limit
// fails with an error.
void IgnoreFileSizeLimitSignal() {}

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    words_.assign(argv, argv + argc);  // the ANSI words, as a last resort
  } else {
    for (int i = 0; i < count; ++i) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string word(size > 0 ? static_cast<size_t>(size) : 1, '\0');
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), size, nullptr, nullptr);
      word.resize(word.size() - 1);  // the terminating zero
      words_.push_back(std::move(word));
    }
    LocalFree(wide);
  }
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}

}  // namespace corvane
