// Process-wide settings both programs make at start.
#ifndef CORVANE_PLATFORM_PROCESS_H_
#define CORVANE_PLATFORM_PROCESS_H_

namespace corvane {

// A write past the file-size limit fails with an error the program reports,
// instead of ending the process by a signal with the file half written.
void IgnoreFileSizeLimitSignal();

}  // namespace corvane

#endif  // CORVANE_PLATFORM_PROCESS_H_
