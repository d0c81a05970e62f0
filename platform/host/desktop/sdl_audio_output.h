#pragma once
// The loudspeaker end of the sound device: SDL's audio device, pulled from SDL's audio thread.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/dsound/device.h"
#include "platform/dsound/output.h"

namespace host {

class SdlAudioOutput : public ds::AudioOutput {
  public:
    // Opens the default playback device for 44100 Hz 16-bit stereo (SDL converts if the
    // hardware wants something else); nullptr when there is none.
    static std::unique_ptr<SdlAudioOutput> Open();
    ~SdlAudioOutput() override;

    // Unpauses the device; from then on SDL's thread calls pull, except while it rests.
    void Start(Pull pull) override;
    // Closes the device, which waits for a running callback to finish.
    void Stop() override;
    // SDL's own clock moves the sound on.
    void Advance(std::size_t) override {}
    // Ends a rest: the waiting callback mixes at once, with the sound from its first sample.
    void Wake() override;

  private:
    SdlAudioOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int length);

    std::uint32_t device_ = 0;
    Pull pull_;
    // Once a period ends with nothing playing, SDL's thread rests in the next callback until
    // a sound starts: no wake-ups for silence. wakes_ counts Wake calls, so that one that
    // comes while a period is mixed is not missed.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool resting_ = false;
    bool closing_ = false;
    std::uint64_t wakes_ = 0;
};

// The real game's configuration: each device plays through SDL; no SDL audio, no device.
ds::DeviceConfig SdlAudioDevice();

}  // namespace host
