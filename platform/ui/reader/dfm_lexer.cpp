/*
 * Cuts the text of a form description into tokens, one for each call of Next, with the position
 * and the line number as the only things that change between calls. Next skips blanks, judges the
 * token by its first character and hands numbers, strings and binary blocks to a helper, which
 * starts on that character and leaves the position just past the token. Tokens hold copies of what
 * they need from the text. A fault is thrown as a DfmSyntaxError with its line, and nothing here
 * looks for a place to resume after one.
 */
#include "platform/ui/reader/dfm_lexer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/rtl/ascii.h"

namespace ui {

namespace {

// Plain ASCII ranges, so a code page byte of 128 or more can't be part of a name and is accepted
// only inside quotes or a raw binary block.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentPart(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// rtl::HexDigitValue by table, for the long binary blocks.
constexpr auto kHex = [] {
    std::array<signed char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<signed char>(rtl::HexDigitValue(static_cast<char>(c)));
    return t;
}();
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names a character for a message: printable ASCII in quotes, anything else by its code, so a tab
// reads #9. Going through unsigned char keeps high bytes positive: 0xE9 reads #233.
std::string Shown(char c) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) return std::string("'") + c + "'";
    return "#" + std::to_string(b);
}

}  // namespace

// The full message goes to the base class, while the bare reason and the line are kept apart for
// callers that want to word it themselves.
DfmSyntaxError::DfmSyntaxError(int line, const std::string& what)
    : rtl::EReadError("Error reading form (line " + std::to_string(line) + "): " + what),
      line_(line),
      what_(what) {}

// Past the end this gives a zero character, which is no digit, letter or symbol, so the scanning
// loops stop there without a bounds check of their own. A zero byte in the text looks the same, so
// code that must tell the two apart compares pos_ with the size.
char DfmLexer::Peek(std::size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

void DfmLexer::SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }
}

DfmToken DfmLexer::Next() {
    SkipBlanks();
    DfmToken token;
    token.line = line_;
    // The token is still of its default kind, End, and the position stays put, so further calls
    // give End again.
    if (pos_ >= text_.size()) return token;
    char c = text_[pos_];
    if (IsIdentStart(c)) {
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsIdentPart(text_[pos_])) ++pos_;
        token.kind = DfmTokenKind::Identifier;
        token.text = std::string(text_.substr(start, pos_ - start));
        return token;
    }
    // A minus sign with no digit right after it starts no token: "- 8" ends in the "Unexpected
    // character" error below.
    if (IsDigit(c) || c == '$' || (c == '-' && IsDigit(Peek(1)))) return LexNumber();
    if (c == '\'' || c == '#') return LexString();
    if (c == '{') return LexBinary();
    switch (c) {
        case '=':
        case ':':
        case '.':
        case ',':
        case '+':
        case '[':
        case ']':
        case '(':
        case ')':
        case '<':
        case '>':
            ++pos_;
            token.kind = DfmTokenKind::Symbol;
            token.symbol = c;
            return token;
        default:
            throw DfmSyntaxError(line_, "Unexpected character " + Shown(c));
    }
}

