#include "platform/ui/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <utility>

#include "platform/rtl/exception.h"
#include "platform/ui/controls.h"

namespace ui {

namespace {

bool Contains(const host::Rect& r, int x, int y) {
    return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

Font MenuFont() {
    Font f;
    f.name = "MS Sans Serif";
    f.pixelHeight = 11;
    f.color = clWindowText;
    return f;
}

constexpr int kPopupItemHeight = 17;
constexpr int kPopupSeparatorHeight = 9;
constexpr int kBoxOkWidth = 75;
constexpr int kBoxOkHeight = 23;

}  // namespace

struct Application::TimerTrace {
    struct Tick {
        const Timer* timer;
        unsigned intervalMs;
        std::uint64_t dueUs, firedUs;
        std::uint64_t skipped;  // ticks left out because this one fired a whole period late
    };
    std::string path;
    std::vector<Tick> ticks;
    std::map<const Timer*, std::string> names;
};

Application::Application(host::Host& host, TextRenderer& text, PictureDecoder decodePicture)
    : host_(host), text_(text), decodePicture_(std::move(decodePicture)) {
    if (const char* path = std::getenv("VOSTREL_TRACE_TIMERS"); path && *path) {
        timerTrace_ = std::make_unique<TimerTrace>();
        timerTrace_->path = path;
        timerTrace_->ticks.reserve(1 << 16);
    }
}

Application::~Application() {
    if (!timerTrace_) return;
    if (std::FILE* f = std::fopen(timerTrace_->path.c_str(), "w")) {
        std::fprintf(f, "timer interval_ms due_us fired_us skipped\n");
        for (const TimerTrace::Tick& t : timerTrace_->ticks) {
            const std::string& name = timerTrace_->names[t.timer];
            std::fprintf(f, "%s %u %llu %llu %llu\n", name.empty() ? "-" : name.c_str(),
                         t.intervalMs, static_cast<unsigned long long>(t.dueUs),
                         static_cast<unsigned long long>(t.firedUs),
                         static_cast<unsigned long long>(t.skipped));
        }
        std::fclose(f);
    }
}

std::uint64_t Application::Now() { return tickTime_ ? *tickTime_ : host_.NowMs(); }

void Application::AddTimer(Timer* t) { timers_.push_back(t); }

void Application::RemoveTimer(Timer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void Application::FocusChanged(WinControl* focused) {
    // Text input belongs to an enabled edit box with the focus, and to nothing else.
    const bool want = focused && focused->Enabled() && dynamic_cast<Edit*>(focused);
    if (want == textInput_) return;
    textInput_ = want;
    if (want) {
        host_.StartTextInput();
    } else {
        host_.StopTextInput();
    }
}

void Application::Start(Form& mainForm) {
    mainForm_ = &mainForm;
    frame_.Resize(mainForm.Width(), mainForm.Height());
    host_.ShowWindow(title_, {mainForm.Width(), mainForm.Height()},
                     mainForm.Icon().Empty() ? nullptr : mainForm.Icon().bitmap.get());
    started_ = true;
    std::uint64_t now = host_.NowMs();
    for (Timer* t : timers_) t->Start(now);
    InvalidateAll();
    Guard([&] {
        if (mainForm.OnResize) mainForm.OnResize(&mainForm);
    });
    Guard([&] { mainForm.Activate(); });
}

void Application::Run() {
    Repaint();
    while (!terminated_) RunOnce();
}

void Application::RunOnce() {
    if (terminated_) return;
    if (std::optional<host::Event> event = host_.WaitEvent(NextDue())) HandleEvent(*event);
    if (terminated_) return;
    RunTimersUntil(host_.NowMs());
    if (!terminated_ && host_.ShowsFrames() && !HoldRepaint()) Repaint();
}

bool Application::HoldRepaint() {
    // The timers tick out of step, a few milliseconds apart: ticks that close together share
    // one repaint and one present, each still fired at its own due time. A frame is held
    // back only so long.
    constexpr std::uint64_t kShareUs = 4000, kHoldUs = 10000;
    if (dirty_.empty()) {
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

std::optional<std::uint64_t> Application::NextDue() const {
    std::optional<std::uint64_t> best;
    for (const Timer* t : timers_) {
        if (t->Due() && (!best || *t->Due() < *best)) best = t->Due();
    }
    return best;
}

void Application::RunTimersUntil(std::uint64_t until) {
    while (!terminated_) {
        Timer* next = nullptr;
        for (Timer* t : timers_) {
            if (!t->Due() || *t->Due() > until) continue;
            if (!next || *t->Due() < *next->Due() ||
                (*t->Due() == *next->Due() && t->Order() < next->Order()))
                next = t;
        }
        if (!next) break;
        std::uint64_t due = *next->Due();
        tickTime_ = due;
        std::uint64_t now = std::max(due, host_.NowMs());
        if (timerTrace_) {
            const unsigned interval = next->Interval();
            timerTrace_->ticks.push_back(
                {next, interval, due * 1000, host_.NowUs(), interval ? (now - due) / interval : 0});
            timerTrace_->names.try_emplace(next, next->Name());
        }
        Guard([&] { next->Fire(due, now); });
        tickTime_.reset();
    }
}

void Application::Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

std::string Application::ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void Application::ShowException(const std::exception& e) {
    // The message itself rather than what(), which ends at the first NUL of the offending text.
    const auto* own = dynamic_cast<const rtl::Exception*>(&e);
    MessageBox(ErrorBoxText(own ? own->Message() : e.what()), title_, BoxIcon::Error);
}

void Application::MessageBox(const std::string& text, const std::string& caption, BoxIcon icon) {
    CloseMenu();
    boxes_.push_back({text, caption, icon});
    boxOkDown_ = false;
    InvalidateAll();
}

void Application::PressOk() {
    if (boxes_.empty()) return;
    boxes_.pop_back();
    boxOkDown_ = false;
    InvalidateAll();
}

void Application::OpenMenu(MenuItem* barItem) {
    if (!barItem) return;
    openMenu_ = barItem;
    menuHot_ = -1;
    InvalidateAll();
    // The opening handler runs before the list is drawn, so it can enable items first.
    Guard([&] { barItem->Click(); });
}

void Application::CloseMenu() {
    if (!openMenu_ && barHot_ < 0) return;
    openMenu_ = nullptr;
    menuHot_ = -1;
    barHot_ = -1;
    InvalidateAll();
}

void Application::ChooseMenuItem(MenuItem* item) {
    CloseMenu();
    if (!item || item->IsSeparator() || !item->Enabled()) return;
    Guard([&] { item->Click(); });
}

// --- input ---

void Application::HandleEvent(const host::Event& e) {
    if (!mainForm_) return;
    switch (e.type) {
        case host::Event::Type::MouseDown:
            MouseDown(e);
            break;
        case host::Event::Type::MouseUp:
            MouseUp(e);
            break;
        case host::Event::Type::MouseMove:
            MouseMove(e);
            break;
        case host::Event::Type::KeyDown:
            KeyDown(e);
            break;
        case host::Event::Type::KeyUp:
            KeyUp(e);
            break;
        case host::Event::Type::TextInput:
            if (boxes_.empty() && !MenuMode() && !(e.shift & host::kAlt)) {
                Guard([&] { mainForm_->RouteText(Utf8ToCp1252(e.text)); });
            }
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
            Terminate();
            break;
    }
}

void Application::MouseDown(const host::Event& e) {
    Form& form = *mainForm_;
    // No pointer presses outside the window; such a press reaches nothing.
    if (!Contains({0, 0, form.Width(), form.Height()}, e.x, e.y)) return;
    altAlone_ = false;
    if (!boxes_.empty()) {
        if (e.button == host::MouseButton::Left && Contains(BoxOkRect(boxes_.size() - 1), e.x, e.y))
            boxOkDown_ = true;
        return;
    }
    if (!openMenu_ && barHot_ >= 0) CloseMenu();  // a press leaves the selected bar
    if (openMenu_) {
        host::Rect popup = PopupRect();
        if (Contains(popup, e.x, e.y)) return;  // chosen on release
        const auto& bar = form.Menu()->Items();
        for (std::size_t i = 0; i < bar.size(); ++i) {
            if (Contains(MenuBarItemRect(i), e.x, e.y)) {
                if (bar[i] == openMenu_) {
                    CloseMenu();
                } else {
                    OpenMenu(bar[i]);
                }
                return;
            }
        }
        CloseMenu();  // a press outside the menu only closes it
        return;
    }
    if (e.y < form.ClientTop()) {
        if (!form.Menu()) return;
        const auto& bar = form.Menu()->Items();
        for (std::size_t i = 0; i < bar.size(); ++i) {
            if (Contains(MenuBarItemRect(i), e.x, e.y) && bar[i]->Enabled()) {
                OpenMenu(bar[i]);
                return;
            }
        }
        return;
    }
    int cx = e.x, cy = e.y - form.ClientTop();
    Control* target = form.ControlAtPoint(cx, cy);
    if (!target || (target->IsWindowed() && !target->Enabled())) return;
    host::Rect r = target->ScreenRect();
    int lx = e.x - r.x, ly = e.y - r.y;
    bool ok = true;
    if (auto* w = dynamic_cast<WinControl*>(target);
        w && w != &form && w->CanFocus() && (dynamic_cast<Button*>(w) || dynamic_cast<Edit*>(w))) {
        try {
            form.SetFocusedControl(w, true);
        } catch (const std::exception& ex) {
            ShowException(ex);
            ok = false;
        }
    }
    if (!ok) return;
    int button = e.button == host::MouseButton::Left    ? 0
                 : e.button == host::MouseButton::Right ? 1
                                                        : 2;
    unsigned shift = e.shift | (e.clicks >= 2 ? ssDouble : 0);
    Guard([&] {
        if (target->OnMouseDown) target->OnMouseDown(target, button, shift, lx, ly);
    });
    Guard([&] { target->MouseDown(e.button, e.clicks, lx, ly); });
    captured_ = target;
    capturedButton_ = e.button;
    capturedClicks_ = e.clicks;
}

void Application::MouseUp(const host::Event& e) {
    if (!boxes_.empty()) {
        if (e.button == host::MouseButton::Left && boxOkDown_ &&
            Contains(BoxOkRect(boxes_.size() - 1), e.x, e.y)) {
            PressOk();
        }
        boxOkDown_ = false;
        captured_ = nullptr;
        return;
    }
    if (openMenu_) {
        const auto& items = openMenu_->Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (Contains(PopupItemRect(i), e.x, e.y)) {
                if (!items[i]->IsSeparator()) ChooseMenuItem(items[i]);
                return;
            }
        }
        return;
    }
    Control* target = captured_;
    if (!target || e.button != capturedButton_) return;
    captured_ = nullptr;
    host::Rect r = target->ScreenRect();
    bool inside = Contains(r, e.x, e.y) && target->Showing();
    Guard([&] { target->MouseUp(e.button, e.x - r.x, e.y - r.y, inside); });
    // The second press of a double click is a double click, not a click; a push button
    // counts every press.
    bool clicks = capturedClicks_ == 1 || dynamic_cast<Button*>(target);
    if (e.button == host::MouseButton::Left && inside && clicks && target->Enabled()) {
        Guard([&] { target->Click(); });
    }
}

void Application::MouseMove(const host::Event& e) {
    if (openMenu_) {
        const auto& items = openMenu_->Items();
        int hot = -1;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (Contains(PopupItemRect(i), e.x, e.y) && !items[i]->IsSeparator())
                hot = static_cast<int>(i);
        }
        if (hot != menuHot_) {
            menuHot_ = hot;
            InvalidateRect(PopupRect());
        }
    }
    UpdateCursor(e.x, e.y);
}

void Application::UpdateCursor(int x, int y) {
    Form& form = *mainForm_;
    host::CursorShape shape = host::CursorShape::Arrow;
    if (boxes_.empty() && !openMenu_ && y >= form.ClientTop()) {
        Control* c = form.ControlAtPoint(x, y - form.ClientTop());
        for (; c; c = c->Parent()) {
            if (c->GetCursor() == Cursor::Default) continue;
            shape = c->GetCursor() == Cursor::Crosshair ? host::CursorShape::Crosshair
                    : c->GetCursor() == Cursor::IBeam   ? host::CursorShape::IBeam
                                                        : host::CursorShape::Arrow;
            break;
        }
    }
    host_.SetCursor(shape);
}

int Application::BarIndex(const MenuItem* barItem) const {
    const auto& bar = mainForm_->Menu()->Items();
    auto it = std::find(bar.begin(), bar.end(), barItem);
    return it == bar.end() ? -1 : static_cast<int>(it - bar.begin());
}

void Application::SelectMenuBar(int index) {
    openMenu_ = nullptr;
    menuHot_ = -1;
    barHot_ = index;
    InvalidateAll();
}

void Application::OpenMenuByKey(int index) {
    const auto& bar = mainForm_->Menu()->Items();
    const auto n = static_cast<int>(bar.size());
    MenuItem* item = bar[static_cast<std::size_t>((index % n + n) % n)];
    if (!item->Enabled()) {
        SelectMenuBar(BarIndex(item));
        return;
    }
    OpenMenu(item);
    if (openMenu_ != item) return;  // its opening handler opened a box
    // From the keyboard the first item that can be chosen is highlighted at once.
    const auto& items = item->Items();
    for (std::size_t i = 0; i < items.size() && menuHot_ < 0; ++i) {
        if (!items[i]->IsSeparator() && items[i]->Enabled()) menuHot_ = static_cast<int>(i);
    }
    InvalidateRect(PopupRect());
}

MenuItem* Application::BarItemForKey(std::uint16_t key) const {
    for (MenuItem* item : mainForm_->Menu()->Items()) {
        if (item->AccessKey() && item->AccessKey() == static_cast<char>(key)) return item;
    }
    return nullptr;
}

void Application::KeyDown(const host::Event& e) {
    Form& form = *mainForm_;
    if (!boxes_.empty()) {
        if (e.key == host::vk::Return || e.key == host::vk::Space || e.key == host::vk::Escape)
            PressOk();
        return;
    }
    MainMenu* menu = form.Menu();
    const bool alt = (e.shift & host::kAlt) != 0;
    // A press and release of Alt alone selects the menu bar, as F10 does.
    altAlone_ = e.key == host::vk::Menu;
    if (menu && e.key == host::vk::F10) {
        if (MenuMode()) {
            CloseMenu();
        } else {
            SelectMenuBar(0);
        }
        return;
    }
    if (openMenu_) {
        const auto& items = openMenu_->Items();
        auto step = [&](int dir) {
            int n = static_cast<int>(items.size());
            for (int k = 1; k <= n; ++k) {
                int i = ((menuHot_ < 0 ? (dir > 0 ? -1 : 0) : menuHot_) + dir * k + n * 2) % n;
                if (!items[static_cast<std::size_t>(i)]->IsSeparator()) {
                    menuHot_ = i;
                    break;
                }
            }
            InvalidateRect(PopupRect());
        };
        if (e.key == host::vk::Escape) {
            SelectMenuBar(BarIndex(openMenu_));  // one level back: the bar stays selected
        } else if (e.key == host::vk::Down) {
            step(1);
        } else if (e.key == host::vk::Up) {
            step(-1);
        } else if (e.key == host::vk::Left || e.key == host::vk::Right) {
            OpenMenuByKey(BarIndex(openMenu_) + (e.key == host::vk::Right ? 1 : -1));
        } else if (e.key == host::vk::Return) {
            if (menuHot_ >= 0) ChooseMenuItem(items[static_cast<std::size_t>(menuHot_)]);
        } else if (e.key != host::vk::Menu) {
            for (MenuItem* item : items) {
                if (item->AccessKey() && item->AccessKey() == static_cast<char>(e.key)) {
                    ChooseMenuItem(item);
                    return;
                }
            }
            if (MenuItem* other = alt ? BarItemForKey(e.key) : nullptr)
                OpenMenuByKey(BarIndex(other));
        }
        return;
    }
    if (barHot_ >= 0) {
        if (e.key == host::vk::Escape) {
            CloseMenu();
        } else if (e.key == host::vk::Left || e.key == host::vk::Right) {
            const auto n = static_cast<int>(menu->Items().size());
            SelectMenuBar((barHot_ + (e.key == host::vk::Right ? 1 : -1) + n) % n);
        } else if (e.key == host::vk::Down || e.key == host::vk::Up || e.key == host::vk::Return) {
            OpenMenuByKey(barHot_);
        } else if (MenuItem* item = BarItemForKey(e.key)) {
            OpenMenuByKey(BarIndex(item));
        }
        return;  // in menu mode the keys belong to the menus
    }
    if (menu && alt && e.key != host::vk::Menu) {
        if (MenuItem* item = BarItemForKey(e.key)) OpenMenuByKey(BarIndex(item));
        return;
    }
    if (alt) return;
    Guard([&] { form.RouteKeyDown(e.key, e.shift); });
}

void Application::KeyUp(const host::Event& e) {
    if (!boxes_.empty()) return;
    const bool lone = e.key == host::vk::Menu && altAlone_;
    altAlone_ = false;
    if (lone && mainForm_->Menu()) {
        if (MenuMode()) {
            CloseMenu();
        } else {
            Guard([&] { mainForm_->RouteKeyUp(e.key, e.shift); });
            if (boxes_.empty() && !terminated_) SelectMenuBar(0);
        }
        return;
    }
    if (MenuMode()) return;
    Guard([&] { mainForm_->RouteKeyUp(e.key, e.shift); });
}

// --- painting ---

void Application::WindowResized(int w, int h) {
    frame_.Resize(w, h);
    InvalidateAll();
}

void Application::InvalidateRect(const host::Rect& r) {
    const host::Rect c = Intersect(r, {0, 0, frame_.width, frame_.height});
    if (c.Empty()) return;
    for (host::Rect& d : dirty_) {
        if (Overlaps(d, c)) {
            d = Union(d, c);
            return;
        }
    }
    dirty_.push_back(c);
    if (dirty_.size() > 48) {
        host::Rect all = dirty_.front();
        for (const host::Rect& d : dirty_) all = Union(all, d);
        dirty_.assign(1, all);
    }
}

void Application::InvalidateAll() {
    dirty_.assign(1, {0, 0, frame_.width, frame_.height});
    if (frame_.width == 0 || frame_.height == 0) dirty_.clear();
}

void Application::Repaint() {
    if (dirty_.empty() || !mainForm_) return;
    std::vector<host::Rect> rects;
    rects.swap(dirty_);
    for (const host::Rect& r : rects) PaintRect(r);
    host_.Present(frame_.pixels, {frame_.width, frame_.height}, rects);
}

void Application::PaintAll() {
    if (!mainForm_) return;
    dirty_.clear();
    PaintRect({0, 0, frame_.width, frame_.height});
}

void Application::PaintRect(const host::Rect& r) {
    Form& form = *mainForm_;
    Canvas whole(frame_, &Text(), 0, 0, r);
    Canvas client = whole.Sub(0, form.ClientTop(), frame_.width, frame_.height - form.ClientTop());
    form.PaintTree(client);
    // Most ticks change nothing up there, and laying out the bar measures every caption.
    if (form.Menu() && r.y < kMenuBarHeight) PaintMenuBar(whole);
    if (openMenu_) PaintMenuPopup(whole);
    if (!boxes_.empty()) PaintBoxes(whole);
}

host::Rect Application::MenuBarItemRect(std::size_t index) {
    Font f = MenuFont();
    int x = 0;
    const auto& items = mainForm_->Menu()->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        int w = TextExtent(f, StripAccessMarks(items[i]->Caption()).text).w + 14;
        if (i == index) return {x + 2, 1, w, kMenuBarHeight - 2};
        x += w;
    }
    return {};
}

void Application::PaintMenuBar(Canvas& c) {
    Font f = MenuFont();
    c.FillRect(0, 0, frame_.width, kMenuBarHeight, clBtnFace);
    const auto& items = mainForm_->Menu()->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        host::Rect r = MenuBarItemRect(i);
        bool open = items[i] == openMenu_;
        if (open) c.Bevel(r.x, r.y, r.w, r.h, false);
        if (!openMenu_ && static_cast<int>(i) == barHot_) c.Bevel(r.x, r.y, r.w, r.h, true);
        const auto [text, accel] = StripAccessMarks(items[i]->Caption());
        int tx = r.x + 7 + (open ? 1 : 0), ty = r.y + (r.h - 13) / 2 + (open ? 1 : 0);
        c.TextOut(f, tx, ty, text, items[i]->Enabled() ? clWindowText : clGrayText);
        if (accel >= 0) {
            int ux = c.TextExtent(f, text.substr(0, static_cast<std::size_t>(accel))).w;
            int uw = c.TextExtent(f, text.substr(static_cast<std::size_t>(accel), 1)).w;
            c.HLine(tx + ux, ty + 12, uw, clWindowText);
        }
    }
}

host::Rect Application::PopupRect() {
    if (!openMenu_) return {};
    const auto& bar = mainForm_->Menu()->Items();
    auto it = std::find(bar.begin(), bar.end(), openMenu_);
    host::Rect item = MenuBarItemRect(static_cast<std::size_t>(it - bar.begin()));
    Font f = MenuFont();
    int w = 100, h = 6;
    for (MenuItem* sub : openMenu_->Items()) {
        w = std::max(w, TextExtent(f, StripAccessMarks(sub->Caption()).text).w + 40);
        h += sub->IsSeparator() ? kPopupSeparatorHeight : kPopupItemHeight;
    }
    return {item.x, kMenuBarHeight - 1, w, h};
}

host::Rect Application::PopupItemRect(std::size_t index) {
    host::Rect p = PopupRect();
    int y = p.y + 3;
    const auto& items = openMenu_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        int h = items[i]->IsSeparator() ? kPopupSeparatorHeight : kPopupItemHeight;
        if (i == index) return {p.x + 3, y, p.w - 6, h};
        y += h;
    }
    return {};
}

