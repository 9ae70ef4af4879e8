// The journal that makes a run all or nothing. A run's changes are first
// written whole to Missions.Jnl beside the mission file and flushed to the
// disk; only then are they applied to the game's files, which are flushed in
// turn before the journal is deleted. A start that finds a journal finishes
// it first; a journal written only in part is discarded, since nothing of its
// run was applied yet. The format is described in the README.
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

// Receives one line for the sysop's log: a range left alone, a journal
// finished or discarded.
using Report = std::function<void(const std::string&)>;

// The journal's bytes for these steps, every step marked as not yet done.
std::vector<uint8_t> EncodeJournal(const std::vector<ChangeStep>& steps);

// The steps of a whole journal; nothing when the bytes are not one written
// whole (too short, a wrong length or checksum).
std::optional<std::vector<ChangeStep>> DecodeJournal(std::span<const uint8_t> bytes);

// Carries the view's changes into `files`: writes the journal, flushes it,
// applies the changes, flushes them and deletes the journal. Writes nothing
// when the view changed nothing.
void CommitView(FileSystem& files, CopyOnWriteFileSystem& view, const Report& report);

// Finishes the journal a stopped run left in `files`, if there is one, or
// discards it when it was written only in part. Each step is done only where
// it is still to be done: a range that holds its new bytes is skipped, one
// that holds its old bytes (or a mix of both, a write cut short) is written,
// and one the game has changed since is left alone and reported; an append
// of which the file holds a part is completed.
void FinishJournal(FileSystem& files, const Report& report);

}  // namespace corvane

#endif  // CORVANE_COMMON_JOURNAL_H_
