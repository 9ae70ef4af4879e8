// The generator's test game directory.
#include "testing/game_fixture.h"

#include "common/coding.h"
#include "common/counted_string.h"
#include "platform/error.h"
#include "common/host_files.h"
#include "common/real48.h"
#include "common/startup.h"
#include "common/subspace.h"
#include "generator/command_line.h"

namespace corvane::testing {

// Prints a record in braces, so test failure messages show every field.
std::ostream& operator<<(std::ostream& out, const Message& m) {
  return out << "{to " << m.recipient << " flag " << m.flag << " \"" << m.text << "\" "
             << m.time << " " << m.date << "}";
}

MissionRecord FiveDayMission(uint8_t type, uint8_t subtype, uint8_t recipient,
                             const Target& target, int32_t start_day) {
  // Starts from the generator's blank record; only the fields set below differ from it.
  MissionRecord m = BlankMissionRecord(kGeneratorBlankExperience);
  m.missionType = type;
  m.missionSubType = subtype;
  m.missionLength = 5;
  m.recipient = recipient;
  m.target = target;
  m.experienceReward = 250;
  m.alignmentReward = 40;
  m.creditReward = 55000;
  m.startDay = start_day;
  return m;
}

// The game's TWDATA.DAT reaches past every field the programs use, the
// port table entry of sector 255 the last.
GameFixture::GameFixture(Storage storage)
    : storage_(storage == Storage::kDisk ? std::unique_ptr<TestDirectory>(std::make_unique<TempDir>())
                                         : std::make_unique<MemoryDir>()),
      disk_(dynamic_cast<TempDir*>(storage_.get())),
      dir(*storage_),
      files(&dir.files()) {
  // The file is all zeros and PortTableOffset(255) + 2 bytes long, so the last word of that entry
  // ends exactly at the end of the file.
  dir.Write(kTwDataFileName, Bytes(PortTableOffset(255) + 2, 0));
}

std::unique_ptr<File> GameFixture::Open(const std::string& name) const {
  // Opens a new handle on each call, and creates an empty file when the name is missing.
  return files->OpenOrCreate(name);
}

void GameFixture::WriteMissionFile(const std::vector<MissionRecord>& slots,
                                   const ParameterRecord& parameters) {
  auto file = Open(kMissionsFileName);
  // Slots are numbered from 1, so slot n takes slots[n - 1]; each slot past the end of the vector
  // gets a generator blank, and the parameter record is written after all the slots.
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const size_t i = static_cast<size_t>(slot - 1);
    WriteMissionRecord(*file, slot,
                       i < slots.size() ? slots[i] : BlankMissionRecord(kGeneratorBlankExperience));
  }
  WriteParameterRecord(*file, parameters);
}

MissionRecord GameFixture::Slot(int n) const {
  // The handle lasts only for this one read.
  return ReadMissionRecord(*Open(kMissionsFileName), n);
}

void GameFixture::SetPlayer(int p, const std::string& name, uint8_t status) {
  auto twdata = Open(kTwDataFileName);
  // The name is written as a counted string of kNameCapacity at the player's name field, and the
  // status as a single byte.
  twdata->Write(PlayerOffset(p) + player_field::kName,
                WriteCountedString(name, player_field::kNameCapacity));
  const uint8_t byte[] = {status};
  twdata->Write(PlayerOffset(p) + player_field::kStatus, byte);
}

void GameFixture::SetStanding(int p, int16_t experience, int16_t alignment, double credits) {
  auto twdata = Open(kTwDataFileName);
  WritePlayerExperience(*twdata, p, experience);
  WritePlayerAlignment(*twdata, p, alignment);
  // Credits are stored in the Real48 encoding, so the double is encoded before it is written.
  WritePlayerCredits(*twdata, p, EncodeReal48(credits));
}

void GameFixture::SetSectorFighters(int s, int16_t fighters) {
  WriteSectorFighters(*Open(kTwDataFileName), s, fighters);
}

Bytes GameFixture::FillWithPattern(const std::string& name, size_t size) {
  Bytes bytes(size);
  // Byte i is the low 8 bits of 0x5A ^ (13i + i/256): byte 1 is 0x57, and the i/256 term makes
  // byte 256 0x5B, not 0x5A like byte 0.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x5A ^ (i * 13 + i / 256));
  dir.Write(name, bytes);
  return bytes;
}

std::vector<size_t> GameFixture::ChangedOffsets(const std::string& name, const Bytes& before) const {
  const Bytes now = dir.Read(name);
  std::vector<size_t> changed;
  for (size_t i = 0; i < now.size(); ++i) {
    // Bytes beyond the end of `before` count as changed; because the loop runs over the current
    // bytes, bytes cut off the end are not reported.
    if (i >= before.size() || now[i] != before[i]) changed.push_back(i);
  }
  return changed;
}

std::vector<Message> GameFixture::Messages() const {
  // The file is found without regard to letter case; a missing file gives an empty list.
  const std::string name = files->Find(kMessagesFileName);
  std::vector<Message> messages;
  if (name.empty()) return messages;
  const Bytes bytes = dir.Read(name);
  // A partial record is reported as a failure, but the loop still parses the whole records and
  // skips the trailing part.
  EXPECT_EQ(bytes.size() % message_field::kSize, 0u) << "TWSMF.DAT holds a partial record";
  for (size_t at = 0; at + message_field::kSize <= bytes.size(); at += message_field::kSize) {
    const uint8_t* r = bytes.data() + at;
    Message m;
    m.text = ReadCountedString(std::span(r + message_field::kText, 161));
    m.recipient = GetInt16(r + message_field::kRecipient);
    m.flag = GetInt16(r + message_field::kFirstLineFlag);
    m.time = ReadCountedString(std::span(r + message_field::kTime, 12));
    m.date = ReadCountedString(std::span(r + message_field::kDate, 9));
    // Every byte after the text, up to byte 160 of the record, must be zero.
    for (size_t i = 1 + m.text.size(); i <= 160; ++i) {
      EXPECT_EQ(r[i], 0) << "byte " << i << " after the text of " << m;
    }
    // The count bytes of the time and the date must be their full lengths, 11 and 8.
    EXPECT_EQ(r[message_field::kTime], 11);
    EXPECT_EQ(r[message_field::kDate], 8);
    messages.push_back(m);
  }
  return messages;
}

std::string GameFixture::Announcements() const {
  const std::string name = files->Find("TWOPENG.DAT");
  return name.empty() ? "" : dir.ReadText(name);
}

std::string GameFixture::RunWhole(const std::string& command_tail) {
  // Each run replaces the one before. An Error becomes the returned message, while any other
  // exception propagates to the test.
  run = std::make_unique<GeneratorRun>(platform);
  try {
    RunGenerator(*run, {.force = IsForceWord(command_tail)});
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

GeneratorRun& GameFixture::OpenRun() {
  run = std::make_unique<GeneratorRun>(platform);
  run->files = OpenGameFiles(*files);
  // A missions file of the wrong size is rewritten with blanks and default parameters before the
  // parameters are read, so a fresh fixture can open a run.
  if (run->files.missions->Size() != kMissionFileSize) WriteMissionFile();
  run->parameters = ReadParameterRecord(*run->files.missions);
  ReadActivePlayers(*run);
  return *run;
}

}  // namespace corvane::testing
