/*
 * Checks file lookup that ignores ASCII case, and the delete, rename and directory sync calls.
 * Tests place files in a temporary folder under exact names and then ask for them in another
 * spelling. The parameterised cases settle which entry is chosen; later tests show text files,
 * deletion and renaming following the same rule.
 */
#include "platform/rtl/files.h"

#include <gtest/gtest.h>

#include "platform/rtl/textfile.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct ResolveCase {
    const char* name;
    std::vector<std::string> onDisk;
    std::string asked;
    std::string found;
};

class CaseRule : public testing::TestWithParam<ResolveCase> {};

TEST_P(CaseRule, ResolvesToOneEntry) {
    TempDir dir;
    for (const auto& name : GetParam().onDisk) dir.Write(name, name);
    EXPECT_EQ(rtl::ResolveFileName(dir.Path(GetParam().asked)), dir.Path(GetParam().found));
}

// When both spellings exist, Vostrel.qwe is chosen even if vostrel.qwe was asked for, so either
// request reaches one file. Without a match the asked name comes back unchanged, as with 0xC9 and
// 0xE9, which do not fold.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseRule,
    testing::Values(
        ResolveCase{"NoneOnDisk", {}, "Vostrel.qwe", "Vostrel.qwe"},
        ResolveCase{"Exact", {"Vostrel.qwe"}, "Vostrel.qwe", "Vostrel.qwe"},
        ResolveCase{"LowerOnDisk", {"vostrel.qwe"}, "Vostrel.qwe", "vostrel.qwe"},
        ResolveCase{"UpperOnDisk", {"VOSTREL.QWE"}, "vostrel.qwe", "VOSTREL.QWE"},
        ResolveCase{"BothAskedUpper", {"Vostrel.qwe", "vostrel.qwe"}, "Vostrel.qwe", "Vostrel.qwe"},
        ResolveCase{"BothAskedLower", {"Vostrel.qwe", "vostrel.qwe"}, "vostrel.qwe", "Vostrel.qwe"},
        ResolveCase{"OnlyAsciiFolds", {"\xC9t\xE9.txt"}, "\xE9t\xE9.txt", "\xE9t\xE9.txt"},
        ResolveCase{
            "OtherFilesIgnored", {"Vostrel.qw", "Vostrel.qwee"}, "vostrel.qwe", "vostrel.qwe"}),
    [](const auto& info) { return info.param.name; });

TEST(CaseRule, NamesWithoutDirectoryAreLookedUpInTheCurrentOne) {
    EXPECT_EQ(rtl::ResolveFileName("no-such-file.vostrel"), "no-such-file.vostrel");
    EXPECT_EQ(rtl::ResolveFileName(""), "");
    EXPECT_EQ(rtl::ResolveFileName("/no/such/dir/x"), "/no/such/dir/x");
}

TEST(CaseRule, TextFilesUseIt) {
    TempDir dir;
    dir.Write("vostrel.qwe", "lower\r\n");
    rtl::TextFile file;
    file.Assign(dir.Path("Vostrel.qwe"));
    file.Reset();
    EXPECT_EQ(file.ReadLn(), "lower");
    // Rewrite must reach the lower-case file found by Reset; creating one under the assigned
    // spelling would leave two tables.
    file.Rewrite();
    file.WriteLn("rewritten");
    file.Close();
    EXPECT_EQ(dir.Read("vostrel.qwe"), "rewritten\r\n");
    EXPECT_FALSE(dir.Exists("Vostrel.qwe"));
}

TEST(DeleteFile, ReportsWhetherItDeleted) {
    TempDir dir;
    dir.Write("vostrel.qwe", "x");
    dir.MakeDir("sub");
    EXPECT_TRUE(rtl::DeleteFile(dir.Path("Vostrel.QWE")));
    EXPECT_FALSE(dir.Exists("vostrel.qwe"));
    EXPECT_FALSE(rtl::DeleteFile(dir.Path("vostrel.qwe")));
    // A directory is refused and left in place.
    EXPECT_FALSE(rtl::DeleteFile(dir.Path("sub")));
    EXPECT_TRUE(dir.Exists("sub"));
}

TEST(RenameFile, ReplacesTheTargetItsCaseVariantIncluded) {
    TempDir dir;
    dir.Write("Vostrel.$$$", "new");
    dir.Write("Vostrel.qwe", "old");
    // The target resolves to the existing Vostrel.qwe, so the new content takes over that
    // spelling.
    EXPECT_TRUE(rtl::RenameFile(dir.Path("Vostrel.$$$"), dir.Path("vostrel.qwe")));
    EXPECT_EQ(dir.Read("Vostrel.qwe"), "new");
    EXPECT_FALSE(dir.Exists("vostrel.qwe"));
    EXPECT_FALSE(dir.Exists("Vostrel.$$$"));

    // The source was moved away above, so a second rename has nothing to move.
    EXPECT_FALSE(rtl::RenameFile(dir.Path("Vostrel.$$$"), dir.Path("vostrel.qwe")));
    dir.Write("x", "x");
    dir.MakeDir("target");
    // A file cannot replace a directory, and the failed attempt must leave the source intact.
    EXPECT_FALSE(rtl::RenameFile(dir.Path("x"), dir.Path("target")));
    EXPECT_EQ(dir.Read("x"), "x");
}

TEST(SyncDirectoryOf, NeedsTheDirectory) {
    TempDir dir;
    // Only the folder part has to exist; the file named here does not.
    EXPECT_TRUE(rtl::SyncDirectoryOf(dir.Path("anything")));
    EXPECT_FALSE(rtl::SyncDirectoryOf(dir.Path("missing/anything")));
}

}  // namespace
