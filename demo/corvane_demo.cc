// The demo's helper: writes a small sample game directory, and does to it
// what the game and the passing days would do. What the programs made of it
// is shown by corvane-show and the generator's log.
//
//   corvane_demo make-game DIR   a game with a handful of named active players
//   corvane_demo destroy DIR     does what the game does when players destroy
//                                the targets of the active missions
//   corvane_demo age DIR DAYS    moves the start day of the active missions
//                                back, as if DAYS days had passed
//
// It changes only the game's files that must exist, and creates none but in
// make-game.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/coding.h"
#include "common/announcements.h"
#include "common/counted_string.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "common/host_files.h"
#include "common/mission_file.h"
#include "common/real48.h"
#include "common/startup.h"
#include "common/subspace.h"

namespace corvane {
namespace {

const char* const kPlayers[] = {"Sysop Hal", "Captain Zyra", "Old Marek", "Tessaly Vane",
                                "Brother Okun", "Dax Ironwood"};

void WriteNameAt(File& file, uint64_t offset, const std::string& name) {
  file.Write(offset, WriteCountedString(name, player_field::kNameCapacity));
}

int MakeGame(const std::string& dir) {
  auto files = NewDirectoryFileSystem(dir);
  auto twdata = files->OpenOrCreate(kTwDataFileName);
  // The game's file is whole: its sectors' table reaches past the last sector
  // the generator uses.
  const std::vector<uint8_t> zeros(PortTableOffset(255) + 2);
  twdata->Write(0, zeros);
  int p = 1;
  for (const char* name : kPlayers) {
    WriteNameAt(*twdata, PlayerOffset(p), name);
    WritePlayerExperience(*twdata, p, static_cast<int16_t>(100 * p));
    WritePlayerAlignment(*twdata, p, static_cast<int16_t>(50 * p));
    WritePlayerCredits(*twdata, p, EncodeReal48(5000.0 * p));
    const uint8_t active[] = {kActivePlayerStatus};
    twdata->Write(PlayerOffset(p) + player_field::kStatus, active);
    ++p;
  }
  twdata->Close();
  auto announcements = files->OpenOrCreate(kAnnouncementFileName);
  const std::string line = "~CThe Federation ~5welcomes all traders to the sample game.\r\n";
  announcements->Write(0, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  announcements->Close();
  for (const char* name : {kMessagesFileName, kMissionsFileName, kFerrengiFileName, kAliensFileName}) {
    files->OpenOrCreate(name)->Close();
  }
  return 0;
}

// A line of the game as a sysop reads it: UTF-8, colour codes removed.
std::string Readable(const std::string& cp437) { return Cp437ToUtf8(StripColorCodes(cp437)); }

// What the game does when a player destroys a mission's target: a line in
// its announcement file for a ship, no fighters left for a sector.
int Destroy(const std::string& dir) {
  auto files = NewDirectoryFileSystem(dir);
  auto twdata = files->OpenExisting(kTwDataFileName);
  auto missions = files->OpenExisting(kMissionsFileName);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord r = ReadMissionRecord(*missions, slot);
    if (r.missionType == kInactive) continue;
    if (r.missionSubType == kFerrengi || r.missionSubType == kAlien) {
      const std::string pilot = TargetName(r);
      const int destroyer = r.recipient != 0 ? r.recipient : 2;
      const std::string line =
          "~2" + ReadPlayerName(*twdata, destroyer) + "~6 DESTROYED ~1" + pilot + "~2!";
      AppendAnnouncement(*files, {line});
      std::printf("  the game announces: %s\n", Readable(line).c_str());
    } else {
      WriteSectorFighters(*twdata, r.target[0], 0);
      std::printf("  the fighters in sector %d are destroyed: none are left\n", r.target[0]);
    }
  }
  return 0;
}

int Age(const std::string& dir, int days) {
  auto files = NewDirectoryFileSystem(dir);
  auto missions = files->OpenExisting(kMissionsFileName);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    MissionRecord r = ReadMissionRecord(*missions, slot);
    if (r.missionType == kInactive || r.startDay == 0) continue;
    r.startDay -= days;
    WriteMissionRecord(*missions, slot, r);
    std::printf("  slot %d: %d days of %d have now passed\n", slot, days, r.missionLength);
  }
  return 0;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "make-game") == 0) return corvane::MakeGame(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "destroy") == 0) return corvane::Destroy(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "age") == 0) {
      return corvane::Age(argv[2], std::atoi(argv[3]));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane_demo: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: corvane_demo make-game DIR | destroy DIR | age DIR DAYS\n");
  return 2;
}
