#pragma once
// The whole game, headless: built exactly as the program builds it, driven by script commands
// on a virtual clock, and observed through the dump and screenshots.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/sim/dump.h"
#include "app/sim/options.h"
#include "app/sim/script.h"
#include "game/Form1.h"
#include "platform/ui/application.h"

namespace host {
class HeadlessHost;
class TtfTextRenderer;
}  // namespace host

namespace sim {

class SimSession {
  public:
    enum class Status { Running, Quit };

    // Builds the game: the application titled "Vostrel", the silent sound device as the
    // options ask, the form read from its description, FormCreate (an error in it goes to the
    // error box), then at t = 0 the window shown and activated at options.screen with the
    // timers counting from 0. A failure that keeps the program from starting (the form's
    // description, the sound device) propagates as thrown. Dumps are written to out.
    SimSession(const Options& options, std::ostream& out);
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // Runs one script line to its end. Throws ScriptError for a malformed line, before any of
    // it runs. Returns Quit once the program has quit; later lines then change nothing (a
    // malformed one included), but a dump still prints the state at the quit, at its time.
    Status Execute(std::string_view line);
    Status Run(const Command& command);

    // The commands, for in-process use. Input and menu commands do nothing while a message
    // box is open. x, y are game-screen pixels, relative to Panelspel's top-left corner; a
    // point outside the window's client area is pressed by nothing. Key also types the key's
    // character on a US keyboard without shift, which reaches an edit box only while text
    // input is on.
    void Wait(std::uint64_t ms);
    void KeyUp(std::uint16_t key);
    void Key(std::uint16_t key);
    void Type(const std::string& utf8);
    void Click(int x, int y);
    void RightClick(int x, int y);
    void DoubleClick(int x, int y);
    // Opens the menu holding item (running its opening handler) and chooses it; a bar item
    // is opened and closed again. Throws ScriptError for a name the menu does not hold.
    void Menu(const std::string& item);
    void Ok();
    // The window's input one event at a time, as the window hands it over: delivered even
    // while a message box is open (the box takes it then). x, y are window points at the
    // form's scale 1, the menu bar included; a press outside the window reaches nothing.
    void KeyDown(std::uint16_t key, unsigned shift);
    void KeyUp(std::uint16_t key, unsigned shift);
    void MouseDown(int x, int y, host::MouseButton button, int clicks);
    void MouseUp(int x, int y, host::MouseButton button);
    void MouseMove(int x, int y);
    // The user gives the window this outer size.
    void Resize(int w, int h);
    // Sound `index`'s buffer loses its memory. Throws ScriptError outside the bank.
    void Lose(int index);
    // The state as the dump shows it; the sound log starts afresh after each call.
    nlohmann::ordered_json DumpJson();
    // The same as one line of compact JSON.
    std::string Dump();
    // Paints the whole window and writes it as a 24-bit BMP file.
    void Shot(const std::string& path);
    // Whether the sound operations are kept for the next dump (the default). A runner that
    // knows no dump follows turns it off: a long run then keeps nothing of them.
    void KeepSounds(bool keep) {
        keepSounds_ = keep;
        if (!keep) sounds_ = {};
    }

    std::uint64_t Now() const { return now_; }
    bool Quitted() const;
    TForm1& Form() { return *form_; }
    ui::Application& App() { return *app_; }
    host::HeadlessHost& Host() { return *host_; }

  private:
    bool Modal() const;
    void AdvanceTo(std::uint64_t t);
    void Mouse(host::MouseButton button, int x, int y, bool doubleClick);
    // Hands the events to the host, as the real window's input comes, and steps the loop
    // until the host holds none.
    void Deliver(std::initializer_list<host::Event> events);

    std::ostream& out_;
    std::uint64_t now_ = 0;
    std::unique_ptr<host::HeadlessHost> host_;
    std::unique_ptr<host::TtfTextRenderer> text_;
    std::unique_ptr<ui::Application> app_;
    std::unique_ptr<TForm1> form_;
    // The sound operations since the last dump, a byte each (operation and sound), so that a
    // long run without a dump stays small; others (not made by the bank) take six bytes.
    std::vector<std::uint8_t> sounds_;
    std::vector<std::string> soundOps_;        // the names the bytes stand for
    std::vector<std::string> shortSoundText_;  // by byte: the operation as the dump writes it
    std::string dumpSounds_;                   // the operations written out for a dump
    std::string line_;                         // the dump line on its way to the stream
    // Appends the dump line to `line`; the sound log starts afresh.
    void AppendDump(std::string& line);
    bool keepSounds_ = true;
    void RecordSound(const char* op, int index);
};

}  // namespace sim
