/*
 * Exercises rtl::TextFile on files in temporary directories: how ReadLn splits bytes into lines,
 * which error code a failed call raises, and what the disk holds after closing, reassigning or
 * replacing. A file is used by Assign, then Reset to read or Rewrite to write, and a TextFile can
 * go through that cycle again with another name. The fault hook and the durability switch are set
 * through rtl::sys and not on a file, so the tests that change them put them back before they end.
 */
#include "platform/rtl/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/system.h"
#include "tests/support/file_faults.h"
#include "tests/support/in_out_error.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ExpectInOutError;
using testing_support::FileFaults;
using testing_support::TempDir;

// Reads a fixed number of lines and does not look for the end. Past the end ReadLn gives empty
// strings, so a caller that asks for more lines than the text has also checks where the text
// stops.
std::vector<std::string> ReadLines(const std::string& path, int count) {
    rtl::TextFile file;
    file.Assign(path);
    file.Reset();
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(file.ReadLn());
    file.Close();
    return lines;
}

struct LineCase {
    const char* name;
    // A std::string with an explicit length, where needed, carries NUL bytes: NulKept passes 5 for
    // a, NUL, b, CR, LF, which a plain C string would cut to "a".
    std::string bytes;
    std::vector<std::string> lines;  // the first lines read, in order
};

class ReadLnRules : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLnRules, SplitsAsThePlatformDoes) {
    TempDir dir;
    dir.Write("f.txt", GetParam().bytes);
    EXPECT_EQ(ReadLines(dir.Path("f.txt"), static_cast<int>(GetParam().lines.size())),
              GetParam().lines);
}

// A CR ends a line, one LF right after it is skipped, an LF elsewhere is text, and 0x1A ends the
// whole text. In "a\r\r\nb" the first CR ends "a", the second ends an empty line and takes the LF
// with it, and "b" is left as the unended last line. The literals are split after \x1A and \xD6
// because a hex escape would swallow a following c or b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLnRules,
    testing::Values(LineCase{"CrLf", "a\r\nb\r\n", {"a", "b", "", ""}},
                    LineCase{"CrOnly", "a\rb\r", {"a", "b", ""}},
                    LineCase{"LoneLfStaysText", "a\nb\r\nc", {"a\nb", "c", ""}},
                    LineCase{"LfAfterCrSkippedOnce", "a\r\n\nb\r\n", {"a", "\nb", ""}},
                    LineCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                    LineCase{"LastLineUnended", "last", {"last", "", ""}},
                    LineCase{"Empty", "", {"", ""}},
                    LineCase{"CtrlZEndsText",
                             std::string("a\r\nb\x1A"
                                         "c\r\nd\r\n"),
                             {"a", "b", "", ""}},
                    LineCase{"CtrlZFirst",
                             std::string("\x1A"
                                         "5\r\n"),
                             {"", ""}},
                    LineCase{"HighBytesKept",
                             "\xC5sa \xD6"
                             "berg\r\n\x80\r\n",
                             {"\xC5sa \xD6"
                              "berg",
                              "\x80"}},
                    LineCase{"NulKept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
                    // Longer than what is left of the read buffer: found first, then read.
                    LineCase{"LongLineEndedByCtrlZ",
                             std::string(20000, 'x') + "\x1A" + "5\r\n",
                             {std::string(20000, 'x'), "", ""}},
                    LineCase{
                        "LongLineUnended", std::string(20000, 'x'), {std::string(20000, 'x'), ""}},
                    LineCase{"LongLineKeepsALoneLf",
                             std::string(9000, 'x') + "\n" + std::string(9000, 'y') + "\r\nz",
                             {std::string(9000, 'x') + "\n" + std::string(9000, 'y'), "z", ""}},
                    LineCase{"LongLineOfNulBytes",
                             std::string(30000, '\0') + "7\r\nab",
                             {std::string(30000, '\0') + "7", "ab", ""}}),
    [](const auto& info) { return info.param.name; });

