// The sysop's output files on Windows: the log through a handle that may
// only append (FILE_APPEND_DATA), each line one WriteFile; a bulletin
// through a new file moved over the old one.
#include <windows.h>

#include "platform/error.h"
#include "platform/output_files.h"
#include "platform/text_win32.h"

namespace corvane {
namespace {

using win32::Cause;
using win32::Wide;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Lines as Notepad shows them: each "\n" as CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class Win32LogFile : public LogFile {
 public:
  Win32LogFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~Win32LogFile() override { CloseHandle(handle_); }

  void Append(std::string_view text) override {
    const std::string bytes = WithCrLf(text);
    DWORD n = 0;
    if (WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
        n == bytes.size()) {
      return;
    }
    if (failure_.empty()) failure_ = path_ + ": cannot write to the log: " + Cause();
  }

  std::string Failure() const override { return failure_; }

 private:
  HANDLE handle_;
  std::string path_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<LogFile> OpenLogFile(const std::string& path) {
  // With FILE_APPEND_DATA alone every write goes to the end of the file as
  // it is then. The reparse point itself, never its target.
  const HANDLE handle = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll,
                                    nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw Error(ErrorKind::kIo, path + ": cannot open the log: " + Cause());
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool file = GetFileType(handle) == FILE_TYPE_DISK &&
                    GetFileInformationByHandle(handle, &info) &&
                    (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  if (!file) {
    CloseHandle(handle);
    throw Error(ErrorKind::kUnsafe,
                path + ": cannot open the log: it is a link or not a regular file");
  }
  return std::make_unique<Win32LogFile>(handle, path);
}

void ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".new";
  const std::wstring wide_temporary = Wide(temporary);
  const HANDLE handle = CreateFileW(wide_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw Error(ErrorKind::kIo, path + ": cannot write: " + Cause());
  DWORD n = 0;
  bool done = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
              n == bytes.size() && FlushFileBuffers(handle);
  std::string failure = done ? "" : Cause();
  CloseHandle(handle);
  // A reader that holds the old file without sharing its deletion keeps it
  // in place for a moment: a few more tries.
  for (int tries = 0; done && !MoveFileExW(wide_temporary.c_str(), Wide(path).c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
       ++tries) {
    if (tries == 20) {
      done = false;
      failure = Cause();
    } else {
      Sleep(100);
    }
  }
  if (!done) {
    DeleteFileW(wide_temporary.c_str());
    throw Error(ErrorKind::kIo, path + ": cannot write: " + failure);
  }
}

}  // namespace corvane
