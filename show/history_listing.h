// corvane-show --history: the mission history listed newest first, as text
// or as JSON, written out as it is read.
#ifndef CORVANE_SHOW_HISTORY_LISTING_H_
#define CORVANE_SHOW_HISTORY_LISTING_H_

#include <functional>
#include <string_view>

#include "show/history.h"
#include "show/render.h"

namespace corvane {

// Writes the lines of the history in `files` that pass the filter to `out`,
// in pieces as they are read: as text in `style` (a heading, a line each,
// then the notes), or as JSON, {"history": [...], "notes": [...]}, one
// record a line. Memory stays bounded whatever the file's size. Error when
// the file cannot be read.
void WriteHistoryListing(FileSystem& files, const HistoryFilter& filter, bool json,
                         const TextStyle& style,
                         const std::function<void(std::string_view)>& out);

}  // namespace corvane

#endif  // CORVANE_SHOW_HISTORY_LISTING_H_
