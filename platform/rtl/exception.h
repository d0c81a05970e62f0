#pragma once
// The run-time library's exception classes. Every failure the program raises is one of
// these, carrying its fixed English message.
#include <exception>
#include <new>
#include <string>

#include "platform/rtl/code_page.h"

namespace rtl {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* ClassName() const { return "Exception"; }

  private:
    std::string message_;
};

// String-to-number conversion failures ("'x' is not a valid integer value").
class EConvertError : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EConvertError"; }
};

// File-system failures, with the platform's error code.
class EInOutError : public Exception {
  public:
    EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
    int ErrorCode() const { return code_; }
    const char* ClassName() const override { return "EInOutError"; }

  private:
    int code_;
};

// A stream that ends early ("Stream read error") or a file that cannot be opened.
class EStreamError : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EStreamError"; }
};

// A failure while the form description is read; names the component and property.
class EReadError : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EReadError"; }
};

// Assigning between persistent objects of unrelated classes.
class EConvertAssign : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EConvertError"; }
};

// The silent exception: it ends what was being done without an error box (a save given up
// because the program is ending).
class EAbort : public Exception {
  public:
    EAbort() : Exception("Operation aborted") {}
    const char* ClassName() const override { return "EAbort"; }
};

// The platform's text for memory that could not be had: a table line as long as a huge file,
// say.
inline constexpr const char* kOutOfMemoryText = "Out of memory";

// What an exception says, as the platform shows it (code page 1252): the program's own message
// whole (NUL bytes included, which what() would end at), kOutOfMemoryText for memory that
// could not be had, and what() for anything else.
inline std::string MessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return kOutOfMemoryText;
    return e.what();
}

// The same in UTF-8, for the terminal, the error box and the page.
inline std::string Utf8MessageOf(const std::exception& e) { return Cp1252ToUtf8(MessageOf(e)); }

}  // namespace rtl
