// Reading text pixel maps, and the tool's command line.
#include "tools/pixmap/pixmap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks the text format of pixel maps in two ways. The parser is called directly on strings,
// first well-formed ones and then a table of malformed ones with the line and message each must
// give. The command-line tool is then run through the shell on files in a temporary directory,
// where its exit status, error text and output files are what counts.
TEST(PixmapParse, ReadsSizeDepthLegendAndRows) {
    auto map = pixmap::Parse(
        "# a comment before the header\n"
        "\n"
        "pixmap 3 2 4\n"
        "# legend order is palette order\n"
        "k 000000\n"
        ". FFFFFF\n"
        "R ff0000\n"
        "---\n"
        "k.R\n"
        "RRk\n"
        "\n",
        "t.txt");
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.height, 2);
    EXPECT_EQ(map.bits, 4);
    EXPECT_EQ(map.colors, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF, 0xFF0000}));
    // One palette index per pixel, row by row from the top. ColorAt(2, 0) below finds index 2 and
    // returns the third colour.
    EXPECT_EQ(map.indices, (std::vector<std::uint8_t>{0, 1, 2, 2, 2, 0}));
    EXPECT_EQ(map.ColorAt(2, 0), 0xFF0000u);
}

TEST(PixmapParse, AcceptsCrLfLineEnds) {
    // The carriage return must not count as part of a line: otherwise the row "ab" would be 3
    // characters long in a map of width 2.
    auto map = pixmap::Parse("pixmap 2 1 24\r\na 010203\r\nb 0A0B0C\r\n---\r\nab\r\n", "t.txt");
    EXPECT_EQ(map.ColorAt(0, 0), 0x010203u);
    EXPECT_EQ(map.ColorAt(1, 0), 0x0A0B0Cu);
}

TEST(PixmapParse, TwentyFourBitLegendMayHoldManyColours) {
    std::string text = "pixmap 20 1 24\n", row;
    for (int i = 0; i < 20; ++i) {
        char c = static_cast<char>('a' + i);
        // Twenty colours are more than a 4-bit palette could hold. The value of each is its number
        // in hex: i = 19 gives the digits "1" and "3", hence 0x000013 for the last pixel.
        text +=
            std::string(1, c) + " 0000" + (i < 16 ? "0" : "1") + "0123456789ABCDEF"[i % 16] + "\n";
        row += c;
    }
    text += "---\n" + row + "\n";
    auto map = pixmap::Parse(text, "t.txt");
    EXPECT_EQ(map.colors.size(), 20u);
    EXPECT_EQ(map.ColorAt(19, 0), 0x000013u);
}

struct BadMap {
    // Describes the case in failure messages and also makes the test's name, so it must stay
    // different from the others once its blanks have become underscores.
    const char* what;
    const char* text;
    // Counts from 1 through the whole text, comments and blank lines included.
    int line;
    // A part of the expected message; the test looks for it anywhere in the text.
    const char* message;
};

class PixmapParseError : public testing::TestWithParam<BadMap> {};

