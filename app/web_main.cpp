// vostrel in the browser: the same game on a canvas, driven by the page (web/page/, started
// by web/vostrel-page.js).
// main builds the form and returns; from then on the page calls vostrel_step for each
// animation frame, timer or input event, and each call runs one step of the loop. The page's
// recording control (web/page/recording*.js) starts the game afresh recorded, as
// `vostrel --record` does, or driven by a recording, as `vostrel --replay` does.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/recorder.h"
#include "app/replay.h"
#include "app/sim/dump.h"
#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/web/canvas_text.h"
#include "platform/host/web/dom_keys.h"
#include "platform/host/web/web_audio_output.h"
#include "platform/host/web/web_host.h"
#include "platform/rtl/bmp.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"
#include "platform/ui/message_boxes.h"

namespace {

constexpr const char* kTitle = "Vostrel";

// The folder the game plays in: the high-score table's.
constexpr const char* kScoresDir = "/scores";

// The page's recording control (web/page/recording*.js), when the page has one.
EM_JS(void, PageRecorded, (const char* path), {
    if (Module.recording) Module.recording.recorded(UTF8ToString(path));
});
EM_JS(void, PageReplayed, (const char* dump), {
    if (Module.recording) Module.recording.replayed(UTF8ToString(dump));
});
EM_JS(void, PageSessionStarted, (int kind), {
    if (Module.recording) Module.recording.started([ 'plain', 'recording', 'replay' ][kind]);
});
EM_JS(void, PageRecordingMessage, (const char* text, int recordingFailed), {
    if (Module.recording) Module.recording.message(UTF8ToString(text), !!recordingFailed);
});

struct Game {
    host::WebHost host;
    host::CanvasTextRenderer text;
    std::unique_ptr<ReplayHost> replay;
    std::unique_ptr<ui::Application> app;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<Recorder> recorder;
    std::string recordingPath;
    // A replay's sounds since the start, for the dump of its end.
    std::string sounds;
    bool replayEndTold = false;
    std::size_t boxesAnnounced = 0;
    // What the page asked for between two steps, done at the next.
    enum class Restart { None, Record, Replay } restart = Restart::None;
    std::string restartPath;
    bool stopRecording = false;
    bool inStep = false;
};

Game* game = nullptr;

// The recording ends with the game's state, and the page hands the file to the player.
void EndRecording() {
    if (!game->recorder) return;
    game->recorder->End();
    game->recorder.reset();  // the file is closed, whole
    PageRecorded(game->recordingPath.c_str());
}

// The game goes, as at its end, but the page stays: a new one starts at once.
void DropSession() {
    EndRecording();
    game->form.reset();
    game->app.reset();
    game->replay.reset();
    game->sounds.clear();
    game->replayEndTold = false;
    game->boxesAnnounced = 0;
    // What the player did meanwhile was for the game that went, and so was its name entry.
    while (game->host.WaitEvent(std::nullopt)) {
    }
    if (game->host.TextInputOn()) game->host.StopTextInput();
}

// A recording at path, read through; nothing, and the page told why (as the desktop says it,
// the file named as the player chose it), when it cannot be replayed.
std::optional<Recording> OpenRecording(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    std::optional<Recording> recording;
    std::string error;
    // Opened by its own name, which the messages then use; the game plays in its folder.
    if (chdir(dir.c_str()) != 0) return std::nullopt;
    try {
        recording.emplace(name);
    } catch (const ReplayError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "cannot replay '" + name + "': " + rtl::kOutOfMemoryText;
    }
    chdir(kScoresDir);
    if (!error.empty()) PageRecordingMessage(error.c_str(), 0);
    return recording;
}

// Builds the form and shows its first frame: plainly, recorded into `record`, or driven by
// the recording `replay`. Throws what the form's building throws.
void StartSession(const std::string& record, std::optional<Recording> replay,
                  const std::string& replayPath) {
    if (!record.empty()) {
        std::string error;
        game->recorder = Recorder::Create(record, error);
        if (game->recorder) {
            game->recordingPath = record;
        } else {
            PageRecordingMessage(("cannot record into '" + record + "': " + error).c_str(), 1);
        }
    }
    host::Host* host = &game->host;
    if (replay) {
        const std::optional<ui::Size> recorded = RecordedScreen(replayPath);
        const ui::Size viewport = game->host.Viewport();
        const ui::Size most{std::max(viewport.w, recorded ? recorded->w : 0),
                            std::max(viewport.h, recorded ? recorded->h : 0)};
        game->replay = std::make_unique<ReplayHost>(game->host, std::move(*replay), most, recorded);
        game->replay->HostNeverWaits();
        host = game->replay.get();
    }
    game->app = std::make_unique<ui::Application>(*host, game->text, rtl::ReadBmp);
    game->form = CreateForm1(*game->app);
    if (game->recorder) game->recorder->Attach(*game->form);
    if (game->replay) {
        game->form->KitAudio1->Trace = [](const char* op, int index) {
            if (!game->sounds.empty()) game->sounds += ',';
            game->sounds += sim::SoundJson(op, index);
        };
        game->replay->Attach(*game->app);
    }
    StartForm1(*game->form);
    if (game->recorder) game->recorder->Begin(*game->app);
    game->app->BeginLoop();
    PageSessionStarted(game->recorder ? 1 : game->replay ? 2 : 0);
}

// What the page asked for since the last step: a recording's end, a new session.
void TakeRequests() {
    if (game->stopRecording) {
        game->stopRecording = false;
        EndRecording();
    }
    if (game->restart == Game::Restart::None) return;
    const Game::Restart restart = std::exchange(game->restart, Game::Restart::None);
    const std::string path = std::move(game->restartPath);
    std::optional<Recording> replay;
    if (restart == Game::Restart::Replay) {
        replay = OpenRecording(path);
        // A file that is no recording leaves the game as it was.
        if (!replay) return;
    }
    DropSession();
    StartSession(restart == Game::Restart::Record ? path : std::string(), std::move(replay), path);
}

// Once the replay stands on its end, the page hears the state there, as vostrel-sim dumps it.
void TellReplayEnd() {
    if (!game->replay || game->replayEndTold || !game->replay->HoldsEnd()) return;
    game->replayEndTold = true;
    const std::uint64_t now = game->app->Now();
    const std::uint64_t t = now > game->app->StartedAt() ? now - game->app->StartedAt() : 0;
    std::string dump;
    sim::AppendDump(dump, t, *game->form, *game->app, game->sounds);
    PageReplayed(dump.c_str());
    game->sounds.clear();
    game->form->KitAudio1->Trace = nullptr;
}

void End() {
    EndRecording();
    // The audio component gives back its buffers and the device with the form.
    game->form.reset();
    game->app.reset();
    delete game;
    game = nullptr;
    host::ShowPageLine("The game has ended.", false);
}

// A message box drawn on the canvas is only pixels: its words go to the page's live status
// too, for a screen reader.
void AnnounceNewBox() {
    const auto& boxes = game->app->Boxes();
    if (boxes.size() > game->boxesAnnounced) {
        const ui::MessageBoxState& top = boxes.back();
        host::AnnounceOnPage(rtl::Cp1252ToUtf8(top.caption + ": " + top.text));
    }
    game->boxesAnnounced = boxes.size();
}

}  // namespace

