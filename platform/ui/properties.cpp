// The named properties of the platform's classes, as the form description sets them. Names
// and values follow the class library's spelling (Left, Caption, clNavy, bvLowered, ...) and
// are matched without regard to case. Setters go through the public ones where there are
// any, so that repainting, AutoSize and the focus rules apply as at run time.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"

namespace ui {

namespace {

bool Is(std::string_view name, std::string_view want) { return rtl::SameText(name, want); }

[[noreturn]] void Invalid() { throw rtl::EReadError("Invalid property value"); }

// The value is held in 64 bits, so the range is checked before the cast; 3000000000 throws instead
// of wrapping to a negative number.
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

// Positions and sizes in pixels stay within the old 16-bit window coordinates, so that adding
// them up along a chain of parents, or to the menu bar, cannot overflow.
int AsCoordinate(const PropValue& v) {
    int n = AsInt(v);
    if (n < -32768 || n > 32767) Invalid();
    return n;
}

// Accepts 0 to 32767: the upper limit comes from AsCoordinate, and a negative size throws here.
int AsExtent(const PropValue& v) {
    int n = AsCoordinate(v);
    if (n < 0) Invalid();
    return n;
}

// Only the identifiers True and False count; an integer 0 or 1 or a quoted "True" throws.
bool AsBool(const PropValue& v) {
    if (v.kind == PropValue::Kind::Ident) {
        if (Is(v.text, "True")) return true;
        if (Is(v.text, "False")) return false;
    }
    Invalid();
}

// Returns a reference into the value itself, so it is good only while the PropValue lives.
const std::string& AsString(const PropValue& v) {
    if (v.kind != PropValue::Kind::String) Invalid();
    return v.text;
}

// Looks the identifier up in the list and throws when it is not there. Some setters below pass a
// list of one name and drop the result: that accepts the one setting the platform supports and
// refuses any other.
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
void CheckSet(const PropValue& v, std::initializer_list<std::string_view> names) {
    if (v.kind != PropValue::Kind::Set) Invalid();
    // An empty set has no member to fail on, so it passes.
    for (const std::string& member : v.items) {
        bool known = false;
        for (std::string_view name : names) known = known || Is(member, name);
        if (!known) Invalid();
    }
}

// Called once a Find function has returned a null handler. HasMethod then separates a method of
// the wrong kind from a name the form lacks, so that the message points at the real mistake.
[[noreturn]] void NoMethod(const std::string& name, ReaderContext& context) {
    if (context.HasMethod(name)) {
        throw rtl::EReadError("Method " + name + " does not fit this event");
    }
    throw rtl::EReadError("Method " + name + " not found");
}

// The handler is looked up at once, while the property is being read, unlike a component
// reference, which waits for the end of the description. A null function never reaches the caller,
// because NoMethod throws.
NotifyEvent AsNotify(const PropValue& v, ReaderContext& context) {
    if (v.kind != PropValue::Kind::Ident) Invalid();
    NotifyEvent event = context.FindNotifyMethod(v.text);
    if (!event) NoMethod(v.text, context);
    return event;
}

KeyEvent AsKey(const PropValue& v, ReaderContext& context) {
    if (v.kind != PropValue::Kind::Ident) Invalid();
    KeyEvent event = context.FindKeyMethod(v.text);
    if (!event) NoMethod(v.text, context);
    return event;
}

MouseEvent AsMouse(const PropValue& v, ReaderContext& context) {
    if (v.kind != PropValue::Kind::Ident) Invalid();
    MouseEvent event = context.FindMouseMethod(v.text);
    if (!event) NoMethod(v.text, context);
    return event;
}

// A picture named by its resource; "form" tells it apart from one copied from a template.
Picture ResourcePicture(const PropValue& v, ReaderContext& context) {
    Picture picture;
    picture.bitmap = context.LoadBitmap(AsString(v));
    picture.source = "form";
    return picture;
}

// The values are $RRGGBB, red in the high byte (clRed is 0xFF0000), the order ParseColor also
// produces from a written number. The names from clBtnFace to clHighlightText, clWhite aside, take
// their values from the shared colour constants.
constexpr std::pair<std::string_view, Color> kColorNames[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x800000},       {"clGreen", 0x008000},
    {"clOlive", 0x808000},      {"clNavy", 0x000080},         {"clPurple", 0x800080},
    {"clTeal", 0x008080},       {"clGray", 0x808080},         {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},        {"clLime", 0x00FF00},         {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},       {"clFuchsia", 0xFF00FF},      {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},      {"clBtnFace", clBtnFace},     {"clWindowText", clWindowText},
    {"clWindow", clWindow},     {"clBtnShadow", clBtnShadow}, {"clBtnHighlight", clBtnHighlight},
    {"clGrayText", clGrayText}, {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
};

// The throwing form of ParseColor. c has no value until ParseColor succeeds, so it must not be
// read before the check.
Color AsColor(const PropValue& v) {
    Color c;
    if (!ParseColor(v, c)) Invalid();
    return c;
}

// Point sizes become pixel heights at 96 dpi, rounded as the class library rounds them
// (8 pt = 11 px, 14 pt = 19 px).
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace

// Reports a bad colour by returning false and leaves out untouched then, so the caller decides
// whether that is an error. Names come from kColorNames; numbers are range-checked, then either
// kept as system colours or have their bytes reordered.
bool ParseColor(const PropValue& value, Color& out) {
    if (value.kind == PropValue::Kind::Ident) {
        for (const auto& [name, color] : kColorNames) {
            if (Is(value.text, name)) {
                out = color;
                return true;
            }
        }
        return false;
    }
    if (value.kind != PropValue::Kind::Integer) return false;
    // Written as the class library writes colours: $00BBGGRR, or $FF0000nn for a system
    // colour (which older writers give as a negative number).
    if (value.integer < std::numeric_limits<std::int32_t>::min() ||
        value.integer > std::numeric_limits<std::uint32_t>::max())
        return false;
    // The cast wraps a negative number to its 32-bit pattern: -16777211 becomes 0xFF000005 and so
    // passes the system colour test below.
    auto raw = static_cast<std::uint32_t>(value.integer);
    if ((raw & 0xFF000000u) == 0xFF000000u) {
        out = raw;
        return true;
    }
    // A top byte other than 00 or FF is neither form, so 0x80000005 is refused.
    if ((raw & 0xFF000000u) != 0) return false;
    // Swaps the red and blue bytes and keeps green: $00FF8000 (blue FF, green 80, red 00) becomes
    // 0x0080FF.
    out = ((raw & 0xFF) << 16) | (raw & 0xFF00) | ((raw >> 16) & 0xFF);
    return true;
}

// Each branch checks its value in full before it changes the font, so a value that throws leaves
// the font as it was. Height and Size both write pixelHeight; when a description gives both, the
// later one wins.
bool Font::SetProperty(const std::string& prop, const PropValue& value, ReaderContext& context) {
    if (Is(prop, "Name")) {
        if (AsString(value).empty()) Invalid();
        name = value.text;
    } else if (Is(prop, "Height")) {
        // Negative heights give the character height, as the class library writes them.
        int h = AsInt(value);
        // Zero gives no height at all, and the limit of 1000 either way also keeps the negation
        // below from overflowing. Both -11 and 11 end as 11 pixels.
        if (h == 0 || h < -1000 || h > 1000) Invalid();
        pixelHeight = h < 0 ? -h : h;
    } else if (Is(prop, "Size")) {
        int points = AsInt(value);
        if (points <= 0 || points > 1000) Invalid();
        // For example, 10 points give (960 + 36) / 72 = 13 pixels, the division dropping the
        // fraction.
        pixelHeight = PointsToPixels(points);
    } else if (Is(prop, "Style")) {
        CheckSet(value, {"fsBold", "fsItalic", "fsUnderline"});
        // The set replaces the whole style instead of adding to it: [fsBold] after [fsItalic]
        // leaves bold alone, and [] clears all three flags.
        bold = italic = underline = false;
        for (const std::string& member : value.items) {
            if (Is(member, "fsBold")) bold = true;
            if (Is(member, "fsItalic")) italic = true;
            if (Is(member, "fsUnderline")) underline = true;
        }
    } else if (Is(prop, "Color")) {
        color = AsColor(value);
    } else if (Is(prop, "Charset")) {
        // Text is code page 1252 throughout; the character set only names that.
        if (value.kind != PropValue::Kind::Ident && value.kind != PropValue::Kind::Integer) {
            Invalid();
        }
    } else {
        return Persistent::SetProperty(prop, value, context);
    }
    return true;
}

// The classes form a chain: each tries its own names first and hands the rest to its base, so a
// derived class can give a name another meaning. Here ClientWidth and ClientHeight mean the same
// as Width and Height; Form catches both names before they get this far.
bool Control::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "Left")) {
        SetLeft(AsCoordinate(value));
    } else if (Is(name, "Top")) {
        SetTop(AsCoordinate(value));
    } else if (Is(name, "Width") || Is(name, "ClientWidth")) {
        SetWidth(AsExtent(value));
    } else if (Is(name, "Height") || Is(name, "ClientHeight")) {
        SetHeight(AsExtent(value));
    } else if (Is(name, "Visible")) {
        SetVisible(AsBool(value));
    } else if (Is(name, "Enabled")) {
        SetEnabled(AsBool(value));
    } else if (Is(name, "Caption")) {
        SetCaption(AsString(value));
    } else if (Is(name, "Color")) {
        SetColor(AsColor(value));
    } else if (Is(name, "ParentColor")) {
        bool inherit = AsBool(value);
        // The parent's colour is copied at once. Without a parent there is nothing to copy, and
        // only the flag is recorded.
        if (inherit && parent_) {
            color_ = parent_->GetColor();
            Invalidate();
        }
        parentColor_ = inherit;
    } else if (Is(name, "ParentFont")) {
        // The flag is stored first, then InheritFont is called for either value.
        parentFont_ = AsBool(value);
        InheritFont();
    } else if (Is(name, "Cursor")) {
        SetCursor(AsEnum<Cursor>(value, {{"crDefault", Cursor::Default},
                                         {"crArrow", Cursor::Arrow},
                                         {"crCross", Cursor::Crosshair},
                                         {"crIBeam", Cursor::IBeam}}));
    } else if (Is(name, "OnClick")) {
        OnClick = AsNotify(value, context);
    } else if (Is(name, "OnMouseDown")) {
        OnMouseDown = AsMouse(value, context);
    } else {
        return Component::SetProperty(name, value, context);
    }
    return true;
}

