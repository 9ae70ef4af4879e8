// What both programs do first: open the five files of the game directory,
// show the banner, and make sure MISSIONS.DAT is a whole mission file.
#ifndef CORVANE_COMMON_STARTUP_H_
#define CORVANE_COMMON_STARTUP_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "common/mission_file.h"
#include "common/version.h"

namespace corvane {

// The names a missing file is created under.
inline constexpr char kMessagesFileName[] = "TWSMF.Dat";
inline constexpr char kMissionsFileName[] = "Missions.Dat";
inline constexpr char kTwDataFileName[] = "TWData.Dat";
inline constexpr char kFerrengiFileName[] = "Ferrengi.Dat";
inline constexpr char kAliensFileName[] = "Aliens.Dat";

// The release: the banner's second line is "Trade Wars 2002." and the
// release notice; --version prints the program's name and kVersionWords.
inline constexpr char kReleaseNotice[] =
    "Corvane release " CORVANE_VERSION ", " CORVANE_RELEASE_MONTH ".";
inline constexpr char kReleaseLine[] =
    "Trade Wars 2002.  Corvane release " CORVANE_VERSION ", " CORVANE_RELEASE_MONTH ".";
static_assert(std::string_view(kReleaseLine).ends_with(kReleaseNotice));
inline constexpr char kVersionWords[] = "(Corvane) " CORVANE_VERSION;

// The name a damaged MISSIONS.DAT is kept under when none matches yet.
inline constexpr char kMissionsBackupName[] = "MISSIONS.BAK";

// The five files both programs keep open for the whole run.
struct GameFiles {
  std::unique_ptr<File> messages;  // TWSMF.DAT
  std::unique_ptr<File> missions;  // MISSIONS.DAT
  std::unique_ptr<File> twdata;    // TWDATA.DAT
  std::unique_ptr<File> ferrengi;  // FERRENGI.DAT
  std::unique_ptr<File> aliens;    // ALIENS.DAT

  // The names of a MISSIONS.DAT of the wrong length, and of the backup it
  // was kept as before it was made anew; empty when that did not happen.
  std::string damagedMissions;
  std::string missionsBackup;

  // Closes the five files at the normal end of a run.
  void Close();
};

// The first thing both programs do: Error (kNotFound), naming `directory`
// and the file, when TWDATA.DAT is missing or empty there, for then this is
// not a game's directory. Creates and writes nothing; the files created
// after it are created like TWDATA.DAT (FileSystem::CreateFilesLike).
void CheckGameDirectory(FileSystem& files, std::string_view directory);

// Opens the five files in the order above, creating missing ones. Before it
// opens or creates any, it makes sure that no name matches several files:
// writing into the wrong one of two could damage the game.
GameFiles OpenGameFiles(FileSystem& files);

// What makes the game's files unfit for a run, one line each naming the
// file: a TWDATA.DAT shorter than the fields the programs use, a TWSMF.DAT
// that is not whole messages (a message cut short, or bytes of another
// program's: ours would not line up with the game's). Empty when none.
std::vector<std::string> HostFileProblems(GameFiles& game);

// Clears the screen and prints the two banner lines.
void ShowBanner(Console& console);

// If MISSIONS.DAT is not exactly 3060 bytes long, says so, keeps a
// non-empty one as MISSIONS.BAK beside it (replacing an older backup; the
// names go into `game`) or deletes an empty one, and makes it anew (blank
// slots with blank_experience, default parameters); otherwise reads the
// parameters and prints an empty line. Returns the parameters.
ParameterRecord CheckMissionFile(FileSystem& files, GameFiles& game,
                                 Console& console, int16_t blank_experience);

// The line for standard error at the end of a run that kept a damaged
// MISSIONS.DAT, naming both files; "" when the run kept none.
std::string MissionsBackupWarning(const GameFiles& game);

}  // namespace corvane

#endif  // CORVANE_COMMON_STARTUP_H_
