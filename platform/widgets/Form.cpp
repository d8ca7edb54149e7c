// The back end's types: a form owns its window, whose type must be complete where it is destroyed.
#include "platform/widgets/Form.h"

#include "Controls.h"
#include "Scaling.h"
#include "platform/widgets/Application.h"

namespace platform {

TForm::TForm(std::string className, TComponent* Owner)
    : TComponent(Owner), className_(std::move(className)) {}

TForm::~TForm() = default;

bool TForm::TakesDrops() const {
    return OnDropFiles && !handlingDrop_ && !(Application && Application->Terminated());
}

// A second drop inside the first (delivered by a message box's own loop) would open its files
// while the first still holds one of its own.
void TForm::DropFiles(const std::vector<std::string>& files) {
    if (!TakesDrops())
        return;
    handlingDrop_ = true;
    CallHandler([this, &files] { OnDropFiles(this, files); });
    handlingDrop_ = false;
}

void TForm::ScaleTo(const FormMetrics& metrics) {
    if (!design_)
        return;
    const FormLayout layout = LayOutForm(*design_, metrics);
    description_.Font = layout.font;
    description_.PixelsPerInch = metrics.pixelsPerInch;
    description_.ClientWidth = layout.clientWidth;
    description_.ClientHeight = layout.clientHeight;
    for (std::size_t i = 0; i < description_.Buttons.size(); ++i)
        description_.Buttons[i]->BoundsRect = layout.buttonBounds[i];
}

} // namespace platform
