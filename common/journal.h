// The journal that makes a run all or nothing, and every message true. A
// run's changes are first written whole to Missions.Jnl beside the mission
// file and flushed to the disk, together with what the run read (its
// decisions rest on it) and the run's lines for the log. Then the changes
// are applied: first those in place, which can be taken back, then, once
// they are all made and on the disk (the commit point, marked in the
// journal), the messages and announcements that tell of them. The journal
// is deleted last.
//
// A start that finds a journal finishes it first: one written only in part
// is discarded, as nothing of its run was applied. Before the commit point,
// a run that had changed nothing is finished when the game has not written
// what it read, and discarded otherwise, so that it is made again; one that
// had begun is finished, unless the game wrote where it had still to write:
// then what it changed is taken back and it is discarded. After the commit
// point, what is left is finished whatever the game wrote since, as the
// payments the messages tell of are made. A run the start finishes has its
// lines logged then. The format is described in the README.
//
// The game directory is writable by others (the game's own user), so a
// journal found there is trusted only as far as it could be ours: a regular
// file of the running user's (or the administrator's), not too long, whose
// every step names one of the game's files and does there what a run does.
// Any other is set aside, unapplied.
#ifndef CORVANE_COMMON_JOURNAL_H_
#define CORVANE_COMMON_JOURNAL_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/copy_on_write_file_system.h"
#include "platform/file_system.h"

namespace corvane {

inline constexpr char kJournalFileName[] = "Missions.Jnl";
// Where a journal that cannot be ours is set aside, replacing an older one.
inline constexpr char kRefusedJournalFileName[] = "Missions.Jnl.refused";

// The longest journal a start reads, and so the most a commit writes: a few
// times what the busiest run writes (50 slots of messages to every player,
// about 5 MB).
inline constexpr uint64_t kJournalLimit = uint64_t{16} << 20;

// How long a message or an announcement line that the game is still writing
// is waited for: up to kGameWriteChecks looks, kGameWriteCheckSeconds apart.
inline constexpr int kGameWriteChecks = 40;
inline constexpr double kGameWriteCheckSeconds = 0.05;

// The blocks the disk must have free beyond what a commit counts (the
// system's own, for the files' growth and the directory's).
inline constexpr uint64_t kSpareBlocks = 16;

// Receives one line for the sysop's log: a wait for the game, a journal
// finished, discarded or set aside, a run made again.
using NoteSink = std::function<void(const std::string&)>;

// One line of the sysop's log that a run's changes stand for (a mission
// created, paid, failed): kept in the journal, so that a start that
// finishes the run logs it.
struct JournalEvent {
  uint8_t kind = 0;   // the event's kind (0: a line only)
  int16_t slot = 0;   // its slot; 0 for the run as a whole
  std::string line;

  bool operator==(const JournalEvent&) const = default;
};

// What a journal holds.
struct Journal {
  std::vector<SeenFile> seen;        // what the run's decisions rest on
  std::vector<ChangeStep> steps;     // its changes, in the view's order
  std::vector<JournalEvent> events;  // its lines for the log

  bool operator==(const Journal&) const = default;
};

// The journal's bytes, nothing marked as done yet. The commit point stands
// after the steps that change bytes in place.
std::vector<uint8_t> EncodeJournal(const Journal& journal);
std::vector<uint8_t> EncodeJournal(const std::vector<ChangeStep>& steps);

// What a whole journal holds; nothing when the bytes are not one written
// whole (too short, a wrong length or checksum).
std::optional<Journal> DecodeJournal(std::span<const uint8_t> bytes);

// Why no run of ours makes `step`, or "" when one can: a step names one of
// the game's files (TWDATA.DAT, FERRENGI.DAT, ALIENS.DAT, TWSMF.DAT,
// TWOPENG.DAT), MISSIONS.DAT or the mission history MISSIONS.HST, without
// regard to letter case, and does to it only what a run does to that file:
// whole messages at a message boundary to TWSMF.DAT, whole lines to
// TWOPENG.DAT, lines at the end of MISSIONS.HST; the one rename is
// MISSIONS.DAT to MISSIONS.BAK, the one deletion MISSIONS.DAT.
std::string StepProblem(const ChangeStep& step);

// How a commit ended. Not applied: nothing was changed, because the game
// wrote meanwhile to `changedFile` where the run had read or was to write,
// or put another file in its place; the run must be made again on a fresh
// view.
struct CommitResult {
  bool applied = true;
  std::string changedFile;
};

// Carries the view's changes into `files`, whose lock `lock` is, with the
// run's lines for the log `events`. Before the journal is written it opens
// every file to be changed for writing and makes sure the disk (counted in
// its blocks, and reserved where the system can) and the limit on a file's
// size have room for the journal and what the run adds: Error, with
// nothing changed and no journal left, when they do not, when the journal
// would be longer than kJournalLimit, or when the lock file was deleted or
// replaced meanwhile. Then it writes the journal and flushes it, checks that
// every byte the run saw is still there, in the same files (and that
// TWSMF.DAT is whole messages, waiting for one the game is writing),
// applies the changes in place, checks the files again, flushes them and
// marks the commit point, then adds the messages and announcements after
// whatever the game appended meanwhile, and deletes the journal. Should the
// game write a changed range between the check and the change, the changes
// already made are undone. An Error after the commit point leaves the
// journal for the next start to finish. Writes nothing when the view
// changed nothing.
CommitResult CommitView(FileSystem& files, CopyOnWriteFileSystem& view, FileLock& lock,
                        Clock& clock, const std::vector<JournalEvent>& events,
                        const NoteSink& report);

// Finishes the journal a stopped run left in `files`, if there is one, as
// the top of this file says, and returns the lines for the log of the run
// it finished (none when it discarded or set it aside). A journal that
// cannot be ours is set aside as Missions.Jnl.refused, applying nothing (or
// deleted, when that name holds anything but an older journal of ours). An
// append is recognised only as whole records at record boundaries (whole
// lines) at or after the length the run saw; one cut short with nothing
// after it is taken back and made whole. Reads the journal in bounded
// memory.
std::vector<JournalEvent> FinishJournal(FileSystem& files, Clock& clock, const NoteSink& report);

// Waits while TWSMF.DAT ends in a part of a message, or TWOPENG.DAT in a
// line without its end, as when the game is writing one, up to
// kGameWriteChecks looks; says in the report that it waited, and how it
// ended.
void WaitForTheGamesWrites(FileSystem& files, Clock& clock, const NoteSink& report);

}  // namespace corvane

#endif  // CORVANE_COMMON_JOURNAL_H_
