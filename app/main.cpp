// vostrel: the game in its real window, with its real sound.
#include <exception>
#include <memory>
#include <string>

#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/bmp.h"
#include "platform/host/fatal.h"
#include "platform/host/sdl_audio_output.h"
#include "platform/host/sdl_host.h"
#include "platform/host/text_renderer.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"

namespace {

constexpr const char* kTitle = "Vostrel";

std::string MessageOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const rtl::Exception*>(&e))
        return ui::Cp1252ToUtf8(r->Message());
    return e.what();
}

}  // namespace

int main() {
    std::unique_ptr<host::SdlHost> host;
    host::TtfTextRenderer text;
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<TForm1> form;
    try {
        host = std::make_unique<host::SdlHost>();
        ds::SetDeviceFactory(host::SdlAudioDevice());
        app = std::make_unique<ui::Application>(*host, text, host::DecodeBmp);
        form = CreateForm1(*app);
    } catch (const std::exception& e) {
        // The form or its audio could not be built: the program does not start.
        form.reset();
        host::ShowFatalError(kTitle, MessageOf(e));
        return 1;
    }

    StartForm1(*form);
    app->Run();
    // The audio component gives back its buffers and the device with the form.
    form.reset();
    return 0;
}
