#pragma once
// What a form class's generated base (written by vostrel-dfmbake) binds with: its members to
// the components read from the description, and its handlers into the form's method table.
#include <cstdint>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/ui/events.h"
#include "platform/ui/form.h"

namespace ui {

// Points slot at the form's component of that name. Throws rtl::Exception when the form has
// none, or one that is not a T (typeName, as the form's class writes it).
template <class T>
void BindComponent(const Form& form, const char* formName, T*& slot, const char* name,
                   const char* typeName) {
    Component* found = form.FindComponent(name);
    if (!found) throw rtl::Exception(std::string(formName) + " has no component " + name);
    slot = dynamic_cast<T*>(found);
    if (!slot) {
        throw rtl::Exception(std::string("Component ") + name + " of " + formName + " is a " +
                             found->ClassName() + ", not a " + typeName);
    }
}

// Registers a handler of the form under its name, of the kind its parameters give.
template <class F>
void RegisterHandler(F& form, const char* name, void (F::*handler)(Component*)) {
    form.RegisterMethod(
        name, NotifyEvent([&form, handler](Component* sender) { (form.*handler)(sender); }));
}
template <class F>
void RegisterHandler(F& form, const char* name,
                     void (F::*handler)(Component*, std::uint16_t&, unsigned)) {
    form.RegisterMethod(
        name, KeyEvent([&form, handler](Component* sender, std::uint16_t& key, unsigned shift) {
            (form.*handler)(sender, key, shift);
        }));
}
template <class F>
void RegisterHandler(F& form, const char* name,
                     void (F::*handler)(Component*, int, unsigned, int, int)) {
    form.RegisterMethod(name, MouseEvent([&form, handler](Component* sender, int button,
                                                          unsigned shift, int x, int y) {
                            (form.*handler)(sender, button, shift, x, y);
                        }));
}

}  // namespace ui
