// What the kinds of mission share once creation has drawn the type: the
// draws they have in common, the length line of a briefing and the delivery
// of a mission's texts. Used by creation and its two kind families only.
#ifndef CORVANE_GENERATOR_MISSION_KINDS_H_
#define CORVANE_GENERATOR_MISSION_KINDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "generator/generator.h"

namespace corvane {

// A value as a 16-bit field of ours or of the game's can hold it: limited to
// -32768 to 32767, so that nothing wraps round.
int16_t ClampToInt16(int64_t value);

// Credits per fighter of a mission's strength.
constexpr int32_t kCreditsPerFighter = 220;

// Walks players 1 to 149 counting those of status 1 and returns the one at
// which the count reaches `k`; 0 when the count never gets there.
int ActivePlayerAt(GeneratorRun& run, int k);

// The target sector: floor(244 r) + 12, so 12 to 255.
int DrawSector(GeneratorRun& run);

// The fighter strength F: B + floor(3000 r) + 1, B the base generation value,
// limited to 16 bits; the credit reward is worked out from this value.
int16_t DrawFighters(GeneratorRun& run);

// floor(2B r) + 1, limited to 16 bits.
int16_t DrawDoubledBase(GeneratorRun& run);

// Whether the block that a mission of the working record's subtype would fill
// (the Ferrengi block, the Alien block or the planet block) holds the target
// of a mission active in a slot; records that slot and subtype in the run
// state when it does.
bool KindBlockTaken(GeneratorRun& run);

// The last line of every briefing: "~EYou have", the mission's length as a
// number, " days to complete your mission", with or without a full stop.
std::string LengthLine(const GeneratorRun& run, bool full_stop);

// Sends the lines to the working record's recipient, the first with
// first-line flag 1 and the others with 0.
void SendBriefing(GeneratorRun& run, const std::vector<std::string>& lines);

// A personal mission's briefing goes to its recipient; for a public one
// (recipient 0) one append puts the header line, dated with `date_text` (the
// length byte 8 and mm/dd/yy), and the announcement into TWOPENG.DAT.
void Deliver(GeneratorRun& run, const std::string& date_text,
             const std::vector<std::string>& briefing,
             const std::vector<std::string>& announcement);

// The kind families. Each is entered with the type, length, recipient and
// start day of the working record set, and sets the rest of what the mission
// needs, places its target in the game's files and delivers its texts. The
// caller writes the record. Each returns false, having written nothing, when
// the drawn kind's block is taken (KindBlockTaken).
bool CreateSearchAndDestroy(GeneratorRun& run, const std::string& date_text);
bool CreateRescue(GeneratorRun& run);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_MISSION_KINDS_H_
