#pragma once

// The objects of the class library. Every event comes from an object (its Sender); a component
// also has a name and an owner, which destroys the components it owns along with itself.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler; Sender is the object the event happened to.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// Files dropped on a form (or named on the program's command line): local names, in the order
// they were given.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Files)>;

class TComponent : public TObject {
public:
    // Owner, when given, destroys this component with itself.
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }

    std::string Name;

private:
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

} // namespace platform
