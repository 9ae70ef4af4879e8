// Texts between the programs and the Windows system: names, which are UTF-8
// in the programs and UTF-16 for the system, and the system's words for an
// error code.
#ifndef CORVANE_PLATFORM_TEXT_WIN32_H_
#define CORVANE_PLATFORM_TEXT_WIN32_H_

#include <string>

namespace corvane::win32 {

// A UTF-8 text as UTF-16.
std::wstring Wide(const std::string& text);

// The system's words for an error code (a DWORD), without the full stop and
// the line end.
std::string Cause(unsigned long code);
// The same for GetLastError().
std::string Cause();

}  // namespace corvane::win32

#endif  // CORVANE_PLATFORM_TEXT_WIN32_H_
