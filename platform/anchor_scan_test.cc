// The anchor scan on every path this processor can take: the same places,
// keys and copies as a plain search finds, however the places fall against
// the comparisons' turns, and resumed wherever its room runs out.
#include "platform/anchor_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr std::string_view kAnchor = "DESTROYED ~";

// The paths to try, each taken for the life of the object.
class PathTaken {
 public:
  explicit PathTaken(AnchorScanPath path) : before_(TakeAnchorScanPath(path)) {}
  ~PathTaken() { TakeAnchorScanPath(before_); }

 private:
  AnchorScanPath before_;
};

std::vector<AnchorScanPath> PathsHere() {
  std::vector<AnchorScanPath> paths;
  for (AnchorScanPath path :
       {AnchorScanPath::kPortable, AnchorScanPath::kSse2, AnchorScanPath::kAvx2}) {
    if (CanTakeAnchorScanPath(path)) paths.push_back(path);
  }
  return paths;
}

// Kill lines as thick as the game ever writes them, of every length from
// one line to the next so that the anchors fall on every offset of a turn,
// among bytes that match the anchor's ends but not its middle, and Ys
// alone; the names after the anchor are "Vuji", "Napi" and "Vu" cut short.
std::string ThickBlock(size_t size) {
  const char* const names[] = {"1Vuji Faevvus", "1Napi Tochiez", "1Vu", "5the Star Port",
                               "1\xD6uji Faevvus"};
  std::string block;
  uint32_t state = 12345;
  for (size_t line = 0; block.size() < size; ++line) {
    state = state * 1103515245u + 12345u;
    block += std::string(state >> 16 & 63, "Y-~ D"[line % 5]);
    block += line % 7 == 3 ? "DYYYYYYYY ~" : "Kel~6 DESTROYED ~";
    block += names[line % 5];
    block += "\r\n";
  }
  block.resize(size);
  return block;
}

struct Found {
  size_t at;
  bool keyed;
  std::string copy;
  size_t copyFrom;
  bool operator<(const Found& o) const { return at < o.at; }
};

// Every place a scan gives, resumed until the block's end, with room for
// `room` places at a time.
std::vector<Found> ScanAll(std::string_view block, const AnchorPattern& pattern, size_t room,
                           size_t before, size_t after) {
  std::vector<AnchorPlace> places(room);
  std::vector<char> copies(room * (before + after));
  std::string head(70, '\0'), tail(9, '\0');
  AnchorScan scan;
  scan.pattern = &pattern;
  scan.copyBefore = before;
  scan.copyAfter = after;
  scan.places = places;
  scan.copies = copies;
  scan.head = std::span(head);
  scan.tail = std::span(tail);
  std::vector<Found> all;
  for (int calls = 0; calls < 100000; ++calls) {
    ScanForAnchors(block, scan);
    for (size_t i = 0; i < scan.found; ++i) {
      const AnchorPlace& p = scan.places[i];
      all.push_back({p.at, p.keyed, std::string(copies.data() + p.copied, p.copyLength),
                     p.copyFrom});
    }
    if (scan.done) break;
    EXPECT_EQ(scan.found, room) << "stopped with room left";
  }
  EXPECT_TRUE(scan.done);
  // The block's first and last bytes, as many as there are room for.
  EXPECT_EQ(head.substr(0, std::min(head.size(), block.size())), block.substr(0, head.size()));
  EXPECT_EQ(tail.substr(0, std::min(tail.size(), block.size())),
            block.substr(block.size() - std::min(tail.size(), block.size())));
  return all;
}

TEST(AnchorScan, EveryPathFindsEveryPlaceAndCopiesAroundIt) {
  const std::vector<std::string> blocks = {
      "", "DESTROYED", "DESTROYED ~", "xDESTROYED ~1Vuji", ThickBlock(100), ThickBlock(5000),
      ThickBlock(150000), std::string(10000, 'Y') + "Kel~6 DESTROYED ~1Vuji" + std::string(64, 'Y')};
  for (AnchorScanPath path : PathsHere()) {
    const PathTaken taken(path);
    SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)));
    for (const std::string& block : blocks) {
      SCOPED_TRACE("block of " + std::to_string(block.size()));
      // Every place, by a plain search.
      std::vector<size_t> places;
      for (size_t at = block.find(kAnchor); at != std::string::npos; at = block.find(kAnchor, at + 1)) {
        places.push_back(at);
      }
      for (bool keys : {false, true}) {
        for (bool every_place : {true, false}) {
          if (!keys && !every_place) continue;
          SCOPED_TRACE(std::string(keys ? "keys" : "no keys") + (every_place ? ", every place" : ""));
          AnchorPattern pattern;
          pattern.anchor = kAnchor;
          pattern.rareByte = 6;
          pattern.sieveByte = 1;
          pattern.everyPlace = every_place;
          if (keys) {
            AddAnchorKey(pattern, "1Vuj");
            AddAnchorKey(pattern, "5the");
          }
          const auto keyed = [&](size_t at) {
            const std::string key = block.substr(at + kAnchor.size(), 4);
            return keys && (key == "1Vuj" || key == "5the");
          };
          for (size_t room : {size_t{1}, size_t{3}, size_t{256}}) {
            SCOPED_TRACE("room " + std::to_string(room));
            const std::vector<Found> found = ScanAll(block, pattern, room, 20, 25);
            std::set<size_t> at;
            for (const Found& f : found) {
              EXPECT_TRUE(at.insert(f.at).second) << "twice: " << f.at;
              EXPECT_EQ(block.compare(f.at, kAnchor.size(), kAnchor), 0) << "no anchor at " << f.at;
              EXPECT_EQ(f.copyFrom, f.at - std::min<size_t>(f.at, 20));
              EXPECT_EQ(f.copy, block.substr(f.copyFrom, f.at + 25 - f.copyFrom));
              EXPECT_TRUE(f.keyed || !keyed(f.at)) << f.at;
            }
            EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
            for (size_t place : places) {
              EXPECT_TRUE(at.count(place) == 1 || !(every_place || keyed(place))) << "missed " << place;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvane
