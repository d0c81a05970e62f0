#pragma once
// The main menu: a bar of items, each opening a list of items. "&" marks the access letter.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// A caption as it is shown: without its access marks ("&&" shows one "&"), and where the access
// letter, the first marked one, sits in it (-1 for none).
struct ShownCaption {
    std::string text;
    int accessIndex = -1;
};
ShownCaption StripAccessMarks(const std::string& caption);

class MenuItem : public Component {
  public:
    explicit MenuItem(Component* owner);
    const char* ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c) { caption_ = c; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool IsSeparator() const { return caption_ == "-"; }
    // The access letter (upper case), or 0.
    char AccessKey() const;
    const std::vector<MenuItem*>& Items() const { return items_; }
    void Add(MenuItem* item) { items_.push_back(item); }

    // Runs OnClick (the opening handler of a bar item; the command of a list item).
    void Click();
    NotifyEvent OnClick;

    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

  private:
    std::string caption_;
    bool enabled_ = true;
    std::vector<MenuItem*> items_;
};

class MainMenu : public Component {
  public:
    explicit MainMenu(Component* owner);
    const char* ClassName() const override { return "TMainMenu"; }
    const std::vector<MenuItem*>& Items() const { return items_; }
    void Add(MenuItem* item) { items_.push_back(item); }

  private:
    std::vector<MenuItem*> items_;
};

}  // namespace ui
