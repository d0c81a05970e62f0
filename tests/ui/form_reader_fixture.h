/*
 * Supplies the fixture that turns a text description into a live form and records what happened on
 * the way. The fixture registers the recorder class, reads the text into its form, and leaves one
 * shared log behind. The form's handlers and the recorders append to that log in call order, so a
 * test can compare the whole sequence of property sets, references, loads, clicks and
 * destructions. Failures of a read come back as message text.
 */
#pragma once
// A small world for reading descriptions: a host whose "pictures" are two bytes (width,
// height), text of 6-pixel cells, a form with a few methods, and a recording component.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/form_reader.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "tests/ui/fake_host.h"

namespace reader_test {

using Log = std::vector<std::string>;

// Pictures are two bytes: their width and height.
inline rtl::Bitmap TinyPicture(std::span<const std::uint8_t> bytes) {
    // The wrong length must throw rather than yield an empty bitmap: the error table expects this
    // very message for the one-byte Broken.bmp.
    if (bytes.size() != 2) throw rtl::Exception("Bitmap image is not valid");
    rtl::Bitmap b;
    b.width = bytes[0];
    b.height = bytes[1];
    b.bitsPerPixel = 4;
    // One entry a pixel, so the bytes {3, 2} give six white pixels.
    b.pixels.assign(static_cast<std::size_t>(b.width * b.height), 0xFFFFFF);
    return b;
}

class TestForm : public ui::Form {
  public:
    TestForm(ui::Application& app, Log& log) : ui::Form(app), log_(log) {
        // The description refers to handlers by these registered strings. The event type given
        // here matters too: DoKey is a KeyEvent, so binding it to OnClick is an error.
        RegisterMethod("DoClick", ui::NotifyEvent([this](ui::Component* sender) {
                           log_.push_back("click " + sender->Name());
                       }));
        RegisterMethod("DoKey",
                       ui::KeyEvent([this](ui::Component* sender, std::uint16_t& key, unsigned) {
                           log_.push_back("key " + sender->Name() + " " + std::to_string(key));
                       }));
        RegisterMethod("DoMouse", ui::MouseEvent([this](ui::Component* sender, int button, unsigned,
                                                        int x, int y) {
                           log_.push_back("mouse " + sender->Name() + " " + std::to_string(button) +
                                          " " + std::to_string(x) + "," + std::to_string(y));
                       }));
    }
    // Destroys the owned components while this object is still a whole TestForm. Once the base
    // destructor runs, log_ and the overrides here are gone.
    ~TestForm() override { DestroyComponents(); }
    const char* ClassName() const override { return "TTestForm"; }
    void Loaded() override {
        ui::Form::Loaded();
        log_.push_back("loaded " + Name());
    }

  private:
    Log& log_;
};

// A binary property "Data" that takes the whole stream; a sub-object "Inner" whose binary
// property "Data" reads a 4-byte header exactly; a reference "Buddy"; "Value"; and
// "FailOnLoad", which makes Loaded fail the way the audio start-up can.
class TRecorder : public ui::Component {
  public:
    // Reached through dotted names such as Inner.Value. Its "Data" asks for exactly four bytes: a
    // six-byte value leaves two unread, and a two-byte value ends in a stream read error.
    class InnerPart : public ui::Persistent {
      public:
        void DefineProperties(ui::Filer& filer) override {
            filer.DefineBinaryProperty(
                "Data",
                [this](rtl::Stream& s) {
                    header.resize(4);
                    s.ReadBuffer(header.data(), 4);
                },
                nullptr, true);
        }
        bool SetProperty(const std::string& name, const ui::PropValue& value,
                         ui::ReaderContext& context) override {
            if (name != "Value") return false;
            value_ = static_cast<int>(value.integer);
            return true;
        }
        std::vector<std::uint8_t> header;
        int value_ = 0;
    };

    TRecorder(ui::Component* owner, Log& log) : ui::Component(owner), log_(log) {}
    ~TRecorder() override { log_.push_back("destroy " + Name()); }
    const char* ClassName() const override { return "TRecorder"; }

