// Feeds each file of a fuzz target's seed corpus and of its kept crashes to the target's entry,
// one test per file. A fault aborts the run, naming the file in the test that was running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

int FuzzOne(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string name;  // a test name: the folder's kind and the file's name
    fs::path path;
};

// "corpus/form/strings": the test's name already says the rest.
void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.path.parent_path().parent_path().filename() / c.path.parent_path().filename() /
            c.path.filename())
               .string();
}

void AddFiles(std::vector<Case>& cases, const fs::path& dir, const std::string& kind) {
    if (!fs::is_directory(dir)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string name = kind + "_" + file.filename().string();
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        cases.push_back({name, file});
    }
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    AddFiles(cases, FUZZ_REGRESSION_DIR, "regression");
    AddFiles(cases, FUZZ_CORPUS_DIR, "seed");
    return cases;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Replay : public testing::TestWithParam<Case> {};

TEST_P(Replay, RunsCleanly) {
    std::vector<std::uint8_t> bytes = ReadAll(GetParam().path);
    // libFuzzer never hands over a null pointer, not even for an empty input.
    static const std::uint8_t kNothing = 0;
    EXPECT_EQ(FuzzOne(bytes.empty() ? &kNothing : bytes.data(), bytes.size()), 0);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Replay);
INSTANTIATE_TEST_SUITE_P(Files, Replay, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A wrong folder would otherwise replay nothing and pass.
TEST(ReplayCorpus, IsNotEmpty) {
    std::vector<Case> seeds;
    AddFiles(seeds, FUZZ_CORPUS_DIR, "seed");
    EXPECT_FALSE(seeds.empty()) << FUZZ_CORPUS_DIR;
}

}  // namespace
