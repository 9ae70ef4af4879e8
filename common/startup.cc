// Start-up shared by the generator and the editor.
#include "common/startup.h"

#include <string>

#include "common/host_files.h"
#include "common/subspace.h"
#include "platform/error.h"

namespace corvane {

void CheckGameDirectory(FileSystem& files, std::string_view directory) {
  // Find returns an empty name when no file matches. Otherwise the name it returns is the one the
  // later calls use.
  const std::string name = files.Find(kTwDataFileName);
  const char* problem = nullptr;
  if (name.empty()) {
    problem = "has no TWDATA.DAT";
  } else if (files.OpenForReading(name)->Size() == 0) {
    problem = "has an empty TWDATA.DAT";
  }
  if (problem != nullptr) {
    throw Error(ErrorKind::kNotFound, std::string(directory) +
                                          " does not look like a game directory: it " + problem);
  }
  // This is reached only after both checks pass.
  files.CreateFilesLike(name);
}

GameFiles OpenGameFiles(FileSystem& files) {
  const char* const names[] = {kMessagesFileName, kMissionsFileName, kTwDataFileName,
                               kFerrengiFileName, kAliensFileName};
  // All five names are checked before any file is opened or created, so an ambiguous name throws
  // while the directory is still untouched.
  for (const char* name : names) files.Find(name);  // throws when ambiguous
  GameFiles game;
  game.messages = files.OpenOrCreate(kMessagesFileName);
  game.missions = files.OpenOrCreate(kMissionsFileName);
  game.twdata = files.OpenOrCreate(kTwDataFileName);
  game.ferrengi = files.OpenOrCreate(kFerrengiFileName);
  game.aliens = files.OpenOrCreate(kAliensFileName);
  return game;
}

void GameFiles::Close() {
  // A member that is null, for instance after a reset or a move, is skipped.
  for (File* file : {messages.get(), missions.get(), twdata.get(), ferrengi.get(), aliens.get()}) {
    if (file != nullptr) file->Close();
  }
}

std::vector<std::string> HostFileProblems(GameFiles& game) {
  std::vector<std::string> problems;
  const uint64_t twdata = game.twdata->Size();
  // For example, a TWDATA.DAT one byte short of kTwDataMinimumLength gives one line naming its
  // length and the minimum. A TWSMF.DAT that is only partial records adds a second line.
  if (twdata < kTwDataMinimumLength) {
    problems.push_back(game.twdata->name() + ": " + std::to_string(twdata) +
                       " bytes long, shorter than the " + std::to_string(kTwDataMinimumLength) +
                       " bytes of the game's fields that the programs use");
  }
  if (const std::string partial = PartialMessage(*game.messages); !partial.empty()) {
    problems.push_back(partial);
  }
  return problems;
}

void ShowBanner(Console& console) {
  console.Clear();
  console.SetColor(kLightBlue);
  console.Print("Corvane ");
  console.SetColor(kBlue);
  console.Print("\xC4\xC4");
  console.SetColor(kLightBlue);
  console.PrintLine(" a player mission generator for");
  console.PrintLine(kReleaseLine);
}

ParameterRecord CheckMissionFile(FileSystem& files, GameFiles& game,
                                 Console& console, int16_t blank_experience) {
  // The file must be exactly kMissionFileSize bytes. A longer file is remade just like a shorter
  // one.
  if (game.missions->Size() == kMissionFileSize) {
    const ParameterRecord parameters = ReadParameterRecord(*game.missions);
    console.PrintLine("");
    return parameters;
  }
  console.SetColor(kLightRed);
  console.PrintLine("Initializing new MISSIONS.DAT...");
  // Made anew under the name the sysop's file had, so that a game that lists
  // its directory finds it as before.
  const std::string name = game.missions->name();
  // The size is read while the file is still open; the reset below drops it.
  const bool keep = game.missions->Size() > 0;
  // The open file is released before it is renamed or removed.
  game.missions.reset();
  if (keep) {
    files.Rename(name, kMissionsBackupName);
    game.damagedMissions = name;
    // The backup's name is looked up again, as it now stands in the directory.
    game.missionsBackup = files.Find(kMissionsBackupName);
  } else {
    files.Remove(name);
  }
  game.missions = files.OpenOrCreate(name);
  return FillNewMissionFile(*game.missions, blank_experience);
}

std::string MissionsBackupWarning(const GameFiles& game) {
  // An empty backup name means no damaged file was kept.
  if (game.missionsBackup.empty()) return "";
  return game.damagedMissions + " had the wrong length; it was kept as " + game.missionsBackup +
         " and made anew";
}

}  // namespace corvane
