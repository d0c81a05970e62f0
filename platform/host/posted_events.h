#pragma once
// The events of a host whose owner posts them (the scripted game, the page), in order. Text
// is dropped while text input is off, as a real keyboard then types nothing.
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "platform/ui/host.h"

namespace host {

class PostedEvents {
  public:
    void Post(Event event) {
        if (event.type == Event::Type::TextInput && !textInput_) return;
        queue_.push_back(std::move(event));
    }
    // The oldest posted event, or nothing when none is queued.
    std::optional<Event> Next() {
        if (queue_.empty()) return std::nullopt;
        Event e = std::move(queue_.front());
        queue_.pop_front();
        return e;
    }
    std::size_t Pending() const { return queue_.size(); }
    void SetTextInput(bool on) { textInput_ = on; }
    bool TextInputOn() const { return textInput_; }

  private:
    std::deque<Event> queue_;
    bool textInput_ = false;
};

}  // namespace host
