// What each fuzz target reads from its input, described once for reading an
// input and for writing a seed (see fuzz_input.h).
#ifndef CORVANE_FUZZ_CASES_H_
#define CORVANE_FUZZ_CASES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/mission_file.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_platform.h"
#include "platform/clock.h"

namespace corvane::fuzz {

// A file of exactly `length` bytes; an input that runs out gives zero bytes.
template <class IO>
void WholeFile(IO& io, Bytes& file, size_t length) {
  io.Bytes(file, length);
  file.resize(length, 0);
}

// A generator run: the command word, the time, the game's files as it finds
// them, and (seeds only) the random numbers it will draw.
struct GeneratorCase {
  bool force = false;
  LocalTime time;
  std::optional<Bytes> missions;
  std::optional<Bytes> twdata;
  std::optional<Bytes> ferrengi;
  std::optional<Bytes> aliens;
  std::optional<Bytes> announcements;
  std::optional<Bytes> messages;
  std::vector<uint32_t> draws;

  // The files under the names the game gives them.
  std::vector<std::pair<std::string, const std::optional<Bytes>*>> Files() const {
    return {{"MISSIONS.DAT", &missions}, {"TWDATA.DAT", &twdata},
            {"FERRENGI.DAT", &ferrengi}, {"ALIENS.DAT", &aliens},
            {"TWOPENG.DAT", &announcements}, {"TWSMF.DAT", &messages}};
  }
};

template <class IO>
void Describe(IO& io, GeneratorCase& c) {
  io.Bool(c.force);
  DescribeTime(io, c.time);
  // MISSIONS.DAT is mostly whole (any 3060 bytes), sometimes missing or of
  // another length.
  uint8_t form = !c.missions ? 0 : c.missions->size() == kMissionFileSize ? 1 : 2;
  io.Integer(form, uint8_t{0}, uint8_t{3});
  if (form == 0) {
    c.missions.reset();
  } else if (form == 2) {
    SparseFile(io, c.missions, 8192);
    if (!c.missions) c.missions.emplace();
  } else {
    if (!c.missions) c.missions.emplace();
    WholeFile(io, *c.missions, kMissionFileSize);
  }
  // TWDATA.DAT up to the port table entry of sector 255 and a little beyond,
  // no more, so that one run stays fast.
  SparseFile(io, c.twdata, 1 << 18);
  SparseFile(io, c.ferrengi, 1 << 13);
  SparseFile(io, c.aliens, 1 << 13);
  SparseFile(io, c.announcements, 1 << 16);
  SparseFile(io, c.messages, 1 << 14);
  if constexpr (!IO::kReading) {
    for (uint32_t draw : c.draws) io.Fraction(draw);
  }
}

// A generator run stopped at one of its writes (counting from 1), having
// written half of it or nothing, a write of the game's before the next
// start (0 none, 1 to 3 bytes of TWDATA.DAT, FERRENGI.DAT or ALIENS.DAT at
// `at` modulo the file's length, 4 a message, 5 an announcement line), then
// the next start.
struct RestartCase {
  GeneratorCase run;
  uint16_t stop = 1;
  bool half = true;
  uint8_t write = 0;
  uint32_t at = 0;
  uint8_t length = 1;
};

template <class IO>
void Describe(IO& io, RestartCase& c) {
  io.Integer(c.stop, uint16_t{1}, uint16_t{4096});
  io.Bool(c.half);
  io.Integer(c.write, uint8_t{0}, uint8_t{5});
  io.Integer(c.at, uint32_t{0}, UINT32_MAX);
  io.Integer(c.length, uint8_t{1}, uint8_t{64});
  Describe(io, c.run);
}

// A session of the editor: MISSIONS.DAT, TWDATA.DAT with the players' names,
// and the keys typed after the record screen of slot 1 is reached.
struct EditorCase {
  Bytes missions;
  std::optional<Bytes> twdata;
  Bytes keys;
};

template <class IO>
void Describe(IO& io, EditorCase& c) {
  WholeFile(io, c.missions, kMissionFileSize);
  SparseFile(io, c.twdata, 1 << 15);  // beyond the name of player 255
  io.RemainingBytes(c.keys);
}

// Lines typed at the editor and the ranges their numbers are checked against.
struct LineInputCase {
  int maxLength = 1;
  int16_t lo16 = 0, hi16 = 0;
  int32_t lo32 = 0, hi32 = 0;
  Bytes keys;
};

template <class IO>
void Describe(IO& io, LineInputCase& c) {
  io.Integer(c.maxLength, 1, 80);
  io.Integer(c.lo16, int16_t{INT16_MIN}, int16_t{INT16_MAX});
  io.Integer(c.hi16, c.lo16, int16_t{INT16_MAX});
  io.Integer(c.lo32, int32_t{INT32_MIN}, int32_t{INT32_MAX});
  io.Integer(c.hi32, c.lo32, int32_t{INT32_MAX});
  io.RemainingBytes(c.keys);
}

// Six bytes of a real number as the game stores it, and a double to encode.
struct Real48Case {
  Bytes stored;
  Bytes number;
};

template <class IO>
void Describe(IO& io, Real48Case& c) {
  WholeFile(io, c.stored, 6);
  WholeFile(io, c.number, 8);
}

// Reads a case from a fuzzer's input.
template <class Case>
Case ReadCase(FuzzReader& reader) {
  Case c;
  Describe(reader, c);
  return c;
}

}  // namespace corvane::fuzz

#endif  // CORVANE_FUZZ_CASES_H_
