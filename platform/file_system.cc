// The parts of file access that need no operating system calls of their own.
#include "platform/file_system.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/error.h"

namespace corvane {

// Zeros fill whatever Read did not return, such as the part past the file's end, so the buffer is
// always fully set.
void ReadZeroFilled(File& file, uint64_t offset, std::span<uint8_t> out) {
  const size_t got = file.Read(offset, out);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
}

// Writes at the size the file has now and returns that offset. A file that appends differently
// overrides this.
uint64_t File::Append(std::span<const uint8_t> data) {
  const uint64_t at = Size();
  Write(at, data);
  return at;
}

// By default a file offers no look at its bytes in place; only files that override this do.
InPlace File::ScanInPlace(uint64_t, size_t, AnchorScan&) {
  return InPlace::kNotAvailable;
}

namespace {

// Only ASCII letters fold, so other bytes, including those of UTF-8 names, must match exactly.
char FoldedLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldedLetter(a[i]) != FoldedLetter(b[i])) return false;
  }
  return true;
}

std::string FoldedFileName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldedLetter(c);
  return folded;
}

// No match gives "", meaning not found. Several matches throw kAmbiguous, with the names sorted so
// the message lists them the same way every time.
std::string TheOneMatch(std::string_view name, std::vector<std::string> matches) {
  if (matches.empty()) return {};
  if (matches.size() > 1) {
    std::sort(matches.begin(), matches.end());
    std::string list;
    for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
    throw Error(ErrorKind::kAmbiguous,
                "several files are named " + std::string(name) +
                    " apart from letter case (" + list +
                    "); keep the one the game uses and remove the others");
  }
  return matches.front();
}

std::string DirectoryListing::Find(std::string_view name) {
  // The directory is listed once, on the first Find. AddName and RemoveName keep names_ current
  // afterwards.
  if (!listed_) {
    names_.clear();
    std::error_code ec;
    // Names are UTF-8 on every system (on Windows the system's names are UTF-16).
    const std::filesystem::path path(std::u8string(directory_.begin(), directory_.end()));
    std::filesystem::directory_iterator it(path, ec), end;
    // increment(ec) reports a failure part-way through the listing in ec instead of throwing.
    for (; !ec && it != end; it.increment(ec)) {
      const std::u8string entry = it->path().filename().u8string();
      AddName(std::string(entry.begin(), entry.end()));
    }
    if (ec) {
      // A failed listing is dropped and listed_ stays false, so the next Find lists the directory
      // again from the start.
      names_.clear();
      throw Error(ErrorKind::kIo, "cannot list the directory " + directory_ + " to find " +
                                      std::string(name) + ": " + ec.message());
    }
    listed_ = true;
  }
  const auto it = names_.find(FoldedFileName(name));
  return it == names_.end() ? std::string() : TheOneMatch(name, it->second);
}

void DirectoryListing::AddName(const std::string& name) {
  std::vector<std::string>& same = names_[FoldedFileName(name)];
  // A spelling already present is not added again, so adding the same name twice cannot make Find
  // ambiguous.
  if (std::find(same.begin(), same.end(), name) == same.end()) same.push_back(name);
}

void DirectoryListing::RemoveName(std::string_view name) {
  const auto it = names_.find(FoldedFileName(name));
  if (it == names_.end()) return;
  // Removes only this exact spelling. An emptied entry is erased so Find then gives "".
  std::erase(it->second, name);
  if (it->second.empty()) names_.erase(it);
}

std::string FileSystem::LockHolder(std::string_view) { return ""; }

std::string FullDirectoryName(const std::string& directory) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::canonical(
      std::filesystem::path(std::u8string(directory.begin(), directory.end())), error);
  // When canonical fails, for instance because the directory is missing, the name comes back as
  // given.
  if (error) return directory;
  const std::u8string name = full.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace corvane
