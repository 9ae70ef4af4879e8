// The keyboard and bell of a POSIX terminal: termios raw mode for the run,
// restored by the run's end or by a terminating signal.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/ansi_console.h"
#include "platform/error.h"
#include "platform/key_decoder.h"
#include "platform/terminal_keyboard.h"

namespace corvane {
namespace {

// How long the rest of an escape sequence or of a UTF-8 character may take to
// follow its first byte; after that, an ESC was the Escape key alone.
constexpr int kSequenceWaitMs = 100;

constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kSignalCount = sizeof kTerminatingSignals / sizeof kTerminatingSignals[0];

// What a signal handler needs: plain globals, since a handler may touch
// nothing else.
struct termios g_saved_modes;
volatile sig_atomic_t g_raw_mode = 0;
volatile sig_atomic_t g_screen_is_terminal = 0;
struct sigaction g_previous_actions[kSignalCount];
bool g_handled[kSignalCount] = {};  // whose handler is ours, to be given back

// What the console sends when it finishes (AnsiScreenReset).
const char* volatile g_screen_reset = "";

void WriteAllToScreen(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// Sets the terminal's modes, again when a signal interrupted the call.
bool SetTerminalModes(const struct termios& modes) {
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

extern "C" void OnTerminatingSignal(int signal_number) {
  const int saved_errno = errno;
  if (g_raw_mode) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
    g_raw_mode = 0;
    if (g_screen_is_terminal) WriteAllToScreen(g_screen_reset, std::strlen(g_screen_reset));
  }
  // The signal is blocked while its handler runs: raised again with its
  // default action, it ends the program as soon as the handler returns.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  errno = saved_errno;
}

class PosixKeyboard : public TerminalKeyboard {
 public:
  PosixKeyboard(std::function<void()> refuse, bool cp437)
      : refuse_(std::move(refuse)), decoder_(cp437) {
    g_screen_reset = AnsiScreenReset(cp437);
    if (::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &g_saved_modes) == 0) {
      EnterRawMode();
    }
  }
  ~PosixKeyboard() override { Restore(); }

  std::optional<uint8_t> ReadKey() override {
    for (;;) {
      if (const std::optional<DecodedKey> key = decoder_.Next()) {
        if (key->kind == DecodedKey::kRefused) {
          if (refuse_) refuse_();
          continue;
        }
        return key->character;
      }
      if (ended_) return std::nullopt;
      if (decoder_.pending() && !ByteWithin(kSequenceWaitMs)) {
        decoder_.Timeout();
        continue;
      }
      uint8_t byte;
      const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
      if (n == 1) {
        decoder_.Feed(byte);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        // The end of the input, a closed standard input or a terminal that
        // hung up: there will be no more keys.
        ended_ = true;
        if (decoder_.pending()) decoder_.Timeout();
      }
    }
  }

  void Restore() override {
    if (!installed_) return;
    installed_ = false;
    // A terminal that refuses its own modes back (it hung up) has no one
    // left to show them to: there is nothing more to do on any way out.
    if (g_raw_mode) SetTerminalModes(g_saved_modes);
    g_raw_mode = 0;
    RestoreSignalHandlers();
  }

 private:
  void EnterRawMode() {
    g_screen_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    struct sigaction action = {};
    action.sa_handler = OnTerminatingSignal;
    ::sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
      g_handled[i] = ::sigaction(kTerminatingSignals[i], &action, &g_previous_actions[i]) == 0;
    }
    installed_ = true;

    struct termios raw = g_saved_modes;
    // Keys as typed: CR stays CR, no flow control on Ctrl-S and Ctrl-Q, all 8
    // bits of a UTF-8 byte.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    // No echo, no line buffering, no Ctrl-V. ISIG stays: Ctrl-C interrupts.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A suspended editor would leave the shell a terminal in raw mode.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    g_raw_mode = 1;
    if (!SetTerminalModes(raw)) {
      // No raw mode, no editor: typed keys would echo and wait for Enter.
      const std::string cause = std::strerror(errno);
      g_raw_mode = 0;
      SetTerminalModes(g_saved_modes);  // in case a part of the modes was set
      installed_ = false;
      RestoreSignalHandlers();
      throw Error(ErrorKind::kIo, "cannot put the terminal into raw mode: " + cause);
    }
  }

  // Gives back the handlers that were replaced by ours, and only those.
  static void RestoreSignalHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
      if (g_handled[i]) ::sigaction(kTerminatingSignals[i], &g_previous_actions[i], nullptr);
      g_handled[i] = false;
    }
  }

  // True when a byte (or the end of the input) can be read within `ms`.
  static bool ByteWithin(int ms) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const int n = ::poll(&input, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
      if (n >= 0) return n > 0;
      if (errno != EINTR) return true;  // let the read report it
    }
  }

  std::function<void()> refuse_;
  KeyDecoder decoder_;
  bool installed_ = false;
  bool ended_ = false;
};

class BellTone : public Tone {
 public:
  BellTone() : terminal_(::isatty(STDOUT_FILENO) == 1) {}

  void Play(int, int) override {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (rung_ && now - last_ < kQuietTime) return;
    rung_ = true;
    last_ = now;
    std::fwrite("\a", 1, 1, stdout);
    std::fflush(stdout);
  }

 private:
  static constexpr std::chrono::milliseconds kQuietTime{110};  // two clock ticks
  bool terminal_;
  bool rung_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

std::unique_ptr<TerminalKeyboard> NewTerminalKeyboard(std::function<void()> refuse,
                                                      const TerminalOptions& options) {
  return std::make_unique<PosixKeyboard>(std::move(refuse), options.cp437);
}

std::unique_ptr<Tone> NewTerminalTone() { return std::make_unique<BellTone>(); }

}  // namespace corvane
