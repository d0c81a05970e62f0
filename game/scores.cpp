// The high-score panel's handlers: showing the table, and completing a name entry.
#include "game/Form1.h"
#include "platform/rtl/convert.h"

namespace {

void ShowLines(ui::ListBox& list, const HighScoreTable& table) {
    if (list.Items().size() != 10) list.Items().resize(10);
    for (int k = 1; k <= 10; ++k) list.SetItem(static_cast<std::size_t>(k - 1), table.Lines[k]);
}

}  // namespace

void TForm1::LoadHighScoreTable() {
    // The list shows whatever the load left, also when it stops at a bad line.
    try {
        LoadHighScores(table_);
    } catch (...) {
        ShowLines(*HighList, table_);
        throw;
    }
    ShowLines(*HighList, table_);
}

void TForm1::HighScore1Click(ui::Component* Sender) {
    PanelHigh->SetVisible(true);
    HighText->SetEnabled(false);
    HighText->SetText("");
    OK2->SetFocus();
    // An entry left open by failed saves is given up; its score stays in the table and goes
    // to disk with the next save.
    entry_.unsavedPosition = 0;
    entry_.unsavedScore = 0;
}

void TForm1::HighTextKeyUp(ui::Component* Sender, std::uint16_t& Key, unsigned Shift) {
    // Moving the focus away is what completes the entry (HighTextExit).
    if (Key == host::vk::Return) OK2->SetFocus();
}

void TForm1::HighTextExit(ui::Component* Sender) {
    std::int32_t score = ScoreValue();
    std::string name = HighText->Text();
    try {
        CompleteNameEntry(table_, entry_, score, name);
    } catch (...) {
        // The entry stays open; the next loss of focus tries the save again.
        ShowLines(*HighList, table_);
        throw;
    }
    ShowLines(*HighList, table_);

    HighText->SetText("");
    Save->SetVisible(false);
    HighText->SetEnabled(false);
    SetKeyPreview(true);
}
