/*
 * Builds the tree of a form description by recursive descent over the lexer's tokens, looking one
 * token ahead. Each parsing method expects the current token to be the first of its construct and
 * leaves the one after it current, so they can be chained without further agreement. Objects
 * recurse into nested objects, and properties collect a dotted name and one value. The first
 * fault, from the lexer or from here, leaves as a DfmSyntaxError and the partial tree is dropped.
 */
#include "platform/ui/reader/dfm_parser.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/ascii.h"

namespace ui {

namespace {

// The lexer has no keywords: "object" and "end" arrive as identifiers, so they must be tested for
// before an identifier is taken as a property name.
bool IsKeyword(const DfmToken& t, std::string_view word) {
    return t.kind == DfmTokenKind::Identifier && rtl::SameText(t.text, word);
}

bool IsSymbol(const DfmToken& t, char c) { return t.kind == DfmTokenKind::Symbol && t.symbol == c; }

class Parser {
  public:
    // Reads the first token at once, since every parsing method relies on a current one.
    explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

    DfmObject ParseRoot() {
        DfmObject root = ParseObject();
        if (token_.kind != DfmTokenKind::End) Fail("end of text");
        return root;
    }

  private:
    void Advance() { token_ = lexer_.Next(); }

    // Blames the current token for both line and description, so it has to be called before
    // advancing past the offender.
    [[noreturn]] void Fail(const std::string& expected) {
        throw DfmSyntaxError(token_.line,
                             "Expected " + expected + " but found " + DescribeToken(token_));
    }

    std::string ExpectIdentifier(const char* what) {
        if (token_.kind != DfmTokenKind::Identifier) Fail(what);
        // The text must be taken out before Advance, which overwrites the token.
        std::string text = std::move(token_.text);
        Advance();
        return text;
    }

    DfmObject ParseObject() {
        DfmObject object;
        object.line = token_.line;
        if (!IsKeyword(token_, "object")) Fail("'object'");
        // Bounded so that a hostile description cannot exhaust the stack.
        if (++depth_ > kMaxDepth) throw DfmSyntaxError(token_.line, "Objects nested too deeply");
        Advance();
        std::string first = ExpectIdentifier("a component name");
        // Whether the first identifier was a name or a class is known only now: "object Panel1:
        // TPanel" has both, while "object TPanel" leaves the name empty.
        if (IsSymbol(token_, ':')) {
            Advance();
            object.name = std::move(first);
            object.className = ExpectIdentifier("a class name");
        } else {
            object.className = std::move(first);
        }
        for (;;) {
            if (IsKeyword(token_, "end")) {
                Advance();
                // Depth counts only the objects still open, so any number of siblings is fine.
                --depth_;
                return object;
            }
            if (IsKeyword(token_, "object")) {
                object.children.push_back(ParseObject());
                continue;
            }
            if (token_.kind != DfmTokenKind::Identifier) Fail("a property name or 'end'");
            // Every property comes before the nested objects, so that the order in which the
            // reader sets things is unambiguous.
            if (!object.children.empty()) {
                throw DfmSyntaxError(token_.line,
                                     "Property " + token_.text + " follows a nested object");
            }
            object.properties.push_back(ParseProperty());
        }
    }

    DfmProperty ParseProperty() {
        DfmProperty property;
        property.line = token_.line;
        property.name = ExpectIdentifier("a property name");
        // The lexer gives Font.Style as three tokens. They are joined again with bare dots, so
        // blanks around a dot don't reach the name.
        while (IsSymbol(token_, '.')) {
            Advance();
            property.name += '.';
            property.name += ExpectIdentifier("a property name after '.'");
        }
        if (!IsSymbol(token_, '=')) Fail("'='");
        Advance();
        property.value = ParseValue();
        // Replaces the default of 0. A value that runs over several lines is thus reported at the
        // line of its property name.
        property.value.line = property.line;
        return property;
    }

    // A string and whatever '+' joins to it.
    std::string ParseStringExpression() {
        std::string text = std::move(token_.text);
        Advance();
        while (IsSymbol(token_, '+')) {
            Advance();
            if (token_.kind != DfmTokenKind::String) Fail("a string after '+'");
            text += token_.text;
            Advance();
        }
        return text;
    }

    PropValue ParseValue() {
        PropValue value;
        switch (token_.kind) {
            case DfmTokenKind::Integer:
                value.kind = PropValue::Kind::Integer;
                value.integer = token_.integer;
                Advance();
                return value;
            case DfmTokenKind::Float:
                value.kind = PropValue::Kind::Float;
                value.real = token_.real;
                Advance();
                return value;
            case DfmTokenKind::String:
                value.kind = PropValue::Kind::String;
                value.text = ParseStringExpression();
                return value;
            case DfmTokenKind::Identifier:
                // Names such as True or clNavy are kept as written; what they mean depends on the
                // property and isn't decided here.
                value.kind = PropValue::Kind::Ident;
                value.text = std::move(token_.text);
                Advance();
                return value;
            case DfmTokenKind::Binary:
                value.kind = PropValue::Kind::Binary;
                value.bytes = std::move(token_.bytes);
                Advance();
                return value;
            case DfmTokenKind::Symbol:
                // An opening bracket is still the current token when ParseSet or ParseList takes
                // over. Other symbols can't start a value and fall through to the error.
                if (token_.symbol == '[') return ParseSet();
                if (token_.symbol == '(') return ParseList();
                break;
            case DfmTokenKind::End:
                break;
        }
        Fail("a value");
    }

    // Members are kept in the order written, duplicates included. [] gives an empty set, but a
    // comma must be followed by another member, so [a,] is an error.
    PropValue ParseSet() {
        PropValue value;
        value.kind = PropValue::Kind::Set;
        Advance();
        if (IsSymbol(token_, ']')) {
            Advance();
            return value;
        }
        for (;;) {
            value.items.push_back(ExpectIdentifier("a set member"));
            if (IsSymbol(token_, ']')) {
                Advance();
                return value;
            }
            if (!IsSymbol(token_, ',')) Fail("',' or ']'");
            Advance();
        }
    }

    // Items follow each other without commas, and '+' joins within one item: ('a' 'b' + 'c') gives
    // two, a and bc. If the text ends before the closing parenthesis, the End token fails the
    // string test, so the loop can't run on.
    PropValue ParseList() {
        PropValue value;
        value.kind = PropValue::Kind::StringList;
        Advance();
        while (!IsSymbol(token_, ')')) {
            if (token_.kind != DfmTokenKind::String) Fail("a string or ')'");
            value.items.push_back(ParseStringExpression());
        }
        Advance();
        return value;
    }

    // The root counts as the first level, so 200 objects inside one another pass and the 201st
    // throws.
    static constexpr int kMaxDepth = 200;
    DfmLexer lexer_;
    DfmToken token_;
    int depth_ = 0;
};

}  // namespace

// The text need only last for this call, because the tree owns copies of everything it holds.
DfmObject ParseDfm(std::string_view text) { return Parser(text).ParseRoot(); }

}  // namespace ui
