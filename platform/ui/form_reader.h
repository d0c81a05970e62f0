#pragma once
// The form reader: builds a form's components from its text description (see dfm_parser.h
// for the text), by registered class name, with their properties set by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/component.h"

namespace ui {

class Form;

// Class name -> factory. Names are matched without regard to ASCII case.
class ClassRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>(Component* owner)>;

    // Registers (or replaces) the factory for a class name.
    void Register(const std::string& className, Factory factory);
    template <class T>
    void Register(const std::string& className) {
        Register(className, [](Component* owner) { return std::make_unique<T>(owner); });
    }
    // The factory for a class name, or nullptr.
    const Factory* Find(std::string_view className) const;

  private:
    std::map<std::string, Factory> factories_;  // by lower-case name
};

// Registers the platform's own classes, those of platform/ui/form_classes.h.
void RegisterStandardClasses(ClassRegistry& registry);

// Reads a description into an existing root form, whose class name must be the root object's.
// In this order:
//  - the root's name and properties; then each nested object in the order written: the
//    component is created by its class name, owned by the root, named, marked as loading;
//    a control gets the enclosing windowed control as its parent before anything else, a
//    menu item is added to its enclosing menu or menu item; then its properties are set in
//    the order written, and its nested objects follow;
//  - dotted property names go through GetSubObject part by part; a binary value goes to the
//    binary property the object declares under that name in DefineProperties, handed a stream
//    over exactly its bytes; events are bound by method name to the root form's methods;
//  - component references are resolved once everything has been read (SetReference);
//  - finally Loaded runs on every component read, in creation order, then on the root.
// Every failure before Loaded (a syntax fault, unknown class or property, bad value, a
// missing method or component, an exception from a component's own reader) throws
// rtl::EReadError "Error reading <Component>.<Property> (line N): <what went wrong>"
// ("Error reading <Component> (line N): ..." when no property is involved). An exception
// from Loaded goes on unchanged.
void ReadForm(Form& root, std::string_view text, const ClassRegistry& registry);

}  // namespace ui
