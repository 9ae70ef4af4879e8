// What both programs do first: open the five files of the game directory,
// show the banner, and make sure MISSIONS.DAT is a whole mission file.
#ifndef CORVANE_COMMON_STARTUP_H_
#define CORVANE_COMMON_STARTUP_H_

#include <memory>

#include "platform/console.h"
#include "platform/file_system.h"
#include "common/mission_file.h"

namespace corvane {

// The names a missing file is created under.
inline constexpr char kMessagesFileName[] = "TWSMF.Dat";
inline constexpr char kMissionsFileName[] = "Missions.Dat";
inline constexpr char kTwDataFileName[] = "TWData.Dat";
inline constexpr char kFerrengiFileName[] = "Ferrengi.Dat";
inline constexpr char kAliensFileName[] = "Aliens.Dat";

// The banner's second line: "Trade Wars 2002." and the release notice.
inline constexpr char kReleaseLine[] =
    "Trade Wars 2002.  Corvane release 1.0, December 2026.";

// The five files both programs keep open for the whole run.
struct GameFiles {
  std::unique_ptr<File> messages;  // TWSMF.DAT
  std::unique_ptr<File> missions;  // MISSIONS.DAT
  std::unique_ptr<File> twdata;    // TWDATA.DAT
  std::unique_ptr<File> ferrengi;  // FERRENGI.DAT
  std::unique_ptr<File> aliens;    // ALIENS.DAT

  // Closes the five files at the normal end of a run.
  void Close();
};

// Opens the five files in the order above, creating missing ones. Before it
// opens or creates any, it makes sure that no name matches several files:
// writing into the wrong one of two could damage the game.
GameFiles OpenGameFiles(FileSystem& files);

// Clears the screen and prints the two banner lines.
void ShowBanner(Console& console);

// If MISSIONS.DAT is not exactly 3060 bytes long, says so, deletes it and
// makes it anew (blank slots with blank_experience, default parameters);
// otherwise reads the parameters and prints an empty line. Returns the
// parameters.
ParameterRecord CheckMissionFile(FileSystem& files, GameFiles& game,
                                 Console& console, int16_t blank_experience);

}  // namespace corvane

#endif  // CORVANE_COMMON_STARTUP_H_
