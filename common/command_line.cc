// The command line, parsed with CLI11; the usage text is our own.
#include "common/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "common/startup.h"
#include "common/word_wrap.h"

namespace corvane {
namespace {

// No line of the usage fills the last column of a terminal of 80.
constexpr size_t kUsageWidth = 79;

bool IsHelpOrVersion(const CLI::Option* option) {
  return option->check_lname("help") || option->check_lname("version");
}

// The names of an option as the list of options gives them: "-C, --directory DIR".
std::string ListedNames(const CLI::Option* option) {
  std::string names;
  for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ", -") + name;
  for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ", --") + name;
  if (!option->get_type_name().empty()) names += " " + option->get_type_name();
  return names;
}

// An option as the usage line gives it: "[-C DIR]...", "[--json]".
std::string SynopsisWord(const ProgramUsage& usage, const CLI::Option* option) {
  const bool repeats =
      option->get_expected_max() > 1 && (usage.severalGames || !option->check_sname("C"));
  std::string word = option->get_snames().empty() ? "--" + option->get_lnames().front()
                                                  : "-" + option->get_snames().front();
  if (!option->get_type_name().empty()) word += " " + option->get_type_name();
  return "[" + word + "]" + (repeats ? "..." : "");
}

// `text` wrapped to `width`, each line after the first indented by `indent`.
std::string Hanging(const std::string& text, size_t indent, size_t width) {
  std::string out;
  for (const std::string& line : WrapWords(text, width)) {
    out += (out.empty() ? "" : "\n" + std::string(indent, ' ')) + line;
  }
  return out;
}

std::string UsageText(const ProgramUsage& usage, const CLI::App& app) {
  std::vector<const CLI::Option*> options;
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_positional()) options.push_back(option);
  }
  // The usage line; a blank within one option's brackets is no place to break.
  constexpr char kKeep = '\x01';
  std::string words;
  for (const CLI::Option* option : options) {
    if (IsHelpOrVersion(option)) continue;
    std::string word = SynopsisWord(usage, option);
    std::replace(word.begin(), word.end(), ' ', kKeep);
    words += word + " ";
  }
  words += usage.synopsis;
  const std::string lead = std::string("Usage: ") + usage.name + " ";
  std::string text = lead + Hanging(words, lead.size(), kUsageWidth - lead.size()) + "\n";
  std::replace(text.begin(), text.end(), kKeep, ' ');
  text += Hanging(usage.summary, 0, kUsageWidth) + "\n";

  size_t column = 0;
  for (const CLI::Option* option : options) column = std::max(column, ListedNames(option).size());
  column = std::min<size_t>(column, 20);
  for (const CLI::Option* option : options) {
    std::string names = ListedNames(option);
    // A name too long for its column stands on a line of its own.
    if (names.size() > column) names += "\n" + std::string(2 + column, ' ');
    names.resize(std::max(names.size(), column), ' ');
    text += "  " + names + "  " +
            Hanging(option->get_description(), column + 4, kUsageWidth - column - 4) + "\n";
  }
  return text;
}

}  // namespace

std::string JoinedWords(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : " ") + words[i];
  return text;
}

std::vector<std::string> GameDirectories(const CommonOptions& common) {
  if (common.directories.empty()) return {"."};
  return common.directories;
}

void AddNumberOption(CLI::App& app, const std::string& name, int& value, int lo, int hi,
                     const std::string& description) {
  const std::string refusal =
      name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi);
  app.add_option_function<std::string>(
         name,
         [&value, lo, hi, refusal](const std::string& text) {
           const bool digits = !text.empty() && text.size() <= 9 &&
                               std::all_of(text.begin(), text.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
           const int number = digits ? std::stoi(text) : -1;
           if (!digits || number < lo || number > hi) throw CLI::ValidationError(refusal);
           value = number;
         },
         description)
      ->type_name("N");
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
  // One directory after each -C, so that a word after it stays a word.
  app.add_option("-C,--directory", common.directories,
                 usage.severalGames ? "work in the game directory DIR, as if started there; "
                                      "once per game, for several games one after another"
                                    : "work in the game directory DIR, as if started there")
      ->type_name("DIR")
      ->allow_extra_args(false);
  add_options(app);
  // An option of one value given again: the last one counts, as in most
  // programs.
  for (CLI::Option* option : app.get_options()) {
    if (option->get_expected_max() == 1 && !option->get_type_name().empty()) {
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
  }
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
  if (refused.empty() && std::find(common.directories.begin(), common.directories.end(), "") !=
                             common.directories.end()) {
    refused = "-C: a directory's name is empty";
  }
  if (refused.empty() && !usage.severalGames && common.directories.size() > 1) {
    refused = "-C: one game directory at a time";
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
