#pragma once
// The dump: the game's state as one JSON line, the same for the scripted game and for the real
// window's recording, so that the two can be compared line for line.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/Form1.h"
#include "platform/ui/application.h"

namespace sim {

// The dump line at time t, with `soundsJson` (a JSON array, already written) as its sounds.
std::string DumpState(TForm1& form, ui::Application& app, std::uint64_t t,
                      std::string_view soundsJson);

// The dump line as nlohmann writes it (compact, UTF-8 as it is), written straight into one
// string: a dump every few seconds of a long run costs less than building the tree.
class DumpWriter {
  public:
    // The line, leaving the writer empty.
    std::string Take() {
        out_.resize(n_);
        n_ = 0;
        return std::move(out_);
    }

    void Key(const char* key) {
        Comma();
        Put('"');
        Put(key);
        Put("\":");
        fresh_ = true;
    }
    void Value(bool v) {
        Comma();
        Put(v ? "true" : "false");
    }
    template <class T>
    requires std::is_integral_v<T>
    void Value(T v) {
        Comma();
        char digits[24];
        Put({digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr -
                                              digits)});
    }
    void Value(std::nullptr_t) {
        Comma();
        Put("null");
    }
    void Value(std::string_view v) {
        Comma();
        // Escaped exactly as nlohmann escapes valid UTF-8 (the game's texts all are).
        Put('"');
        for (char c : v) {
            const auto b = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                Put('\\');
                Put(c);
            } else if (b >= 0x20) {
                Put(c);
            } else {
                static constexpr char kShort[] = "btnvfr";
                if (b >= 8 && b <= 13 && b != 11) {
                    Put('\\');
                    Put(kShort[b - 8]);
                } else {
                    static constexpr char kHex[] = "0123456789abcdef";
                    const char esc[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
                    Put(std::string_view(esc, sizeof esc));
                }
            }
        }
        Put('"');
    }
    void Value(const std::string& v) { Value(std::string_view(v)); }
    // A value already written out as JSON.
    void Written(std::string_view json) {
        Comma();
        Put(json);
    }
    void Value(const char* v) { Value(std::string_view(v)); }
    void Open(char bracket) {
        Comma();
        Put(bracket);
        fresh_ = true;
    }
    void Close(char bracket) {
        Put(bracket);
        fresh_ = false;
    }
    template <class... T>
    void Array(const T&... values) {
        Open('[');
        (Value(values), ...);
        Close(']');
    }

  private:
    void Comma() {
        if (!fresh_) Put(',');
        fresh_ = false;
    }
    // Into a buffer grown ahead, not a string grown a character at a time.
    void Put(std::string_view s) {
        if (n_ + s.size() > out_.size()) out_.resize(std::max(2 * out_.size(), n_ + s.size()));
        std::memcpy(out_.data() + n_, s.data(), s.size());
        n_ += s.size();
    }
    void Put(char c) { Put(std::string_view(&c, 1)); }

    std::string out_ = std::string(4096, '\0');
    std::size_t n_ = 0;
    bool fresh_ = true;
};

}  // namespace sim
