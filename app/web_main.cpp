// vostrel in the browser: the same game on a canvas, driven by the page (web/vostrel-page.js).
// main builds the form and returns; from then on the page calls vostrel_step for each
// animation frame, timer or input event, and each call runs one step of the loop.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>

#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/web/canvas_text.h"
#include "platform/host/web/dom_keys.h"
#include "platform/host/web/web_audio_output.h"
#include "platform/host/web/web_host.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"
#include "platform/ui/message_boxes.h"

namespace {

constexpr const char* kTitle = "Vostrel";

struct Game {
    host::WebHost host;
    host::CanvasTextRenderer text;
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<TForm1> form;
    std::size_t boxesAnnounced = 0;
};

Game* game = nullptr;

void End() {
    // The audio component gives back its buffers and the device with the form.
    game->form.reset();
    game->app.reset();
    delete game;
    game = nullptr;
    host::ShowPageLine("The game has ended.", false);
}

// A message box drawn on the canvas is only pixels: its words go to the page's live status
// too, for a screen reader.
void AnnounceNewBox() {
    const auto& boxes = game->app->Boxes();
    if (boxes.size() > game->boxesAnnounced) {
        const ui::MessageBoxState& top = boxes.back();
        host::AnnounceOnPage(rtl::Cp1252ToUtf8(top.caption + ": " + top.text));
    }
    game->boxesAnnounced = boxes.size();
}

}  // namespace

extern "C" {

// One step of the loop. Returns when the page should call again, in milliseconds from now:
// 0 when an event waits, -1 when only input can wake the game, -2 once the game has ended.
EMSCRIPTEN_KEEPALIVE double vostrel_step() {
    if (!game) return -2;
    try {
        const double now = static_cast<double>(game->host.NowUs()) / 1000.0;
        if (host::WebAudioOutput* audio = host::WebAudioOutput::Current()) audio->CatchUp(now);
        game->app->RunOnce();
        if (game->app->Terminated()) {
            End();
            return -2;
        }
        AnnounceNewBox();
        if (game->host.HasEvents()) return 0;
        const std::optional<std::uint64_t> due = game->app->NextDue();
        if (!due) return -1;
        const double in =
            static_cast<double>(*due) - static_cast<double>(game->host.NowUs()) / 1000.0;
        return in > 0 ? in : 0;
    } catch (const std::exception& e) {
        // What the loop does not catch ends the desktop program too.
        const std::string message = rtl::Utf8MessageOf(e);
        delete game;
        game = nullptr;
        host::ShowPageLine(message, true);
        return -2;
    }
}

// Input from the page, in the form's pixels.
EMSCRIPTEN_KEEPALIVE void vostrel_mouse(int type, int x, int y, int button, int clicks, int shift) {
    if (!game) return;
    host::Event e;
    e.type = type == 0   ? host::Event::Type::MouseDown
             : type == 1 ? host::Event::Type::MouseUp
                         : host::Event::Type::MouseMove;
    e.x = x;
    e.y = y;
    e.button = button == 2   ? host::MouseButton::Right
               : button == 1 ? host::MouseButton::Middle
                             : host::MouseButton::Left;
    e.clicks = clicks;
    e.shift = static_cast<unsigned>(shift);
    game->host.Post(std::move(e));
}

// A key went down (down != 0) or up; key and code as the page's KeyboardEvent has them.
EMSCRIPTEN_KEEPALIVE int vostrel_key(int down, const char* key, const char* code, int shift) {
    if (!game) return 0;
    host::Event e;
    e.type = down ? host::Event::Type::KeyDown : host::Event::Type::KeyUp;
    e.key = host::VirtualKeyFromDom(key, code);
    if (e.key == 0) return 0;
    e.shift = static_cast<unsigned>(shift);
    if (down) e.text = host::CharacterFromDom(key);
    const int vk = e.key;
    game->host.Post(std::move(e));
    return vk;
}

EMSCRIPTEN_KEEPALIVE void vostrel_text(const char* utf8) {
    if (!game || !*utf8) return;
    host::Event e;
    e.type = host::Event::Type::TextInput;
    e.text = utf8;
    game->host.Post(std::move(e));
}

EMSCRIPTEN_KEEPALIVE void vostrel_viewport(int w, int h) {
    if (game) game->host.ViewportChanged({w, h});
}

EMSCRIPTEN_KEEPALIVE void vostrel_activate() {
    if (!game) return;
    host::Event e;
    e.type = host::Event::Type::Activate;
    game->host.Post(std::move(e));
}

// The page's audio asks for frames of the mix; returns where they are.
EMSCRIPTEN_KEEPALIVE const std::int16_t* vostrel_audio(int frames) {
    host::WebAudioOutput* audio = game ? host::WebAudioOutput::Current() : nullptr;
    if (!audio || frames <= 0) return nullptr;
    return audio->Fill(static_cast<std::size_t>(frames),
                       static_cast<double>(game->host.NowUs()) / 1000.0);
}

}  // extern "C"

int main() {
    game = new Game();
    std::string failure;
    try {
        ds::SetDeviceFactory(host::WebAudioDevice());
        game->app = std::make_unique<ui::Application>(game->host, game->text, rtl::ReadBmp);
        game->form = CreateForm1(*game->app);
        StartForm1(*game->form);
        game->app->Repaint();
        // The page steps the loop from here on; the runtime stays alive after main.
        return 0;
    } catch (const std::exception& e) {
        // The form or its audio could not be built, or what the start-up's own error box
        // could not show: the game does not start, and the page says why.
        failure = rtl::Utf8MessageOf(e);
    } catch (...) {
        failure = "an unknown exception";
    }
    game->form.reset();
    delete game;
    game = nullptr;
    host::ShowPageLine(std::string(kTitle) + ": " + failure, true);
    return 1;
}
