// The console settings saved for the end of the run, and the handler that
// gives them back when the run is cut short.
#include "platform/console_state_win32.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/ansi_console.h"

namespace corvane::win32 {
namespace {

// Set before a handler may read them, and read by the handler's thread.
std::atomic<bool> g_output_saved{false};
std::atomic<bool> g_input_saved{false};
std::atomic<bool> g_virtual_terminal{false};
UINT g_output_code_page = 0;
DWORD g_output_mode = 0;
WORD g_attributes = 0;
UINT g_input_code_page = 0;
DWORD g_input_mode = 0;

// What the console sends when it finishes (AnsiScreenReset).
std::atomic<const char*> g_screen_reset{""};

BOOL WINAPI OnConsoleEvent(DWORD) {
  if (g_output_saved && g_virtual_terminal) {
    DWORD written;
    const char* reset = g_screen_reset;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), reset, static_cast<DWORD>(std::strlen(reset)),
              &written, nullptr);
  }
  RestoreConsoleInput();
  RestoreConsoleOutput();
  return FALSE;  // the next handler, in the end the system's: the program ends
}

void InstallHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace

void SaveConsoleOutput(bool virtual_terminal, bool classic) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (g_output_saved || !GetConsoleMode(out, &g_output_mode)) return;
  g_output_code_page = GetConsoleOutputCP();
  g_attributes = GetConsoleScreenBufferInfo(out, &info) ? info.wAttributes : 7;
  g_virtual_terminal = virtual_terminal;
  g_screen_reset = AnsiScreenReset(classic);
  g_output_saved = true;
  InstallHandler();
}

void RestoreConsoleOutput() {
  if (!g_output_saved.exchange(false)) return;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleTextAttribute(out, g_attributes);
  SetConsoleMode(out, g_output_mode);
  if (g_output_code_page != 0) SetConsoleOutputCP(g_output_code_page);
}

void SaveConsoleInput() {
  if (g_input_saved || !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &g_input_mode)) return;
  g_input_code_page = GetConsoleCP();
  g_input_saved = true;
  InstallHandler();
}

void RestoreConsoleInput() {
  if (!g_input_saved.exchange(false)) return;
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), g_input_mode);
  if (g_input_code_page != 0) SetConsoleCP(g_input_code_page);
}

}  // namespace corvane::win32
