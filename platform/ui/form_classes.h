#pragma once
// The platform's classes that a form description may name, by the name it gives them: the
// registry creates them by it (RegisterStandardClasses) and vostrel-dfmbake declares a form's
// members of them. One row each, X(name, type); the tool reads the rows as text.
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"

#define VOSTREL_UI_FORM_CLASSES(X) \
    X(TImage, ui::Image)           \
    X(TLabel, ui::Label)           \
    X(TPanel, ui::Panel)           \
    X(TButton, ui::Button)         \
    X(TListBox, ui::ListBox)       \
    X(TEdit, ui::Edit)             \
    X(TTimer, ui::Timer)           \
    X(TMainMenu, ui::MainMenu)     \
    X(TMenuItem, ui::MenuItem)
