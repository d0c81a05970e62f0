/*
 * Builds a form's components from its text description. ReadForm parses the text into a tree, and
 * FormReader walks it from the root down: each object is created through the registry, placed in
 * its parent and given its properties before its children are read. References to other components
 * wait in fixups_ until the whole tree exists, and Loaded runs after they are resolved. Failures
 * in creating, placing or setting up a component end as rtl::EReadError with the component and
 * line. The registry must hold the classes before ReadForm is called.
 */
#include "platform/ui/form_reader.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/resources.h"
#include "platform/rtl/stream.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/form_classes.h"
#include "platform/ui/menu.h"
#include "platform/ui/reader/dfm_parser.h"
#include "platform/ui/timer.h"

namespace ui {

namespace {

// Picks out the binary property of one name from what an object declares.
class BinaryPropertyFinder : public Filer {
  public:
    explicit BinaryPropertyFinder(std::string name) : name_(std::move(name)) {}
    // Keeps the reader of the first declaration whose name matches, whatever its case. The reader
    // kept may itself be empty, which is why Found() is a separate answer.
    void DefineBinaryProperty(const std::string& name, std::function<void(rtl::Stream&)> reader,
                              std::function<void(rtl::Stream&)>, bool) override {
        if (!found_ && rtl::SameText(name, name_)) {
            found_ = true;
            reader_ = std::move(reader);
        }
    }
    bool Found() const { return found_; }
    const std::function<void(rtl::Stream&)>& Reader() const { return reader_; }

  private:
    std::string name_;
    bool found_ = false;
    std::function<void(rtl::Stream&)> reader_;
};

// Also serves as the context that objects turn to for handlers, pictures and references while they
// take their properties. Its lists are not cleared, so one reader is for one Read.
class FormReader final : public ReaderContext {
  public:
    FormReader(Form& root, const ClassRegistry& registry) : root_(root), registry_(registry) {}

    void Read(const DfmObject& tree) {
        // Set before the first property, because Form::SetBounds and Form::SetReference act
        // differently while loading.
        root_.State().loading = true;
        Where where{DisplayName(tree), "", tree.line};
        if (!rtl::SameText(tree.className, root_.ClassName())) {
            Fail(where, "Class " + tree.className + " does not match the form's class " +
                            root_.ClassName());
        }
        if (!tree.name.empty()) root_.SetName(tree.name);
        SetProperties(root_, tree);
        for (const DfmObject& child : tree.children) ReadComponent(child, root_);
        // Fixups come first so that Loaded finds the references in place. Loaded then runs in
        // order of creation, a parent before what lies inside it, and on the form last.
        ResolveFixups();
        for (Component* c : created_) c->Loaded();
        root_.Loaded();
    }

    void AddFixup(Component& component, const std::string& property,
                  const std::string& name) override {
        // The place is copied along, since a bad name only shows after the walk has moved on.
        fixups_.push_back({&component, property, name, where_});
    }

    std::function<void(Component*)> FindNotifyMethod(const std::string& name) override {
        return Find<NotifyEvent>(name);
    }
    std::function<void(Component*, std::uint16_t&, unsigned)> FindKeyMethod(
        const std::string& name) override {
        return Find<KeyEvent>(name);
    }
    std::function<void(Component*, int, unsigned, int, int)> FindMouseMethod(
        const std::string& name) override {
        return Find<MouseEvent>(name);
    }
    bool HasMethod(const std::string& name) override { return root_.FindMethod(name) != nullptr; }

    std::shared_ptr<const rtl::Bitmap> LoadBitmap(const std::string& resourceName) override {
        std::span<const std::uint8_t> bytes = rtl::FindResource(resourceName);
        if (bytes.empty()) throw rtl::EReadError("Resource " + resourceName + " not found");
        return std::make_shared<const rtl::Bitmap>(root_.App().DecodePicture(bytes));
    }

  private:
    // Where the reader is, for messages.
    struct Where {
        std::string component;
        std::string property;
        int line = 0;
    };
    struct Fixup {
        Component* component;
        std::string property;
        std::string target;
        Where where;
    };

    static std::string DisplayName(const DfmObject& object) {
        return object.name.empty() ? object.className : object.name;
    }

    [[noreturn]] static void Fail(const Where& where, const std::string& what) {
        std::string subject = where.component;
        if (!where.property.empty()) subject += "." + where.property;
        throw rtl::EReadError("Error reading " + subject + " (line " + std::to_string(where.line) +
                              "): " + what);
    }

    // Gives an empty function both for an unknown name and for a handler of another kind;
    // HasMethod tells the two apart.
    template <class Event>
    Event Find(const std::string& name) {
        const Form::Method* method = root_.FindMethod(name);
        if (!method) return {};
        if (const Event* event = std::get_if<Event>(method)) return *event;
        return {};
    }

