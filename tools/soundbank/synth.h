#pragma once
// The bank's instruments: a fixed-seed noise source, a few filters, and one recipe per sound.
// Every recipe fills a buffer of float samples in -1..1 (stereo recipes fill two).
#include <cstdint>
#include <vector>

namespace bank {

using Signal = std::vector<float>;

struct Rendered {
    Signal left;
    Signal right;  // empty for a mono sound
};

// frames and rate are the sound's; the recipe must fill exactly that many frames.
Rendered MineLaunch(std::size_t frames, double rate);
Rendered BigExplosion(std::size_t frames, double rate);
Rendered SonarPing(std::size_t frames, double rate);
Rendered GunReport(std::size_t frames, double rate);
Rendered Ducks(std::size_t frames, double rate);
Rendered Surf(std::size_t frames, double rate);
Rendered SubmarineBlast(std::size_t frames, double rate);
Rendered NewGameTune(std::size_t frames, double rate);
Rendered Hit(std::size_t frames, double rate);
Rendered MachineGun(std::size_t frames, double rate);
Rendered Cry(std::size_t frames, double rate);
Rendered EngineLoop(std::size_t frames, double rate);
Rendered DepthCharge(std::size_t frames, double rate);

// Brings every peak of a rendered sound down to `ceiling` with a look-ahead limiter: the gain
// falls smoothly over a few milliseconds before a peak and recovers over a tenth of a second,
// so that a sound's body keeps its loudness where only its peaks are cut. Both channels take
// one gain, keeping their balance.
void Limit(Rendered& r, double ceiling, double rate);
// Drives a sound `drive` times louder into a soft knee below `ceiling`: for a roar of noise,
// whose loudness lies in its body rather than in its peaks.
void Squash(Rendered& r, double ceiling, double drive, double rate);

}  // namespace bank
