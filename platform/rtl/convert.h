#pragma once
// Conversions between 32-bit integers and their text, as the platform does them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Accepts optional leading spaces, then either an optional "+" or "-" and decimal digits whose
// value fits a signed 32-bit integer, or "$" and one to eight hexadecimal digits (either case)
// taken as a 32-bit pattern ("$FFFFFFFF" is -1). Nothing may follow the digits; the empty text,
// a sign before "$" and anything else are rejected.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, but a rejected text throws EConvertError("'<text>' is not a valid integer
// value") with the text copied in as it stands (as QuotedPart gives it).
std::int32_t StrToInt(std::string_view text);

// How much of an offending text a message quotes: a line may be as long as its file, and a
// message is copied and drawn whole.
inline constexpr std::size_t kQuotedMax = 1024;
// The text as it stands, NUL bytes and all, up to kQuotedMax bytes; a longer one is cut there
// and "..." added.
std::string QuotedPart(std::string_view text);

// Decimal digits, with a leading "-" for a negative value; no spaces, no leading zeros.
std::string IntToStr(std::int32_t value);

}  // namespace rtl
