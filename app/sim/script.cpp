/*
 * Turns script text into Command values and refuses a faulty line with ScriptError before a caller
 * gets any Command from it. ReadLine cuts the stream into lines, and ParseLine trims one, splits
 * it into words, checks their number and converts them into the fields its kind uses. The input
 * and skip commands go through ParseJournalCommand. The name tables and FormatShift, the reverse
 * of ParseShift, serve the same language. No state is kept between calls, so lines may be parsed
 * in any order.
 */
#include "app/sim/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "platform/rtl/code_page.h"
#include "platform/ui/host.h"

namespace sim {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line's words: every one counted, the first few kept (no command takes more), so that a
// line is read without an allocation.
struct Words {
    // The command and up to four arguments, as in "mousedown 10 20 left 2". The views point into
    // the parsed line and must not outlive it.
    std::array<std::string_view, 5> kept;
    std::size_t count = 0;
    std::size_t size() const { return count; }
    // The index is not checked against `count`, so callers test size() first.
    std::string_view operator[](std::size_t i) const { return kept[i]; }
};

// Runs of blanks count as one separator, and leading or trailing blanks make no word.
Words SplitWords(std::string_view s) {
    Words words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        if (i > start) {
            // Words past the fifth are counted but dropped, so the argument checks still see the
            // true number and refuse the line.
            if (words.count < words.kept.size())
                words.kept[words.count] = s.substr(start, i - start);
            ++words.count;
        }
    }
    return words;
}

// Takes a whole word as a decimal number from min to max, both included. from_chars knows '-' but
// not '+', so a leading plus is removed first.
std::int64_t ParseInteger(std::string_view word, std::int64_t min, std::int64_t max) {
    std::string_view digits = word;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // For a number too big for 64 bits `end` still stands after its last digit, so it passes this
    // test and is reported below as out of range, not as no integer.
    if (digits.empty() || ec == std::errc::invalid_argument || end != digits.data() + digits.size())
        throw ScriptError("'" + std::string(word) + "' is not an integer");
    if (ec == std::errc::result_out_of_range || value < min || value > max)
        throw ScriptError("'" + std::string(word) + "' is out of range");
    return value;
}

// The word count includes the command itself, hence the one added here and taken off in the
// message. Passing this check is what makes words[1] to words[count] valid to read.
void ExpectArgs(std::string_view command, const Words& words, std::size_t count) {
    if (words.size() != count + 1)
        throw ScriptError(std::string(command) + " takes " + std::to_string(count) +
                          (count == 1 ? " argument" : " arguments") + ", got " +
                          std::to_string(words.size() - 1));
}

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The order of this table is the order FormatShift writes the names in.
constexpr std::pair<std::string_view, unsigned> kShiftNames[] = {
    {"shift", host::kShift}, {"ctrl", host::kCtrl}, {"alt", host::kAlt}};

// Splits at each '+' and collects the bits. "ctrl+alt" gives the parts at 0 to 4 and 5 to 8, then
// start becomes 9 and the loop ends. A repeated name changes nothing.
unsigned ParseShift(std::string_view word) {
    unsigned shift = 0;
    // `<=` lets an empty last part through to the check: in "shift+" the second part starts at 6,
    // the word's size, matches no name and is refused.
    for (std::size_t start = 0; start <= word.size();) {
        std::size_t end = std::min(word.find('+', start), word.size());
        const std::string_view part = word.substr(start, end - start);
        unsigned bit = 0;
        for (const auto& [name, value] : kShiftNames)
            if (name == part) bit = value;
        if (!bit) throw ScriptError("unknown modifier '" + std::string(word) + "'");
        shift |= bit;
        start = end + 1;
    }
    return shift;
}

void ExpectArgsBetween(std::string_view command, const Words& words, std::size_t least,
                       std::size_t most) {
    if (words.size() < least + 1 || words.size() > most + 1)
        throw ScriptError(std::string(command) + " takes " + std::to_string(least) + " to " +
                          std::to_string(most) + " arguments, got " +
                          std::to_string(words.size() - 1));
}

