// What the kinds of mission share once creation has drawn the type: the
// draws they have in common, the length line of a briefing and the delivery
// of a mission's texts. Used by creation and its two kind families only.
#ifndef CORVANE_GENERATOR_CREATION_PARTS_H_
#define CORVANE_GENERATOR_CREATION_PARTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/mission_file.h"
#include "generator/creation.h"
#include "generator/generator.h"

namespace corvane {

// A value as a 16-bit field of ours or of the game's can hold it: limited to
// -32768 to 32767, so that nothing wraps round.
int16_t ClampToInt16(int64_t value);

// The `k`th active player (from 1), in player order; 0 when there are fewer.
int ActivePlayerAt(const GeneratorRun& run, int k);

// The recipient of a mission that goes to one player: a rescue, and a
// Fighters mission, since the game's files never tell who cleared a
// sector's fighters, so that a public one could pay nobody. k2 =
// floor((N + 1) r + 1) walks the active players; k2 = N + 1 reaches nobody
// and keeps the mission's recipient; 0 or 1 then becomes 2.
void DrawPersonalRecipient(GeneratorRun& run, MissionRecord& mission);

// The target sector: floor(244 r) + 12, so 12 to 255.
int DrawSector(GeneratorRun& run);

// The most draws of a sector for fighters.
constexpr int kSectorDraws = 100;

// The target sector of a kind that places fighters there: DrawSector, drawn
// again while the sector is the target sector of an active mission of a
// kind that reads one (two missions there would both be paid for one
// fight, or for none when the other's end clears its fighters) or holds
// fighters (a player's, which ours would replace). 0 when none of
// kSectorDraws draws is free.
int DrawFreeSector(GeneratorRun& run);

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
// writes the record. Each returns whether it did; when it did not, it wrote
// nothing, and says why: the slot whose mission holds the block of the drawn
// kind (KindBlockTaken), or that no sector was free (DrawFreeSector).
Creation CreateSearchAndDestroy(GeneratorRun& run, MissionRecord& mission,
                                const std::string& date_text);
Creation CreateRescue(GeneratorRun& run, MissionRecord& mission);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_CREATION_PARTS_H_
