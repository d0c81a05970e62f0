#pragma once
// The loudspeaker end of the sound device: SDL's audio device, pulled from SDL's audio thread.
#include <cstdint>
#include <memory>

#include "platform/dsound/device.h"
#include "platform/dsound/output.h"

namespace host {

class SdlAudioOutput : public ds::AudioOutput {
  public:
    // Opens the default playback device for 44100 Hz 16-bit stereo (SDL converts if the
    // hardware wants something else); nullptr when there is none.
    static std::unique_ptr<SdlAudioOutput> Open();
    ~SdlAudioOutput() override;

    // Unpauses the device; from then on SDL's thread calls pull.
    void Start(Pull pull) override;
    // Closes the device, which waits for a running callback to finish.
    void Stop() override;
    // SDL's own clock moves the sound on.
    void Advance(std::size_t) override {}

  private:
    SdlAudioOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int length);

    std::uint32_t device_ = 0;
    Pull pull_;
};

// The real game's configuration: each device plays through SDL; no SDL audio, no device.
ds::DeviceConfig SdlAudioDevice();

}  // namespace host
