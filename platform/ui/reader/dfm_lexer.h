#pragma once
// Tokens of the form description's text: identifiers, numbers, strings in the class
// library's quoting, symbols and binary blocks. Lines count from 1.
//
// A binary block is written as hex digits, { 0A1B ... } over any number of lines, or, as the
// build bakes a file in, as its byte count and the bytes themselves: {#3:abc}. The raw bytes
// count as no lines, so the lines after them keep the numbers of the description's source.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"

namespace ui {

// A fault in the text of a form description, with the line it was found on. The message
// reads "Error reading form (line N): <what>".
class DfmSyntaxError : public rtl::EReadError {
  public:
    DfmSyntaxError(int line, const std::string& what);
    int Line() const { return line_; }
    const std::string& What() const { return what_; }

  private:
    int line_;
    std::string what_;
};

enum class DfmTokenKind { Identifier, Integer, Float, String, Symbol, Binary, End };

struct DfmToken {
    DfmTokenKind kind = DfmTokenKind::End;
    std::string text;                 // Identifier: the name; String: the code page 1252 bytes
    char symbol = 0;                  // Symbol: one of  = : . , + [ ] ( ) < >
    std::int64_t integer = 0;         // Integer
    double real = 0;                  // Float
    std::vector<std::uint8_t> bytes;  // Binary
    int line = 1;                     // where the token starts
};

class DfmLexer {
  public:
    explicit DfmLexer(std::string_view text) : text_(text) {}

    // The next token; End (repeatedly) once the text is used up. Throws DfmSyntaxError for a
    // character that starts no token, an unterminated string or binary block, a character
    // code outside 0..255, an odd number of hex digits, a raw block whose count is missing or
    // runs past the text or that does not end in '}' right after its bytes, or a number out of
    // range.
    // A run of quoted parts and #NNN codes with nothing between them is one String token;
    // a '-' directly before a digit belongs to the number.
    DfmToken Next();

  private:
    char Peek(std::size_t ahead = 0) const;
    void SkipBlanks();
    DfmToken LexNumber();
    DfmToken LexString();
    DfmToken LexBinary();
    DfmToken LexRawBinary(DfmToken token);

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// How a token is named in a message: 'end', '=', a string, end of text...
std::string DescribeToken(const DfmToken& token);

}  // namespace ui
