// The command line of `missions`, read in-process: what each word asks for.
#include "generator/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/startup.h"

namespace corvane {
namespace {

// The program name goes first, as argv[0]; the pointers stay valid because `words` outlives the
// call.
GeneratorCommandLine Read(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"missions"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ReadGeneratorCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Help output must begin with this line, and every refusal's error text must hold it right after a
// newline.
constexpr char kUsageStart[] = "Usage: missions [-C DIR]... [--log FILE] [--dry-run]";

TEST(GeneratorCommandLine, EachWord) {
  // kRun and kForce both run the program; only kForce also sets the force option.
  enum Outcome { kRun, kForce, kHelp, kVersion, kRefused };
  const struct {
    std::vector<std::string> words;
    Outcome outcome;
  } cases[] = {
      {{}, kRun},
      {{""}, kRun},
      {{"  "}, kRun},
      {{"FORCE"}, kForce},
      {{"force"}, kForce},
      {{"FoRcE"}, kForce},
      {{"   Force"}, kForce},
      {{"", "force"}, kForce},
      {{"--help"}, kHelp},
      {{"-h"}, kHelp},
      {{"/?"}, kHelp},
      {{"FROCE", "--help"}, kHelp},
      {{"--version"}, kVersion},
      {{"help"}, kRefused},
      {{"FROCE"}, kRefused},
      {{"FORCE "}, kRefused},
      {{"FORCE", "NOW"}, kRefused},
      {{"/FORCE"}, kRefused},
      {{"FORCED"}, kRefused},
      {{"\tFORCE"}, kRefused},
      {{"-x"}, kRefused},
      {{"--bogus"}, kRefused},
      {{"--help=0"}, kRefused},
      {{"--version", "FROCE"}, kRefused},
      {{"--", "FORCE"}, kRefused},
      {{"-C", "TW1", "FORCE"}, kForce},
      {{"-C"}, kRefused},
      {{"-C", ""}, kRefused},
  };
  // Each case's words, bracketed and joined into the trace name, show blank and empty words in a
  // failure, for example "[][force]".
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& word : c.words) name += "[" + word + "]";
    SCOPED_TRACE(name);
    const GeneratorCommandLine line = Read(c.words);
    const CommandLineVerdict& v = line.verdict;
    EXPECT_EQ(v.run, c.outcome == kRun || c.outcome == kForce);
    EXPECT_EQ(line.options.force, c.outcome == kForce);
    // Only refused words exit with status 2; help, version and runs exit with 0.
    EXPECT_EQ(v.exitStatus, c.outcome == kRefused ? 2 : 0);
    EXPECT_EQ(v.out.rfind(kUsageStart, 0) == 0, c.outcome == kHelp) << v.out;
    // A version request prints exactly "missions " and the version words, then a newline.
    EXPECT_EQ(v.out == std::string("missions ") + kVersionWords + "\n", c.outcome == kVersion) << v.out;
    // A refusal writes "missions: " first and the usage after it; no other outcome writes that to
    // the error text.
    EXPECT_EQ(v.err.rfind("missions: ", 0) == 0 &&
                  v.err.find(std::string("\n") + kUsageStart) != std::string::npos,
              c.outcome == kRefused)
        << v.err;
  }
}

TEST(GeneratorCommandLine, TheOptionsOfARun) {
  const GeneratorCommandLine line =
      Read({"--dry-run", "--verbose", "--quiet", "--cp437", "force"});
  EXPECT_TRUE(line.verdict.run) << line.verdict.err;
  EXPECT_TRUE(line.options.quiet);
  EXPECT_TRUE(line.options.force);
  EXPECT_TRUE(line.options.dryRun);
  EXPECT_TRUE(line.options.verbose);
  EXPECT_TRUE(line.common.cp437);
  const GeneratorCommandLine plain = Read({});
  EXPECT_FALSE(plain.options.dryRun || plain.options.verbose || plain.options.quiet ||
               plain.common.cp437);
  // A misspelled flag is refused, not taken as a near match.
  EXPECT_EQ(Read({"--dryrun"}).verdict.exitStatus, 2);
}

// -C once per game, each taking one directory: a word after it is FORCE.
TEST(GeneratorCommandLine, GameDirectoriesAndTheLog) {
  // Of two --log, the last counts.
  const GeneratorCommandLine line = Read({"-C", "/bbs/TW1", "--log", "old.log", "--directory",
                                          "TW 2", "-CTW3", "--log", "missions.log", "FORCE"});
  EXPECT_TRUE(line.verdict.run) << line.verdict.err;
  // Both -C forms and --directory add to the list in the order given, and a blank inside a
  // directory name is kept.
  EXPECT_EQ(line.common.directories, (std::vector<std::string>{"/bbs/TW1", "TW 2", "TW3"}));
  EXPECT_EQ(GameDirectories(line.common), line.common.directories);
  EXPECT_EQ(line.logFile, "missions.log");
  EXPECT_TRUE(line.options.force);
  // With no -C given, the only game directory is the current one.
  EXPECT_EQ(GameDirectories(Read({}).common), std::vector<std::string>{"."});
}

TEST(GeneratorCommandLine, TheUsageNamesEveryOption) {
  const std::string usage = Read({"--help"}).verdict.out;
  // The padding in each expected substring ties the help's column layout to these option names.
  EXPECT_NE(usage.find("  -h, --help  "), std::string::npos) << usage;
  EXPECT_NE(usage.find("  --version   "), std::string::npos) << usage;
  for (const char* option : {"--dry-run", "--verbose", "--quiet", "--cp437"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << usage;
  }
  // The refusal's first line names the word that was not understood, before the usage.
  EXPECT_EQ(Read({"FROCE"}).verdict.err.rfind("missions: not understood: FROCE\n", 0), 0u);
}

}  // namespace
}  // namespace corvane