// Lines around the size of the read buffer, with the CR and the LF on either side of a refill.
class LongLines : public testing::TestWithParam<std::size_t> {};

TEST_P(LongLines, AreReadWhole) {
    std::string longLine(GetParam(), 'x');
    TempDir dir;
    // The third line ends with a bare CR. The next byte is another CR, not an LF, so nothing is
    // skipped and that CR LF makes an empty line of its own; the fifth read is already past the
    // end.
    dir.Write("f.txt", longLine + "\r\n" + "next\r\n" + longLine + "\r" + "\r\n");
    EXPECT_EQ(ReadLines(dir.Path("f.txt"), 5),
              (std::vector<std::string>{longLine, "next", longLine, "", ""}));
}

// For 8190 both CR and LF lie within the first 8192 bytes, for 8191 the boundary falls between
// them, and for 8192 the CR is the first byte after it.
INSTANTIATE_TEST_SUITE_P(Lengths, LongLines,
                         testing::Values(255, 256, 8190, 8191, 8192, 8193, 100000));

// A sparse file's hole reads as the NUL bytes it stands for, without being read byte by byte.
TEST(TextFileRead, AHoleInASparseFileIsPartOfItsLine) {
    TempDir dir;
    dir.Write("f.txt", "");
    const std::string path = dir.Path("f.txt");
    // Growing the empty file leaves a hole of 1048576 bytes, and append mode then puts the 7 right
    // behind it, so the first line is the hole plus one character.
    ASSERT_EQ(truncate(path.c_str(), 1 << 20), 0);
    std::ofstream(path, std::ios::binary | std::ios::app) << "7\r\nab\r\n";
    EXPECT_EQ(ReadLines(path, 3),
              (std::vector<std::string>{std::string(1 << 20, '\0') + "7", "ab", ""}));
}

TEST(TextFileErrors, OpeningAndCreating) {
    TempDir dir;
    dir.Write("plain", "x");
    dir.MakeDir("sub");
    rtl::TextFile file;

    file.Assign(dir.Path("missing"));
    ExpectInOutError(2, "File not found", [&] { file.Reset(); });
    file.Assign(dir.Path("sub"));
    ExpectInOutError(5, "File access denied", [&] { file.Reset(); });
    ExpectInOutError(5, "File access denied", [&] { file.Rewrite(); });
    // "plain" is a regular file, so a path through it gives ENOTDIR and code 3, whereas the
    // missing folder further down gives ENOENT and code 2. The name of 300 characters is over the
    // usual limit of 255 and also counts as invalid.
    file.Assign(dir.Path("plain/inside"));
    ExpectInOutError(3, "Invalid filename", [&] { file.Reset(); });
    ExpectInOutError(3, "Invalid filename", [&] { file.Rewrite(); });
    file.Assign(dir.Path(std::string(300, 'n')));
    ExpectInOutError(3, "Invalid filename", [&] { file.Rewrite(); });
    file.Assign(dir.Path("nodir/f"));
    ExpectInOutError(2, "File not found", [&] { file.Rewrite(); });
    EXPECT_FALSE(file.IsOpen());
}

TEST(TextFileErrors, WrongMode) {
    TempDir dir;
    dir.Write("f", "x\r\n");
    rtl::TextFile file;
    // Nothing is assigned or opened yet, which gives 103. Below, 105 stands for writing to a file
    // opened to read, and 104 for reading from one opened to write.
    ExpectInOutError(103, "I/O error 103", [&] { file.ReadLn(); });
    ExpectInOutError(103, "I/O error 103", [&] { file.WriteLn("x"); });
    ExpectInOutError(103, "I/O error 103", [&] { file.Close(); });
    file.Assign(dir.Path("f"));
    file.Reset();
    ExpectInOutError(105, "I/O error 105", [&] { file.WriteLn("x"); });
    file.Assign(dir.Path("g"));
    file.Rewrite();
    ExpectInOutError(104, "I/O error 104", [&] { file.ReadLn(); });
}

