// The journal that makes a run all or nothing. A run's changes are first
// written whole to Missions.Jnl beside the mission file and flushed to the
// disk; only then are they applied to the game's files, which are flushed in
// turn before the journal is deleted. A start that finds a journal finishes
// it first; a journal written only in part is discarded, since nothing of its
// run was applied yet. The format is described in the README.
//
// The game directory is writable by others (the game's own user), so a
// journal found there is trusted only as far as it could be ours: a regular
// file of the running user's (or the administrator's), not too long, whose
// every step names one of the game's files and does there what a run can do.
// Any other is set aside, unapplied.
#ifndef CORVANE_COMMON_JOURNAL_H_
#define CORVANE_COMMON_JOURNAL_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// Receives one line for the sysop's log: a range left alone, a journal
// finished, discarded or set aside, a run made again.
using NoteSink = std::function<void(const std::string&)>;

// The journal's bytes for these steps, every step marked as not yet done.
std::vector<uint8_t> EncodeJournal(const std::vector<ChangeStep>& steps);

// The steps of a whole journal; nothing when the bytes are not one written
// whole (too short, a wrong length or checksum).
std::optional<std::vector<ChangeStep>> DecodeJournal(std::span<const uint8_t> bytes);

// Why no run of ours makes `step`, or "" when one can: a step names one of
// the game's files (TWDATA.DAT, FERRENGI.DAT, ALIENS.DAT, TWSMF.DAT,
// TWOPENG.DAT) or MISSIONS.DAT, without regard to letter case, and does to
// it only what a run does to that file; the one rename is MISSIONS.DAT to
// MISSIONS.BAK, the one deletion an empty MISSIONS.DAT.
std::string StepProblem(const ChangeStep& step);

// How a commit ended. Not applied: nothing was changed, because the game
// wrote meanwhile to `changedFile` where the run had read or was to write;
// the run must be made again on a fresh view.
struct CommitResult {
  bool applied = true;
  std::string changedFile;
};

// Carries the view's changes into `files`, whose lock `lock` is. Before the
// journal is written it opens every file to be changed for writing and
// makes sure the disk (and the limit on a file's size) has room for the
// journal and the appends: Error, with nothing changed and no journal left,
// when it does not, or when the lock file was deleted or replaced meanwhile.
// Then it writes the journal and flushes it, checks that every byte the run
// saw is still there (and that TWSMF.DAT is still whole messages), applies
// the changes, flushes them and deletes the journal. What goes at a file's
// end goes after whatever the game appended meanwhile. Should the game
// write a changed range between the check and the change, the changes
// already made are undone. Writes nothing when the view changed nothing.
CommitResult CommitView(FileSystem& files, CopyOnWriteFileSystem& view, FileLock& lock,
                        const NoteSink& report);

// Finishes the journal a stopped run left in `files`, if there is one, or
// discards it when it was written only in part, or sets it aside as
// Missions.Jnl.refused, applying nothing, when it cannot be ours (see
// above). Each step is done only where it is still to be done: a range
// that holds its new bytes is skipped, one that holds its old bytes (or a
// mix of both, a write cut short) is written, and one the game has changed
// since is left alone and reported; an append of which the file holds a part
// is completed, and one found whole at or after the length it was made at is
// not made again. Reads the journal in bounded memory.
void FinishJournal(FileSystem& files, const NoteSink& report);

}  // namespace corvane

#endif  // CORVANE_COMMON_JOURNAL_H_
