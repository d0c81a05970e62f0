#include "platform/dsound/device.h"

#include <optional>

namespace ds {

namespace {
// Set by the program's main before the form exists, read by DirectSoundCreate; both on the
// user-interface thread.
std::optional<DeviceConfig>& Configured() {
    static std::optional<DeviceConfig> config;
    return config;
}
}  // namespace

void SetDeviceFactory(DeviceConfig config) { Configured() = std::move(config); }

void ResetDeviceFactory() { Configured().reset(); }

DeviceConfig SilentDevice() {
    DeviceConfig c;
    c.makeOutput = [] { return std::make_unique<SilentOutput>(); };
    return c;
}

DeviceConfig CapturingDevice(std::shared_ptr<std::vector<std::int16_t>> sink) {
    DeviceConfig c;
    c.makeOutput = [sink] { return std::make_unique<CaptureOutput>(sink); };
    return c;
}

// The device keeps the time for an end that hears nothing (Hears() is false) and moves each
// sound on when it is next used; pulling here as well would move them twice.
void SilentOutput::Advance(std::size_t) {}

void CaptureOutput::Advance(std::size_t frames) {
    if (!pull_) return;
    std::size_t at = sink_->size();
    sink_->resize(at + 2 * frames);
    pull_(sink_->data() + at, frames);
}

Result DirectSoundCreate(const void* guid, Device** device, void* outer) {
    if (!device || outer) return DSERR_INVALIDPARAM;
    *device = nullptr;
    const auto& config = Configured();
    // Only the default device exists.
    if (guid || !config || config->noDevice || !config->makeOutput) return DSERR_NODRIVER;
    std::unique_ptr<AudioOutput> output = config->makeOutput();
    if (!output) return DSERR_NODRIVER;
    *device = new Device(std::move(output), config->refusePrimaryFormat);
    return DS_OK;
}

}  // namespace ds
