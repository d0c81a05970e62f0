#pragma once
// The form description as a tree: nested "object Name: TClass ... end" blocks, each holding
// its "Property = value" lines first and then its nested objects.
//
//   object Form1: TForm1
//     Caption = 'Vostrel II'
//     Font.Style = [fsBold, fsItalic]
//     object Panel1: TPanel
//       Left = -8
//     end
//   end
//
// Values: integers (decimal, negative, hex $1F), floats, strings ('it''s', #13, 'a'#10'b',
// 'a' + 'b'), identifiers (True, clNavy), sets [a, b], string lists ('a' 'b') and binary
// blocks { 0A1B ... } over any number of lines. Keywords and identifiers keep their case;
// "object" and "end" are matched without regard to case.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/reader/dfm_lexer.h"
#include "platform/ui/reader/persistent.h"

namespace ui {

struct DfmProperty {
    std::string name;  // dotted as written: "Font.Name", "Sounds.Sounds"
    PropValue value;   // value.line is the property's line
    int line = 0;
};

struct DfmObject {
    std::string name;  // empty for "object TClass" without a name
    std::string className;
    int line = 0;                         // the line of "object"
    std::vector<DfmProperty> properties;  // in the order written
    std::vector<DfmObject> children;      // in the order written
};

// Parses a whole description: exactly one object, then nothing but blanks. Throws
// DfmSyntaxError with the line of the first fault.
DfmObject ParseDfm(std::string_view text);

}  // namespace ui
