// The one error type of both programs. Any failure ends the run: the error is
// thrown where it happens and caught only in main, which reports it and exits
// with status 1. What was written before stays written.
#ifndef CORVANE_PLATFORM_ERROR_H_
#define CORVANE_PLATFORM_ERROR_H_

#include <stdexcept>
#include <string>

namespace corvane {

enum class ErrorKind {
  kNotFound,   // a file that must exist does not
  kAmbiguous,  // several files match one name without regard to letter case
  kCorrupt,    // a file of ours holds less than it must
  kIo,         // the operating system refused an open, read, write or delete
  kInvalid,    // a caller broke a contract (a text too long for its field)
  kUnsafe,     // an entry the programs will not trust: a symbolic link where a
               // file of their own belongs, not a regular file, another user's
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_ERROR_H_
