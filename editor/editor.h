// The editor `Pellork`: the sysop's program for the 50 mission slots and the
// generation parameters.
#ifndef CORVANE_EDITOR_EDITOR_H_
#define CORVANE_EDITOR_EDITOR_H_

#include "common/console.h"
#include "common/file_system.h"
#include "common/keyboard.h"
#include "common/mission_file.h"
#include "common/startup.h"
#include "common/tone.h"

namespace corvane {

// The seams the editor runs on.
struct EditorPlatform {
  FileSystem& files;
  Console& console;
  Keyboard& keyboard;
  Tone& tone;
};

// The run state, alive for the whole run.
struct EditorRun {
  explicit EditorRun(EditorPlatform& platform) : platform(platform) {}

  EditorPlatform& platform;
  GameFiles files;
  MissionRecord working;
  ParameterRecord parameters;
};

// The whole run. Throws Error when a file operation fails.
void RunEditor(EditorRun& run);

}  // namespace corvane

#endif  // CORVANE_EDITOR_EDITOR_H_