TEST(TextFileErrors, DiskFullShowsWhenOutputReachesTheDisk) {
    TempDir dir;
    rtl::TextFile file;
    file.Assign(dir.Path("f"));
    file.Rewrite();
    file.WriteLn("3000");
    // Set after WriteLn, which has succeeded, so the fault first meets the output in Sync. Close
    // fails as well, yet must leave the file closed.
    rtl::sys::SetFaultHook(FileFaults::Every(rtl::sys::Call::Write, ENOSPC));
    ExpectInOutError(101, "Disk full", [&] { file.Sync(); });
    ExpectInOutError(101, "Disk full", [&] { file.Close(); });
    rtl::sys::SetFaultHook(nullptr);
    EXPECT_FALSE(file.IsOpen());
}

// Not waiting for the disk (the scripted game's files) leaves the save as it is: the same
// file in place, and a failing flush still fails it and keeps the old file.
TEST(TextFileErrors, ASaveNotWaitedForOnTheDiskIsTheSameSave) {
    TempDir dir;
    dir.Write("table", "old\r\n");
    rtl::sys::SetDurable(false);
    rtl::TextFile file;
    file.Assign(dir.Path("table.tmp"));
    file.RewriteTemporary(dir.Path("table"));
    file.WriteLn("new");
    file.CloseReplacing(dir.Path("table"));
    EXPECT_EQ(ReadLines(dir.Path("table"), 2), (std::vector<std::string>{"new", ""}));
    // One entry means the temporary name is gone and the table alone remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    file.Assign(dir.Path("table.tmp"));
    file.RewriteTemporary(dir.Path("table"));
    file.WriteLn("newer");
    // Even with durability off a flush error must stop the replacement, so the table still reads
    // "new" and not "newer".
    rtl::sys::SetFaultHook(FileFaults::Every(rtl::sys::Call::Fsync, ENOSPC));
    ExpectInOutError(101, "Disk full", [&] { file.CloseReplacing(dir.Path("table")); });
    rtl::sys::SetFaultHook(nullptr);
    rtl::sys::SetDurable(true);
    EXPECT_EQ(ReadLines(dir.Path("table"), 2), (std::vector<std::string>{"new", ""}));
}

// Only regular files are read or written; anything else is refused at once, and nothing is
// written through a link.
TEST(TextFileErrors, OnlyRegularFilesAreOpened) {
    TempDir dir;
    dir.Write("victim", "keep\r\n");
    std::filesystem::create_symlink(dir.Path("victim"), dir.Path("link"));
    // The link's target is relative and names the link itself, so opening it gives ELOOP, which
    // maps to code 3.
    std::filesystem::create_symlink("loop", dir.Path("loop"));
    // A plain open of a FIFO waits for the other end, and nothing opens it here, so a call that
    // waited would hang the test.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    rtl::TextFile file;

    file.Assign(dir.Path("fifo"));
    ExpectInOutError(5, "File access denied", [&] { file.Reset(); });
    ExpectInOutError(5, "File access denied", [&] { file.Rewrite(); });
    file.Assign("/dev/zero");
    ExpectInOutError(5, "File access denied", [&] { file.Reset(); });
    ExpectInOutError(5, "File access denied", [&] { file.Rewrite(); });
    file.Assign(dir.Path("loop"));
    ExpectInOutError(3, "Invalid filename", [&] { file.Reset(); });
    // A link to a regular file is read through, but never written through.
    file.Assign(dir.Path("link"));
    file.Reset();
    EXPECT_EQ(file.ReadLn(), "keep");
    ExpectInOutError(5, "File access denied", [&] { file.Rewrite(); });
    EXPECT_EQ(dir.Read("victim"), "keep\r\n");
}

TEST(TextFileRead, EndsAtTheSizeTheFileHadWhenOpened) {
    TempDir dir;
    dir.Write("f", "1\r\n2");
    rtl::TextFile file;
    file.Assign(dir.Path("f"));
    file.Reset();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the first ReadLn. The file now holds "2345" on its second line, but the size taken at
    // Reset ends the text after "2".
    std::ofstream(dir.Path("f"), std::ios::app) << "345\r\n6\r\n";
    EXPECT_EQ(file.ReadLn(), "1");
    EXPECT_EQ(file.ReadLn(), "2");
    EXPECT_EQ(file.ReadLn(), "");
}

