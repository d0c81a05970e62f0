#pragma once
// The base class of a form class, written from its description as a form designer would: a
// member for every named component below the form, in the description's order, and a pure
// virtual handler for every method an "On..." property names, each once, in the order first
// named, with the parameters of its event. The base binds the members by name
// (BindComponents) and registers the handlers as it is made, so that the form class derives
// from it and writes the handlers; one the description names that the class lacks leaves the
// class abstract, and a member the class uses that the description lacks is not declared.
//
//     class TForm1Base : public ui::Form {
//       public:
//         ui::Image* Boat = nullptr;
//         virtual void BoatClick(ui::Component* Sender) = 0;
//     ...
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/reader/dfm_parser.h"

namespace dfmbake {

// The C++ type of each class a description may name ("TImage" -> "ui::Image").
using ClassTypes = std::map<std::string, std::string>;

// Adds the rows of a class table to types: each line "X(TImage, ui::Image)" (the header's
// own X-list, platform/ui/form_classes.h), whatever surrounds it.
void ReadClassTable(std::string_view text, ClassTypes& types);

// Where the base comes from, as its text names them: the description's path for the first
// line, and the class tables it includes for the types of its members.
struct BaseSources {
    std::string description;
    std::vector<std::string> tables;
};

// The header's text. Throws std::runtime_error naming the line of an object whose class has
// no type, of a component named twice, and of a handler named for events of two kinds.
std::string FormBase(const ui::DfmObject& form, const ClassTypes& types,
                     const BaseSources& sources);

}  // namespace dfmbake