    void DefineProperties(ui::Filer& filer) override {
        filer.DefineBinaryProperty(
            "Data",
            [this](rtl::Stream& s) {
                // The buffer is sized from the stream, so a stream that covered more than the
                // property's own bytes would show up both here and in the data.
                streamSize = s.Size();
                data.resize(static_cast<std::size_t>(s.Size()));
                s.ReadBuffer(data.data(), data.size());
            },
            nullptr, true);
    }
    ui::Persistent* GetSubObject(const std::string& name) override {
        return name == "Inner" ? &inner : ui::Component::GetSubObject(name);
    }
    bool SetProperty(const std::string& name, const ui::PropValue& value,
                     ui::ReaderContext& context) override {
        // Logged before the name is looked at, so a refused property leaves a line too. The
        // suffixes show whether the component and its owner were still loading; the owner is
        // dereferenced, so a recorder needs one.
        log_.push_back("set " + Name() + "." + name + (State().loading ? " loading" : "") +
                       (Owner()->State().loading ? " root-loading" : ""));
        if (name == "Value") {
            value_ = static_cast<int>(value.integer);
        } else if (name == "Buddy") {
            // Hands over just the name, since the target may stand further down in the
            // description. The pointer arrives later through SetReference.
            context.AddFixup(*this, "Buddy", value.text);
        } else if (name == "FailOnLoad") {
            // The comparison is exact: "True" arms the failure, while "true" would leave it off.
            failOnLoad_ = value.text == "True";
        } else {
            return ui::Component::SetProperty(name, value, context);
        }
        return true;
    }
    bool SetReference(const std::string& property, ui::Component* target) override {
        // A target of another class, such as the form itself, gives null here, and the line is
        // then logged without a Value.
        auto* other = dynamic_cast<TRecorder*>(target);
        log_.push_back("buddy " + Name() + " -> " + target->Name() +
                       (other ? " (Value " + std::to_string(other->value_) + ")" : ""));
        buddy = target;
        return property == "Buddy";
    }
    void Loaded() override {
        ui::Component::Loaded();
        // Logged before the throw, so a failing component still shows that its Loaded was entered.
        log_.push_back("loaded " + Name());
        if (failOnLoad_) throw rtl::Exception("Failed to Create DirectSound");
    }

    InnerPart inner;
    std::vector<std::uint8_t> data;
    // Stays -1 until "Data" is read, which tells an unread property from an empty one.
    std::int64_t streamSize = -1;
    ui::Component* buddy = nullptr;

  private:
    Log& log_;
    int value_ = 0;
    bool failOnLoad_ = false;
};

class ReaderTest : public testing::Test {
  protected:
    ReaderTest() {
        ui::RegisterStandardClasses(registry);
        // The factory uses the fixture's log, so components made from this registry must not
        // outlive the fixture.
        registry.Register("TRecorder", [this](ui::Component* owner) {
            return std::make_unique<TRecorder>(owner, log);
        });
    }

    void Read(std::string_view text) { ui::ReadForm(*form, text, registry); }

    // The message of the read error that reading raises, or "" when it reads.
    std::string ReadError(std::string_view text) {
        try {
            Read(text);
        } catch (const rtl::EReadError& e) {
            // Takes read errors alone; an exception of another kind, such as one thrown by a
            // component's Loaded, passes on to the test.
            return e.Message();
        }
        return "";
    }

    template <class T>
    T* Get(const std::string& name) {
        // A missing name or a wrong class marks the test failed but still returns null, so a
        // caller that dereferences the result stops there.
        ui::Component* c = form->FindComponent(name);
        EXPECT_NE(c, nullptr) << name;
        auto* t = dynamic_cast<T*>(c);
        EXPECT_NE(t, nullptr) << name << " is a " << (c ? c->ClassName() : "nothing");
        return t;
    }

    // The order of these members matters. The application is built from host and text, and the
    // form from the application and log. Destruction runs the other way, so the recorders that die
    // with the form still find a live log to write to.
    Log log;
    FakeHost host;
    FixedText text;
    ui::Application app{host, text, TinyPicture};
    std::unique_ptr<TestForm> form = std::make_unique<TestForm>(app, log);
    ui::ClassRegistry registry;
};

}  // namespace reader_test
