#include "platform/widgets/OpenDialog.h"

namespace platform {

TOpenDialog::TOpenDialog(TComponent* Owner) : TComponent(Owner) {}

} // namespace platform
