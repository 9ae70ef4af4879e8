// Process settings on Windows.
#include "platform/process.h"

namespace corvane {

// Nothing to do: Windows has no file-size limit signal; a write past a limit
// fails with an error.
void IgnoreFileSizeLimitSignal() {}

}  // namespace corvane
