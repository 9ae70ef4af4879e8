// Standard output as a report program sees it: a terminal, or a file or pipe.
#ifndef CORVANE_PLATFORM_STANDARD_OUTPUT_H_
#define CORVANE_PLATFORM_STANDARD_OUTPUT_H_

namespace corvane {

// True when standard output is a terminal.
bool StandardOutputIsTerminal();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_STANDARD_OUTPUT_H_
