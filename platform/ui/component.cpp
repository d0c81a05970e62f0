/*
 * Keeps a tree of named components in which each holds a plain list of those created with it as
 * owner and a second list of those whose lifetime it holds. Construction enters a component in its
 * owner's list and tells its siblings; destruction first destroys what it owns, then leaves the
 * owner's list, and those remaining are told. Property setting ends here: a name that no class in
 * the chain takes comes back as false.
 */
#include "platform/ui/component.h"

#include <algorithm>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"

namespace ui {

void Persistent::AssignTo(Persistent& dest) const {
    throw rtl::EConvertAssign(std::string("Cannot assign a ") + ClassName() + " to a " +
                              dest.ClassName());
}

bool Persistent::SetProperty(const std::string&, const PropValue&, ReaderContext&) { return false; }

Persistent* Persistent::GetSubObject(const std::string&) { return nullptr; }

Component::Component(Component* owner) : owner_(owner) {
    if (owner_) owner_->Insert(this);
}

Component::~Component() {
    state_.destroying = true;
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

Component* Component::FindComponent(const std::string& name) const {
    for (Component* c : components_) {
        if (rtl::SameText(c->Name(), name)) return c;
    }
    return nullptr;
}

void Component::Notification(Component*, Operation) {}

bool Component::SetReference(const std::string&, Component*) { return false; }

bool Component::SetProperty(const std::string& name, const PropValue& value,
                            ReaderContext& context) {
    if (name == "Name") {
        name_ = value.text;
        return true;
    }
    // Accepted so that reading goes on, but the value is not kept.
    if (name == "Tag") return true;
    return Persistent::SetProperty(name, value, context);
}

void Component::Insert(Component* child) {
    components_.push_back(child);
    for (Component* c : components_) {
        if (c != child) c->Notification(child, Operation::Insert);
    }
}

void Component::Remove(Component* child) {
    components_.erase(std::remove(components_.begin(), components_.end(), child),
                      components_.end());
    // Everyone left hears of the removal, the way an owner forwards it to its components.
    auto others = components_;
    // Runs over a copy, so a handler that creates or destroys components cannot upset the loop.
    for (Component* c : others) c->Notification(child, Operation::Remove);
    Notification(child, Operation::Remove);
}

void Component::DestroyComponents() {
    for (auto& c : owned_) c->state_.destroying = true;
    while (!owned_.empty()) {
        // Taken out of the list before it is destroyed, so owned_ never holds a half-destroyed
        // component while destructors and notifications run.
        std::unique_ptr<Component> last = std::move(owned_.back());
        owned_.pop_back();
        last.reset();
    }
}

}  // namespace ui
