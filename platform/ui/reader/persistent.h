#pragma once
// Persistent objects and the property interface through which the form reader builds the
// scene: properties are set by name, binary properties are declared with DefineProperties,
// and component references are resolved once the whole description has been read.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace rtl {
struct Bitmap;
}

namespace ui {

class Component;

// One property value as written in the form description.
struct PropValue {
    enum class Kind { Integer, String, Ident, Set, Binary, StringList, Float };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;                 // String (code page 1252) or Ident
    std::vector<std::string> items;   // Set members or StringList lines
    std::vector<std::uint8_t> bytes;  // Binary
    int line = 0;                     // where it was written, for messages
};

// What a component's property setter may ask of the reader while it runs.
class ReaderContext {
  public:
    virtual ~ReaderContext() = default;
    // Asks for `property` of `component` to be set to the component named `name` once the
    // whole description has been read; the reader then calls SetReference.
    virtual void AddFixup(Component& component, const std::string& property,
                          const std::string& name) = 0;
    // The event handler of the root form with that method name; a null function when the form
    // has none of that name and kind.
    virtual std::function<void(Component*)> FindNotifyMethod(const std::string& name) = 0;
    virtual std::function<void(Component*, std::uint16_t&, unsigned)> FindKeyMethod(
        const std::string& name) = 0;
    virtual std::function<void(Component*, int, unsigned, int, int)> FindMouseMethod(
        const std::string& name) = 0;
    // Whether the root form has a method of that name of any kind (for a precise message
    // when one of the Find functions above gives nothing).
    virtual bool HasMethod(const std::string& name) { return false; }
    // The picture held in the program's resources under that name (e.g. "SubLeft.bmp"),
    // decoded. Throws when there is no such resource or it is not a readable picture.
    virtual std::shared_ptr<const rtl::Bitmap> LoadBitmap(const std::string& resourceName) {
        throw rtl::EReadError("No picture can be read here: " + resourceName);
    }
};

// Declares binary properties for the reader and writer.
class Filer {
  public:
    virtual ~Filer() = default;
    virtual void DefineBinaryProperty(const std::string& name,
                                      std::function<void(rtl::Stream&)> reader,
                                      std::function<void(rtl::Stream&)> writer, bool hasData) = 0;
};

class Persistent {
  public:
    virtual ~Persistent() = default;
    virtual const char* ClassName() const { return "TPersistent"; }

    // Copies source into this object by asking the source's AssignTo.
    virtual void Assign(const Persistent& source) { source.AssignTo(*this); }
    // Fails with "Cannot assign a <this class> to a <dest class>".
    virtual void AssignTo(Persistent& dest) const;

    virtual void DefineProperties(Filer&) {}

    // Sets a simple property; returns false when the class has no property of that name.
    // A bad value throws (rtl::EReadError "Invalid property value"). The reader passes a
    // dotted name whole ("Picture.Resource") when GetSubObject has nothing for its first part.
    virtual bool SetProperty(const std::string& name, const PropValue& value,
                             ReaderContext& context);
    // The object behind an object-valued property (Font, Sounds), or nullptr.
    virtual Persistent* GetSubObject(const std::string& name);
};

}  // namespace ui