TEST_P(PixmapParseError, NamesFileLineAndFault) {
    const BadMap& bad = GetParam();
    try {
        pixmap::Parse(bad.text, "maps/Bad.txt");
        FAIL() << "accepted: " << bad.what;
    } catch (const pixmap::FormatError& e) {
        EXPECT_EQ(e.Line(), bad.line) << bad.what;
        std::string what = e.what();
        // The error text must start with file, line and a colon, while the message itself may have
        // more around it.
        std::string prefix = "maps/Bad.txt:" + std::to_string(bad.line) + ": ";
        EXPECT_EQ(what.substr(0, prefix.size()), prefix) << what;
        EXPECT_NE(what.find(bad.message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, PixmapParseError,
    testing::Values(
        BadMap{"empty file", "", 1, "missing header"},
        BadMap{"only comments", "# nothing\n\n", 2, "missing header"},
        BadMap{"wrong keyword", "picture 2 2 4\n", 1, "expected header"},
        BadMap{"missing field", "pixmap 2 2\n", 1, "expected header"},
        BadMap{"zero width", "pixmap 0 2 4\n", 1, "width"},
        BadMap{"height not a number", "pixmap 2 x 4\n", 1, "height"},
        BadMap{"unsupported depth", "pixmap 2 2 16\n", 1, "1, 4, 8 or 24"},
        BadMap{"legend without blank", "pixmap 1 1 4\nkFFFFFF\n", 2, "legend line"},
        BadMap{"short colour", "pixmap 1 1 4\nk FFFFF\n", 2, "legend line"},
        BadMap{"colour not hex", "pixmap 1 1 4\nk FFGGFF\n", 2, "six hex digits"},
        BadMap{"hash starts a comment", "pixmap 1 1 4\nk 000000\n# 000000\n---\n#\n", 5,
               "unknown colour character '#'"},
        BadMap{"legend character twice", "pixmap 1 1 4\nk 000000\nk 000001\n", 3, "twice"},
        BadMap{"too many colours at 1 bit", "pixmap 1 1 1\na 000000\nb 111111\nc 222222\n", 4,
               "at most 2"},
        BadMap{"no legend", "pixmap 1 1 4\n---\nk\n", 2, "no colour"},
        BadMap{"no separator", "pixmap 1 1 4\nk 000000\n", 2, "missing \"---\""},
        BadMap{"row too short", "pixmap 3 2 4\nk 000000\n---\nkkk\nkk\n", 5,
               "row 2 has 2 characters, expected 3"},
        BadMap{"row too long", "pixmap 3 1 4\nk 000000\n---\nkkkk\n", 4, "row 1 has 4"},
        BadMap{"unknown character", "pixmap 3 2 4\nk 000000\n---\nkkk\nkxk\n", 5,
               "unknown colour character 'x' in row 2, column 2"},
        BadMap{"trailing blank in a row", "pixmap 2 1 4\nk 000000\n---\nkk \n", 4, "row 1 has 3"},
        BadMap{"too few rows", "pixmap 1 3 4\nk 000000\n---\nk\nk\n", 5,
               "expected 3 rows, found 2"},
        BadMap{"extra row", "pixmap 1 1 4\nk 000000\n---\nk\n\nk\n", 6, "more rows"}),
    [](const testing::TestParamInfo<BadMap>& info) {
        std::string name;
        // Test names may hold letters, digits and underscores, so everything else is replaced.
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

// The tool itself: exit status and where its message points.
class PixmapTool : public testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps tests that run at the same time in separate processes out of
        // each other's directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("vostrel-pixmap-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    // Runs after a failed assertion too, so no files are left behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the tool is started.
        std::ofstream(path) << text;
        return path;
    }
    // Runs the tool with the arguments; returns its exit status, stderr in err.
    int Run(const std::string& args, std::string& err) {
        auto errPath = dir_ / "stderr.txt";
        // The shell splits this line at blanks and nothing is quoted, so the paths in args must
        // hold none. The error file is overwritten by the next run.
        std::string command =
            std::string(VOSTREL_PIXMAP_TOOL) + " " + args + " 2>" + errPath.string();
        int status = std::system(command.c_str());
        std::ifstream in(errPath);
        std::stringstream s;
        s << in.rdbuf();
        err = s.str();
        // The status from std::system is encoded and holds an exit code only after a normal exit.
        // Otherwise -1 is returned, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
};

TEST_F(PixmapTool, WritesBmpAndEnlargedPng) {
    auto in = Write("Good.txt", "pixmap 2 2 1\nk 000000\n. FFFFFF\n---\nk.\n.k\n");
    std::string err;
    auto bmp = dir_ / "Good.bmp", png = dir_ / "Good.png";
    auto twice = dir_ / "Twice.png", square = dir_ / "Square.png";
    ASSERT_EQ(
        Run(in.string() + " " + bmp.string() + " --png 3 " + png.string() +
                " --see-through --png 2 " + twice.string() + " --png-square 9 " + square.string(),
            err),
        0)
        << err;
    // File header, info header, two palette entries of 4 bytes, and two rows that each pad 2 bits
    // to 4 bytes: 70 in all.
    EXPECT_EQ(std::filesystem::file_size(bmp), 14u + 40 + 2 * 4 + 2 * 4);
    // The PNG header's width and height, big-endian at bytes 16 and 20.
    auto sides = [](const std::filesystem::path& path) {
        std::ifstream f(path, std::ios::binary);
        // Zeroed first, so a file that is too short gives sides that do not match.
        unsigned char b[24] = {};
        f.read(reinterpret_cast<char*>(b), 24);
        auto be = [&](int at) {
            return b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        };
        return std::pair(be(16), be(20));
    };
    // The 2 by 2 map at scale 3 and at scale 2; the square has the side that was asked for,
    // whatever the map's size.
    EXPECT_EQ(sides(png), std::pair(6, 6));
    EXPECT_EQ(sides(twice), std::pair(4, 4));
    EXPECT_EQ(sides(square), std::pair(9, 9));
}

TEST_F(PixmapTool, MalformedMapExitsWithTwoAndNamesFileAndLine) {
    auto in = Write("Bad.txt", "pixmap 2 2 4\nk 000000\n---\nkk\nkz\n");
    std::string err;
    EXPECT_EQ(Run(in.string() + " " + (dir_ / "Bad.bmp").string(), err), 2);
    EXPECT_NE(err.find(in.string() + ":5: unknown colour character 'z'"), std::string::npos) << err;
    // A faulty map must leave no output file, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Bad.bmp"));
}

TEST_F(PixmapTool, BadUsageExitsWithTwo) {
    auto in = Write("Good.txt", "pixmap 1 1 1\nk 000000\n---\nk\n");
    std::string err;
    // An input without an output name.
    EXPECT_EQ(Run(in.string(), err), 2);
    EXPECT_EQ(Run(in.string() + " x.bmp --png 0 x.png", err), 2);
    EXPECT_EQ(Run(in.string() + " x.bmp --png 2", err), 2);
    // The whole argument has to be a number: a valid start such as "3" does not make "3/"
    // acceptable.
    EXPECT_EQ(Run(in.string() + " x.bmp --png 3/ x.png", err), 2);
    EXPECT_EQ(Run(in.string() + " x.bmp --png 3/2 x.png", err), 2);  // only whole enlargements
    EXPECT_EQ(Run(in.string() + " x.bmp --png-square 0 x.png", err), 2);
    EXPECT_EQ(Run(in.string() + " x.bmp --png-square 8", err), 2);
}

TEST_F(PixmapTool, MissingInputExitsWithOne) {
    std::string err;
    // An input that cannot be read has status 1, apart from the 2 given for a malformed map or bad
    // usage.
    EXPECT_EQ(Run((dir_ / "Nothing.txt").string() + " " + (dir_ / "x.bmp").string(), err), 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

}  // namespace
