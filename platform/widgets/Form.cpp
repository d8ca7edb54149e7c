// The back end's types: a form owns its window, whose type must be complete where it is destroyed.
#include "platform/widgets/Form.h"

#include "Controls.h"

namespace platform {

TForm::TForm(std::string className, TComponent* Owner)
    : TComponent(Owner), className_(std::move(className)) {}

TForm::~TForm() = default;

} // namespace platform
