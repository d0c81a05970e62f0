#pragma once
// The handlers a form binds to its components' events by method name.
#include <cstdint>
#include <functional>

namespace ui {

class Component;

using NotifyEvent = std::function<void(Component* sender)>;
// Key is passed by reference: a handler may change it and the caller then sees the change.
using KeyEvent = std::function<void(Component* sender, std::uint16_t& key, unsigned shift)>;
// button: 0 left, 1 right, 2 middle; shift holds the event's shift bits (host::kShift, kCtrl,
// kAlt) and ssDouble for the second press of a double click.
using MouseEvent = std::function<void(Component* sender, int button, unsigned shift, int x, int y)>;
constexpr unsigned ssDouble = 8;

}  // namespace ui