DfmToken DfmLexer::LexNumber() {
    DfmToken token;
    token.line = line_;
    token.kind = DfmTokenKind::Integer;
    std::size_t start = pos_;
    if (Peek() == '$') {
        ++pos_;
        std::uint64_t value = 0;
        int digits = 0;
        while (rtl::HexDigitValue(Peek()) >= 0) {
            // Sixteen hex digits fill 64 bits. The count is checked before the multiplication, so
            // no digit is shifted out; leading zeros count too.
            if (++digits > 16) throw DfmSyntaxError(line_, "Integer out of range");
            value = value * 16 + static_cast<std::uint64_t>(rtl::HexDigitValue(Peek()));
            ++pos_;
        }
        if (digits == 0) throw DfmSyntaxError(line_, "Invalid number");
        // Kept as the unsigned pattern: a system colour is written $FF0000nn.
        token.integer = static_cast<std::int64_t>(value);
    } else {
        bool negative = Peek() == '-';
        if (negative) ++pos_;
        while (IsDigit(Peek())) ++pos_;
        bool isFloat = false;
        if (Peek() == '.' && IsDigit(Peek(1))) {
            isFloat = true;
            ++pos_;
            while (IsDigit(Peek())) ++pos_;
        }
        // An exponent counts only if a digit follows, directly or after a sign. Otherwise the "e"
        // is left in place and the check at the end rejects the number.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            isFloat = true;
            // Skips the "e" and the character after it, which the condition has shown to be a sign
            // or a digit: "e+" of 1e+5, or "e5" of 1e5.
            pos_ += 2;
            while (IsDigit(Peek())) ++pos_;
        }
        std::string literal(text_.substr(start, pos_ - start));
        if (isFloat) {
            token.kind = DfmTokenKind::Float;
            token.real = std::strtod(literal.c_str(), nullptr);
            if (!std::isfinite(token.real)) throw DfmSyntaxError(line_, "Number out of range");
        } else {
            std::uint64_t magnitude = 0;
            // The negative range reaches one further than the positive, so the limit is 2^63 with
            // a minus sign and 2^63 - 1 without.
            const std::uint64_t limit =
                negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
            for (char d : literal.substr(negative ? 1 : 0)) {
                auto digit = static_cast<std::uint64_t>(d - '0');
                // Tests before multiplying, so that magnitude can't wrap. For 9223372036854775808
                // without a sign, the last step has magnitude 922337203685477580 and digit 8;
                // (limit - 8) / 10 is 922337203685477579, which is smaller, so it throws. With a
                // minus sign the quotient is ...580 and the number passes.
                if (magnitude > (limit - digit) / 10) {
                    throw DfmSyntaxError(line_, "Integer out of range");
                }
                magnitude = magnitude * 10 + digit;
            }
            // Negated while still unsigned, because 2^63 has no positive counterpart in the signed
            // type.
            token.integer = negative ? static_cast<std::int64_t>(0 - magnitude)
                                     : static_cast<std::int64_t>(magnitude);
        }
    }
    // A number must not run into a name: 12ab and $1FG are errors rather than a number followed by
    // an identifier.
    if (IsIdentPart(Peek())) throw DfmSyntaxError(line_, "Invalid number");
    return token;
}

DfmToken DfmLexer::LexString() {
    DfmToken token;
    token.line = line_;
    token.kind = DfmTokenKind::String;
    // Each round takes one quoted part or one character code, so 'a'#10'b' becomes a single token
    // of three bytes.
    while (Peek() == '\'' || Peek() == '#') {
        if (Peek() == '\'') {
            ++pos_;
            for (;;) {
                // A quoted part can't span lines; a line break within a value has to be written as
                // a code such as #13 or #10.
                if (pos_ >= text_.size() || Peek() == '\n' || Peek() == '\r') {
                    throw DfmSyntaxError(line_, "Unterminated string");
                }
                char ch = text_[pos_++];
                if (ch == '\'') {
                    // A quote ends the part unless another follows at once. In 'it''s' the second
                    // of the pair is skipped and one quote is added, giving it's.
                    if (Peek() != '\'') break;
                    ++pos_;
                }
                token.text += ch;
            }
        } else {
            ++pos_;
            int code = 0;
            int digits = 0;
            // A code may be decimal or, after a dollar sign, hex: #13 and #$0D give the same byte.
            bool hex = Peek() == '$';
            if (hex) ++pos_;
            while (hex ? rtl::HexDigitValue(Peek()) >= 0 : IsDigit(Peek())) {
                code = code * (hex ? 16 : 10) + rtl::HexDigitValue(Peek());
                ++pos_;
                ++digits;
                // Checked after every digit, so code never grows large enough to overflow however
                // many digits follow: #256 passes at 25 and throws at 256.
                if (code > 255) throw DfmSyntaxError(line_, "Character code out of range");
            }
            if (digits == 0) throw DfmSyntaxError(line_, "Invalid character code");
            token.text += static_cast<char>(code);
        }
    }
    return token;
}

