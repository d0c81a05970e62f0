#pragma once
// The names of a form description, for its form class: a header of two X-macros, so that the
// class's members, their binding and its handler table are written from the description and a
// name in one without the other does not compile.
//
//     #define VOSTREL_FORM1_COMPONENTS(X) X(ui::Image, SubLeft) X(ui::Panel, Panelspel) ...
//     #define VOSTREL_FORM1_METHODS(X) X(FormActivate) X(ManClick) ...
//
// The components are every named object below the form, in the description's order; the
// methods every handler an "On..." property names, each once, in the order first named.
#include <map>
#include <string>

#include "platform/ui/reader/dfm_parser.h"

namespace dfmbake {

// The C++ type of each class the description may name ("TImage" -> "ui::Image").
using ClassTypes = std::map<std::string, std::string>;

// The header's text. Throws std::runtime_error naming the line of an object whose class has
// no type, and of a component named twice.
std::string FormNames(const ui::DfmObject& form, const ClassTypes& types);

}  // namespace dfmbake
