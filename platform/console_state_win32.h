// The Windows console's own settings: its code pages, its input and output
// modes and the colour of its text, as they were before the program changed
// them. The console and the keyboard save what they change when they start
// and give it back when they end; the handler of Ctrl-C, Ctrl-Break, the
// closing of the window, logoff and shutdown gives back everything saved
// before the program ends.
#ifndef CORVANE_PLATFORM_CONSOLE_STATE_WIN32_H_
#define CORVANE_PLATFORM_CONSOLE_STATE_WIN32_H_

namespace corvane::win32 {

// Saves the output code page, the output mode and the text colour of the
// console on standard output. `virtual_terminal`: the console is about to
// take escape sequences, so the handler resets colours and scrolling with
// them first; `classic`: with the classic sequences only (AnsiScreenReset).
void SaveConsoleOutput(bool virtual_terminal, bool classic = false);
void RestoreConsoleOutput();

// Saves the input code page and the input mode of the console on standard
// input.
void SaveConsoleInput();
void RestoreConsoleInput();

}  // namespace corvane::win32

#endif  // CORVANE_PLATFORM_CONSOLE_STATE_WIN32_H_
