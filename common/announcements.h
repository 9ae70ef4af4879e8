// The game's announcement file TWOPENG.DAT: lines of text ended by CR LF,
// addressed to every trader. The game writes a line there when a player
// destroys a ship or a port; the generator searches for those lines and
// appends its own. Each operation opens and closes the file itself; searches
// open it for reading only, and a missing file searches as an empty one.
#ifndef CORVANE_COMMON_ANNOUNCEMENTS_H_
#define CORVANE_COMMON_ANNOUNCEMENTS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anchor_scan.h"
#include "platform/file_system.h"

namespace corvane {

// The names a missing announcement file is created under: by a public
// mission's announcement, and by the report of a failed rescue.
inline constexpr char kAnnouncementFileName[] = "TWOpenG.Dat";
inline constexpr char kRescueReportFileName[] = "TwOpenG.Dat";

// The size of the blocks the searches read; memory stays bounded by it
// whatever the length of the file's lines or of the file.
constexpr size_t kAnnouncementBlockSize = 128 << 10;

// Every search reads at most the length the file had when the search opened
// it. A search starts at an offset `from`: only the places at or after it
// count (the bytes before them may lie before it); when the file is shorter
// than `from` (the game trimmed it), the whole file is searched. A text or a
// name holding CR or LF can never stand within a line, so it is never found.

// Calls `found` for each place where `text` (not empty) stands in the file, in
// the order of the file, with the up to `context` bytes that stand before that
// place, until `found` returns true. Returns whether it did.
bool FindAnnouncement(FileSystem& files, std::string_view text, size_t context,
                      const std::function<bool(std::string_view before)>& found,
                      size_t block_size = kAnnouncementBlockSize, uint64_t from = 0);

// The length of the file, 0 when it is missing.
uint64_t AnnouncementFileLength(FileSystem& files);

// The last `count` lines of the file, oldest first, without their line ends
// (CR LF, a lone LF or a lone CR); a last line without a line end counts too.
// A line longer than `longest_line` bytes is given as its last `longest_line`
// bytes, and no line before it is looked for; `cut` (when given) tells
// whether that happened. Reads the file backwards, each byte once, so time
// and memory stay bounded by the lines returned whatever the file holds.
// Opens the file for reading only; Error (kNotFound) when it does not exist.
constexpr size_t kLongestShownAnnouncement = 4096;
std::vector<std::string> LastAnnouncementLines(FileSystem& files, size_t count,
                                               size_t block_size = 1 << 16,
                                               size_t longest_line = kLongestShownAnnouncement,
                                               bool* cut = nullptr);

// Appends each line followed by CR LF; a missing file is created under
// `create_as`.
void AppendAnnouncement(FileSystem& files, const std::vector<std::string>& lines,
                        std::string_view create_as = kAnnouncementFileName);

// The size of the windows the run's pass looks at in place, where the file
// can be looked at so (File::ScanInPlace); it reads blocks elsewhere.
constexpr size_t kAnnouncementWindowBlocks = 32;

// Answers the searches of a whole run from one pass through the file. The
// searches are added first, each with the lowest `from` it will be asked
// with; the first answer reads the file once for all of them, from the
// lowest of those offsets (the whole file when the file is shorter than it),
// and each later answer first reads what was appended since (again from that
// offset when the file shrank or was replaced). A question from an offset
// below the one the pass read from is answered by a search of its own. So
// every answer is the one a search of its own would give at that moment,
// whatever the run or the game appended in between.
class AnnouncementPass {
 public:
  // Reads blocks of `block_size` bytes, or looks at windows of
  // kAnnouncementWindowBlocks blocks in place.
  explicit AnnouncementPass(size_t block_size = kAnnouncementBlockSize);

  // Adds the search for the places of `text` that one of `names` stands right
  // before; the names {""} accept every place. The pass answers the texts that
  // hold "DESTROYED ~", as the game's lines of destruction do; any other search
  // is made alone when it is asked. Places before `from` need not be read.
  void Add(std::string_view text, const std::vector<std::string>& names, uint64_t from = 0);

  // The name a place of `text` gives is the longest of `names` that stands
  // right before it (the first of equal ones): of "Vane" and "Tessaly Vane",
  // a place after "Tessaly Vane" gives only "Tessaly Vane". Returns the
  // index in `names` of the first name that a place of `text` at or after
  // `from` in the file as it is now gives, or -1.
  int FindFirstName(FileSystem& files, std::string_view text,
                    const std::vector<std::string>& names, uint64_t from);

  // Whether `text` (not empty) stands in the file at or after `from`.
  bool Contains(FileSystem& files, std::string_view text, uint64_t from) {
    return FindFirstName(files, text, {""}, from) == 0;
  }

 private:
  struct Search {
    std::string text;
    std::vector<std::string> names;
    size_t anchor_at = 0;         // where "DESTROYED ~" first stands in the text
    size_t longest = 0;           // the length of the longest name
    std::vector<uint64_t> last;   // per name: 1 + the last place it gave; 0: none
  };

  Search* AddSearch(std::string_view text, const std::vector<std::string>& names);
  void Restart();
  void ScanSinceLastTime(FileSystem& files);
  bool ScanAppendedBytes(File& file, bool in_place);
  // The searches at the places a scan of the block at `base` found.
  void TakePlaces(const AnchorScan& scan, uint64_t base);
  // The searches that may stand at the anchor at `at`: those of its key when
  // `keyed` (its key passed the filter), and those without a key.
  void MatchSearchesAt(std::string_view bytes, size_t at, uint64_t base, bool keyed);
  void MatchSearchAt(Search& search, std::string_view bytes, size_t anchor, uint64_t base);

  size_t block_size_;
  std::vector<Search> searches_;
  // The searches by the four bytes after their anchor (their key), sorted;
  // the searches with fewer bytes after it.
  std::vector<std::pair<uint32_t, size_t>> keyed_;
  std::vector<size_t> unkeyed_;
  // What a scan of a block looks for: the anchor, and the keys of the
  // searches unless one has none.
  AnchorPattern pattern_;
  // The bytes a scan copies around an anchor, enough for every search's
  // text and names; room for the places of one scan and their copies.
  size_t copy_before_ = 0;
  size_t copy_after_ = 0;
  std::vector<AnchorPlace> places_;
  std::vector<char> copies_;
  // Each block is read behind the last `carry_` bytes of the one before, so
  // that every place and the names before it lie whole in one block.
  size_t carry_ = 0;
  uint64_t lowest_from_ = UINT64_MAX;  // the lowest `from` of the searches added
  bool reading_ = false;  // whether a reading has begun
  uint64_t begin_ = 0;    // the first place it counts
  uint64_t first_ = 0;    // the offset it reads from: `carry_` bytes before
  uint64_t read_ = 0;     // the offset up to which it has read
  std::string head_;      // the first bytes it read and its last `carry_`
  std::string tail_;      // bytes, to tell a file appended to from a replaced one
};

}  // namespace corvane

#endif  // CORVANE_COMMON_ANNOUNCEMENTS_H_