// Hands out the control's own font for the reader to fill in; the control keeps ownership. Merely
// asking for Font ends the inheritance, while a ParentFont = True written after it turns the flag
// on again.
Persistent* Control::GetSubObject(const std::string& name) {
    if (Is(name, "Font")) {
        // A font written for the control is its own from then on, as in the class library.
        parentFont_ = false;
        return &font_;
    }
    return Component::GetSubObject(name);
}

bool WinControl::SetProperty(const std::string& name, const PropValue& value,
                             ReaderContext& context) {
    if (Is(name, "TabOrder")) {
        SetTabOrder(AsNonNegative(value));
    } else if (Is(name, "TabStop")) {
        tabStop_ = AsBool(value);
    } else if (Is(name, "Align")) {
        align_ = AsEnum<Align>(value, {{"alNone", Align::None}, {"alTop", Align::Top}});
        // The bounds passed are the present ones; the call is there to place the control again
        // under the new align_, so align_ must be set before it.
        SetBounds(left_, top_, width_, height_);
    } else if (Is(name, "OnKeyUp")) {
        OnKeyUp = AsKey(value, context);
    } else if (Is(name, "OnExit")) {
        OnExit = AsNotify(value, context);
    } else if (Is(name, "OnEnter")) {
        OnEnter = AsNotify(value, context);
    } else {
        return Control::SetProperty(name, value, context);
    }
    return true;
}

