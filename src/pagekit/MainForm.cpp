#include "pagekit/MainForm.h"

namespace pagekit {
TMainForm* HauptForm = nullptr;
} // namespace pagekit
