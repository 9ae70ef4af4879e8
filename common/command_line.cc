// The command line, parsed with CLI11; the usage text is our own.
#include "common/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "common/startup.h"

namespace corvane {
namespace {

std::string UsageText(const ProgramUsage& usage, const CLI::App& app) {
  std::string text = std::string("Usage: ") + usage.name +
                     (*usage.synopsis != '\0' ? " " : "") + usage.synopsis + "\n" +
                     usage.summary + "\n";
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) continue;
    std::string names;
    for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ", --") + name;
    if (option->get_type_size() != 0) names += " " + option->get_type_name();
    names.resize(std::max<size_t>(names.size(), 14), ' ');
    text += "  " + names + "  " + option->get_description() + "\n";
  }
  return text;
}

}  // namespace

std::string JoinedWords(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : " ") + words[i];
  return text;
}

CommandLineVerdict ReadCommandLine(
    const ProgramUsage& usage, int argc, const char* const argv[], CommonOptions& common,
    const std::function<void(CLI::App&)>& add_options,
    const std::function<bool(const std::vector<std::string>&)>& take_words) {
  CLI::App app;
  app.set_help_flag();
  app.allow_extras();
  // The same words on every system: CLI11 would read "/?" and "/x" as
  // options on Windows.
  app.allow_windows_style_options(false);
  bool help = false;
  bool version = false;
  std::vector<std::string> words;
  app.add_flag("-h,--help", help, "show this text (also /?)")->disable_flag_override();
  app.add_flag("--version", version, "show the release")->disable_flag_override();
  add_options(app);
  app.add_flag("--cp437", common.cp437, usage.cp437);
  app.add_option("word", words);

  std::string refused;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    refused = e.what();
  }
  const std::string text = UsageText(usage, app);
  if (help || std::find(words.begin(), words.end(), "/?") != words.end()) {
    return {false, 0, text, ""};
  }
  if (refused.empty() && !app.remaining().empty()) {
    refused = "not understood: " + JoinedWords(app.remaining());
  }
  if (refused.empty() && !words.empty() && !(take_words && take_words(words))) {
    refused = "not understood: " + JoinedWords(words);
  }
  if (!refused.empty()) return {false, 2, "", std::string(usage.name) + ": " + refused + "\n" + text};
  if (version) return {false, 0, std::string(usage.name) + " " + kVersionWords + "\n", ""};
  return {};
}

int EndWithoutRun(const CommandLineVerdict& verdict) {
  std::fputs(verdict.out.c_str(), stdout);
  std::fputs(verdict.err.c_str(), stderr);
  return verdict.exitStatus;
}

}  // namespace corvane