DfmToken DfmLexer::LexBinary() {
    DfmToken token;
    token.line = line_;
    token.kind = DfmTokenKind::Binary;
    ++pos_;
    if (Peek() == '#') return LexRawBinary(std::move(token));
    // Two hex digits a byte, written in place: no byte lies past the first closing brace.
    const std::size_t close = std::min(text_.find('}', pos_), text_.size());
    // An upper bound, since blanks take up room but yield no byte; the vector is cut to the bytes
    // really written at the end. For {0A1B} this reserves 3 and keeps 2.
    token.bytes.resize((close - pos_) / 2 + 1);
    std::uint8_t* out = token.bytes.data();
    int high = -1;
    for (;;) {
        // The bulk of a block is whole lines of digit pairs: take them two at a time by table.
        if (high < 0) {
            const char* p = text_.data() + pos_;
            const char* end = text_.data() + close;
            while (p + 1 < end) {
                const int h = kHex[static_cast<unsigned char>(p[0])];
                const int l = kHex[static_cast<unsigned char>(p[1])];
                // The combined value is negative if either character is no hex digit. The pair is
                // then left to the slow path below, which handles blanks, line counting and
                // errors.
                if ((h | l) < 0) break;
                *out++ = static_cast<std::uint8_t>(h << 4 | l);
                p += 2;
            }
            pos_ = static_cast<std::size_t>(p - text_.data());
        }
        // Reports the line where the block opened, as the line reached by now is merely the end of
        // the text.
        if (pos_ >= text_.size()) throw DfmSyntaxError(token.line, "Unterminated binary value");
        char c = text_[pos_];
        if (c == '}') {
            ++pos_;
            break;
        }
        if (IsBlank(c)) {
            if (c == '\n') ++line_;
            ++pos_;
            continue;
        }
        int v = rtl::HexDigitValue(c);
        if (v < 0)
            throw DfmSyntaxError(line_, "Invalid character " + Shown(c) + " in binary value");
        // The two digits of a byte may be separated by blanks, even a line break. The first waits
        // in high, and the fast loop is held off until its partner arrives.
        if (high < 0) {
            high = v;
        } else {
            *out++ = static_cast<std::uint8_t>(high * 16 + v);
            high = -1;
        }
        ++pos_;
    }
    if (high >= 0) throw DfmSyntaxError(line_, "Odd number of hex digits in binary value");
    token.bytes.resize(static_cast<std::size_t>(out - token.bytes.data()));
    return token;
}

DfmToken DfmLexer::LexRawBinary(DfmToken token) {
    ++pos_;
    std::size_t count = 0;
    int digits = 0;
    while (IsDigit(Peek())) {
        count = count * 10 + static_cast<std::size_t>(Peek() - '0');
        ++pos_;
        ++digits;
        // No count past the text's own size can be right; stopping there keeps it from wrapping.
        if (count > text_.size()) throw DfmSyntaxError(line_, "Binary value longer than the text");
    }
    if (digits == 0 || Peek() != ':') throw DfmSyntaxError(line_, "Invalid binary value length");
    ++pos_;
    // The colon was inside the text, so pos_ is at most its size and the subtraction can't wrap.
    if (count > text_.size() - pos_)
        throw DfmSyntaxError(line_, "Binary value longer than the text");
    // The bytes as they are: a line break among them is data, not a line of the description.
    const auto* first = reinterpret_cast<const std::uint8_t*>(text_.data() + pos_);
    token.bytes.assign(first, first + count);
    pos_ += count;
    // The bytes aren't searched for a brace, so they may contain one; the count alone decides
    // where the block ends, and a wrong count usually shows up here.
    if (Peek() != '}') throw DfmSyntaxError(line_, "Expected '}' after the binary value's bytes");
    ++pos_;
    return token;
}

// Identifiers, symbols and integers are shown with their value; strings, floats and binary blocks
// only by kind, which keeps long contents out of the message.
std::string DescribeToken(const DfmToken& token) {
    switch (token.kind) {
        case DfmTokenKind::Identifier:
            return "'" + token.text + "'";
        case DfmTokenKind::Integer:
            return "number " + std::to_string(token.integer);
        case DfmTokenKind::Float:
            return "a number";
        case DfmTokenKind::String:
            return "a string";
        case DfmTokenKind::Symbol:
            return std::string("'") + token.symbol + "'";
        case DfmTokenKind::Binary:
            return "a binary value";
        case DfmTokenKind::End:
            return "end of text";
    }
    return "?";
}

}  // namespace ui
