// The real keyboard and bell: standard input and output of the process. On a
// terminal the keyboard holds the terminal in raw mode (no echo, no line
// buffering) from its creation until Restore, and gives the terminal its own
// modes back on every way out, a terminating signal included.
#ifndef CORVANE_PLATFORM_TERMINAL_KEYBOARD_H_
#define CORVANE_PLATFORM_TERMINAL_KEYBOARD_H_

#include <functional>
#include <memory>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/tone.h"

namespace corvane {

class TerminalKeyboard : public Keyboard {
 public:
  // Gives the terminal its own modes back and takes back the signal handlers.
  // Called at every end of a run, also an error end; later calls do nothing.
  // The destructor calls it too.
  virtual void Restore() = 0;
};

// The keyboard on standard input, decoded as KeyDecoder says. `refuse` is
// called for every refused key (the caller's refusal beep); the key is then
// dropped and the keyboard waits for the next one. ReadKey gives nothing once
// standard input has ended, is closed or fails (a terminal hung up).
//
// When standard input is a terminal, the terminal is put into raw mode: no
// echo, no line buffering, CR and BS arrive as typed. Ctrl-C and Ctrl-\ still
// interrupt the program and Ctrl-Z does not suspend it. SIGTERM, SIGHUP,
// SIGINT and SIGQUIT restore the terminal (its modes, and its colours and
// scrolling when standard output is a terminal too) and then end the program
// by the signal's default action. Only one such keyboard may exist at a time.
// With options.cp437 typed bytes are code page 437 characters, not UTF-8.
std::unique_ptr<TerminalKeyboard> NewTerminalKeyboard(std::function<void()> refuse,
                                                      const TerminalOptions& options = {});

// The tone on a terminal: the terminal's bell, rung on standard output when it
// is a terminal, and at most once in two clock ticks, so that the four tones
// of one refusal beep ring it once. Silent when standard output is no
// terminal.
std::unique_ptr<Tone> NewTerminalTone();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_TERMINAL_KEYBOARD_H_
