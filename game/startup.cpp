// The classes of the form description, reading the description into the form, and the
// program's start-up around it.
#include <memory>
#include <string_view>

#include "game/Form1.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/resources.h"
#include "platform/ui/form_reader.h"
#include "sound/form_classes.h"

void RegisterForm1Classes(ui::ClassRegistry& registry) {
    ui::RegisterStandardClasses(registry);
// The sound header's list expands this for its entries; #name turns an entry's name into the
// string its class is registered under.
#define VOSTREL_REGISTER(name, type) registry.Register<type>(#name);
    VOSTREL_SOUND_FORM_CLASSES(VOSTREL_REGISTER)
#undef VOSTREL_REGISTER
}

void LoadForm1(TForm1& form) {
    std::span<const std::uint8_t> bytes = rtl::FindResource("Form1.dfm");
    if (bytes.empty()) throw rtl::EReadError("Resource Form1.dfm not found");
    ui::ClassRegistry registry;
    RegisterForm1Classes(registry);
    // The view carries an explicit size, so a zero byte in the resource does not cut the
    // description short.
    ui::ReadForm(form, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 registry);
}

std::unique_ptr<TForm1> CreateForm1(ui::Application& app) {
    app.SetTitle("Vostrel");
    auto form = std::make_unique<TForm1>(app);
    // If this throws, as on a missing resource, the unique_ptr destroys the form and the caller
    // gets none.
    LoadForm1(*form);
    form->BindComponents();
    return form;
}

void StartForm1(TForm1& form) {
    form.App().Guard([&] {
        // The handler is optional; when set, it runs before the application starts the form.
        if (form.OnCreate) form.OnCreate(&form);
    });
    form.App().Start(form);
}
