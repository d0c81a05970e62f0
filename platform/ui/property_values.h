#pragma once
// Reading the values of the form description's properties. Names and values follow the class
// library's spelling (Left, Caption, clNavy, bvLowered, ...) and are matched without regard to
// case. A value of the wrong kind or out of range throws rtl::EReadError("Invalid property
// value"). Each class reads its own properties in its SetProperty, next to the class; the
// setters go through the public ones where there are any, so that repainting, AutoSize and the
// focus rules apply as at run time.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/ascii.h"
#include "platform/ui/events.h"
#include "platform/ui/graphics.h"
#include "platform/ui/reader/persistent.h"

namespace ui::prop {

inline bool Is(std::string_view name, std::string_view want) { return rtl::SameText(name, want); }

[[noreturn]] void Invalid();

int AsInt(const PropValue& v);
int AsNonNegative(const PropValue& v);
// Positions and sizes in pixels stay within 16-bit window coordinates, so that adding them up
// along a chain of parents, or to the menu bar, cannot overflow.
int AsCoordinate(const PropValue& v);
int AsExtent(const PropValue& v);  // a coordinate that is not negative
bool AsBool(const PropValue& v);   // True or False
const std::string& AsString(const PropValue& v);
Color AsColor(const PropValue& v);  // as ParseColor reads it

// One of the names given.
template <class E>
E AsEnum(const PropValue& v, std::initializer_list<std::pair<std::string_view, E>> names) {
    if (v.kind == PropValue::Kind::Ident) {
        for (const auto& [name, value] : names) {
            if (Is(v.text, name)) return value;
        }
    }
    Invalid();
}

// Checks that every member of a set is one of the names given.
void CheckSet(const PropValue& v, std::initializer_list<std::string_view> names);

// The form's method of that name and of the event's kind. Throws rtl::EReadError "Method X
// not found", or "Method X does not fit this event" for one of another kind.
NotifyEvent AsNotify(const PropValue& v, ReaderContext& context);
KeyEvent AsKey(const PropValue& v, ReaderContext& context);
MouseEvent AsMouse(const PropValue& v, ReaderContext& context);

// A picture named by its resource; its source is "form", to tell it apart from one copied
// from a template.
Picture ResourcePicture(const PropValue& v, ReaderContext& context);

}  // namespace ui::prop