extern "C" {

// One step of the loop. Returns when the page should call again, in milliseconds from now:
// 0 when an event waits, -1 when only input can wake the game, -2 once the game has ended.
EMSCRIPTEN_KEEPALIVE double vostrel_step() {
    if (!game) return -2;
    try {
        TakeRequests();
        const double now = static_cast<double>(game->host.NowUs()) / 1000.0;
        if (host::WebAudioOutput* audio = host::WebAudioOutput::Current()) audio->CatchUp(now);
        game->inStep = true;
        game->app->RunOnce();
        game->inStep = false;
        if (game->app->Terminated()) {
            End();
            return -2;
        }
        TellReplayEnd();
        if (game->stopRecording) TakeRequests();
        AnnounceNewBox();
        if (game->host.HasEvents()) return 0;
        const std::optional<std::uint64_t> due = game->app->NextDue();
        // The game's clock is the page's, but for a replay's.
        const std::optional<std::uint64_t> wake = game->replay ? game->replay->WakeAt(due) : due;
        if (!wake) return -1;
        const double in =
            static_cast<double>(*wake) - static_cast<double>(game->host.NowUs()) / 1000.0;
        return in > 0 ? in : 0;
    } catch (const std::exception& e) {
        // What the loop does not catch ends the desktop program too.
        const std::string message = rtl::Utf8MessageOf(e);
        try {
            EndRecording();  // what was played so far, as the desktop's does at such an end
        } catch (const std::exception&) {
        }
        delete game;
        game = nullptr;
        host::ShowPageLine(message, true);
        return -2;
    }
}

// Input from the page, in the form's pixels.
EMSCRIPTEN_KEEPALIVE void vostrel_mouse(int type, int x, int y, int button, int clicks, int shift) {
    if (!game) return;
    host::Event e;
    e.type = type == 0   ? host::Event::Type::MouseDown
             : type == 1 ? host::Event::Type::MouseUp
                         : host::Event::Type::MouseMove;
    e.x = x;
    e.y = y;
    e.button = button == 2   ? host::MouseButton::Right
               : button == 1 ? host::MouseButton::Middle
                             : host::MouseButton::Left;
    e.clicks = clicks;
    e.shift = static_cast<unsigned>(shift);
    game->host.Post(std::move(e));
}

// A key went down (down != 0) or up; key and code as the page's KeyboardEvent has them.
EMSCRIPTEN_KEEPALIVE int vostrel_key(int down, const char* key, const char* code, int shift) {
    if (!game) return 0;
    host::Event e;
    e.type = down ? host::Event::Type::KeyDown : host::Event::Type::KeyUp;
    e.key = host::VirtualKeyFromDom(key, code);
    if (e.key == 0) return 0;
    e.shift = static_cast<unsigned>(shift);
    if (down) e.text = host::CharacterFromDom(key);
    const int vk = e.key;
    game->host.Post(std::move(e));
    return vk;
}

EMSCRIPTEN_KEEPALIVE void vostrel_text(const char* utf8) {
    if (!game || !*utf8) return;
    host::Event e;
    e.type = host::Event::Type::TextInput;
    e.text = utf8;
    game->host.Post(std::move(e));
}

EMSCRIPTEN_KEEPALIVE void vostrel_viewport(int w, int h) {
    if (game) game->host.ViewportChanged({w, h});
}

EMSCRIPTEN_KEEPALIVE void vostrel_activate() {
    if (!game) return;
    host::Event e;
    e.type = host::Event::Type::Activate;
    game->host.Post(std::move(e));
}

// The recording control: a new game recorded into path (a file of the page's own), or
// driven by the recording at path; both start at the next step. Ask for one then.
EMSCRIPTEN_KEEPALIVE void vostrel_record(const char* path) {
    if (!game) return;
    game->restart = Game::Restart::Record;
    game->restartPath = path;
}

EMSCRIPTEN_KEEPALIVE void vostrel_replay(const char* path) {
    if (!game) return;
    game->restart = Game::Restart::Replay;
    game->restartPath = path;
}

// The recording ends now, or with the step under way (a save waiting for the storage); the
// page hears of its file either way. The game plays on.
EMSCRIPTEN_KEEPALIVE void vostrel_stop_recording() {
    if (!game || !game->recorder) return;
    if (game->inStep) {
        game->stopRecording = true;
        return;
    }
    try {
        EndRecording();
    } catch (const std::exception& e) {
        PageRecordingMessage(rtl::Utf8MessageOf(e).c_str(), 1);
    }
}

// The page's audio asks for frames of the mix; returns where they are.
EMSCRIPTEN_KEEPALIVE const std::int16_t* vostrel_audio(int frames) {
    host::WebAudioOutput* audio = game ? host::WebAudioOutput::Current() : nullptr;
    if (!audio || frames <= 0) return nullptr;
    return audio->Fill(static_cast<std::size_t>(frames),
                       static_cast<double>(game->host.NowUs()) / 1000.0);
}

}  // extern "C"

int main() {
    game = new Game();
    std::string failure;
    try {
        ds::SetDeviceFactory(host::WebAudioDevice());
        StartSession({}, std::nullopt, {});
        // The page steps the loop from here on; the runtime stays alive after main.
        return 0;
    } catch (const std::exception& e) {
        // The form or its audio could not be built, or what the start-up's own error box
        // could not show: the game does not start, and the page says why.
        failure = rtl::Utf8MessageOf(e);
    } catch (...) {
        failure = "an unknown exception";
    }
    game->form.reset();
    delete game;
    game = nullptr;
    host::ShowPageLine(std::string(kTitle) + ": " + failure, true);
    return 1;
}