bool Image::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "AutoSize")) {
        SetAutoSize(AsBool(value));
    } else if (Is(name, "Stretch")) {
        SetStretch(AsBool(value));
    } else if (Is(name, "Transparent")) {
        SetTransparent(AsBool(value));
    } else if (Is(name, "Picture.Resource")) {
        // The dotted name is matched whole as a single property. A value that is not a string
        // throws before the resource is looked up.
        SetPicture(ResourcePicture(value, context));
    } else {
        return Control::SetProperty(name, value, context);
    }
    return true;
}

bool Label::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "AutoSize")) {
        // The size is adjusted after the new setting is stored, so that AdjustSize works with it.
        autoSize_ = AsBool(value);
        AdjustSize();
    } else if (Is(name, "Transparent")) {
        transparent_ = AsBool(value);
        Invalidate();
    } else if (Is(name, "Alignment")) {
        // Labels draw their text from the left edge only.
        AsEnum<int>(value, {{"taLeftJustify", 0}});
    } else {
        return Control::SetProperty(name, value, context);
    }
    return true;
}

bool Panel::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    // A lambda, so the value is read as a bevel only once the name has matched; calling it up
    // front would throw for every other property of the panel.
    auto bevel = [&value] {
        return AsEnum<BevelCut>(value, {{"bvNone", BevelCut::None},
                                        {"bvLowered", BevelCut::Lowered},
                                        {"bvRaised", BevelCut::Raised}});
    };
    if (Is(name, "BevelOuter")) {
        bevelOuter_ = bevel();
        Invalidate();
    } else if (Is(name, "BevelInner")) {
        bevelInner_ = bevel();
        Invalidate();
    } else if (Is(name, "BevelWidth")) {
        int w = AsExtent(value);
        // AsExtent lets 0 through, so this narrows the range to 1 to 32767. To have no bevel, the
        // description uses bvNone instead.
        if (w < 1) Invalid();
        bevelWidth_ = w;
        Invalidate();
    } else if (Is(name, "Alignment")) {
        // A panel's caption is always centred in the whole panel.
        AsEnum<int>(value, {{"taCenter", 0}});
    } else if (Is(name, "BorderStyle")) {
        AsEnum<int>(value, {{"bsNone", 0}});
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

bool ListBox::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "Items.Strings")) {
        if (value.kind != PropValue::Kind::StringList) Invalid();
        // The lines replace the whole list, they are not appended to it.
        items_ = value.items;
        Invalidate();
    } else if (Is(name, "ItemHeight")) {
        int h = AsExtent(value);
        // A row must be at least one pixel high.
        if (h < 1) Invalid();
        itemHeight_ = h;
        Invalidate();
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

bool Edit::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "Text")) {
        SetText(AsString(value));
    } else if (Is(name, "AutoSelect")) {
        autoSelect_ = AsBool(value);
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

// ClientHeight has to be caught here: passed on, it would reach Control and be taken as the full
// height, losing the menu bar's share. With a bar of 20 pixels, a client height of 300 makes the
// form 320 high. If the menu is attached later, SetReference adds the bar's share then.
bool Form::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "ClientWidth")) {
        SetWidth(AsExtent(value));
    } else if (Is(name, "ClientHeight")) {
        // The window has no frame; only the menu bar lies outside the client area.
        SetHeight(AsExtent(value) + ClientTop());
    } else if (Is(name, "KeyPreview")) {
        SetKeyPreview(AsBool(value));
    } else if (Is(name, "BorderStyle")) {
        // The platform's window is always borderless.
        AsEnum<int>(value, {{"bsNone", 0}});
    } else if (Is(name, "BorderIcons")) {
        // A borderless window shows none of them, whatever is asked.
        CheckSet(value, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    } else if (Is(name, "WindowState")) {
        SetWindowState(AsEnum<WindowState>(
            value, {{"wsNormal", WindowState::Normal}, {"wsMaximized", WindowState::Maximized}}));
    } else if (Is(name, "Menu")) {
        if (value.kind != PropValue::Kind::Ident) Invalid();
        // The menu may be described further down than the form's own properties, so only its name
        // is noted now; SetReference below receives the component itself.
        context.AddFixup(*this, "Menu", value.text);
    } else if (Is(name, "Icon.Resource")) {
        icon_ = ResourcePicture(value, context);
    } else if (Is(name, "PixelsPerInch") || Is(name, "TextHeight")) {
        // Design-time metrics: the platform always works at 96 dpi.
        AsInt(value);
    } else if (Is(name, "OnCreate")) {
        OnCreate = AsNotify(value, context);
    } else if (Is(name, "OnActivate")) {
        OnActivate = AsNotify(value, context);
    } else if (Is(name, "OnResize")) {
        OnResize = AsNotify(value, context);
    } else {
        return WinControl::SetProperty(name, value, context);
    }
    return true;
}

