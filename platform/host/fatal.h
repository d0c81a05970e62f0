#pragma once
// Reporting a failure that stops the program before its window exists.
#include <string>

namespace host {

// Shows text (UTF-8) in the system's own message box with an error icon and the given title,
// and waits until it is closed: by its OK, by Enter or by Escape (with or without a window
// manager), or by closing its window. The text also goes to standard error after "vostrel: ",
// so that it is not lost where no display can show the box. While it waits, SIGTERM and SIGINT
// end the program. Where no display opened, only standard error has it.
void ShowFatalError(const std::string& title, const std::string& text, bool displayOpened);

}  // namespace host
