#pragma once
// The run-time library's I/O errors in a test: the code and the message one action throws.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/exception.h"

namespace testing_support {

inline void ExpectInOutError(int code, const std::string& text,
                             const std::function<void()>& action) {
    try {
        action();
        FAIL() << "no error, expected " << text;
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), code);
        EXPECT_EQ(e.Message(), text);
    }
}

}  // namespace testing_support