// Looks at the form only, to tell a character number from a modifier word; the range is left to
// ParseInteger.
bool IsNumber(std::string_view word) {
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The commands of the window's input one event at a time and of its skipped ticks, as a
// recording holds them; false for another command.
bool ParseJournalCommand(std::string_view name, const Words& words, Command& c) {
    if (name == "keyup") {
        if (words.size() != 3) ExpectArgs(name, words, 1);
        c.kind = Command::Kind::KeyUp;
        c.key = static_cast<std::uint16_t>(ParseInteger(words[1], 0, 65535));
        if (words.size() == 3) c.shift = ParseShift(words[2]);
    } else if (name == "keydown") {
        // keydown CODE [MODS] [CHAR]: the modifiers are words, the character a number.
        ExpectArgsBetween(name, words, 1, 3);
        c.kind = Command::Kind::KeyDown;
        c.key = static_cast<std::uint16_t>(ParseInteger(words[1], 0, 65535));
        std::size_t next = 2;
        // `next` moves on only when a modifier word was there, so "keydown 65 shift 65" reads the
        // character from word 3 and "keydown 65 97" from word 2.
        if (words.size() > next && !IsNumber(words[next])) c.shift = ParseShift(words[next++]);
        if (words.size() > next) {
            const std::int64_t ch = ParseInteger(words[next++], 0, 0x10FFFF);
            // Surrogate halves lie within the range above but are not characters, and have no
            // valid UTF-8 form.
            if (ch >= 0xD800 && ch <= 0xDFFF)
                throw ScriptError("'" + std::string(words[next - 1]) + "' is not a character");
            // Set for 0 as well: a key that typed nothing differs from a line that does not say,
            // for which InputEvent fills in the US character.
            c.typed = true;
            c.text = ch ? rtl::CodePointToUtf8(static_cast<char32_t>(ch)) : std::string();
        }
        // Two numbers after the key, as in "keydown 65 97 98", pass the count check but leave a
        // word unread.
        if (words.size() > next)
            throw ScriptError("keydown takes a key, its modifiers and its character");
    } else if (name == "mousedown" || name == "mouseup") {
        // The click count is optional for a press, while a release takes exactly three arguments.
        ExpectArgsBetween(name, words, 3, name == "mousedown" ? 4 : 3);
        c.kind = name == "mousedown" ? Command::Kind::MouseDown : Command::Kind::MouseUp;
        c.x = static_cast<int>(ParseInteger(words[1], kIntMin, kIntMax));
        c.y = static_cast<int>(ParseInteger(words[2], kIntMin, kIntMax));
        if (words[3] != "left" && words[3] != "right")
            throw ScriptError("the button is left or right, not '" + std::string(words[3]) + "'");
        c.right = words[3] == "right";
        if (words.size() == 5) c.clicks = static_cast<int>(ParseInteger(words[4], 1, 2));
    } else if (name == "mousemove" || name == "resize") {
        ExpectArgs(name, words, 2);
        c.kind = name == "mousemove" ? Command::Kind::MouseMove : Command::Kind::Resize;
        // A window is at least one pixel each way, but the pointer may be at negative coordinates.
        const std::int64_t least = name == "resize" ? 1 : kIntMin;
        c.x = static_cast<int>(ParseInteger(words[1], least, kIntMax));
        c.y = static_cast<int>(ParseInteger(words[2], least, kIntMax));
    } else if (name == "skip") {
        // skip TIMER FIRST LAST: the due times on the timers' clock that the window skipped.
        ExpectArgs(name, words, 3);
        if (!IsTimerName(words[1]))
            throw ScriptError("unknown timer '" + std::string(words[1]) + "'");
        c.kind = Command::Kind::Skip;
        c.text = std::string(words[1]);
        const std::int64_t first = ParseInteger(words[2], kIntMin, kIntMax);
        const std::int64_t last = ParseInteger(words[3], kIntMin, kIntMax);
        // Negative numbers pass ParseInteger so that they get this message. The check must come
        // before the casts, which would turn -1 into a huge unsigned time. An equal first and last
        // is allowed and names one due time.
        if (first < 0 || last < first)
            throw ScriptError("skip takes the first and the last due time, in order");
        c.ms = static_cast<std::uint64_t>(first);
        c.last = static_cast<std::uint64_t>(last);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Writes the names in the table's order, so "ctrl+shift" comes back as "shift+ctrl". Bits outside
// the table are left out.
std::string FormatShift(unsigned shift) {
    std::string out;
    for (const auto& [name, value] : kShiftNames) {
        if (!(shift & value)) continue;
        if (!out.empty()) out += '+';
        out += name;
    }
    return out;
}

// Takes bytes straight from the stream buffer, which does not update the stream's state; the end
// is therefore marked by hand. A last line without LF is returned as a Line first, and the next
// call finds nothing and returns End.
LineRead ReadLine(std::istream& script, std::string& line) {
    line.clear();
    std::streambuf& in = *script.rdbuf();
    for (;;) {
        const int c = in.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (!line.empty()) return LineRead::Line;
            script.setstate(std::ios::eofbit);
            return LineRead::End;
        }
        if (c == '\n') return LineRead::Line;
        // Tested after the LF, so a line of exactly kMaxLineBytes is accepted. The byte that
        // proves a line too long has already been taken from the stream.
        if (line.size() == kMaxLineBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

// Needs a stream that can seek, since it goes back to the start for the real reading. "#! args:
// --screen 800x600" adds two words, and several such lines add up in order. A line that is too
// long ends the search like a command does.
std::vector<std::string> HeaderArguments(std::istream& script) {
    constexpr std::string_view kArgs = "#! args:";
    std::vector<std::string> args;
    std::string line;
    while (ReadLine(script, line) == LineRead::Line) {
        std::string_view rest = line;
        while (!rest.empty() && (rest.back() == '\r' || IsBlank(rest.back())))
            rest.remove_suffix(1);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        if (rest.empty()) continue;
        if (rest.front() != '#') break;
        if (!rest.starts_with(kArgs)) continue;
        rest.remove_prefix(kArgs.size());
        for (std::size_t i = 0; i < rest.size();) {
            while (i < rest.size() && IsBlank(rest[i])) ++i;
            const std::size_t start = i;
            while (i < rest.size() && !IsBlank(rest[i])) ++i;
            if (i > start) args.emplace_back(rest.substr(start, i - start));
        }
    }
    // A script of comments alone has been read to its end; without clearing that state the later
    // reads could fail.
    script.clear();
    script.seekg(0);
    return args;
}

// Letter codes are those of the capitals, so 65 gives "a". Digits and the space are their own
// ASCII codes, and 96 to 105 give '0' to '9', so 101 gives "5".
std::string UsKeyText(std::uint16_t key) {
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if ((key >= '0' && key <= '9') || key == host::vk::Space)
        return std::string(1, static_cast<char>(key));
    if (key >= 96 && key <= 105) return std::string(1, static_cast<char>('0' + key - 96));
    static constexpr std::pair<std::uint16_t, char> kPunctuation[] = {
        {106, '*'}, {107, '+'},  {109, '-'}, {110, '.'},  {111, '/'}, {186, ';'},
        {187, '='}, {188, ','},  {189, '-'}, {190, '.'},  {191, '/'}, {192, '`'},
        {219, '['}, {220, '\\'}, {221, ']'}, {222, '\''},
    };
    for (const auto& [code, ch] : kPunctuation)
        if (code == key) return std::string(1, ch);
    return {};
}

bool IsTimerName(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kNames = {"TimerBoat", "TimerSub", "TimerDod",
                                                               "TimerWave", "TimerPlane"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

bool IsMenuItemName(std::string_view name) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "Game1", "New1", "Continue1", "HighScore1", "Quit1", "N3", "Help1", "About1"};
    for (std::string_view n : kNames)
        if (n == name) return true;
    return false;
}

// Steps: trim the line end and leading blanks, drop blank lines and comments, then choose the
// command by its first word. Names are matched exactly, case included.
std::optional<Command> ParseLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    line.remove_prefix(first);
    if (line.empty() || line.front() == '#') return std::nullopt;

    const Words words = SplitWords(line);
    // The line is not empty and starts with a non-blank, so word 0 exists and begins at the line's
    // first byte; `type` below relies on that to find its text.
    std::string_view name = words[0];
    Command c;

    // Handled before the others because its text may hold any number of words. "type  a" with two
    // blanks types a blank and then "a", and trailing blanks are typed too.
    if (name == "type") {
        // The text is everything after the one blank that ends the command word, blanks kept.
        std::string_view rest = line.substr(name.size());
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) throw ScriptError("type takes the text to type");
        c.kind = Command::Kind::Type;
        c.text = std::string(rest);
        return c;
    }

    if (name == "wait") {
        ExpectArgs(name, words, 1);
        // At most the largest signed 32-bit number: about 24.8 days of game time.
        std::int64_t ms = ParseInteger(words[1], kIntMin, kIntMax);
        // Checked while the value is still signed; the lower bound above lets negatives through to
        // this clearer message.
        if (ms < 0) throw ScriptError("wait cannot go back in time");
        c.kind = Command::Kind::Wait;
        c.ms = static_cast<std::uint64_t>(ms);
    } else if (name == "key") {
        ExpectArgs(name, words, 1);
        c.kind = Command::Kind::Key;
        c.key = static_cast<std::uint16_t>(ParseInteger(words[1], 0, 65535));
    } else if (ParseJournalCommand(name, words, c)) {
    } else if (name == "click" || name == "rclick" || name == "dblclick") {
        ExpectArgs(name, words, 2);
        c.kind = name == "click"    ? Command::Kind::Click
                 : name == "rclick" ? Command::Kind::RClick
                                    : Command::Kind::DblClick;
        c.x = static_cast<int>(ParseInteger(words[1], kIntMin, kIntMax));
        c.y = static_cast<int>(ParseInteger(words[2], kIntMin, kIntMax));
    } else if (name == "menu") {
        ExpectArgs(name, words, 1);
        // Only the name is checked here; whether the form's menu has the item is found out when
        // the session runs the command.
        if (!IsMenuItemName(words[1]))
            throw ScriptError("unknown menu item '" + std::string(words[1]) + "'");
        c.kind = Command::Kind::Menu;
        c.text = std::string(words[1]);
    } else if (name == "ok") {
        ExpectArgs(name, words, 0);
        c.kind = Command::Kind::Ok;
    } else if (name == "lose") {
        ExpectArgs(name, words, 1);
        c.kind = Command::Kind::Lose;
        // Any signed 32-bit index parses, as the size of the sound bank is not known here.
        c.sound = static_cast<int>(ParseInteger(words[1], kIntMin, kIntMax));
    } else if (name == "dump") {
        ExpectArgs(name, words, 0);
        c.kind = Command::Kind::Dump;
    } else if (name == "shot") {
        ExpectArgs(name, words, 1);
        c.kind = Command::Kind::Shot;
        c.text = std::string(words[1]);
    } else {
        throw ScriptError("unknown command '" + std::string(name) + "'");
    }
    return c;
}

}  // namespace sim
