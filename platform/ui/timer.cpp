/*
 * Keeps one timer's due time and leaves the waiting to the application, which it finds through its
 * owners and registers with for its whole life. A change of Enabled or Interval sets the due time
 * afresh; before the application has started it leaves it empty, and Start fills it in.
 */
#include "platform/ui/timer.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/property_values.h"

namespace ui {

namespace {
int NextTimerOrder() {
    static int counter = 0;
    return counter++;
}
}  // namespace

Timer::Timer(Component* owner) : Component(owner), order_(NextTimerOrder()) {
    if (Application* app = App()) app->AddTimer(this);
}

Timer::~Timer() {
    if (Application* app = App()) app->RemoveTimer(this);
}

Application* Timer::App() const {
    for (Component* c = Owner(); c; c = c->Owner()) {
        if (Form* f = c->AsForm()) return &f->App();
    }
    return nullptr;
}

void Timer::Arm() {
    // Cleared first, so a timer that is off or has interval 0 never keeps an old due time.
    due_.reset();
    if (!enabled_ || interval_ == 0) return;
    Application* app = App();
    if (app && app->Started()) due_ = app->Now() + interval_;
}

void Timer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Arm();
}

void Timer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Arm();
}

void Timer::Start(std::uint64_t now) {
    due_.reset();
    if (enabled_ && interval_ > 0) due_ = now + interval_;
}

void Timer::Fire(std::uint64_t next) {
    // Set before the handler runs, so that a handler that switches the timer off or changes its
    // interval has the last word.
    due_ = next;
    if (OnTimer) OnTimer(this);
}

bool Timer::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (prop::Is(name, "Enabled")) {
        SetEnabled(prop::AsBool(value));
    } else if (prop::Is(name, "Interval")) {
        SetInterval(static_cast<unsigned>(prop::AsNonNegative(value)));
    } else if (prop::Is(name, "OnTimer")) {
        OnTimer = prop::AsNotify(value, context);
    } else {
        return Component::SetProperty(name, value, context);
    }
    return true;
}

}  // namespace ui
