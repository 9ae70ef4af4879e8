// The tone seam: the editor's refusal beep.
#ifndef CORVANE_PLATFORM_TONE_H_
#define CORVANE_PLATFORM_TONE_H_

namespace corvane {

// One clock tick of the PC timer, 1/18.2 second.
constexpr double kTickSeconds = 1 / 18.2;

class Tone {
 public:
  virtual ~Tone() = default;
  // Sounds a tone of frequency_hz for `ticks` clock ticks, then returns.
  virtual void Play(int frequency_hz, int ticks) = 0;
};

}  // namespace corvane

#endif  // CORVANE_PLATFORM_TONE_H_
