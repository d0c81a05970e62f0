// Baking files into a description: the bytes read back as they were, on the lines they were.
#include "tools/dfmbake/bake.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/reader/dfm_parser.h"

namespace {

// Runs dfmbake::Bake on short description texts and checks what becomes of a {@name} placeholder.
// File contents come from an in-memory source that knows one name, so the tests touch no disk. The
// first test parses the baked text again and compares bytes and line numbers; the others compare
// the output or the error message exactly.
std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    // The values wrap at 256. As 7 is odd, 256 bytes in a row take every value, so the 1000-byte
    // case holds '}' (at index 54) and line feeds.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

dfmbake::FileSource Files(std::vector<std::uint8_t> bank) {
    return [bank](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name == "bank.sl10") return bank;
        return std::nullopt;
    };
}

TEST(DfmBake, TheBakedTextReadsBackToTheSameBytesOnTheSameLines) {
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
    // The length 24 is given because the text holds a zero byte, where a plain C string would end.
    EXPECT_EQ(dfmbake::Bake("  Data = {@bank.sl10}\r\nx\r\n", Files(bytes)),
              std::string("  Data = {#5:S}\n\0\xAB}\r\nx\r\n", 24));
}

TEST(DfmBake, LeavesOtherLinesAloneAndRefusesAnUnknownFile) {
    EXPECT_EQ(dfmbake::Bake("a = {0A}\nb = '{@x}'\n", Files({})), "a = {0A}\nb = '{@x}'\n");
    try {
        dfmbake::Bake("one\n  Data = {@other.sl10}\n", Files({}));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 2: no file other.sl10 to bake in");
    }
}

}  // namespace
