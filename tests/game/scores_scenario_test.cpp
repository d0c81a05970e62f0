// The high-score panel in the running game: start-up loading, the name entry at game over,
// a failed save and its retry, and viewing the table.
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/game/scenario.h"
#include "tests/support/file_faults.h"

namespace scenario {
namespace {

constexpr std::uint16_t kEnter = 13;

// Binary mode keeps each "\r\n" and NUL exactly as passed, and an existing file is replaced whole.
// The relative name lands in the current directory, where the game looks for its table.
void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The spacing matters: these rows carry their own padding, such as five spaces after 550 and seven
// after 50, while a row entered in play fills the score up to seven characters ("550    Bo", "11
// Name?").
const Json kBuiltInList = Json::parse(R"(["3000   Pellox","2500   Pellox","2100   Pellox",
    "1600   Pellox","1200   Pellox","550     Pellox","500     Pellox","200     Pellox",
    "50       Pellox","10       Pellox"])");

class Entry : public Scenario {
  protected:
    // Plays a one-life game to its end with the given score on the counter.
    void GameOverWithScore(const std::string& score) {
        NewGame();
        // With one life left, the single sinking below ends the game.
        G().Lives = 1;
        F().Score->SetCaption(score);
        SinkShipWithMine();
        // The life is lost some time after the hit, so this waits in 1 ms steps. A failed ASSERT
        // leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(WaitUntil([&] { return G().Lives == 0; }, 3100));
    }
};

TEST_F(Entry, WithoutAFileTheBuiltInTableShowsAndNothingIsWritten) {
    Json d = Dump();
    EXPECT_EQ(d["HighList"], kBuiltInList);
    EXPECT_EQ(d["boxes"], Json::array());
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(Entry, ABadFileShowsTheErrorAndTheGameStillPlays) {
    WriteFile("Vostrel.qwe", "3000\r\n2500 \r\n");
    // SetUp has already built a game without the file, so it must be built again to load it.
    Start();
    Json d = Dump();
    EXPECT_EQ(d["boxes"], Json::parse(R"(["'2500 ' is not a valid integer value."])"));
    // Loading stops at the line with the trailing space: the 3000 before it stays and the other
    // nine entries are 0.
    EXPECT_EQ(d["HighScores"], Json::parse("[3000,0,0,0,0,0,0,0,0,0]"));
    EXPECT_EQ(d["HighList"], Json(std::vector<std::string>(10, "")));
    S().Ok();

    // Entry 10 is 0: any score opens the entry, and the save repairs the file.
    GameOverWithScore("5");
    S().Type("Ann");
    S().KeyUp(kEnter);
    EXPECT_EQ(Dump()["HighList"][1], "5      Ann");
    // The save replaced the file it read, under that file's own spelling.
    EXPECT_EQ(ReadFile("Vostrel.qwe").substr(0, 15), "3000\r\n5\r\n0\r\n0\r\n");
    // This can hold only where file names are case-sensitive.
    EXPECT_FALSE(std::filesystem::exists("vostrel.qwe"));
}

TEST_F(Entry, TheErrorBoxCarriesEveryByteOfTheOffendingLine) {
    // The explicit length carries the text past its NUL, where a plain literal would end after
    // "12". The space after \0 also matters, since "\034" would be a single character.
    WriteFile("Vostrel.qwe", std::string("12\0 34\r\n", 8));
    Start();
    EXPECT_EQ(Dump()["boxes"],
              Json::array({std::string("'12\0 34' is not a valid integer value.", 38)}));
}

TEST_F(Entry, ANameEntryEntersSavesAndCloses) {
    GameOverWithScore("4800");
    Json d = Dump();
    EXPECT_EQ(d["Focus"], "HighText");
    EXPECT_EQ(d["HighText"], "Name?");
    EXPECT_EQ(d["shown"]["Save"], true);

    S().Type("Ann");
    S().Key(kEnter);
    d = Dump();
    EXPECT_EQ(d["HighScores"], Json::parse("[4800,3000,2500,2100,1600,1200,550,500,200,50]"));
    EXPECT_EQ(d["HighList"][0], "4800   Ann");
    EXPECT_EQ(d["HighList"][9], "50       Pellox");
    EXPECT_EQ(d["HighText"], "");
    EXPECT_EQ(d["HighTextEnabled"], false);
    EXPECT_EQ(d["shown"]["Save"], false);
    EXPECT_EQ(d["shown"]["PanelHigh"], true);
    EXPECT_EQ(d["KeyPreview"], true);
    EXPECT_EQ(d["Focus"], "OK2");
    EXPECT_EQ(d["boxes"], Json::array());
    EXPECT_FALSE(std::filesystem::exists("Vostrel.$$$"));

    Start();  // the next run reads what was saved
    EXPECT_EQ(Dump()["HighList"][0], "4800   Ann");
}

TEST_F(Entry, AClickOnSaveCompletesTheEntry) {
    GameOverWithScore("550");
    S().Type("Bo");
    ui::Rect save = F().Save->ScreenRect();
    ui::Rect screen = F().Panelspel->ScreenRect();
    // Click counts from the game screen's corner, so the panel's origin is subtracted; the 5 lands
    // inside the button.
    S().Click(save.x - screen.x + 5, save.y - screen.y + 5);
    Json d = Dump();
    EXPECT_EQ(d["HighList"][6], "550    Bo");  // directly below the equal 550
    EXPECT_EQ(d["shown"]["Save"], false);
    EXPECT_TRUE(std::filesystem::exists("vostrel.qwe"));
}

TEST_F(Entry, AnUntouchedNameFieldEntersNameQuestionMark) {
    GameOverWithScore("11");
    S().KeyUp(kEnter);
    EXPECT_EQ(Dump()["HighList"][9], "11     Name?");
}

// A folder that refuses the temporary file (the save cannot start), or a folder in the way of
// the table file (the new table cannot be put in place).
class FailedSave : public Entry, public testing::WithParamInterface<const char*> {
  protected:
    // Converting to std::string compares the text; two const char* would compare addresses.
    bool Temporary() const { return std::string(GetParam()) == "Vostrel.$$$"; }
};

TEST_P(FailedSave, KeepsTheEntryOpenAndARetryEntersTheScoreOnce) {
    GameOverWithScore("2000");
    if (Temporary()) {
        // The fault comes only after the entry has opened, so it strikes the save alone.
        rtl::sys::SetFaultHook(testing_support::FileFaults::Every(rtl::sys::Call::Create, EACCES));
    } else {
        std::filesystem::create_directory(GetParam());
    }
    S().Type("Ann");
    S().KeyUp(kEnter);
    Json d = Dump();
    EXPECT_EQ(d["boxes"], Json::parse(R"(["File access denied."])"));
    // The row enters the table before the save succeeds, so a failure leaves it there.
    EXPECT_EQ(d["HighList"][3], "2000   Ann");
    EXPECT_EQ(d["Focus"], "HighText");
    EXPECT_EQ(d["HighTextEnabled"], true);
    EXPECT_EQ(d["shown"]["Save"], true);
    EXPECT_EQ(d["KeyPreview"], false);
    // In the TableFile case a directory bears this name, so exists() would be true.
    EXPECT_FALSE(std::filesystem::is_regular_file("vostrel.qwe"));
    EXPECT_FALSE(std::filesystem::is_regular_file("Vostrel.$$$"));
    S().Ok();

    if (Temporary()) {
        // The hook outlives the session unless cleared, and would also block the retry.
        rtl::sys::SetFaultHook(nullptr);
    } else {
        std::filesystem::remove(GetParam());
    }
    S().KeyUp(kEnter);
    d = Dump();
    EXPECT_EQ(d["boxes"], Json::array());
    // A second insertion on the retry would show 2000 twice and push out the 50.
    EXPECT_EQ(d["HighScores"], Json::parse("[3000,2500,2100,2000,1600,1200,550,500,200,50]"));
    EXPECT_EQ(d["HighList"][3], "2000   Ann");
    EXPECT_EQ(d["shown"]["Save"], false);
    EXPECT_EQ(d["KeyPreview"], true);
    EXPECT_NE(ReadFile("vostrel.qwe").find("\r\n2000   Ann\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Blocked, FailedSave, testing::Values("Vostrel.$$$", "vostrel.qwe"),
                         [](const auto& info) {
                             // Test names cannot contain "$" or ".", so the names go by index and
                             // must follow the order of Values.
                             return info.index == 0 ? "TemporaryFile" : "TableFile";
                         });

// Only a score above entry ten qualifies: 10 fails here, while 11 takes the last row in the test
// above.
TEST_F(Entry, AScoreEqualToEntryTenOpensNoEntry) {
    GameOverWithScore("10");
    Json d = Dump();
    EXPECT_EQ(d["shown"]["PanelHigh"], false);
    EXPECT_EQ(d["HighList"], kBuiltInList);
}

TEST_F(Entry, ViewingTheTable) {
    S().Menu("HighScore1");
    Json d = Dump();
    EXPECT_EQ(d["shown"]["PanelHigh"], true);
    EXPECT_EQ(d["HighTextEnabled"], false);
    EXPECT_EQ(d["HighText"], "");
    EXPECT_EQ(d["Focus"], "OK2");
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace scenario
