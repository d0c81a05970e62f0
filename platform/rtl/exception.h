#pragma once
// The run-time library's exception classes. Every failure the program raises is one of
// these, carrying its fixed English message.
#include <exception>
#include <string>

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

}  // namespace rtl
