/*
 * Turns text into signed 32-bit integers and back, whatever the locale. The parser answers a
 * rejected text with an empty optional; the throwing form builds on it and quotes the text, cut if
 * long, in its message.
 */
#include "platform/rtl/convert.h"

#include <charconv>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"

namespace rtl {

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return std::nullopt;

    if (text[i] == '$') {
        std::string_view digits = text.substr(i + 1);
        // Eight digits are 32 bits, so the shifts below lose nothing.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        std::uint32_t pattern = 0;
        for (char c : digits) {
            int d = HexDigitValue(c);
            if (d < 0) return std::nullopt;
            pattern = pattern << 4 | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(pattern);
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view digits = text.substr(i);
    if (digits.empty()) return std::nullopt;
    // The magnitude is gathered in 64 bits and checked per digit, so any run of digits
    // (leading zeros included) is judged by its value alone.
    std::int64_t magnitude = 0;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Stopping at the first excess keeps the next multiplication far from overflowing 64 bits.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text)) return *value;
    std::string message = "'";
    // Appended as a string with its length, so NUL bytes in the text stay in the message.
    message.append(QuotedPart(text));
    message += "' is not a valid integer value";
    throw EConvertError(std::move(message));
}

std::string QuotedPart(std::string_view text) {
    if (text.size() <= kQuotedMax) return std::string(text);
    std::string part(text.substr(0, kQuotedMax));
    part += "...";
    return part;
}

std::string IntToStr(std::int32_t value) {
    // The longest result, "-2147483648", is 11 characters; to_chars adds no terminator, so the end
    // comes from result.ptr.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace rtl