void Application::PaintMenuPopup(Canvas& c) {
    host::Rect p = PopupRect();
    Font f = MenuFont();
    c.FillRect(p.x, p.y, p.w, p.h, clBtnFace);
    c.Bevel(p.x, p.y, p.w, p.h, true, 1);
    c.HLine(p.x, p.y + p.h - 1, p.w, clBlack);
    c.VLine(p.x + p.w - 1, p.y, p.h, clBlack);
    const auto& items = openMenu_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        host::Rect r = PopupItemRect(i);
        if (items[i]->IsSeparator()) {
            c.HLine(r.x + 1, r.y + 3, r.w - 2, clBtnShadow);
            c.HLine(r.x + 1, r.y + 4, r.w - 2, clBtnHighlight);
            continue;
        }
        bool hot = static_cast<int>(i) == menuHot_;
        if (hot) c.FillRect(r.x, r.y, r.w, r.h, clHighlight);
        const auto [text, accel] = StripAccessMarks(items[i]->Caption());
        int tx = r.x + 18, ty = r.y + 2;
        bool enabled = items[i]->Enabled();
        if (!enabled && !hot) c.TextOut(f, tx + 1, ty + 1, text, clBtnHighlight);
        Color col = !enabled ? clGrayText : hot ? clHighlightText : clWindowText;
        c.TextOut(f, tx, ty, text, col);
        if (accel >= 0) {
            int ux = c.TextExtent(f, text.substr(0, static_cast<std::size_t>(accel))).w;
            int uw = c.TextExtent(f, text.substr(static_cast<std::size_t>(accel), 1)).w;
            c.HLine(tx + ux, ty + 12, uw, col);
        }
    }
}

