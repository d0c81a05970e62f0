#pragma once
// The loudspeaker end of the sound device in the browser: the page's audio worklet asks for
// the project's own mix a block at a time, mixed here on the page's thread, once the page may
// play sound (after the player's first click, key or touch). Until then, and whenever the page
// stops asking, the sounds move on silently with the clock, so the game runs the same, only
// unheard.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dsound/device.h"
#include "platform/dsound/output.h"

namespace host {

class WebAudioOutput : public ds::AudioOutput {
  public:
    WebAudioOutput();
    ~WebAudioOutput() override;

    void Start(Pull pull) override;
    void Stop() override;
    // The page's clock moves the sound on (see CatchUp), never the device's.
    void Advance(std::size_t) override {}

    // The page's audio asks for `frames` frames: the mix, 16-bit stereo interleaved, valid
    // until the next call.
    const std::int16_t* Fill(std::size_t frames, double nowMs);
    // Called at each step of the loop: while the page's audio is not asking, moves the
    // sounds on by the time since the last call.
    void CatchUp(double nowMs);

    // The one output the page's audio pulls from, or nullptr.
    static WebAudioOutput* Current();

  private:
    Pull pull_;
    std::vector<std::int16_t> buffer_;
    double lastFillMs_ = -1e9;
    double movedToMs_ = -1;
};

// Every device plays through the page's Web Audio.
ds::DeviceConfig WebAudioDevice();

}  // namespace host
