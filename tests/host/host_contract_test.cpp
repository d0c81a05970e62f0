// One contract, every host: the same cases run against the headless host (events posted as a
// script posts them) and the SDL host in a real X server (input from the X test extension
// through xdotool, the close request a window manager sends). A host that answers
// differently from the others fails here.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/desktop/sdl_host.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/headless/headless_host.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "tests/host/x_close_request.h"
#include "tests/support/bmp.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;

// What a player or the system does to the window, each host in its own way. Points are in
// window coordinates.
class Driver {
  public:
    virtual ~Driver() = default;
    virtual host::Host& Host() = 0;
    // Called once the window is shown.
    virtual void WindowShown() {}
    // Keys typed on the keyboard: their text, where text input takes it.
    virtual void Type(const std::string& utf8) = 0;
    virtual void Resize(int w, int h) = 0;
    // A left click at the point, which may lie outside the window.
    virtual void Click(int x, int y) = 0;
    // The window manager's close button.
    virtual void Close() = 0;
    // SIGTERM.
    virtual void Terminate() = 0;
    // Whether the host now takes text input (an input method, an on-screen keyboard).
    virtual bool TextInputOn() = 0;
    // Lets what was done reach the application, through its own loop.
    virtual void Settle(ui::Application& app) = 0;
};

class HeadlessDriver : public Driver {
  public:
    host::Host& Host() override { return host_; }
    void Type(const std::string& utf8) override {
        host::Event e;
        e.type = host::Event::Type::TextInput;
        e.text = utf8;
        host_.Post(e);
    }
    void Resize(int w, int h) override { host_.ResizeWindow({w, h}); }
    void Click(int x, int y) override {
        host::Event e;
        e.x = x;
        e.y = y;
        e.type = host::Event::Type::MouseDown;
        host_.Post(e);
        e.type = host::Event::Type::MouseUp;
        host_.Post(e);
    }
    bool TextInputOn() override { return host_.TextInputOn(); }
    void Close() override { Quit(); }
    void Terminate() override { Quit(); }
    void Settle(ui::Application& app) override {
        while (host_.PendingEvents() > 0 && !app.Terminated()) app.RunOnce();
    }

  private:
    void Quit() {
        host::Event e;
        e.type = host::Event::Type::Quit;
        host_.Post(e);
    }
    host::HeadlessHost host_{{1024, 768}};  // the screen, as large as the X server's
};

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