    void ReadComponent(const DfmObject& object, Component& enclosing) {
        Where where{DisplayName(object), "", object.line};
        const ClassRegistry::Factory* factory = registry_.Find(object.className);
        if (!factory) Fail(where, "Class " + object.className + " not found");
        // Names are unique over the whole form, its own name included, at whatever depth. Unnamed
        // objects skip the test, so there may be several.
        if (!object.name.empty() &&
            (root_.FindComponent(object.name) || rtl::SameText(object.name, root_.Name()))) {
            Fail(where, "A component named " + object.name + " already exists");
        }
        Component* component = nullptr;
        try {
            // The form owns each component however deep it lies, so FindComponent on the form can
            // look up nested ones; enclosing only decides the placement below.
            std::unique_ptr<Component> made = (*factory)(&root_);
            if (!made) Fail(where, "Class " + object.className + " made no component");
            component = root_.Own(std::move(made));
        } catch (const rtl::EReadError&) {
            throw;
        } catch (const std::exception& e) {
            Fail(where, e.what());
        }
        component->SetName(object.name);
        component->State().loading = true;
        created_.push_back(component);

        // A control needs a windowed parent, and a menu item a menu or another item. Other kinds
        // of component pass without a check of where they stand.
        if (auto* control = dynamic_cast<Control*>(component)) {
            auto* parent = dynamic_cast<WinControl*>(&enclosing);
            if (!parent) {
                Fail(where, "Control " + where.component + " must lie inside a windowed control");
            }
            try {
                control->SetParent(parent);
            } catch (const std::exception& e) {
                Fail(where, e.what());
            }
        } else if (auto* item = dynamic_cast<MenuItem*>(component)) {
            if (auto* menu = dynamic_cast<MainMenu*>(&enclosing)) {
                menu->Add(item);
            } else if (auto* parentItem = dynamic_cast<MenuItem*>(&enclosing)) {
                parentItem->Add(item);
            } else {
                Fail(where, "Menu item " + where.component + " must lie inside a menu");
            }
        }

        SetProperties(*component, object);
        for (const DfmObject& child : object.children) ReadComponent(child, *component);
    }

    void SetProperties(Component& component, const DfmObject& object) {
        for (const DfmProperty& property : object.properties) {
            // Set anew for each property, because AddFixup copies it while the property is being
            // set.
            where_ = {DisplayName(object), property.name, property.line};
            try {
                SetProperty(component, property);
            } catch (const std::exception& e) {
                Fail(where_, e.what());
            }
        }
    }

    // Follows a dotted name through sub-objects as far as they exist. Font.Name becomes Name on
    // the object that GetSubObject returns for Font; if there is none for Icon, Icon.Resource
    // stays whole, as Form::SetProperty expects it.
    void SetProperty(Persistent& target, const DfmProperty& property) {
        const std::string& path = property.name;
        Persistent* object = &target;
        std::size_t start = 0;
        for (std::size_t dot; (dot = path.find('.', start)) != std::string::npos;) {
            Persistent* sub = object->GetSubObject(path.substr(start, dot - start));
            if (!sub) break;  // the object may take the rest of the name whole
            object = sub;
            start = dot + 1;
        }
        std::string rest = path.substr(start);

        BinaryPropertyFinder binary(rest);
        if (rest.find('.') == std::string::npos) object->DefineProperties(binary);
        // A declared binary property with a value of another kind goes on to SetProperty, which
        // may still take it. With an empty reader the binary data is skipped and counts as read.
        if (binary.Found() && property.value.kind == PropValue::Kind::Binary) {
            if (binary.Reader()) {
                rtl::SpanStream stream(property.value.bytes);
                binary.Reader()(stream);
            }
            return;
        }
        if (object->SetProperty(rest, property.value, *this)) return;
        // The name is known here, so the fault lies in the value and not in the name.
        if (binary.Found()) throw rtl::EReadError("Invalid property value");
        throw rtl::EReadError("Property " + path + " does not exist");
    }

    void ResolveFixups() {
        for (const Fixup& fixup : fixups_) {
            // A description may refer to the form itself, so its own name is tried before its
            // components.
            Component* target = rtl::SameText(fixup.target, root_.Name())
                                    ? &root_
                                    : root_.FindComponent(fixup.target);
            if (!target) Fail(fixup.where, "Component " + fixup.target + " not found");
            bool accepted = false;
            try {
                accepted = fixup.component->SetReference(fixup.property, target);
            } catch (const std::exception& e) {
                Fail(fixup.where, e.what());
            }
            // The property refused this kind of component, as Form does when Menu names something
            // that is not a MainMenu.
            if (!accepted) Fail(fixup.where, "Invalid property value");
        }
    }

    Form& root_;
    const ClassRegistry& registry_;
    // Not owned here: the form holds them. The order of creation is the order of the Loaded calls.
    std::vector<Component*> created_;
    std::vector<Fixup> fixups_;
    Where where_;
};

}  // namespace

void ClassRegistry::Register(const std::string& className, Factory factory) {
    // Lower-case keys make TLabel and TLABEL the same class; registering a name again replaces its
    // factory.
    factories_[rtl::AsciiLowerCase(className)] = std::move(factory);
}

const ClassRegistry::Factory* ClassRegistry::Find(std::string_view className) const {
    auto it = factories_.find(rtl::AsciiLowerCase(className));
    return it == factories_.end() ? nullptr : &it->second;
}

void RegisterStandardClasses(ClassRegistry& registry) {
// Turns each row of the class list into a call: X(TImage, ui::Image) becomes
// registry.Register<ui::Image>("TImage").
#define VOSTREL_REGISTER(name, type) registry.Register<type>(#name);
    VOSTREL_UI_FORM_CLASSES(VOSTREL_REGISTER)
#undef VOSTREL_REGISTER
}

// Throws at the first error; components made before it stay in root, which owns them.
void ReadForm(Form& root, std::string_view text, const ClassRegistry& registry) {
    DfmObject tree = ParseDfm(text);
    FormReader(root, registry).Read(tree);
}

}  // namespace ui
