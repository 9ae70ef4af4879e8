// What the kinds of mission share once creation has drawn the type: the
// draws they have in common, the length line of a briefing and the delivery
// of a mission's texts. Used by creation and its two kind families only.
#ifndef CORVANE_GENERATOR_CREATION_PARTS_H_
#define CORVANE_GENERATOR_CREATION_PARTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/mission_file.h"
#include "generator/generator.h"

namespace corvane {

// A value as a 16-bit field of ours or of the game's can hold it: limited to
// -32768 to 32767, so that nothing wraps round.
int16_t ClampToInt16(int64_t value);

// Credits per fighter of a mission's strength.
constexpr int32_t kCreditsPerFighter = 220;

// The `k`th active player (from 1), in player order; 0 when there are fewer.
int ActivePlayerAt(const GeneratorRun& run, int k);

// The target sector: floor(244 r) + 12, so 12 to 255.
int DrawSector(GeneratorRun& run);

// The fighter strength F: B + floor(3000 r) + 1, B the base generation value,
// limited to 16 bits; the credit reward is worked out from this value.
int16_t DrawFighters(GeneratorRun& run);

// floor(2B r) + 1, limited to 16 bits.
int16_t DrawDoubledBase(GeneratorRun& run);

// The slot of the active mission of the same subtype whose target the block
// that `mission` would fill (its row's: the Ferrengi block, the Alien block
// or the planet block) holds; 0 when there is none.
int KindBlockTaken(GeneratorRun& run, const MissionRecord& mission);

// The last line of every briefing: "~EYou have", the mission's length as a
// number, " days to complete your mission", with or without a full stop.
std::string LengthLine(const MissionRecord& mission, bool full_stop);

// Sends the lines to the mission's recipient, the first with first-line
// flag 1 and the others with 0.
void SendBriefing(GeneratorRun& run, const MissionRecord& mission,
                  const std::vector<std::string>& lines);

// A personal mission's briefing goes to its recipient; for a public one
// (recipient 0) one append puts the header line, dated with `date_text` (the
// length byte 8 and mm/dd/yy), and the announcement into TWOPENG.DAT.
void Deliver(GeneratorRun& run, const MissionRecord& mission, const std::string& date_text,
             const std::vector<std::string>& briefing,
             const std::vector<std::string>& announcement);

// The kind families. Each is entered with the type, length, recipient and
// start day of the mission set, and sets the rest of what the mission needs,
// places its target in the game's files and delivers its texts. The caller
// writes the record. Each returns 0, or, having written nothing, the slot
// whose mission holds the block of the drawn kind (KindBlockTaken).
int CreateSearchAndDestroy(GeneratorRun& run, MissionRecord& mission,
                           const std::string& date_text);
int CreateRescue(GeneratorRun& run, MissionRecord& mission);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_CREATION_PARTS_H_
