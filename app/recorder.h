#pragma once
// `vostrel --record FILE`: the session written as it goes as a vostrel-sim script, each input
// after the wait that puts it between the same two ticks, each late tick's skipped due times,
// ending with the window's own dump.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/recorder_file.h"
#include "app/sim/dump.h"
#include "game/Form1.h"
#include "platform/ui/application.h"

class Recorder {
  public:
    // Opens the file and begins the recording (see RecordingFile); nothing, with the reason
    // in `error`, when it cannot.
    static std::unique_ptr<Recorder> Create(const std::string& path, std::string& error);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Before the form starts: its sounds are kept from the first, as the dump lists them.
    void Attach(TForm1& form);
    // Once the form has started: the file is put under its name, the header gets the
    // window's size, then every input.
    void Begin(ui::Application& app);
    // However the session ended: the last wait (none after the game quit itself: its state
    // is the one at the quit), a dump line, and `# end: ` with the state; then the recorder
    // lets go of the game.
    void End();

  private:
    explicit Recorder(std::unique_ptr<RecordingFile> file)
        : file_(std::move(file)), fd_(file_->Fd()) {}
    void Input(const host::Event& e);
    // Time on the timers' clock, ms since they started.
    std::uint64_t Time() const;
    void WaitUntil(std::uint64_t t);
    // Whole lines, written at once: what a crash or a signal leaves is the session up to
    // there. A write that fails or falls short (a full disk, a file-size limit) cuts the file
    // back to its last whole line and ends the recording, said once on standard error; the
    // game plays on.
    void Write(const std::string& lines);

    std::unique_ptr<RecordingFile> file_;
    int fd_;
    std::uint64_t kept_ = 0;  // the bytes of the whole lines in the file
    bool stopped_ = false;
    TForm1* form_ = nullptr;
    ui::Application* app_ = nullptr;
    std::uint64_t written_ = 0;  // the time the script has waited to
    std::string sounds_;         // since the last dump, as the dump lists them
    bool ended_ = false;
};
