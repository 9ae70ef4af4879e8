// UTF-16 names and the system's error texts.
#include "platform/text_win32.h"

#include <windows.h>

namespace corvane::win32 {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call, with no buffer, returns only the length in UTF-16 units, and the second call
  // fills a string of exactly that length. The input is passed by its size, so no terminating zero
  // is converted.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Cause(unsigned long code) {
  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its pointer into
  // `text`, which is why its address is passed; LocalFree below releases it.
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
      nullptr);
  std::string cause = size > 0 && text ? std::string(text, size) : "";
  if (text) LocalFree(text);
  // Trims trailing line ends, blanks and full stops, so "Access is denied.\r\n" becomes "Access is
  // denied".
  while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' ||
                            cause.back() == ' ' || cause.back() == '.')) {
    cause.pop_back();
  }
  // A code the system has no text for, or a failed lookup, gives "system error 1234".
  if (cause.empty()) cause = "system error " + std::to_string(code);
  return cause;
}

std::string Cause() { return Cause(GetLastError()); }

}  // namespace corvane::win32
