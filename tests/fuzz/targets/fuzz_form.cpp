// Any bytes as a form description: parsed on its own, then read into a form with the
// platform's classes and the two sound components. The only failures that may come out are
// the run-time library's exceptions (the reader's read error, or what a component's Loaded
// raises); anything else (another exception, a crash, a leak) is a fault. The parser and the
// reader must also agree on whether the text is well formed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/dsound/device.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/form_reader.h"
#include "platform/ui/reader/dfm_parser.h"
#include "sound/KitSnd.h"
#include "sound/kitslib.h"
#include "tests/ui/fake_host.h"

namespace rtl {
// Every picture resource exists; the host below makes a small picture of any bytes.
std::span<const std::uint8_t> FindResource(std::string_view name) {
    static const std::uint8_t bytes[] = {0};
    if (name.ends_with(".bmp")) return bytes;
    return {};
}
}  // namespace rtl

namespace {

class QuietHost : public FakeHost {
  public:
    QuietHost() { screen = {640, 480}; }
};

rtl::Bitmap SmallPicture(std::span<const std::uint8_t>) {
    return {2, 3, 4, std::vector<std::uint32_t>(6, 0xFFFFFF)};
}

// A window whose size is only numbers: a description may ask for any size, and the frame it
// would otherwise allocate is not what is being tested here. It has a few handlers of each
// kind under the game's names, so that events bind as well as fail to.
class FuzzForm : public ui::Form {
  public:
    explicit FuzzForm(ui::Application& app) : ui::Form(app) {
        for (const char* name :
             {"FormCreate", "FormActivate", "FormResize", "ManClick", "New1Click", "Game1Click",
              "Quit1Click", "SubClick", "Sub2Click", "PanelWaterClick", "Image1Click",
              "Panel7Click", "OKClick", "TimerBoatTimer", "TimerSubTimer", "HighTextExit"})
            RegisterMethod(name, ui::NotifyEvent([](ui::Component*) {}));
        for (const char* name : {"FormKeyUp", "HighTextKeyUp"})
            RegisterMethod(name, ui::KeyEvent([](ui::Component*, std::uint16_t&, unsigned) {}));
        RegisterMethod("CloudMouseDown",
                       ui::MouseEvent([](ui::Component*, int, unsigned, int, int) {}));
    }
    const char* ClassName() const override { return "TForm1"; }
    void SetBounds(int left, int top, int width, int height) override {
        ui::WinControl::SetBounds(left, top, width, height);
    }
};

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "fuzz_form: %s\n", what);
    std::abort();
}

const ui::ClassRegistry& Registry() {
    static const ui::ClassRegistry* registry = [] {
        // The audio component opens its device while the form loads: a silent one.
        ds::SetDeviceFactory(ds::SilentDevice());
        auto* r = new ui::ClassRegistry;
        ui::RegisterStandardClasses(*r);
        r->Register<TKitAudio>("TKitAudio");
        r->Register<TKitSoundLib>("TKitSoundLib");
        return r;
    }();
    return *registry;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool wellFormed = true;
    try {
        ui::ParseDfm(text);
    } catch (const ui::DfmSyntaxError&) {
        wellFormed = false;
    }

    const ui::ClassRegistry& registry = Registry();
    QuietHost host;
    FixedText cells;
    ui::Application app(host, cells, SmallPicture);
    FuzzForm form(app);
    try {
        ui::ReadForm(form, text, registry);
    } catch (const ui::DfmSyntaxError&) {
        if (wellFormed) Fault("the reader finds a syntax fault that the parser does not");
        return 0;
    } catch (const rtl::Exception&) {
    }
    if (!wellFormed) Fault("the reader takes a text that the parser rejects");
    return 0;
}
