#pragma once
// The output seam, after the pattern of SDL's audio drivers: one small interface and three
// ends. The SDL end (platform/host/desktop/sdl_audio_output.h) pulls from its own thread at the
// loudspeaker's pace; the silent and the capturing ends have no clock and move only when
// the host's clock tells the device to (Device::AdvanceMs).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ds {

class AudioOutput {
  public:
    // Fills `frames` frames of 44100 Hz 16-bit stereo (interleaved) into out, or with
    // out == nullptr only moves the sounds on. Returns whether a sound still plays after them.
    using Pull = std::function<bool(std::int16_t* out, std::size_t frames)>;

    virtual ~AudioOutput() = default;
    // Starts asking for sound. An end with its own clock calls pull from its own thread until
    // Stop; the others keep it for Advance.
    virtual void Start(Pull pull) = 0;
    // Stops asking: when it returns, pull is not running and will not be called again.
    virtual void Stop() = 0;
    // `frames` output frames of virtual time have passed. Ends with their own clock ignore it.
    virtual void Advance(std::size_t frames) = 0;
    // A sound has started. An end that rests while pull reports nothing playing asks again
    // now. Called from the program's thread, never while the device holds its lock.
    virtual void Wake() {}
    // Whether the end hears what pull mixes. For an end that does not, and has no clock of
    // its own, the device keeps the time that passes and moves its sounds on only when one
    // is next played, stopped or looked at: the same positions and ends, without a pull per
    // step of the clock.
    virtual bool Hears() const { return true; }
};

// Hears nothing; the device moves its sounds on without mixing them.
class SilentOutput : public AudioOutput {
  public:
    void Start(Pull) override {}
    void Stop() override {}
    void Advance(std::size_t frames) override;
    bool Hears() const override { return false; }
};

// Appends every mixed frame to a sample list that the tests read (interleaved left/right).
class CaptureOutput : public AudioOutput {
  public:
    explicit CaptureOutput(std::shared_ptr<std::vector<std::int16_t>> sink)
        : sink_(std::move(sink)) {}
    void Start(Pull pull) override { pull_ = std::move(pull); }
    void Stop() override { pull_ = nullptr; }
    void Advance(std::size_t frames) override;

  private:
    Pull pull_;
    std::shared_ptr<std::vector<std::int16_t>> sink_;
};

}  // namespace ds
