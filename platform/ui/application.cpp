#include "platform/ui/application.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/rtl/exception.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/input_router.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/message_boxes.h"

namespace ui {

Application::Application(host::Host& host, TextRenderer& text, PictureDecoder decodePicture)
    : host_(host),
      text_(text),
      decodePicture_(std::move(decodePicture)),
      timers_(host),
      boxes_(std::make_unique<MessageBoxStack>(*this)),
      menus_(std::make_unique<MenuBar>(*this, *boxes_)),
      input_(std::make_unique<InputRouter>(*this, host, *boxes_, *menus_)) {}

Application::~Application() {
    if (keepsSavesAlive_) rtl::SetLockWaitHook(nullptr);
}

void Application::Start(Form& mainForm) {
    mainForm_ = &mainForm;
    const Size shown{mainForm.Width(), mainForm.Height()};
    host_.ShowWindow(title_, shown,
                     mainForm.Icon().Empty() ? nullptr : mainForm.Icon().bitmap.get());
    started_ = true;
    if (host_.ShowsFrames()) {
        rtl::SetLockWaitHook(
            [this](std::chrono::milliseconds most) { return KeepAliveWhileWaiting(most); });
        keepsSavesAlive_ = true;
    }
    startedAt_ = host_.NowMs();
    timers_.Start(startedAt_);
    Guard([&] {
        if (mainForm.OnResize) mainForm.OnResize(&mainForm);
    });
    Guard([&] { mainForm.Activate(); });
    // The frame is made once: at the size the first activation leaves when it resized the
    // window (it maximizes), else, or when no frame of that size could be had, at the size
    // the window was shown at.
    if (frame_.width != std::max(0, mainForm.Width()) ||
        frame_.height != std::max(0, mainForm.Height()))
        frame_.Resize(shown.w, shown.h);
    InvalidateAll();
}

void Application::Run() {
    BeginLoop();
    while (!terminated_) RunOnce();
}

void Application::BeginLoop() {
    Repaint();
    // The timers count from the first frame on the screen: the window's mapping is no tick's
    // delay. No tick has fired yet, and input is not read before the loop.
    startedAt_ = host_.NowMs();
    timers_.Start(startedAt_);
}

void Application::Terminate() {
    if (terminated_ || (quitHook_ && !quitHook_())) return;
    End();
}

void Application::End() {
    if (terminated_) return;
    quitAt_ = Now();
    terminated_ = true;
}

void Application::SetSkipObserver(SkipObserver observer) {
    if (!observer) {
        timers_.SetSkipObserver(nullptr);
        return;
    }
    timers_.SetSkipObserver([this, observer = std::move(observer)](
                                const Timer& t, std::uint64_t first, std::uint64_t last) {
        observer(t.Name(), first - startedAt_, last - startedAt_);
    });
}

bool Application::SkipTicks(const std::string& timer, std::uint64_t first, std::uint64_t last) {
    const Timer* t = timers_.Find(timer);
    if (!t) return false;
    timers_.SkipTicks(*t, startedAt_ + first, startedAt_ + last);
    return true;
}

void Application::RunOnce() {
    if (terminated_) return;
    if (!deferred_.empty()) {
        const host::Event event = std::move(deferred_.front());
        deferred_.pop_front();
        HandleEvent(event);
    } else if (std::optional<host::Event> event = host_.WaitEvent(NextDue())) {
        HandleEvent(*event);
    }
    if (terminated_) return;
    RunTimersUntil(host_.NowMs());
    if (!terminated_ && host_.ShowsFrames() && !HoldRepaint()) Repaint();
}

bool Application::HoldRepaint() {
    // The timers tick out of step, a few milliseconds apart: ticks that close together share
    // one repaint and one present, each still fired at its own due time. A frame is held
    // back only so long.
    constexpr std::uint64_t kShareUs = 4000, kHoldUs = 10000;
    if (dirty_.Empty()) {
        heldSinceUs_.reset();
        return false;
    }
    const std::uint64_t now = host_.NowUs();
    if (!heldSinceUs_) heldSinceUs_ = now;
    const std::optional<std::uint64_t> next = NextDue();
    if (next && *next * 1000 <= now + kShareUs && *next * 1000 <= *heldSinceUs_ + kHoldUs)
        return true;
    heldSinceUs_.reset();
    return false;
}

std::optional<std::uint64_t> Application::RunTimersUntil(std::uint64_t until) {
    return timers_.RunUntil(
        until, [this] { return !terminated_; },
        [this](const std::function<void()>& tick) { Guard(tick); });
}

bool Application::KeepAliveWhileWaiting(std::chrono::milliseconds most) {
    const std::uint64_t until = host_.NowMs() + static_cast<std::uint64_t>(most.count());
    while (!terminated_) {
        std::optional<host::Event> event = host_.WaitEvent(until);
        if (!event) break;
        if (event->type == host::Event::Type::Quit) {
            End();
        } else if (event->type == host::Event::Type::Expose) {
            InvalidateAll();
        } else {
            deferred_.push_back(std::move(*event));
        }
    }
    if (terminated_) return false;
    Repaint();
    return true;
}

void Application::Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

std::string Application::ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void Application::ShowException(const std::exception& e) {
    MessageBox(ErrorBoxText(rtl::MessageOf(e)), title_, BoxIcon::Error);
}

void Application::MessageBox(const std::string& text, const std::string& caption, BoxIcon icon) {
    CloseMenu();
    boxes_->Push({text, caption, icon});
}

const std::vector<MessageBoxState>& Application::Boxes() const { return boxes_->Boxes(); }
void Application::PressOk() { boxes_->PressOk(); }

void Application::OpenMenu(MenuItem* barItem) { menus_->Open(barItem); }
void Application::CloseMenu() { menus_->Close(); }
MenuItem* Application::OpenMenuItem() const { return menus_->OpenItem(); }
int Application::HighlightedItem() const { return menus_->HighlightedItem(); }
int Application::SelectedBarItem() const { return menus_->SelectedBarItem(); }
bool Application::MenuMode() const { return menus_->MenuMode(); }
void Application::ChooseMenuItem(MenuItem* item) { menus_->Choose(item); }

void Application::FocusChanged(WinControl* focused) { input_->FocusChanged(focused); }
bool Application::TextInputOn() const { return input_->TextInputOn(); }

void Application::HandleEvent(const host::Event& e) {
    using Type = host::Event::Type;
    const bool input = e.type != Type::Expose && e.type != Type::Activate && e.type != Type::Quit;
    if (!inputObserver_ || !mainForm_ || !input) {
        Dispatch(e);
        return;
    }
    const std::uint64_t now = host_.NowMs();
    RunTimersUntil(now);
    if (terminated_) return;
    timers_.HoldTime(now);
    inputObserver_(e);
    Dispatch(e);
    timers_.HoldTime(std::nullopt);
}

void Application::Dispatch(const host::Event& e) {
    if (!mainForm_) return;
    switch (e.type) {
        case host::Event::Type::MouseDown:
            input_->MouseDown(e);
            break;
        case host::Event::Type::MouseUp:
            input_->MouseUp(e);
            break;
        case host::Event::Type::MouseMove:
            input_->MouseMove(e);
            break;
        case host::Event::Type::KeyDown:
            input_->KeyDown(e);
            break;
        case host::Event::Type::KeyUp:
            input_->KeyUp(e);
            break;
        case host::Event::Type::TextInput:
            input_->TextInput(e);
            break;
        case host::Event::Type::Expose:
            InvalidateAll();
            break;
        case host::Event::Type::Resize:
            // The form's resize handler runs through SetBounds, whoever changed the size.
            Guard([&] { mainForm_->SetBounds(mainForm_->Left(), mainForm_->Top(), e.x, e.y); });
            InvalidateAll();
            break;
        case host::Event::Type::Activate:
            Guard([&] { mainForm_->Activate(); });
            break;
        case host::Event::Type::Quit:
            End();
            break;
    }
}

// --- painting ---

void Application::WindowResized(int w, int h) {
    // Before the window is shown the description sets sizes one after the other; the frame is
    // made once, at Start, for the last of them.
    if (!started_) return;
    frame_.Resize(w, h);
    InvalidateAll();
}

void Application::InvalidateRect(const Rect& r) {
    if (keepRects_) {
        dirty_.Add(r, Bounds());
    } else {
        MarkChanged();
    }
}

// Not keeping rectangles, the region is empty or the whole window: whatever marks it marks
// all of it, and the frame is sized only with all of it marked again.
void Application::KeepChangedRects(bool keep) {
    keepRects_ = keep;
    if (!keep && !dirty_.Empty()) InvalidateAll();
}

void Application::InvalidateAll() { dirty_.SetAll(Bounds()); }

void Application::Repaint() {
    const std::vector<Rect> rects = PaintChanged();
    if (!rects.empty()) host_.Present(frame_.pixels, {frame_.width, frame_.height}, rects);
}

std::vector<Rect> Application::PaintChanged() {
    const std::vector<Rect> rects = TakeChanged();
    for (const Rect& r : rects) PaintRect(r);
    return rects;
}

std::vector<Rect> Application::TakeChanged() {
    if (dirty_.Empty() || !mainForm_) return {};
    return dirty_.Take();
}

void Application::PaintAll() {
    if (!mainForm_) return;
    dirty_.Clear();
    PaintRect(Bounds());
}

void Application::PaintRect(const Rect& r) {
    Form& form = *mainForm_;
    Canvas whole(frame_, &Text(), 0, 0, r);
    Canvas client = whole.Sub(0, form.ClientTop(), frame_.width, frame_.height - form.ClientTop());
    form.PaintTree(client);
    // Most ticks change nothing up there, and laying out the bar measures every caption.
    if (form.Menu() && r.y < kMenuBarHeight) menus_->PaintBar(whole);
    if (menus_->OpenItem()) menus_->PaintPopup(whole);
    if (boxes_->Open()) boxes_->Paint(whole);
}

}  // namespace ui
