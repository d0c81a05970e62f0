/*
 * Converts a parsed property value into the type a setter needs, or throws rtl::EReadError, so
 * that a setter never goes on with a bad value. The numeric converters build on one another, each
 * narrowing the range of the one before, and the three event converters share AsMethod. Nothing is
 * kept between calls.
 */
#include "platform/ui/property_values.h"

#include <limits>

#include "platform/rtl/exception.h"

namespace ui::prop {

namespace {

[[noreturn]] void NoMethod(const std::string& name, ReaderContext& context) {
    if (context.HasMethod(name)) {
        throw rtl::EReadError("Method " + name + " does not fit this event");
    }
    throw rtl::EReadError("Method " + name + " not found");
}

}  // namespace

[[noreturn]] void Invalid() { throw rtl::EReadError("Invalid property value"); }

int AsInt(const PropValue& v) {
    if (v.kind != PropValue::Kind::Integer || v.integer < std::numeric_limits<int>::min() ||
        v.integer > std::numeric_limits<int>::max())
        Invalid();
    return static_cast<int>(v.integer);
}

int AsNonNegative(const PropValue& v) {
    int n = AsInt(v);
    if (n < 0) Invalid();
    return n;
}

// Limits the value to the signed 16-bit range: 32767 passes and 32768 throws.
int AsCoordinate(const PropValue& v) {
    int n = AsInt(v);
    if (n < -32768 || n > 32767) Invalid();
    return n;
}

int AsExtent(const PropValue& v) {
    int n = AsCoordinate(v);
    if (n < 0) Invalid();
    return n;
}

bool AsBool(const PropValue& v) {
    if (v.kind == PropValue::Kind::Ident) {
        if (Is(v.text, "True")) return true;
        if (Is(v.text, "False")) return false;
    }
    Invalid();
}

// No copy is made: the reference points into v and must not outlive it.
const std::string& AsString(const PropValue& v) {
    if (v.kind != PropValue::Kind::String) Invalid();
    return v.text;
}

void CheckSet(const PropValue& v, std::initializer_list<std::string_view> names) {
    if (v.kind != PropValue::Kind::Set) Invalid();
    for (const std::string& member : v.items) {
        bool known = false;
        // Names match through Is, and a member listed twice passes like any other.
        for (std::string_view name : names) known = known || Is(member, name);
        if (!known) Invalid();
    }
}

namespace {

// The member pointer picks which kind of handler to look for, and Event follows from its return
// type. An identifier is required, and an empty result goes to NoMethod, which throws, so the
// returned handler can be called.
template <class Event>
Event AsMethod(const PropValue& v, ReaderContext& context,
               Event (ReaderContext::*find)(const std::string&)) {
    if (v.kind != PropValue::Kind::Ident) Invalid();
    Event event = (context.*find)(v.text);
    if (!event) NoMethod(v.text, context);
    return event;
}

}  // namespace

NotifyEvent AsNotify(const PropValue& v, ReaderContext& context) {
    return AsMethod(v, context, &ReaderContext::FindNotifyMethod);
}

KeyEvent AsKey(const PropValue& v, ReaderContext& context) {
    return AsMethod(v, context, &ReaderContext::FindKeyMethod);
}

MouseEvent AsMouse(const PropValue& v, ReaderContext& context) {
    return AsMethod(v, context, &ReaderContext::FindMouseMethod);
}

// A missing or unreadable picture makes LoadBitmap throw, so no half-filled Picture is returned.
Picture ResourcePicture(const PropValue& v, ReaderContext& context) {
    Picture picture;
    picture.bitmap = context.LoadBitmap(AsString(v));
    picture.source = "form";
    return picture;
}

Color AsColor(const PropValue& v) {
    Color c;
    // ParseColor only returns false on a bad colour; this turns that into the exception the other
    // converters throw.
    if (!ParseColor(v, c)) Invalid();
    return c;
}

}  // namespace ui::prop
