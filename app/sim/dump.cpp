/*
 * Writes the state of the game as compact JSON text, field by field. AppendDump puts a Writer on
 * the end of the caller's line and passes it through four functions, whose order is the order of
 * the keys in the dump. The Writer tracks commas and grows the line ahead of what it has written,
 * so the line has its true length only once the Writer is destroyed. DumpState builds its document
 * by parsing that same text, so the two forms cannot differ in their fields.
 */
#include "app/sim/dump.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "game/Form1.h"
#include "platform/rtl/code_page.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"
#include "platform/ui/message_boxes.h"

namespace sim {

namespace {

using Json = nlohmann::ordered_json;

// Value takes UTF-8, and the form's texts are Windows-1252. Unconverted, the byte E5 (å) would
// come out as the replacement character; converted, it is C3 A5.
std::string Utf8(const std::string& cp1252) { return rtl::Cp1252ToUtf8(cp1252); }

// The view points into the image's picture, so it must be used before that picture changes. An
// image without one gives a view with a null pointer, written as "".
std::string_view PictureName(const ui::Image& image) {
    const ui::Picture& p = image.GetPicture();
    return p.Empty() ? std::string_view() : std::string_view(p.source);
}

// Compact JSON as nlohmann writes it (UTF-8 as it is), straight onto the end of a line.
class Writer {
  public:
    // Starts at the line's present end, so earlier text stays. Stretching the string to its
    // capacity lets a line that is used again keep its memory.
    explicit Writer(std::string& out) : out_(out), n_(out.size()) {
        out_.resize(std::max<std::size_t>(out_.capacity(), n_ + 4096));
    }
    // Cuts off the unused room. Until this runs, the string ends in bytes that are not part of the
    // JSON.
    ~Writer() { out_.resize(n_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The key goes out unescaped, so it must be plain text without quotes, backslashes or control
    // characters.
    void Key(std::string_view key) {
        Comma();
        Put('"');
        Put(key);
        Put("\":");
        // The value belongs to this key, so no comma may come between them.
        fresh_ = true;
    }
    void Value(bool v) {
        Comma();
        Put(v ? std::string_view("true") : std::string_view("false"));
    }
    // A bool still takes the overload above, since a plain function wins over a template on an
    // equal match. The 24 characters are enough for a 64-bit number, which needs 20 at most, sign
    // included.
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
    // Only the comma is out while the characters are checked, so at the first awkward one the
    // whole text can still go to nlohmann, which adds the quotes itself.
    void Value(std::string_view v) {
        Comma();
        // Plain ASCII as it is; anything that needs escaping or replacing, exactly as nlohmann
        // writes it.
        for (char c : v) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x80 || c == '"' || c == '\\') {
                Put(Json(std::string(v)).dump(-1, ' ', false, Json::error_handler_t::replace));
                return;
            }
        }
        Put('"');
        Put(v);
        Put('"');
    }
    void Value(const std::string& v) { Value(std::string_view(v)); }
    // Without this overload a literal would turn into a bool, a built-in conversion that wins over
    // making a string_view, and be written as true.
    void Value(const char* v) { Value(std::string_view(v)); }
    // Values already written out as JSON, separated by commas.
    void Written(std::string_view json) {
        // A comma put before nothing would leave the JSON malformed.
        if (json.empty()) return;
        Comma();
        Put(json);
    }
    // The bracket is itself a value in whatever encloses it, so it may need a comma before it; the
    // first item inside does not.
    void Open(char bracket) {
        Comma();
        Put(bracket);
        fresh_ = true;
    }
    void Close(char bracket) {
        Put(bracket);
        // Needed for an empty container too: after [] the next item must get its comma, although
        // no value has cleared the flag.
        fresh_ = false;
    }
    template <class... T>
    void Array(const T&... values) {
        Open('[');
        (Value(values), ...);
        Close(']');
    }
    template <class Range>
    void ArrayOf(const Range& values) {
        Open('[');
        for (const auto& v : values) Value(v);
        Close(']');
    }