TEST(TextFileWrite, WritesBytesAsGivenWithCrLf) {
    TempDir dir;
    dir.Write("f", "old content that is longer than the new one\r\n");
    std::string big(20000, 'b');
    rtl::TextFile file;
    file.Assign(dir.Path("f"));
    file.Rewrite();
    file.WriteLn("\xC5sa");
    // Write adds no line end; the empty WriteLn after it supplies the CR LF.
    file.Write("no end");
    file.WriteLn("");
    file.WriteLn(big);
    file.Close();
    EXPECT_EQ(dir.Read("f"), "\xC5sa\r\nno end\r\n" + big + "\r\n");
}

TEST(TextFileWrite, PendingOutputIsWrittenOnReassignAndDestruction) {
    TempDir dir;
    {
        rtl::TextFile file;
        file.Assign(dir.Path("a"));
        file.Rewrite();
        file.WriteLn("1");
        // There is no Close before this: Assign itself must write out what is pending for "a". The
        // output for "b" is left to the destructor, which is why both files are read after the
        // block.
        file.Assign(dir.Path("b"));
        file.Rewrite();
        file.WriteLn("2");
    }
    EXPECT_EQ(dir.Read("a"), "1\r\n");
    EXPECT_EQ(dir.Read("b"), "2\r\n");
}

TEST(TextFileRead, OthersMayReadAtTheSameTime) {
    TempDir dir;
    dir.Write("f", "1\r\n2\r\n");
    rtl::TextFile first, second;
    first.Assign(dir.Path("f"));
    second.Assign(dir.Path("f"));
    first.Reset();
    second.Reset();
    // The two objects keep their own positions: the second one's read in between does not move the
    // first, which goes on to "2".
    EXPECT_EQ(first.ReadLn(), "1");
    EXPECT_EQ(second.ReadLn(), "1");
    EXPECT_EQ(first.ReadLn(), "2");
}

TEST(TextFileRead, ReopeningStartsAgainAfterTheTextEnded) {
    TempDir dir;
    dir.Write("f", "1\x1A");
    rtl::TextFile file;
    file.Assign(dir.Path("f"));
    file.Reset();
    EXPECT_EQ(file.ReadLn(), "1");
    EXPECT_EQ(file.ReadLn(), "");
    // Reset on a file that is still open goes back to the start and forgets that 0x1A had ended
    // the text.
    file.Reset();
    EXPECT_EQ(file.ReadLn(), "1");
}

TEST(InOutErrors, TextsAndCodes) {
    // Codes without a text of their own fall back to "I/O error" and the number, as 1, 103 and
    // 1117 do.
    const std::pair<int, const char*> texts[] = {{2, "File not found"},
                                                 {3, "Invalid filename"},
                                                 {4, "Too many open files"},
                                                 {5, "File access denied"},
                                                 {100, "Read beyond end of file"},
                                                 {101, "Disk full"},
                                                 {106, "Invalid numeric input"},
                                                 {1, "I/O error 1"},
                                                 {103, "I/O error 103"},
                                                 {1117, "I/O error 1117"}};
    for (auto [code, text] : texts) EXPECT_EQ(rtl::InOutErrorText(code), text);

    // Several errno values share a code: a full disk, an exceeded quota and a file grown too large
    // all become 101.
    const std::pair<int, int> codes[] = {
        {ENOENT, 2},  {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},
        {ENFILE, 4},  {EACCES, 5},   {EPERM, 5},        {EROFS, 5},   {EISDIR, 5},
        {ETXTBSY, 5}, {ENOSPC, 101}, {EDQUOT, 101},     {EFBIG, 101}, {EIO, 1117}};
    for (auto [err, code] : codes) EXPECT_EQ(rtl::InOutCodeFromErrno(err), code) << err;
}

}  // namespace
