/*
 * Hands the mix to the page on request and keeps the sounds moving when no request comes. Fill and
 * CatchUp share movedToMs_, the time up to which the sounds have been played or skipped, so no
 * stretch counts twice.
 */
#include "platform/host/web/web_audio_output.h"

#include <emscripten.h>

#include <algorithm>

namespace host {

namespace {

EM_JS(void, PageAudio, (int on), { Module.page.audio(!!on); });

WebAudioOutput* current = nullptr;

// The page asks for a block every 12 ms; more than this means it was away.
constexpr double kSilentAfterMs = 250;

}  // namespace

WebAudioOutput::WebAudioOutput() { current = this; }

WebAudioOutput::~WebAudioOutput() {
    Stop();
    // A newer output may have taken the place already; it must stay.
    if (current == this) current = nullptr;
}

WebAudioOutput* WebAudioOutput::Current() { return current; }

void WebAudioOutput::Start(Pull pull) {
    pull_ = std::move(pull);
    PageAudio(1);
}

void WebAudioOutput::Stop() {
    // Only a started output switches the page's audio off, so the destructor's Stop after an
    // earlier one does nothing.
    if (pull_) PageAudio(0);
    pull_ = nullptr;
}

const std::int16_t* WebAudioOutput::Fill(std::size_t frames, double nowMs) {
    buffer_.assign(frames * ds::kMixChannels, 0);
    if (pull_) pull_(buffer_.data(), frames);
    lastFillMs_ = nowMs;
    movedToMs_ = nowMs;
    return buffer_.data();
}

void WebAudioOutput::CatchUp(double nowMs) {
    if (movedToMs_ < 0 || nowMs - lastFillMs_ < kSilentAfterMs) {
        if (movedToMs_ < 0) movedToMs_ = nowMs;
        return;
    }
    // Whole frames only; the rest waits for the next call. At 44100 Hz, 2.5 ms is 110.25 frames:
    // 110 are pulled and movedToMs_ advances by about 2.494 ms.
    const auto frames = static_cast<std::size_t>((nowMs - movedToMs_) * ds::kMixRate / 1000.0);
    if (frames == 0) return;
    movedToMs_ += static_cast<double>(frames) * 1000.0 / ds::kMixRate;
    if (pull_) pull_(nullptr, frames);
}

ds::DeviceConfig WebAudioDevice() {
    ds::DeviceConfig c;
    c.makeOutput = []() -> std::unique_ptr<ds::AudioOutput> {
        return std::make_unique<WebAudioOutput>();
    };
    return c;
}

}  // namespace host