bool Form::SetReference(const std::string& property, Component* target) {
    if (Is(property, "Menu")) {
        auto* menu = dynamic_cast<MainMenu*>(target);
        // The cast gives null for a null target as well as for a component that is not a main
        // menu; both are reported as false, and the form stays unchanged.
        if (!menu) return false;
        // The description gives the client height; a menu bar arriving after it adds to the
        // window rather than taking from the client area.
        int clientHeight = height_ - ClientTop();
        SetMenu(menu);
        // clientHeight was measured before SetMenu, because ClientTop may differ afterwards: 300
        // with no bar becomes 320 with a bar of 20. Once loading is over, the height is not set
        // again here.
        if (State().loading) SetHeight(clientHeight + ClientTop());
        return true;
    }
    return WinControl::SetReference(property, target);
}

bool Timer::SetProperty(const std::string& name, const PropValue& value, ReaderContext& context) {
    if (Is(name, "Enabled")) {
        SetEnabled(AsBool(value));
    } else if (Is(name, "Interval")) {
        // The cast loses nothing, as negative intervals have already thrown. Zero is accepted and
        // passed on to SetInterval.
        SetInterval(static_cast<unsigned>(AsNonNegative(value)));
    } else if (Is(name, "OnTimer")) {
        OnTimer = AsNotify(value, context);
    } else {
        return Component::SetProperty(name, value, context);
    }
    return true;
}

// The names listed here are the only ones a menu item handles itself; others go straight to
// Component, as it is not a Control and has no position, colour or font properties from there.
bool MenuItem::SetProperty(const std::string& name, const PropValue& value,
                           ReaderContext& context) {
    if (Is(name, "Caption")) {
        SetCaption(AsString(value));
    } else if (Is(name, "Enabled")) {
        SetEnabled(AsBool(value));
    } else if (Is(name, "OnClick")) {
        OnClick = AsNotify(value, context);
    } else {
        return Component::SetProperty(name, value, context);
    }
    return true;
}

}  // namespace ui
