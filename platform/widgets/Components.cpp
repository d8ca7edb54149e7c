#include "platform/widgets/Components.h"

#include <algorithm>

namespace platform {

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
    // The last created goes first; each takes itself off this list as it goes.
    while (!owned_.empty())
        delete owned_.back();
    if (owner_)
        std::erase(owner_->owned_, this);
}

} // namespace platform
