#pragma once
// The file `vostrel --record FILE` writes into: looked at, opened and begun before the window
// opens, so that whatever cannot take a recording is refused while nothing has changed, and
// put under its name only once the window is open.
//
// A regular file (or a name not yet taken) is recorded into a new file beside it, created
// unnamed where the file system can, and linked or renamed over the name at Commit: a start
// that fails or is killed leaves the old file as it was. A link of that name is replaced, the
// file it points to is left alone. Where the folder takes no new file, a file there that may
// be written is emptied and begun at Commit instead. A FIFO, a terminal or another device is
// written into directly; a FIFO without a reader is refused at once instead of waiting for one. The
// recording holds an exclusive lock from the start, so that a second game recording into the
// same file is refused; the game's own high-score table (by name in any letter case, or the
// same file under another name) is refused too.
#include <memory>
#include <optional>
#include <string>

class RecordingFile {
  public:
    // Opens `path` and writes `header` into it; nothing, with the reason in `error`, when the
    // recording cannot go there.
    static std::unique_ptr<RecordingFile> Open(const std::string& path, const std::string& header,
                                               std::string& error);
    // A recording never put under its name goes.
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    int Fd() const { return fd_; }
    // Puts the recording under its name (nothing to do for a FIFO or a device). False, with
    // the reason in `error` and the recording removed, when it cannot.
    bool Commit(std::string& error);

  private:
    RecordingFile() = default;

    int fd_ = -1;
    int oldFd_ = -1;        // the file of that name the recording replaces, locked meanwhile
    std::string path_;      // the name asked for
    std::string tempName_;  // a named new file, when the file system has no unnamed ones
    bool unnamed_ = false;  // an unnamed new file, linked in at Commit
    bool pending_ = false;  // a new file not yet under its name
    // The header, for a file written where it is because its folder takes no new file.
    std::optional<std::string> inPlace_;
};
