#include "app/error_box.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>

#include "platform/host/desktop/sdl_host.h"
#include "platform/rtl/code_page.h"
#include "platform/ui/app_services.h"
#include "platform/ui/graphics.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/text_renderer.h"

namespace {

// What the box asks of the application, with no application around it: a frame of its own.
class BoxWindow : public ui::AppServices {
  public:
    explicit BoxWindow(ui::TextRenderer& text) : text_(text) {}
    ui::Form* MainForm() const override { return nullptr; }
    bool Terminated() const override { return false; }
    void Terminate() override {}
    ui::Size FrameSize() const override { return size_; }
    void InvalidateRect(const ui::Rect&) override { dirty_ = true; }
    void InvalidateAll() override { dirty_ = true; }
    ui::Size TextExtent(const ui::Font& font, const std::string& text) override {
        return ui::TextExtent(&text_, font, text);
    }
    void Guard(const std::function<void()>& fn) override { fn(); }
    void ShowException(const std::exception&) override {}

    ui::Size size_{1600, 1200};  // room enough to measure the box in
    bool dirty_ = true;

  private:
    ui::TextRenderer& text_;
};

void ShowBox(const std::string& title, const std::string& text, host::SdlHost& host,
             ui::TextRenderer& renderer) {
    BoxWindow window(renderer);
    ui::MessageBoxStack boxes(window);
    boxes.Push({rtl::Utf8ToCp1252(text), title, ui::BoxIcon::Error});
    // The window is the box: as large as it is drawn, the box at its corner.
    const ui::Rect r = boxes.BoxRect(0);
    window.size_ = {r.w, r.h};
    ui::Framebuffer frame;
    frame.Resize(r.w, r.h);
    host.ShowWindow(title, window.size_, nullptr);
    const ui::Rect all{0, 0, r.w, r.h};
    while (boxes.Open()) {
        if (window.dirty_) {
            ui::Canvas c(frame, &renderer, 0, 0, all);
            boxes.Paint(c);
            host.Present(frame.pixels, window.size_, std::span(&all, 1));
            window.dirty_ = false;
        }
        const std::optional<host::Event> e = host.WaitEvent(std::nullopt);
        if (!e) continue;
        switch (e->type) {
            case host::Event::Type::KeyDown:
                boxes.KeyDown(*e);
                break;
            case host::Event::Type::MouseDown:
                boxes.MouseDown(*e);
                window.dirty_ = true;  // OK drawn pressed
                break;
            case host::Event::Type::MouseUp:
                boxes.MouseUp(*e);
                window.dirty_ = true;
                break;
            case host::Event::Type::Expose:
            case host::Event::Type::Resize:
                window.dirty_ = true;
                break;
            case host::Event::Type::Quit:
                return;
            default:
                break;
        }
    }
}

}  // namespace

void ShowStartupError(const std::string& title, const std::string& text, host::SdlHost* host,
                      ui::TextRenderer& renderer) {
    // Standard error names the program as a command does, whatever the box's title.
    std::fprintf(stderr, "vostrel: %s\n", text.c_str());
    std::fflush(stderr);
    if (!host) return;
    try {
        ShowBox(title, text, *host, renderer);
    } catch (const std::exception&) {
        // Standard error has it already.
    }
}
