// The demo's helper: writes a small sample game directory, and shows what the
// generator did to it in words a sysop reads.
//
//   corvane_demo make-game DIR   a game with a handful of named active players
//   corvane_demo show DIR        the active missions, the players' standing,
//                                the subspace messages and the announcements
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/coding.h"
#include "common/counted_string.h"
#include "common/cp437.h"
#include "common/file_system.h"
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
  auto announcements = files->OpenOrCreate("TWOpenG.Dat");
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

  std::printf("\nSubspace messages (TWSMF.DAT):\n");
  auto messages = files->OpenOrCreate(kMessagesFileName);
  const uint64_t size = messages->Size();
  if (size == 0) std::printf("  none\n");
  for (uint64_t offset = 0; offset + 186 <= size; offset += 186) {
    uint8_t record[186];
    messages->Read(offset, record);
    const std::string text = ReadCountedString(std::span<const uint8_t>(record, 161));
    const std::string time = ReadCountedString(std::span<const uint8_t>(record + 165, 12));
    const std::string date = ReadCountedString(std::span<const uint8_t>(record + 177, 9));
    std::printf("  %s %s  to %3d %s  %s\n", date.c_str(), time.c_str(), GetInt16(record + 161),
                GetInt16(record + 163) == 1 ? "*" : " ", Readable(text).c_str());
  }

  std::printf("\nAnnouncements (TWOPENG.DAT):\n");
  if (files->Find("TWOpenG.Dat").empty()) {
    std::printf("  none\n");
    return 0;
  }
  auto announcements = files->OpenExisting("TWOpenG.Dat");
  std::string text(announcements->Size(), '\0');
  announcements->Read(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::printf("  %s\n", Readable(text.substr(start, end - start)).c_str());
    start = end + 2;
  }
  return 0;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make-game") == 0) return corvane::MakeGame(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return corvane::Show(argv[2]);
  std::fprintf(stderr, "usage: corvane_demo make-game DIR | show DIR\n");
  return 2;
}
