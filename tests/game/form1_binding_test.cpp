// The form's binding of its controls by name, without the description.
#include <gtest/gtest.h>

#include <memory>

#include "game/Form1.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/headless/headless_host.h"
#include "platform/rtl/exception.h"
#include "tests/support/bmp.h"

namespace {

// Calls BindComponents on a form that holds no controls, or one added by hand, and compares the
// message of the exception it throws. BindFailure turns the throw into a string, so a bind that
// succeeds gives "" and fails the comparison.
class Binding : public testing::Test {
  protected:
    // Declaration order is construction order: app_ is built from host_ and text_, and form_ from
    // app_.
    host::HeadlessHost host_;
    host::TtfTextRenderer text_;
    ui::Application app_{host_, text_, host::DecodeBmp};
    TForm1 form_{app_};

    std::string BindFailure() {
        try {
            form_.BindComponents();
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return "";
    }
};

TEST_F(Binding, NamesTheFirstMissingControl) {
    EXPECT_EQ(BindFailure(), "Form1 has no component SubLeft");
    auto* image = form_.Own(std::make_unique<ui::Image>(&form_));
    image->SetName("SubLeft");
    EXPECT_EQ(BindFailure(), "Form1 has no component SubRight");
}

TEST_F(Binding, NamesAControlOfTheWrongClass) {
    auto* label = form_.Own(std::make_unique<ui::Label>(&form_));
    label->SetName("SubLeft");
    EXPECT_EQ(BindFailure(), "Component SubLeft of Form1 is a TLabel, not a ui::Image");
}

}  // namespace
