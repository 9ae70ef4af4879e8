// The game's announcement file TWOPENG.DAT: lines of text ended by CR LF,
// addressed to every trader. The game writes a line there when a player
// destroys a ship or a port; the generator searches for those lines and
// appends its own. Each operation opens and closes the file itself.
#ifndef CORVANE_COMMON_ANNOUNCEMENTS_H_
#define CORVANE_COMMON_ANNOUNCEMENTS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace corvane {

// The names a missing announcement file is created under: by a public
// mission's announcement, and by the report of a failed rescue.
inline constexpr char kAnnouncementFileName[] = "TWOpenG.Dat";
inline constexpr char kRescueReportFileName[] = "TwOpenG.Dat";

// The size of the blocks the search reads; memory stays bounded by it
// whatever the length of the file's lines.
constexpr size_t kAnnouncementBlockSize = 1 << 20;

// True when some line of the file holds `text` (no CR or LF in it), byte for
// byte. Error (kNotFound) when the file does not exist.
bool ContainsAnnouncement(FileSystem& files, std::string_view text,
                          size_t block_size = kAnnouncementBlockSize);

// Calls `found` for each place where `text` (not empty, no CR or LF in it)
// stands in the file, in the order of the file, with the up to `context` bytes
// that stand before that place, until `found` returns true. Returns whether it
// did. Error (kNotFound) when the file does not exist.
bool FindAnnouncement(FileSystem& files, std::string_view text, size_t context,
                      const std::function<bool(std::string_view before)>& found,
                      size_t block_size = kAnnouncementBlockSize);

// The last `count` lines of the file, oldest first, without their line ends
// (CR LF, or a lone LF); a last line without a line end counts too. Reads the
// file from its end, so memory stays bounded by the lines returned. Opens the
// file for reading only; Error (kNotFound) when it does not exist.
std::vector<std::string> LastAnnouncementLines(FileSystem& files, size_t count,
                                               size_t block_size = 1 << 16);

// Appends each line followed by CR LF; a missing file is created under
// `create_as`.
void AppendAnnouncement(FileSystem& files, const std::vector<std::string>& lines,
                        std::string_view create_as = kAnnouncementFileName);

}  // namespace corvane

#endif  // CORVANE_COMMON_ANNOUNCEMENTS_H_
