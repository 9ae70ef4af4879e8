// `Pellork`: wires the real console, keyboard, tone and the current directory
// to the editor run.
#include <cstdio>
#include <exception>

#include "common/file_system.h"
#include "common/terminal.h"
#include "editor/editor.h"

namespace {

// Until the keyboard is wired, input has always ended.
class NoKeyboard : public corvane::Keyboard {
 public:
  std::optional<uint8_t> ReadKey() override { return std::nullopt; }
};

class NoTone : public corvane::Tone {
 public:
  void Play(int, int) override {}
};

}  // namespace

int main() {
  using namespace corvane;
  std::unique_ptr<TerminalConsole> console = NewTerminalConsole();
  try {
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(".");
    NoKeyboard keyboard;
    NoTone tone;
    EditorPlatform platform{*files, *console, keyboard, tone};
    EditorRun run(platform);
    RunEditor(run);
    console->Finish();
    return 0;
  } catch (const std::exception& e) {
    console->Finish();
    std::fprintf(stderr, "Pellork: %s\n", e.what());
    return 1;
  }
}
