// The frame of the programs' mains.
#include "common/program.h"

#include <cstdio>
#include <exception>

#include "platform/error.h"

namespace corvane {

TerminalConsole& ProgramFrame::OpenConsole(const TerminalOptions& options,
                                           std::function<void(std::string_view)> log) {
  // The console is made once. Later calls return the same console and ignore their options and
  // log.
  if (!console_) {
    console_ = log ? NewTerminalConsole(options, std::move(log)) : NewTerminalConsole(options);
  }
  return *console_;
}

void ProgramFrame::Note(const std::string& line) { notes_.push_back(line); }

std::function<void(const std::string&)> ProgramFrame::Notes() {
  // The callback holds `this`, so it may be called only while the frame lives, which means within
  // the run.
  return [this](const std::string& line) { Note(line); };
}

void ProgramFrame::AtEnd(std::function<void(int status)> at_end) {
  at_end_.push_back(std::move(at_end));
}

void ProgramFrame::CopyMessagesTo(std::function<void(std::string_view)> copy) {
  copy_ = std::move(copy);
}

int RunProgram(const ProgramEnding& ending, const CommandLineVerdict& verdict,
               const std::function<int(ProgramFrame&)>& run) {
  // No frame is made here, so no console, notes or end callbacks exist.
  if (!verdict.run) return EndWithoutRun(verdict);
  ProgramFrame frame;
  int status = 0;
  bool failed = false;
  std::string error;
  try {
    status = run(frame);
  } catch (const Error& e) {
    failed = true;
    // Only an Error of kind kInvalid takes ending.invalidStatus. Every other Error and
    // std::exception ends with status 1.
    status = e.kind() == ErrorKind::kInvalid ? ending.invalidStatus : 1;
    error = e.what();
  } catch (const std::exception& e) {
    failed = true;
    status = 1;
    error = e.what();
  }
  // The console is finished first, so the lines on standard error come after the screen rather
  // than inside it.
  if (frame.console_) frame.console_->Finish();
  // The error comes after every note the run kept.
  if (failed) frame.notes_.push_back(error);
  for (const std::string& message : frame.notes_) {
    // The game, unless the message names it first itself.
    const bool named = ending.game.empty() || message.starts_with(ending.game);
    const std::string line =
        std::string(ending.name) + ": " + (named ? "" : ending.game + ": ") + message + "\n";
    std::fputs(line.c_str(), stderr);
    if (frame.copy_) frame.copy_(line);
  }
  std::fflush(stderr);
  // These run in the order they were added, after standard error is flushed, and get the same
  // status this function returns.
  for (const auto& at_end : frame.at_end_) at_end(status);
  return status;
}

}  // namespace corvane
