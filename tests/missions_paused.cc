// `missions` that stops right before it writes its journal, so that a test can
// play the game (or a careless sysop) meanwhile: it creates the file
// $CORVANE_PAUSE/paused, waits until $CORVANE_PAUSE/go exists, and goes on.
// All else is the real program.
#include <chrono>
#include "platform/process.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "generator/program.h"
#include "testing/test_support.h"

namespace {

class Pausing : public corvane::testing::ForwardingFileSystem {
 public:
  explicit Pausing(std::unique_ptr<corvane::FileSystem> base)
      : ForwardingFileSystem(*base), base_(std::move(base)) {}

  std::unique_ptr<corvane::File> CreateOwn(std::string_view name) override {
    if (const char* pause = std::getenv("CORVANE_PAUSE"); pause != nullptr && !paused_) {
      paused_ = true;
      const std::filesystem::path at(pause);
      std::ofstream(at / "paused").close();
      while (!std::filesystem::exists(at / "go")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return ForwardingFileSystem::CreateOwn(name);
  }

 private:
  std::unique_ptr<corvane::FileSystem> base_;
  bool paused_ = false;
};

std::unique_ptr<corvane::FileSystem> OpenPausing(const std::string& directory) {
  return std::make_unique<Pausing>(corvane::NewDirectoryFileSystem(directory));
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Clock> clock = corvane::NewSystemClock();
  std::unique_ptr<corvane::Random> random = corvane::NewMixedRandom();
  corvane::MissionsProgramPlatform platform{*clock, *random, OpenPausing};
  corvane::Utf8CommandLine words(argc, argv);
  return corvane::MissionsProgram(words.argc(), words.argv(), platform);
}
