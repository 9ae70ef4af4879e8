// Process settings on POSIX systems.
#include <signal.h>

#include "platform/process.h"

namespace corvane {

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace corvane
