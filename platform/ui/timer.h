#pragma once
// Periodic timers. Switching a timer on starts a full period; setting Enabled to the value it
// already has changes nothing. After a tick at due time d the next is due at d + Interval, and
// a late loop never fires a burst of catch-up ticks.
#include <cstdint>
#include <optional>

#include "platform/ui/control.h"

namespace ui {

class Application;

class Timer : public Component {
  public:
    explicit Timer(Component* owner);
    ~Timer() override;
    const char* ClassName() const override { return "TTimer"; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);

    NotifyEvent OnTimer;

    // Scheduling, for the message loop.
    std::optional<std::uint64_t> Due() const { return due_; }
    int Order() const { return order_; }
    // Runs OnTimer for the tick that was due, the next one due at `next` (the queue decides
    // which due times a late tick skips).
    void Fire(std::uint64_t next);
    // The loop starts: timers switched on before it count from `now`.
    void Start(std::uint64_t now);

    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  private:
    Application* App() const;
    void Arm();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::optional<std::uint64_t> due_;
    int order_;
};

}  // namespace ui