  private:
    // Writing [1,2], Open sets the flag, 1 finds it set and clears it, and 2 finds it clear and
    // puts the comma.
    void Comma() {
        if (!fresh_) Put(',');
        fresh_ = false;
    }
    // Into a buffer grown ahead, not a string grown a piece at a time.
    void Put(std::string_view s) {
        if (s.empty()) return;  // an empty view may hold no pointer, which memcpy may not take
        // Doubling keeps copies rare, and a piece longer than that gets exactly the room it needs.
        // The piece must not be a view of the line itself, which may move here.
        if (n_ + s.size() > out_.size()) out_.resize(std::max(2 * out_.size(), n_ + s.size()));
        std::memcpy(out_.data() + n_, s.data(), s.size());
        n_ += s.size();
    }
    void Put(char c) {
        if (n_ == out_.size()) out_.resize(std::max<std::size_t>(64, 2 * out_.size()));
        out_[n_++] = c;
    }

    std::string& out_;
    std::size_t n_;  // the line's length; the string beyond it is room
    // True when the next item needs no comma: at the start, after an opening bracket and after a
    // key.
    bool fresh_ = true;
};

}  // namespace

namespace {

void WriteGame(Writer& w, std::uint64_t now, TForm1& f) {
    const GameState& g = f.G;
    w.Key("t");
    w.Value(now);
    w.Key("Lives");
    w.Value(g.Lives);
    w.Key("Difficulty");
    w.Value(g.Difficulty);
    w.Key("WindowMaximized");
    w.Value(g.WindowMaximized);
    const std::pair<const char*, bool> flags[] = {
        {"BoatAlive", g.BoatAlive},
        {"BoatHeadingLeft", g.BoatHeadingLeft},
        {"SubAlive", g.SubAlive},
        {"Sub2Alive", g.Sub2Alive},
        {"SubHeadingLeft", g.SubHeadingLeft},
        {"Sub2HeadingLeft", g.Sub2HeadingLeft},
        {"SubClimbing", g.SubClimbing},
        {"Sub2Climbing", g.Sub2Climbing},
        {"ManWalkingLeft", g.ManWalkingLeft},
        {"PlaneFlying", g.PlaneFlying},
        {"PlaneHeadingLeft", g.PlaneHeadingLeft},
    };
    for (const auto& [name, v] : flags) {
        w.Key(name);
        w.Value(v);
    }
    w.Key("ChargeState");
    w.ArrayOf(g.ChargeState);
    w.Key("SubMineState");
    w.ArrayOf(g.SubMineState);
    w.Key("Sub2MineState");
    w.ArrayOf(g.Sub2MineState);
    w.Key("HighScores");
    // Entries 1 to 10 only; entry 0 is left out. subspan does not check its range, so the table
    // must have at least 11 entries.
    w.ArrayOf(std::span(f.Table().HighScores).subspan(1, 10));
    w.Key("RandomState");
    w.Value(g.Random.state);
    w.Key("Score");
    w.Value(Utf8(f.Score->Caption()));
    w.Key("WaterCaption");
    w.Value(Utf8(f.PanelWater->Caption()));
}

void WriteSprites(Writer& w, TForm1& f) {
    // The sprites in the dump's order, each by its member's name.
#define VOSTREL_SPRITE(name) \
    { #name, f.name }
    // The macro makes key and pointer from one word, so they cannot come apart, but renaming a
    // member of the form also renames its key in the dump.
    const std::pair<const char*, const ui::Image*> sprites[] = {
        VOSTREL_SPRITE(Boat),      VOSTREL_SPRITE(Sub),       VOSTREL_SPRITE(Sub2),
        VOSTREL_SPRITE(Bomb1),     VOSTREL_SPRITE(Bomb2),     VOSTREL_SPRITE(Bomb3),
        VOSTREL_SPRITE(Bomb4),     VOSTREL_SPRITE(Bomb5),     VOSTREL_SPRITE(SubBomb1),
        VOSTREL_SPRITE(SubBomb2),  VOSTREL_SPRITE(SubBomb3),  VOSTREL_SPRITE(Sub2Bomb1),
        VOSTREL_SPRITE(Sub2Bomb2), VOSTREL_SPRITE(Sub2Bomb3), VOSTREL_SPRITE(Plane),
        VOSTREL_SPRITE(Man),       VOSTREL_SPRITE(Cloud),     VOSTREL_SPRITE(Wave),
        VOSTREL_SPRITE(Liv1),      VOSTREL_SPRITE(Liv2),      VOSTREL_SPRITE(Liv3),
    };
#undef VOSTREL_SPRITE
    w.Key("sprites");
    w.Open('{');
    for (const auto& [name, image] : sprites) {
        w.Key(name);
        // Six values told apart only by their place: left, top, width, height, visible, picture.
        // Changing their order changes the dump's format.
        w.Array(image->Left(), image->Top(), image->Width(), image->Height(), image->Visible(),
                PictureName(*image));
    }
    w.Close('}');
}

void WriteSwitches(Writer& w, TForm1& f) {
    const std::pair<const char*, bool> timers[] = {{"TimerBoat", f.TimerBoat->Enabled()},
                                                   {"TimerSub", f.TimerSub->Enabled()},
                                                   {"TimerDod", f.TimerDod->Enabled()},
                                                   {"TimerWave", f.TimerWave->Enabled()},
                                                   {"TimerPlane", f.TimerPlane->Enabled()}};
    const std::pair<const char*, bool> shown[] = {{"PanelHigh", f.PanelHigh->Visible()},
                                                  {"PanelHelp", f.PanelHelp->Visible()},
                                                  {"Panelknappar", f.Panelknappar->Visible()},
                                                  {"Save", f.Save->Visible()}};
    auto object = [&w](const char* key, std::span<const std::pair<const char*, bool>> flags) {
        w.Key(key);
        w.Open('{');
        for (const auto& [name, v] : flags) {
            w.Key(name);
            w.Value(v);
        }
        w.Close('}');
    };
    object("timers", timers);
    object("shown", shown);
}

void WriteControls(Writer& w, TForm1& f, const ui::Application& app, std::string_view sounds) {
    w.Key("HighList");
    w.Open('[');
    for (const std::string& item : f.HighList->Items()) w.Value(Utf8(item));
    w.Close(']');
    w.Key("HighText");
    w.Value(Utf8(f.HighText->Text()));
    w.Key("HighTextEnabled");
    w.Value(f.HighText->Enabled());
    w.Key("Focus");
    if (const ui::WinControl* focus = f.ActiveControl()) {
        w.Value(focus->Name());
    } else {
        // The key stays in the dump when no control has the focus.
        w.Value(nullptr);
    }
    w.Key("KeyPreview");
    w.Value(f.KeyPreview());
    w.Key("Continue1");
    w.Value(f.Continue1->Enabled());
    w.Key("SkyCursor");
    w.Value(f.PanelSky->GetCursor() == ui::Cursor::Crosshair ? "crosshair" : "arrow");
    w.Key("Panelspel");
    w.Array(f.Panelspel->Left(), f.Panelspel->Top());
    w.Key("sounds");
    w.Open('[');
    // These are finished array elements; Value would quote and escape them as a single string.
    w.Written(sounds);
    w.Close(']');
    w.Key("boxes");
    w.Open('[');
    for (const ui::MessageBoxState& box : app.Boxes()) w.Value(Utf8(box.text));
    w.Close(']');
}

}  // namespace

void AppendDump(std::string& line, std::uint64_t now, TForm1& f, const ui::Application& app,
                std::string_view sounds) {
    Writer w(line);
    // The writer starts without a pending comma, so the brace directly follows any text already in
    // the line.
    w.Open('{');
    WriteGame(w, now, f);
    WriteSprites(w, f);
    WriteSwitches(w, f);
    WriteControls(w, f, app, sounds);
    w.Close('}');
}

Json DumpState(std::uint64_t now, TForm1& f, const ui::Application& app, Json sounds) {
    std::string ops;
    // Each element must be an array of a string and a number; get_ref throws when the first is not
    // a string. Two operations become ["A",3],["B",5], the form AppendDump expects.
    for (const Json& s : sounds) {
        if (!ops.empty()) ops += ',';
        ops += SoundJson(s[0].get_ref<const std::string&>(), s[1].get<std::int32_t>());
    }
    std::string line;
    AppendDump(line, now, f, app, ops);
    return Json::parse(line);
}

std::string SoundJson(std::string_view op, std::int32_t index) {
    std::string json;
    // The writer is a temporary so that it is destroyed, and the string cut to length, before the
    // return. A named one would still be alive then.
    Writer(json).Array(op, index);
    return json;
}

std::string DumpLine(const Json& state) {
    // By default nlohmann throws on bytes that are not UTF-8.
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sim
