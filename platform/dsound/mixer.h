#pragma once
// The mixer behind the sound device: each sound's bytes turned into float samples once, when
// they are written, then mixed into a stereo accumulator in runs that need no test per sample,
// and the accumulator rounded to 16-bit output.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ds {

// One sound's samples ready to mix: a float a sample (8-bit sounds centred and scaled to the
// 16-bit range), channels interleaved, and one frame more at the end that interpolation
// reads after the last frame.
class MixSamples {
  public:
    // A sound of `frames` frames, none converted yet.
    void Reset(std::uint32_t frames, unsigned channels, unsigned bits);
    // Converts all of data, the first time only: a sound becomes samples when it first plays,
    // not while the game starts (most sounds are heard long after, some never).
    void Prepare(const std::uint8_t* data);
    // Converts again the samples that bytes [from, from + bytes) of data touch, once prepared.
    void Convert(const std::uint8_t* data, std::size_t from, std::size_t bytes);

    // Where a run left the voice: the position in source frames (32.32 fixed point) and
    // whether it still plays.
    struct State {
        std::uint64_t position;
        bool playing;
    };
    // Adds `count` output frames to acc (interleaved left/right), from `position` on by `step`
    // a frame, linearly interpolated and scaled by the gains. A sound that is not looping
    // stops at its end (position 0, not playing); a looping one goes on from its start and
    // interpolates across the seam. position must lie before the end; the sound is prepared.
    State Mix(bool looping, std::uint64_t position, std::uint64_t step, float gainLeft,
              float gainRight, float* acc, std::size_t count);

  private:
    std::vector<float> samples_;
    std::uint32_t frames_ = 0;
    unsigned channels_ = 1;
    unsigned bits_ = 16;
    bool prepared_ = false;
};

// The accumulator clamped to the 16-bit range and rounded to the nearest (ties to even).
void ToPcm16(const float* acc, std::int16_t* out, std::size_t samples);

}  // namespace ds
