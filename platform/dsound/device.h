#pragma once
// Which sound device DirectSoundCreate opens. The program picks one before its form is
// created: the game the SDL end (host::SdlAudioDevice()), vostrel-sim the silent end, the
// tests the capturing end. Until something is picked, DirectSoundCreate finds no device, so
// that no end is ever chosen by accident.
//
//     ds::SetDeviceFactory(ds::SilentDevice());           // vostrel-sim
//     config.noDevice = true;                             // --no-sound-device
//     config.refusePrimaryFormat = true;                  // --refuse-primary-format
//     audio.LoseBuffer(n);                                // lose N (TKitAudio, sound/KitSnd.h)
//     audio.DirectSound()->AdvanceMs(ms);                 // as the virtual clock moves
#include <functional>
#include <memory>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/output.h"

namespace ds {

struct DeviceConfig {
    // Makes the output end of each new device; a null result means no usable device.
    std::function<std::unique_ptr<AudioOutput>()> makeOutput;
    // DirectSoundCreate fails with DSERR_NODRIVER.
    bool noDevice = false;
    // SetFormat on the primary buffer fails with DSERR_BADFORMAT; the device goes on with
    // its own format (the mix is the same either way).
    bool refusePrimaryFormat = false;
};

// Sets what later DirectSoundCreate calls make. Devices already open keep their ends.
void SetDeviceFactory(DeviceConfig config);
// Forgets the configuration: DirectSoundCreate fails again until the next SetDeviceFactory.
void ResetDeviceFactory();

// Every new device drops its output; the host's clock moves it on (Device::AdvanceMs).
DeviceConfig SilentDevice();
// Every new device appends its mixed output to *sink as AdvanceMs lets time pass.
DeviceConfig CapturingDevice(std::shared_ptr<std::vector<std::int16_t>> sink);

}  // namespace ds
