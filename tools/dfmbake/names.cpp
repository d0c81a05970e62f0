/*
 * Walks a parsed form description depth first, gathers the component and handler names, and prints
 * them as the two X-macros. FormNames drives it: one Names value collects from the form and then
 * from what lies below, and Macro turns each list into text. Any throw leaves no partial header,
 * since the text is built after the walk.
 */
#include "tools/dfmbake/names.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace dfmbake {

namespace {

// The sets detect repeats and the vectors keep the order found, which is the order in the macros.
struct Names {
    const ClassTypes& types;
    std::vector<std::string> components;
    std::set<std::string> componentNames;
    std::vector<std::string> methods;
    std::set<std::string> methodNames;

    // Only an identifier value counts: "OnClick = ManClick" gives ManClick, and a later use of the
    // same handler adds nothing.
    void Methods(const ui::DfmObject& object) {
        for (const ui::DfmProperty& p : object.properties) {
            if (p.name.size() < 3 || p.name.compare(0, 2, "On") != 0) continue;
            if (p.value.kind != ui::PropValue::Kind::Ident) continue;
            if (methodNames.insert(p.value.text).second) methods.push_back(p.value.text);
        }
    }

    // A child without a name needs no type, but its handlers and children are still gathered.
    void Components(const ui::DfmObject& parent) {
        for (const ui::DfmObject& child : parent.children) {
            if (!child.name.empty()) {
                auto type = types.find(child.className);
                if (type == types.end()) {
                    throw std::runtime_error("line " + std::to_string(child.line) +
                                             ": no type for class " + child.className);
                }
                // Names must be unique across the whole form, not just within one parent.
                if (!componentNames.insert(child.name).second) {
                    throw std::runtime_error("line " + std::to_string(child.line) +
                                             ": a second component named " + child.name);
                }
                components.push_back("X(" + type->second + ", " + child.name + ")");
            }
            Methods(child);
            Components(child);
        }
    }
};

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

void Macro(std::string& out, const std::string& name, const std::vector<std::string>& lines) {
    out += "#define " + name + "(X)";
    // The continuation goes before each line, so an empty list still defines a macro, one that
    // expands to nothing.
    for (const std::string& line : lines) out += " \\\n    " + line;
    out += "\n";
}

}  // namespace

std::string FormNames(const ui::DfmObject& form, const ClassTypes& types) {
    Names names{types, {}, {}, {}, {}};
    names.Methods(form);
    names.Components(form);
    std::vector<std::string> methods;
    for (const std::string& m : names.methods) methods.push_back("X(" + m + ")");

    const std::string prefix = "VOSTREL_" + Upper(form.name);
    std::string out = "// Written by vostrel-dfmbake from the description of " + form.name +
                      "; not to be edited.\n#pragma once\n";
    Macro(out, prefix + "_COMPONENTS", names.components);
    Macro(out, prefix + "_METHODS", methods);
    return out;
}

}  // namespace dfmbake
