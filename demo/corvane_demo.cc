// The demo's helper: writes a small sample game directory, and shows what the
// generator did to it in words a sysop reads.
//
//   corvane_demo make-game DIR   a game with a handful of named active players
//   corvane_demo show DIR        the active missions, the players' standing,
//                                and the subspace messages and announcements
//                                that are new since the last show
//   corvane_demo destroy DIR     does what the game does when players destroy
//                                the targets of the active missions
//   corvane_demo age DIR DAYS    moves the start day of the active missions
//                                back, as if DAYS days had passed
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
  // The sectors' table reaches past the last sector the generator uses.
  WritePortTableValue(*twdata, 255, 0);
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

std::string Readable(const std::string& cp437) { return Cp437ToUtf8(cp437); }

std::string KindName(const MissionRecord& r) {
  if (r.missionType == kSearchAndDestroy) {
    switch (r.missionSubType) {
      case kFerrengi: return "Search and Destroy: Ferrengi";
      case kAlien: return "Search and Destroy: Alien";
      case kFighters: return "Search and Destroy: Fighters";
    }
  }
  if (r.missionType == kRescue) {
    if (r.missionSubType == kPort) return "Rescue: Port";
    if (r.missionSubType == kPlanet) return "Rescue: Planet";
  }
  return "type " + std::to_string(r.missionType) + "/" + std::to_string(r.missionSubType);
}

int Show(const std::string& dir) {
  auto files = NewDirectoryFileSystem(dir);
  auto twdata = files->OpenOrCreate(kTwDataFileName);
  auto missions = files->OpenOrCreate(kMissionsFileName);

  std::printf("Active missions in %s:\n", kMissionsFileName);
  int active = 0;
  for (int slot = 1; slot <= kSlotCount && missions->Size() == kMissionFileSize; ++slot) {
    const MissionRecord r = ReadMissionRecord(*missions, slot);
    if (r.missionType == kInactive) continue;
    ++active;
    std::string target;
    if (r.missionSubType == kFerrengi || r.missionSubType == kAlien) {
      target = std::string(r.target.begin(), r.target.end());
      target.erase(target.find_last_not_of(' ') + 1);
    } else {
      target = "sector " + std::to_string(r.target[0]);
    }
    std::printf("  slot %2d  %-30s target %-20s for %s, %d days from day %d,\n"
                "           reward %d experience, %d alignment, %d credits\n",
                slot, KindName(r).c_str(), Readable(target).c_str(),
                r.recipient == 0 ? "everyone" : ("player " + std::to_string(r.recipient)).c_str(),
                r.missionLength, r.startDay, r.experienceReward, r.alignmentReward,
                r.creditReward);
  }
  if (active == 0) std::printf("  none\n");

  std::printf("\nPlayers:\n");
  for (int p = kFirstPlayer; p <= kLastCountedPlayer; ++p) {
    if (!IsActivePlayer(*twdata, p)) continue;
    std::printf("  %3d %-20s experience %6d  alignment %6d  credits %.0f\n", p,
                Readable(ReadPlayerName(*twdata, p)).c_str(), ReadPlayerExperience(*twdata, p),
                ReadPlayerAlignment(*twdata, p), DecodeReal48(ReadPlayerCredits(*twdata, p)));
  }

  // What the last show reached: a count of messages and of announcement
  // bytes, kept beside the game directory.
  const std::string state = dir + ".shown";
  uint64_t shown_messages = 0, shown_bytes = 0;
  std::ifstream(state) >> shown_messages >> shown_bytes;

  std::printf("\nNew subspace messages (TWSMF.DAT), * marks a first line:\n");
  auto messages = files->OpenOrCreate(kMessagesFileName);
  const uint64_t count = messages->Size() / 186;
  if (count <= shown_messages) std::printf("  none\n");
  for (uint64_t i = shown_messages; i < count; ++i) {
    uint8_t record[186];
    messages->Read(i * 186, record);
    const std::string text = ReadCountedString(std::span<const uint8_t>(record, 161));
    const std::string time = ReadCountedString(std::span<const uint8_t>(record + 165, 12));
    const std::string date = ReadCountedString(std::span<const uint8_t>(record + 177, 9));
    std::printf("  %s %s  to %3d %s %s\n", date.c_str(), time.c_str(), GetInt16(record + 161),
                GetInt16(record + 163) == 1 ? "*" : " ", Readable(text).c_str());
  }

  std::printf("\nNew announcements (TWOPENG.DAT):\n");
  std::string text;
  if (!files->Find(kAnnouncementFileName).empty()) {
    auto announcements = files->OpenExisting(kAnnouncementFileName);
    text.resize(announcements->Size());
    announcements->Read(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  }
  if (text.size() <= shown_bytes) std::printf("  none\n");
  for (size_t start = shown_bytes; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::printf("  %s\n", Readable(text.substr(start, end - start)).c_str());
    start = end + 2;
  }
  std::ofstream(state) << count << " " << text.size() << "\n";
  return 0;
}

// What the game does when a player destroys a mission's target: a line in
// its announcement file for a ship, no fighters left for a sector.
int Destroy(const std::string& dir) {
  auto files = NewDirectoryFileSystem(dir);
  auto twdata = files->OpenOrCreate(kTwDataFileName);
  auto missions = files->OpenOrCreate(kMissionsFileName);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const MissionRecord r = ReadMissionRecord(*missions, slot);
    if (r.missionType == kInactive) continue;
    if (r.missionSubType == kFerrengi || r.missionSubType == kAlien) {
      std::string pilot(r.target.begin(), r.target.end());
      pilot.erase(pilot.find_last_not_of(' ') + 1);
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
  auto missions = files->OpenOrCreate(kMissionsFileName);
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
  if (argc == 3 && std::strcmp(argv[1], "make-game") == 0) return corvane::MakeGame(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return corvane::Show(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "destroy") == 0) return corvane::Destroy(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "age") == 0) {
    return corvane::Age(argv[2], std::atoi(argv[3]));
  }
  std::fprintf(stderr, "usage: corvane_demo make-game DIR | show DIR | destroy DIR | age DIR DAYS\n");
  return 2;
}
