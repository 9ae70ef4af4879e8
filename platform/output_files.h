// Files the programs write for the sysop outside the game's files: the log
// of `missions --log` and the bulletins of `corvane-show`. Their names come
// from the command line, relative to where the program was started. Neither
// is ever reached through a symbolic link, and a file the administrator
// creates is given to the owner of its directory, so that the game's user
// can go on writing it (POSIX; Windows keeps no such owners).
#ifndef CORVANE_PLATFORM_OUTPUT_FILES_H_
#define CORVANE_PLATFORM_OUTPUT_FILES_H_

#include <memory>
#include <string>
#include <string_view>

namespace corvane {

// A log that lines are appended to, by this run and by any other process
// that shares the file.
class LogFile {
 public:
  virtual ~LogFile() = default;

  // Appends `text`, whole lines each ended by "\n" (written as CR LF on
  // Windows), at the end of the file as it is at that moment, in one write:
  // lines of processes that share the file never mix. Never throws: a
  // failure is kept for Failure, and the run goes on.
  virtual void Append(std::string_view text) = 0;

  // The first failure to append, naming the file and the cause; "" when
  // every line was written.
  virtual std::string Failure() const = 0;
};

// Opens the log `path` for appending, creating it when missing. Error
// (kUnsafe) when the name is a symbolic link or no regular file, other
// Errors naming the file when it cannot be opened.
std::unique_ptr<LogFile> OpenLogFile(const std::string& path);

// Makes `path` hold `bytes`: writes them to a new file beside it, flushes
// it to the disk and puts it in the place of `path` in one step (an entry
// at `path`, a symbolic link too, is replaced, never followed). A reader
// finds the old file or the new one, never a part. Error naming the file
// and the cause on failure, with `path` as it was.
void ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_OUTPUT_FILES_H_
