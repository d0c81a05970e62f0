/*
 * Checks the two jobs of the dfmbake tool: putting a file's bytes into a description's text, and
 * turning a parsed description into a header of macro lists. Baked text is read back with
 * ui::ParseDfm, so the writer and the reader are held to the same block format. Files come from a
 * function in memory, so no test touches the disk.
 */
#include "tools/dfmbake/bake.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/reader/dfm_parser.h"
#include "tools/dfmbake/names.h"

namespace {

// Since 7 is odd, any 256 bytes in a row take every value once, so the size of 1000 includes
// closing braces and zeros. Index 1 is already 10, a line feed, which would upset the line count
// if the reader counted it.
std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

dfmbake::FileSource Files(std::vector<std::uint8_t> bank) {
    // The lambda keeps its own copy of the bytes, so it can outlive the argument. Any other name
    // gives nothing, which is how the tests get a missing file.
    return [bank](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name == "bank.sl10") return bank;
        return std::nullopt;
    };
}

TEST(DfmBake, TheBakedTextReadsBackToTheSameBytesOnTheSameLines) {
    // Size 0 makes sure that an empty file still leaves a property behind, with no bytes.
    for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 1000u}) {
        std::vector<std::uint8_t> bank = Bytes(size);
        std::string baked = dfmbake::Bake(
            "object A: TA\n  object L: TLib\n    Sounds.Sounds = {@bank.sl10}\n"
            "    Tag = 1\n  end\nend\n",
            Files(bank));
        ui::DfmObject root = ui::ParseDfm(baked);
        const ui::DfmObject& lib = root.children.at(0);
        ASSERT_EQ(lib.properties.size(), 2u) << size;
        EXPECT_EQ(lib.properties[0].value.bytes, bank) << size;
        EXPECT_EQ(lib.properties[0].line, 3);
        // The bytes stand on the placeholder's line, whatever they hold.
        EXPECT_EQ(lib.properties[1].line, 4) << size;
    }
}

TEST(DfmBake, WritesTheByteCountAndTheBytesAsTheyAreOnThePlaceholdersLine) {
    const std::vector<std::uint8_t> bytes{'S', '}', '\n', 0, 0xAB};
    // The length of 24 must be given, because the text holds a zero byte at which a plain
    // conversion from the literal would stop. The first } is data and the second closes the block;
    // the CRLF endings stay.
    EXPECT_EQ(dfmbake::Bake("  Data = {@bank.sl10}\r\nx\r\n", Files(bytes)),
              std::string("  Data = {#5:S}\n\0\xAB}\r\nx\r\n", 24));
}

TEST(DfmBake, LeavesOtherLinesAloneAndRefusesAnUnknownFile) {
    // A placeholder inside quotes is an ordinary string and stays as it is.
    EXPECT_EQ(dfmbake::Bake("a = {0A}\nb = '{@x}'\n", Files({})), "a = {0A}\nb = '{@x}'\n");
    try {
        dfmbake::Bake("one\n  Data = {@other.sl10}\n", Files({}));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 2: no file other.sl10 to bake in");
    }
}

}  // namespace

namespace {

// TLabel is left out on purpose for the error case below. TForm1 is absent too, as the form's own
// class needs no entry.
const dfmbake::ClassTypes kTypes = {{"TImage", "ui::Image"}, {"TPanel", "ui::Panel"}};

std::string Names(const char* description) {
    return dfmbake::FormNames(ui::ParseDfm(description), kTypes);
}

}  // namespace

// Components are listed in the order of the text, a parent before its children. The unnamed TImage
// gets no row, yet its handler still counts. Shoot is named three times, for two different events,
// and appears once.
TEST(DfmNames, EveryNamedComponentOnceInOrderAndEveryHandlerOnce) {
    EXPECT_EQ(Names("object Form1: TForm1\n"
                    "  OnCreate = FormCreate\n"
                    "  object Sky: TPanel\n"
                    "    OnClick = SkyClick\n"
                    "    object Plane: TImage\n      OnClick = Shoot\n    end\n"
                    "    object TImage\n      OnClick = Shoot\n    end\n"
                    "  end\n"
                    "  object Man: TImage\n    Tag = 1\n    OnMouseDown = Shoot\n  end\n"
                    "end\n"),
              "// Written by vostrel-dfmbake from the description of Form1; not to be edited.\n"
              "#pragma once\n"
              "#define VOSTREL_FORM1_COMPONENTS(X) \\\n"
              "    X(ui::Panel, Sky) \\\n"
              "    X(ui::Image, Plane) \\\n"
              "    X(ui::Image, Man)\n"
              "#define VOSTREL_FORM1_METHODS(X) \\\n"
              "    X(FormCreate) \\\n"
              "    X(SkyClick) \\\n"
              "    X(Shoot)\n");
}

// Names must be unique in the whole form, not just among siblings: the second Sky lies inside the
// first.
TEST(DfmNames, AClassWithoutATypeOrANameTakenTwiceStopsTheBuildAtItsLine) {
    const struct {
        const char* description;
        const char* message;
    } cases[] = {
        {"object Form1: TForm1\n  object Score: TLabel\n  end\nend\n",
         "line 2: no type for class TLabel"},
        {"object Form1: TForm1\n  object Sky: TPanel\n    object Sky: TImage\n    end\n  end\n"
         "end\n",
         "line 3: a second component named Sky"},
    };
    for (const auto& c : cases) {
        try {
            Names(c.description);
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << c.description;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
