// Any bytes as a form description, read into a form with the platform's own classes. The only
// failure that may come out is the reader's read error; anything else (another exception, a
// crash, a leak) is a fault.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/host/host.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/form_reader.h"

namespace rtl {
// Every picture resource exists; the host below makes a small picture of any bytes.
std::span<const std::uint8_t> FindResource(std::string_view name) {
    static const std::uint8_t bytes[] = {0};
    if (name.ends_with(".bmp")) return bytes;
    return {};
}
}  // namespace rtl

namespace {

class Cells : public host::TextRenderer {
  public:
    host::Size Measure(const host::FontSpec& font, const std::string& utf8) override {
        return {static_cast<int>(utf8.size()) * 6, font.pixelHeight + 2};
    }
    host::TextMask Render(const host::FontSpec&, const std::string&) override { return {}; }
};

class QuietHost : public host::Host {
  public:
    std::uint64_t NowMs() override { return 0; }
    std::optional<host::Event> WaitEvent(std::optional<std::uint64_t>) override { return {}; }
    void ShowWindow(const std::string&, const host::Size&, const host::Bitmap*) override {}
    host::Size Maximize() override { return {640, 480}; }
    host::Size ScreenSize() override { return {640, 480}; }
    void Present(std::span<const std::uint32_t>, const host::Size&,
                 std::span<const host::Rect>) override {}
    void SetCursor(host::CursorShape) override {}
    void StartTextInput() override {}
    void StopTextInput() override {}
    host::Bitmap DecodeBmp(std::span<const std::uint8_t>) override {
        return {2, 3, 4, std::vector<std::uint32_t>(6, 0xFFFFFF)};
    }
    host::TextRenderer& Text() override { return text_; }

  private:
    Cells text_;
};

// A window whose size is only numbers: a description may ask for any size, and the frame it
// would otherwise allocate is not what is being tested here.
class FuzzForm : public ui::Form {
  public:
    using ui::Form::Form;
    const char* ClassName() const override { return "TForm1"; }
    void SetBounds(int left, int top, int width, int height) override {
        ui::WinControl::SetBounds(left, top, width, height);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ui::ClassRegistry* registry = [] {
        auto* r = new ui::ClassRegistry;
        ui::RegisterStandardClasses(*r);
        return r;
    }();
    QuietHost host;
    ui::Application app(host);
    FuzzForm form(app);
    try {
        ui::ReadForm(form, std::string_view(reinterpret_cast<const char*>(data), size), *registry);
    } catch (const rtl::EReadError&) {
    }
    return 0;
}
