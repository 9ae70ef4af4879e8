// The generator's run as the program makes it: one writer at a time, and all
// or nothing. The run itself works on a copy-on-write view of the game's
// files; committing the view is a step of its own, so a run can also be made
// and left unapplied.
#ifndef CORVANE_GENERATOR_LOCKED_RUN_H_
#define CORVANE_GENERATOR_LOCKED_RUN_H_

#include <string_view>

#include "common/journal.h"
#include "common/mission_lock.h"
#include "generator/generator.h"

namespace corvane {

// How many times a run is made while the game keeps writing where it reads.
inline constexpr int kRunAttempts = 5;

// Takes the mission file's lock (Error when another run still holds it after
// kLockPatienceSeconds), finishes what a stopped run left (its event lines
// going to platform.events first), lets a message or line the game is still
// writing finish, runs the generator on a view of platform.files and
// commits the view with the run's event lines. When the game wrote
// meanwhile where the run read or was to write, nothing is changed and the
// run is made again on a fresh view, up to kRunAttempts times; then Error.
// The run's event lines reach platform.events only once its changes are
// made. An error before the commit leaves the game's files as they were. A
// dry run takes no lock and commits nothing: the directory stays as it was,
// byte for byte.
void RunGeneratorLocked(GeneratorPlatform& platform, const GeneratorOptions& options,
                        const NoteSink& report);

}  // namespace corvane

#endif  // CORVANE_GENERATOR_LOCKED_RUN_H_