class SdlDriver : public Driver {
  public:
    explicit SdlDriver(const std::string& title) : title_(title) {}
    host::Host& Host() override { return host_; }
    void WindowShown() override {
        for (int i = 0; i < 100 && !window_; ++i) {
            window_ = std::strtoul(
                Shell("xdotool search --name '^" + title_ + "$' 2>/dev/null | head -1").c_str(),
                nullptr, 10);
            if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(window_, 0u) << "the window did not appear";
        // A bare X server has no window manager to place the window: it is where X put it.
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + Id());
        int x = 0, y = 0;
        if (const auto at = geometry.find("X="); at != std::string::npos)
            x = std::atoi(geometry.c_str() + at + 2);
        if (const auto at = geometry.find("Y="); at != std::string::npos)
            y = std::atoi(geometry.c_str() + at + 2);
        origin_ = {x, y};
        Shell("xdotool windowfocus --sync " + Id() + " 2>/dev/null");
    }
    void Type(const std::string& utf8) override { Shell("xdotool type --delay 20 '" + utf8 + "'"); }
    void Resize(int w, int h) override {
        Shell("xdotool windowsize " + Id() + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void Click(int x, int y) override {
        Shell("xdotool mousemove " + std::to_string(origin_.first + x) + " " +
              std::to_string(origin_.second + y) + " click 1");
    }
    void Close() override { ASSERT_TRUE(SendCloseRequest(window_)); }
    bool TextInputOn() override { return SDL_IsTextInputActive() == SDL_TRUE; }
    void Terminate() override { std::raise(SIGTERM); }
    void Settle(ui::Application& app) override {
        // Real input takes a moment to come round through the X server: the loop runs until
        // nothing has come for a while.
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        host_.lastEvent = start;
        while (!app.Terminated() &&
               Clock::now() - host_.lastEvent < std::chrono::milliseconds(300) &&
               Clock::now() - start < std::chrono::seconds(5))
            app.RunOnce();
    }

  private:
    std::string Id() const { return std::to_string(window_); }
    std::string title_;
    // Notes when the last event came.
    struct NotingHost : host::SdlHost {
        std::chrono::steady_clock::time_point lastEvent;
        std::optional<host::Event> WaitEvent(std::optional<std::uint64_t> deadlineMs) override {
            std::optional<host::Event> e = SdlHost::WaitEvent(deadlineMs);
            if (e) lastEvent = std::chrono::steady_clock::now();
            return e;
        }
    };
    NotingHost host_;
    unsigned long window_ = 0;
    std::pair<int, int> origin_;
};

// A small form: an edit box and a button; a timer keeps the loop waking up.
struct Scene {
    std::unique_ptr<Driver> driver;
    host::TtfTextRenderer text;
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<ui::Form> form;
    ui::Edit* edit = nullptr;
    ui::Button* button = nullptr;
    int resizes = 0;
    int presses = 0;

    explicit Scene(std::unique_ptr<Driver> d, const std::string& title) : driver(std::move(d)) {
        app = std::make_unique<ui::Application>(driver->Host(), text, host::DecodeBmp);
        app->SetTitle(title);
        form = std::make_unique<ui::Form>(*app);
        form->SetBounds(0, 0, kWidth, kHeight);
        edit = form->Own(std::make_unique<ui::Edit>(form.get()));
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 120, 21);
        button = form->Own(std::make_unique<ui::Button>(form.get()));
        button->SetParent(form.get());
        button->SetBounds(10, 50, 75, 25);
        auto* timer = form->Own(std::make_unique<ui::Timer>(form.get()));
        timer->SetInterval(10);
        timer->SetEnabled(true);
        form->OnResize = [this](ui::Component*) { ++resizes; };
        for (ui::Control* c : {static_cast<ui::Control*>(form.get()),
                               static_cast<ui::Control*>(edit), static_cast<ui::Control*>(button)})
            c->OnMouseDown = [this](ui::Component*, int, unsigned, int, int) { ++presses; };
        app->Start(*form);
        driver->Settle(*app);  // the window shows with its first frame
        driver->WindowShown();
        driver->Settle(*app);
        resizes = 0;
        presses = 0;
    }
    ~Scene() {
        form.reset();
        app.reset();
    }
};

struct Case {
    const char* name;
    std::function<void(Scene&)> run;
};

const Case kCases[] = {
    {"TextReachesTheEditBoxOnlyWhileItHasTheFocus",
     [](Scene& s) {
         EXPECT_FALSE(s.driver->TextInputOn());
         s.driver->Type("a");  // nothing focused: text input is off
         s.driver->Settle(*s.app);
         s.edit->SetFocus();
         EXPECT_TRUE(s.driver->TextInputOn());
         s.driver->Type("bc");
         s.driver->Settle(*s.app);
         s.button->SetFocus();
         EXPECT_FALSE(s.driver->TextInputOn());
         s.driver->Type("d");
         s.driver->Settle(*s.app);
         s.edit->SetFocus();
         s.edit->SetEnabled(false);  // a disabled edit box takes no text either
         EXPECT_FALSE(s.driver->TextInputOn());
         s.driver->Type("e");
         s.driver->Settle(*s.app);
         EXPECT_EQ(s.edit->Text(), "bc");
     }},
    {"ASizeChangeReachesTheForm",
     [](Scene& s) {
         s.driver->Resize(400, 260);
         s.driver->Settle(*s.app);
         EXPECT_GE(s.resizes, 1);
         EXPECT_EQ(s.form->Width(), 400);
         EXPECT_EQ(s.form->Height(), 260);
         s.driver->Resize(kWidth, kHeight);
         s.driver->Settle(*s.app);
         EXPECT_EQ(s.form->Width(), kWidth);
     }},
    {"AMaximizeGivesTheFormTheSizeTheWindowThenHas",
     [](Scene& s) {
         s.form->SetWindowState(ui::WindowState::Maximized);
         const int w = s.form->Width(), h = s.form->Height();
         EXPECT_GE(w, kWidth);
         EXPECT_GE(h, kHeight);
         EXPECT_EQ(s.resizes, 1);
         // The window's own notice of its new size changes nothing more.
         s.driver->Settle(*s.app);
         EXPECT_EQ(s.form->Width(), w);
         EXPECT_EQ(s.form->Height(), h);
         EXPECT_EQ(s.resizes, 1);
     }},
    {"APressInsideReachesTheControlThere",
     [](Scene& s) {
         s.driver->Click(20, 60);
         s.driver->Settle(*s.app);
         EXPECT_EQ(s.presses, 1);
         EXPECT_EQ(s.form->ActiveControl(), s.button);
     }},
    {"APressEndsAWaitLongBeforeItsDeadline",
     [](Scene& s) {
         host::Host& h = s.driver->Host();
         const std::uint64_t begun = h.NowMs();
         s.driver->Click(20, 60);
         std::optional<host::Event> e;
         do {
             e = h.WaitEvent(h.NowMs() + 4000);
         } while (e && e->type != host::Event::Type::MouseDown);
         ASSERT_TRUE(e) << "the wait ran to its deadline";
         EXPECT_LT(h.NowMs() - begun, 3000u);
         EXPECT_EQ(e->x, 20);
         EXPECT_EQ(e->y, 60);
     }},
    {"APressOutsideTheClientAreaReachesNothing",
     [](Scene& s) {
         s.driver->Click(kWidth + 40, 60);
         s.driver->Click(20, kHeight + 40);
         s.driver->Settle(*s.app);
         EXPECT_EQ(s.presses, 0);
         EXPECT_EQ(s.form->ActiveControl(), nullptr);
     }},
    {"ClosingTheWindowDuringAModalBoxEndsTheProgram",
     [](Scene& s) {
         s.app->MessageBox("Failed to Create DirectSound", "Vostrel", ui::BoxIcon::Error);
         s.driver->Close();
         s.driver->Settle(*s.app);
         EXPECT_TRUE(s.app->Terminated());
     }},
    {"SigtermDuringAModalBoxEndsTheProgram",
     [](Scene& s) {
         s.app->MessageBox("Failed to Create DirectSound", "Vostrel", ui::BoxIcon::Error);
         s.driver->Terminate();
         s.driver->Settle(*s.app);
         EXPECT_TRUE(s.app->Terminated());
     }},
};

enum class HostKind { Headless, Sdl };

class HostContract : public ::testing::TestWithParam<std::tuple<HostKind, std::size_t>> {};

TEST_P(HostContract, Holds) {
    const auto [kind, index] = GetParam();
    const Case& c = kCases[index];
    std::unique_ptr<Driver> driver;
    const std::string title = std::string("Contract ") + c.name;
    if (kind == HostKind::Sdl) {
        if (!std::getenv("DISPLAY") || Shell("command -v xdotool").empty())
            GTEST_SKIP() << "no X server or no xdotool";
        driver = std::make_unique<SdlDriver>(title);
    } else {
        driver = std::make_unique<HeadlessDriver>();
    }
    Scene scene(std::move(driver), title);
    if (HasFatalFailure()) return;
    c.run(scene);
}

INSTANTIATE_TEST_SUITE_P(EveryHost, HostContract,
                         ::testing::Combine(::testing::Values(HostKind::Headless, HostKind::Sdl),
                                            ::testing::Range<std::size_t>(0, std::size(kCases))),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == HostKind::Sdl
                                                    ? "Sdl_"
                                                    : "Headless_") +
                                    kCases[std::get<1>(info.param)].name;
                         });

}  // namespace