host::Rect Application::BoxRect(std::size_t index) {
    const MessageBoxState& b = boxes_[index];
    Font f = MenuFont();
    host::Size ts = TextExtent(f, b.text);
    int iconW = b.icon == BoxIcon::None ? 0 : 44;
    int w = std::max(std::max(ts.w + iconW + 40, 200), TextExtent(f, b.caption).w + 60);
    w = std::min(w, std::max(200, frame_.width));  // a long message runs out at the box's edge
    int h = 18 + std::max(ts.h, iconW ? 32 : 0) + 30 + kBoxOkHeight + 12;
    int off = static_cast<int>(index) * 16;
    return {(frame_.width - w) / 2 + off, (frame_.height - h) / 2 + off, w, h};
}

host::Rect Application::BoxOkRect(std::size_t index) {
    host::Rect r = BoxRect(index);
    return {r.x + (r.w - kBoxOkWidth) / 2, r.y + r.h - kBoxOkHeight - 10, kBoxOkWidth,
            kBoxOkHeight};
}

void Application::PaintBoxes(Canvas& c) {
    Font f = MenuFont();
    Font bold = f;
    bold.bold = true;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const MessageBoxState& b = boxes_[i];
        host::Rect r = BoxRect(i);
        c.FillRect(r.x, r.y, r.w, r.h, clBtnFace);
        c.FrameRect(r.x, r.y, r.w, r.h, clBlack);
        c.Bevel(r.x + 1, r.y + 1, r.w - 2, r.h - 2, true, 1);
        c.FillRect(r.x + 3, r.y + 3, r.w - 6, 18, clNavy);
        c.TextOut(bold, r.x + 7, r.y + 5, b.caption, clWhite);
        int tx = r.x + 16, ty = r.y + 36;
        if (b.icon != BoxIcon::None) {
            int cx = r.x + 32, cy = r.y + 52;
            Color fill = b.icon == BoxIcon::Error ? 0xFF0000 : 0x0000FF;
            for (int yy = -16; yy <= 16; ++yy) {
                for (int xx = -16; xx <= 16; ++xx) {
                    int d = xx * xx + yy * yy;
                    if (d <= 256) c.FillRect(cx + xx, cy + yy, 1, 1, d > 220 ? clBlack : fill);
                }
            }
            if (b.icon == BoxIcon::Error) {
                for (int k = -7; k <= 7; ++k) {
                    c.FillRect(cx + k - 1, cy + k, 3, 1, clWhite);
                    c.FillRect(cx + k - 1, cy - k, 3, 1, clWhite);
                }
            } else {
                c.FillRect(cx - 2, cy - 9, 4, 4, clWhite);
                c.FillRect(cx - 2, cy - 3, 4, 12, clWhite);
            }
            tx = r.x + 60;
        }
        c.Clipped({r.x, r.y, r.w - 3, r.h}).TextOut(f, tx, ty + 10, b.text, clWindowText);
        host::Rect ok = BoxOkRect(i);
        bool top = i + 1 == boxes_.size();
        c.FillRect(ok.x, ok.y, ok.w, ok.h, clBtnFace);
        c.FrameRect(ok.x, ok.y, ok.w, ok.h, clBlack);
        c.Bevel(ok.x + 1, ok.y + 1, ok.w - 2, ok.h - 2, !(top && boxOkDown_), 1);
        host::Size s = c.TextExtent(f, "OK");
        c.TextOut(f, ok.x + (ok.w - s.w) / 2, ok.y + (ok.h - s.h) / 2, "OK", clWindowText);
    }
}

}  // namespace ui
