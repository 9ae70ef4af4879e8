// Standard output on a POSIX system.
#include <unistd.h>

#include "platform/standard_output.h"

namespace corvane {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace corvane
