/*
 * Plays the window without a screen: calls store what they are given in fields that the getters
 * read back, and events come from the posted queue.
 */
#include "platform/host/headless/headless_host.h"

namespace host {

HeadlessHost::HeadlessHost(ui::Size screen) : screen_(screen) {}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::ResizeWindow(ui::Size size) {
    windowSize_ = size;
    Event e;
    e.type = Event::Type::Resize;
    e.x = size.w;
    e.y = size.h;
    Post(std::move(e));
}

std::optional<Event> HeadlessHost::WaitEvent(std::optional<std::uint64_t>) {
    return events_.Next();
}

void HeadlessHost::ShowWindow(const std::string& title, const ui::Size& size, const rtl::Bitmap*) {
    shown_ = true;
    title_ = title;
    windowSize_ = size;
}

// Queues no Resize event, unlike ResizeWindow: the caller learns the new size from the return
// value.
ui::Size HeadlessHost::Maximize() {
    windowSize_ = screen_;
    return windowSize_;
}

void HeadlessHost::Present(std::span<const std::uint32_t>, const ui::Size&,
                           std::span<const ui::Rect>) {
    ++frames_;
}

}  // namespace host
