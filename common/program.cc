// The frame of the programs' mains.
#include "common/program.h"

#include <cstdio>
#include <exception>

#include "platform/error.h"

namespace corvane {

TerminalConsole& ProgramFrame::OpenConsole(const TerminalOptions& options) {
  if (!console_) console_ = NewTerminalConsole(options);
  return *console_;
}

void ProgramFrame::Note(const std::string& line) { notes_.push_back(line); }

std::function<void(const std::string&)> ProgramFrame::Notes() {
  return [this](const std::string& line) { Note(line); };
}

void ProgramFrame::AtEnd(std::function<void(int status)> at_end) {
  at_end_.push_back(std::move(at_end));
}

int RunProgram(const ProgramEnding& ending, const CommandLineVerdict& verdict,
               const std::function<int(ProgramFrame&)>& run) {
  if (!verdict.run) return EndWithoutRun(verdict);
  ProgramFrame frame;
  int status = 0;
  bool failed = false;
  std::string error;
  try {
    status = run(frame);
  } catch (const Error& e) {
    failed = true;
    status = e.kind() == ErrorKind::kInvalid ? ending.invalidStatus : 1;
    error = e.what();
  } catch (const std::exception& e) {
    failed = true;
    status = 1;
    error = e.what();
  }
  if (frame.console_) frame.console_->Finish();
  for (const std::string& note : frame.notes_) std::fprintf(stderr, "%s: %s\n", ending.name, note.c_str());
  if (failed) std::fprintf(stderr, "%s: %s\n", ending.name, error.c_str());
  std::fflush(stderr);
  for (const auto& at_end : frame.at_end_) at_end(status);
  return status;
}

}  // namespace corvane
