#include "platform/widgets/Button.h"

#include "platform/widgets/Application.h"

namespace platform {

TButton::TButton(TComponent* Owner) : TComponent(Owner) {}

TButton::~TButton() = default;

void TButton::Click() {
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}

} // namespace platform
