// The Linux backend of the operator dialogs: there is no desktop to show a box on, so every box that no
// operator function answers counts as closed without a choice.
#include "platform/Dialogs.h"

namespace zplat::detail {

int32_t ShowDialogBox(const DialogRequest&) { return kDialogClosedWithoutChoice; }

}  // namespace zplat::detail
