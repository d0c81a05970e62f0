#pragma once
// Text files as the platform gives them: bind a name, open for reading or create for writing,
// read and write lines, close. Every failure throws EInOutError with the platform's code and
// text. Names follow the case rule of files.h.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Codes of the failures this library raises itself.
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kFileAccessDenied = 5;
// Another save holds the file and did not let go in time.
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;

// The platform's text for an I/O error code: "File not found" (2), "Invalid filename" (3),
// "Too many open files" (4), "File access denied" (5), "Read beyond end of file" (100),
// "Disk full" (101), "Invalid numeric input" (106), otherwise "I/O error <code>".
std::string InOutErrorText(int code);

// The platform's code for a failed system call's errno value.
int InOutCodeFromErrno(int err);

// Throws EInOutError(code, InOutErrorText(code)).
[[noreturn]] void RaiseInOutError(int code);

// What a save does between its tries while another save holds the lock: waits at most the
// given time and says whether to go on. A program with a window keeps it alive there; false
// (the program is ending) gives the save up with EAbort, the old table left as it was. An
// empty hook (the default) sleeps.
using LockWaitHook = std::function<bool(std::chrono::milliseconds)>;
void SetLockWaitHook(LockWaitHook hook);

class TextFile {
  public:
    TextFile() = default;
    // Closes a file still open; a failure at that point is dropped.
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Binds the object to a file name. An open file is closed first (failures dropped).
    void Assign(std::string name);
    const std::string& Name() const { return name_; }

    // Opens the named file for reading; others may read it at the same time. Only a regular
    // file (or a link to one) can be opened: a directory, FIFO, device or socket gives code 5
    // at once, without waiting on it. Reading ends at the size the file had when opened.
    void Reset();
    // Creates the named file for writing, replacing a regular file of that name. Anything
    // else of that name (a link, a directory, a FIFO, a device) is not written: code 5.
    void Rewrite();

    // The temporary file of a save that replaces `target` in one step. Takes an exclusive
    // lock on `target` (resolved by the case rule; on its folder while there is no regular
    // file of that name), held until the temporary is closed, so that saves from several
    // processes take turns; one held by a running save is waited for (code 32 after a few
    // seconds), through the LockWaitHook. Under the lock, files left by saves that were stopped
    // (the bound name followed by anything, in any letter case) are removed where they may be,
    // and the temporary is created anew beside them under a name of its own: the bound name
    // and a random ending, never through a link, never onto an existing file. Another user's
    // leftover, which may not be removed, is left alone and blocks nothing. `underLock` runs
    // once the lock is held, before the temporary is created (a save reads the table again
    // there). Closing or dropping it without CloseReplacing removes it.
    void RewriteTemporary(const std::string& target, const std::function<void()>& underLock = {});
    // Completes a temporary from RewriteTemporary: the output goes to disk, the file takes
    // the permission bits of the regular file it replaces (without set-id and sticky bits)
    // with owner read and write added, and that file's access control list where it has one,
    // and it is renamed over `target` (resolved by the case rule) in one step. On any failure
    // before the rename is done the error is thrown, the temporary is removed and `target` is
    // left as it was.
    void CloseReplacing(const std::string& target);
    bool IsOpen() const { return mode_ != Mode::Closed; }

    // Reads the next line. A CR ends a line and an LF directly after it is skipped; a lone
    // LF is part of the text. A byte 26 (Ctrl-Z) or the end of the file ends the text: every
    // line asked for after that is empty. Lines may be of any length: a line costs its own
    // size and the buffer's, and one that cannot be held throws std::bad_alloc.
    std::string ReadLn();

    // Writes text as it stands; WriteLn adds CR LF. Output is buffered until Flush, Sync,
    // Close or a full buffer.
    void Write(std::string_view text);
    void WriteLn(std::string_view text);
    // Hands buffered output to the system.
    void Flush();
    // Flush, then waits until the file's contents are on disk.
    void Sync();

    // Flushes output and closes; the error of either step is thrown, the file is closed anyway.
    // A temporary is removed.
    void Close();

  private:
    enum class Mode { Closed, Input, Output };
    void Opened(int fd, Mode mode);
    bool Fill();
    std::string LongLine();
    unsigned long long SkipHole();  // the NUL bytes from the next read on, without reading them
    void CloseSilently();
    void CopyAccessList(const std::string& from);
    void Abandon();
    void Dropped();  // closes the descriptor, reporting nothing

    std::string name_;
    Mode mode_ = Mode::Closed;
    int fd_ = -1;
    int lockFd_ = -1;  // what a temporary's lock is held on: the file it replaces, or its folder
    std::vector<char> in_;  // read buffer
    std::size_t inPos_ = 0, inLen_ = 0;
    unsigned long long offset_ = 0;  // where the next read starts
    unsigned long long unread_ = 0;  // bytes left before the size the file had when opened
    bool temporary_ = false;         // created by RewriteTemporary
    std::string path_;               // the name opened, resolved
    bool atEof_ = false;             // the end of the file was reached
    bool textEnded_ = false;         // the end of the file or a Ctrl-Z has been read
    std::string out_;                // write buffer
};

}  // namespace rtl
