// What only Windows has: the console the editor must give back as it found
// it, output into a file with no escape sequences, the names of files
// created in a fresh directory, and the lock between two processes.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/host_files.h"
#include "common/mission_file.h"
#include "platform/file_system.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() * 2 + 1, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return wide;
}

// The names in a directory exactly as the system lists them, sorted.
std::vector<std::wstring> ListedNames(const std::string& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// A program started with the given standard handles (inherited); the
// process handle is closed, and the program killed if still running, at the
// end of the test.
class Process {
 public:
  Process(const std::string& command_line, const std::string& directory, HANDLE in, HANDLE out,
          HANDLE err, DWORD flags = 0) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info = {};
    std::wstring line = Wide(command_line);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        Wide(directory).c_str(), &startup, &info)) {
      ADD_FAILURE() << "cannot start " << command_line << ": error " << GetLastError();
      return;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
  ~Process() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
  }

  // The exit status, or -1 when the program has not ended within 30 seconds.
  int Wait() {
    if (!process_ || WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return static_cast<int>(status);
  }

  void Kill() { TerminateProcess(process_, 9); WaitForSingleObject(process_, 30000); }

 private:
  HANDLE process_ = nullptr;
};

// A file of dir that a child process can inherit as a standard handle.
HANDLE OpenForChild(const testing::TempDir& dir, const std::string& name, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(Wide(dir.path() + "\\" + name).c_str(),
                     write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Runs a program in `start_in` (dir itself when empty) with standard input
// from `input` (a file of dir) and its output into run.out and run.err of
// dir.
int RunRedirected(const testing::TempDir& dir, const std::string& command_line,
                  const std::string& input, const std::string& start_in = "") {
  dir.Write(input, dir.Exists(input) ? dir.ReadText(input) : std::string());
  const HANDLE in = OpenForChild(dir, input, false);
  const HANDLE out = OpenForChild(dir, "run.out", true);
  const HANDLE err = OpenForChild(dir, "run.err", true);
  int status;
  {
    Process program(command_line, start_in.empty() ? dir.path() : start_in, in, out, err);
    status = program.Wait();
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  return status;
}

TEST(WindowsFiles, NamesInAFreshDirectoryAreCreatedAsGiven) {
  testing::TempDir dir;
  // A directory whose name is not ASCII: names travel as UTF-8.
  const std::string game = dir.path() + "\\Spiel \xC3\xA9t\xC3\xA9";
  ASSERT_TRUE(CreateDirectoryW(Wide(game).c_str(), nullptr));
  auto files = NewDirectoryFileSystem(game);
  files->OpenOrCreate("TWData.Dat")->Write(0, std::vector<uint8_t>{1, 2});
  files->OpenOrCreate("MISSIONS.DAT")->Close();
  EXPECT_NE(files->TryLock("Missions.Lck"), nullptr);
  EXPECT_EQ(ListedNames(game),
            (std::vector<std::wstring>{L"MISSIONS.DAT", L"Missions.Lck", L"TWData.Dat"}));

  // Other cases find the files already there, and create no second one.
  EXPECT_EQ(files->OpenOrCreate("twdata.dat")->Size(), 2u);
  files->Rename("missions.dat", "TWDATA.DAT");
  EXPECT_EQ(ListedNames(game), (std::vector<std::wstring>{L"Missions.Lck", L"TWData.Dat"}));
  EXPECT_EQ(files->OpenExisting("TWData.Dat")->Size(), 0u);
  files->Rename("TWDATA.DAT", "Missions.Bak");
  EXPECT_EQ(ListedNames(game), (std::vector<std::wstring>{L"Missions.Bak", L"Missions.Lck"}));
}

TEST(WindowsFiles, TheLockHoldsBetweenTwoProcesses) {
  testing::TempDir dir;
  const std::string holder = std::string(LOCK_HOLDER_PROGRAM) + " \"" + dir.path() + "\" Missions.Lck";
  auto files = NewDirectoryFileSystem(dir.path());
  {
    auto lock = files->TryLock("MISSIONS.LCK");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(RunRedirected(dir, holder, "none.in"), 2);
    EXPECT_EQ(dir.ReadText("run.out"), "held\r\n");
  }

  // The other process takes it, and the system lets it go when that process
  // is killed.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_out, write_out, read_in, write_in;
  ASSERT_TRUE(CreatePipe(&read_out, &write_out, &inherit, 0));
  ASSERT_TRUE(CreatePipe(&read_in, &write_in, &inherit, 0));
  SetHandleInformation(read_out, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(write_in, HANDLE_FLAG_INHERIT, 0);
  Process other(holder, dir.path(), read_in, write_out, GetStdHandle(STD_ERROR_HANDLE));
  CloseHandle(write_out);
  CloseHandle(read_in);
  char said[16] = {};
  DWORD n = 0;
  ReadFile(read_out, said, sizeof said - 1, &n, nullptr);
  EXPECT_EQ(std::string(said, n), "locked\r\n");
  EXPECT_EQ(files->TryLock("missions.lck"), nullptr);
  other.Kill();
  EXPECT_NE(files->TryLock("missions.lck"), nullptr);
  CloseHandle(read_out);
  CloseHandle(write_in);
}

TEST(WindowsConsole, OutputIntoAFileHasNoEscapeSequences) {
  testing::TempDir dir;
  dir.Write("TWDATA.DAT", testing::Bytes(kTwDataMinimumLength, 0));
  EXPECT_EQ(RunRedirected(dir, std::string(MISSIONS_PROGRAM) + " FORCE", "none.in"), 0)
      << dir.ReadText("run.err");
  const std::string out = dir.ReadText("run.out");
  EXPECT_NE(out.find("\r\nCreating New Mission...\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;

  EXPECT_EQ(RunRedirected(dir, PELLORK_PROGRAM, "none.in"), 0) << dir.ReadText("run.err");
  const std::string menu = dir.ReadText("run.out");
  EXPECT_NE(menu.find(" <Q] uit Pellork\r\n"), std::string::npos) << menu;
  EXPECT_EQ(menu.find('\x1b'), std::string::npos) << menu;
}

// An empty mission file is deleted and made anew while the run's view of
// the directory had it open: Windows deletes an open file only when its last
// handle closes, which would take the new file with it.
TEST(WindowsFiles, AnEmptyMissionFileIsMadeAnew) {
  testing::TempDir dir;
  dir.Write("TWDATA.DAT", testing::Bytes(kTwDataMinimumLength, 0));
  dir.Write("Missions.Dat", testing::Bytes{});
  EXPECT_EQ(RunRedirected(dir, std::string(MISSIONS_PROGRAM) + " FORCE", "none.in"), 0)
      << dir.ReadText("run.err");
  ASSERT_TRUE(dir.Exists("Missions.Dat"));
  EXPECT_EQ(dir.ReadText("Missions.Dat").size(), kMissionFileSize);
}

// The console's settings that the editor changes while it runs.
struct ConsoleSettings {
  UINT input_code_page, output_code_page;
  DWORD input_mode, output_mode;
  WORD attributes;
  bool operator==(const ConsoleSettings&) const = default;
};

ConsoleSettings Read(HANDLE in, HANDLE out) {
  ConsoleSettings s = {GetConsoleCP(), GetConsoleOutputCP(), 0, 0, 0};
  GetConsoleMode(in, &s.input_mode);
  GetConsoleMode(out, &s.output_mode);
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(out, &info);
  s.attributes = info.wAttributes;
  return s;
}

void TypeKey(HANDLE in, wchar_t c) {
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(VkKeyScanW(c) & 0xFF);
    keys[i].Event.KeyEvent.uChar.UnicodeChar = c;
  }
  DWORD written;
  WriteConsoleInputW(in, keys, 2, &written);
}

BOOL WINAPI IgnoreCtrlC(DWORD) { return TRUE; }

// The editor at a console of this test's own, left by its Quit command or cut
// short by Ctrl-C: either way the console's code pages, modes and colour
// are as they were before.
TEST(WindowsConsole, TheEditorGivesTheConsoleBack) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  auto open = [&inherit](const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  };
  HANDLE out = open(L"CONOUT$");
  if (out == INVALID_HANDLE_VALUE && AllocConsole()) out = open(L"CONOUT$");
  if (out == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console to be had";
  const HANDLE in = open(L"CONIN$");
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  SetConsoleCP(437);
  SetConsoleOutputCP(437);
  SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  SetConsoleTextAttribute(out, FOREGROUND_RED | FOREGROUND_GREEN | BACKGROUND_BLUE);
  const ConsoleSettings before = Read(in, out);

  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "Quit" : "Ctrl-C");
    testing::TempDir dir;
    dir.Write("TWDATA.DAT", testing::Bytes(kTwDataMinimumLength, 0));
    FlushConsoleInputBuffer(in);
    Process editor(PELLORK_PROGRAM, dir.path(), in, out, out);
    if (quit) {
      TypeKey(in, L'q');
      EXPECT_EQ(editor.Wait(), 0);
    } else {
      // Ctrl-C for every process of the console (this test lets it pass) when
      // the editor has drawn its menu and changed the console.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!dir.Exists("MISSIONS.DAT") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SetConsoleCtrlHandler(IgnoreCtrlC, TRUE);
      GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
      EXPECT_NE(editor.Wait(), -1);
      SetConsoleCtrlHandler(IgnoreCtrlC, FALSE);
    }
    EXPECT_TRUE(Read(in, out) == before);
  }
}

// Each program carries its application manifest: run as the user who starts
// it, so that Windows gives it no file virtualization (a write under Program
// Files the user may not make would go to a copy the game never reads);
// long paths; Windows 7 to 11.
TEST(WindowsPrograms, EachCarriesItsManifest) {
  for (const char* program : {MISSIONS_PROGRAM, PELLORK_PROGRAM, SHOW_PROGRAM}) {
    SCOPED_TRACE(program);
    const HMODULE module = LoadLibraryExW(Wide(program).c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    std::string manifest;
    if (found != nullptr) {
      const void* bytes = LockResource(LoadResource(module, found));
      manifest.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    }
    FreeLibrary(module);
    ASSERT_NE(found, nullptr) << "no RT_MANIFEST 1";
    for (const char* part :
         {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
          ">true</longPathAware>",
          "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",    // 7
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {  // 10, 11
      EXPECT_NE(manifest.find(part), std::string::npos) << part << " in\n" << manifest;
    }
  }
}

// A game server puts its games under Program Files, and a sysop's folder may
// be named with accented letters: the programs run on such a game, from
// elsewhere with -C and from the game's directory itself, and name it as it
// is (the words of the command line reach them whole, in UTF-8).
TEST(WindowsPrograms, GamesUnderPathsWithBlanksAndAccents) {
  testing::TempDir dir;
  const std::string games[] = {"Program Files\\EIS\\TWGS\\Game\\TW1",
                               "Jeu \xC3\xA9t\xC3\xA9 \xC3\xBC\\TW2"};
  for (const std::string& game : games) {
    SCOPED_TRACE(game);
    const std::string path = dir.path() + "\\" + game;
    std::filesystem::create_directories(std::filesystem::path(Wide(path)));
    // Names in UTF-8, through the file system of the programs.
    std::unique_ptr<FileSystem> files = NewDirectoryFileSystem(path);
    files->OpenOrCreate("TWDATA.DAT")->Write(0, testing::Bytes(kTwDataMinimumLength, 0));
    const std::string quoted = "\"" + path + "\"";

    EXPECT_EQ(RunRedirected(dir, std::string(MISSIONS_PROGRAM) + " -C " + quoted + " --log \"" +
                                     path + "\\missions.log\" FORCE",
                            "none.in"),
              0)
        << dir.ReadText("run.err");
    EXPECT_EQ(dir.ReadText("run.out") + dir.ReadText("run.err"), "");
    files->Relist();  // the run made files this one has not seen
    EXPECT_EQ(files->OpenForReading("Missions.Dat")->Size(), kMissionFileSize);
    std::unique_ptr<File> log_file = files->OpenForReading("missions.log");
    std::string log(log_file->Size(), '\0');
    log_file->Read(0, std::span(reinterpret_cast<uint8_t*>(log.data()), log.size()));
    EXPECT_NE(log.find("\r\nslot 1: created "), std::string::npos) << log;
    EXPECT_NE(log.find("; exit status 0\r\n"), std::string::npos) << log;

    EXPECT_EQ(RunRedirected(dir, std::string(PELLORK_PROGRAM) + " -C " + quoted, "none.in"), 0)
        << dir.ReadText("run.err");
    EXPECT_NE(dir.ReadText("run.out").find(" <Q] uit Pellork\r\n"), std::string::npos);

    // The report names the directory in UTF-8, whatever the console's code
    // page, as JSON writes it.
    std::string named;
    for (char c : game) named += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(RunRedirected(dir, std::string(SHOW_PROGRAM) + " --json", "none.in", path), 0)
        << dir.ReadText("run.err");
    EXPECT_NE(dir.ReadText("run.out").find(named + "\","), std::string::npos)
        << dir.ReadText("run.out");
  }
}

}  // namespace
}  // namespace corvane
