#pragma once
// Components: named objects with an owner. An owner destroys what it owns, in reverse order
// of creation, and tells its components when one of them goes away.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/reader/persistent.h"

namespace ui {

class Form;

enum class Operation { Insert, Remove };

struct ComponentState {
    bool loading = false;
    bool designing = false;
    bool destroying = false;
};

class Component : public Persistent {
  public:
    explicit Component(Component* owner);
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const char* ClassName() const override { return "TComponent"; }
    // The form this component is, if it is one (asked at every step up a parent chain, so no
    // run-time type test).
    virtual Form* AsForm() { return nullptr; }
    const Form* AsForm() const { return const_cast<Component*>(this)->AsForm(); }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Component* Owner() const { return owner_; }
    const std::vector<Component*>& Components() const { return components_; }
    Component* FindComponent(const std::string& name) const;
    ComponentState& State() { return state_; }
    const ComponentState& State() const { return state_; }

    // Called by the form reader once every component has been read and references resolved.
    virtual void Loaded() { state_.loading = false; }
    // Called when a component of the same owner is inserted or removed.
    virtual void Notification(Component* component, Operation operation);
    // Resolves a component reference read from the description.
    virtual bool SetReference(const std::string& property, Component* target);

    bool SetProperty(const std::string& name, const PropValue& value,
                     ReaderContext& context) override;

    // Takes ownership of a component created with this owner (the reader does this).
    template <class T>
    T* Own(std::unique_ptr<T> child) {
        T* raw = child.get();
        owned_.push_back(std::move(child));
        return raw;
    }

    // Marks this component and everything it owns as being destroyed, then destroys the owned
    // components, last created first.
    void DestroyComponents();

  private:
    void Insert(Component* child);
    void Remove(Component* child);

    std::string name_;
    Component* owner_;
    std::vector<Component*> components_;             // in order of creation
    std::vector<std::unique_ptr<Component>> owned_;  // those whose lifetime we hold
    ComponentState state_;
};

}  // namespace ui
