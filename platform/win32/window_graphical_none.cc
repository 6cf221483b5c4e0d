// Until the native window implementation is in, the Windows build asks on
// the console or nobody.
#include "platform/window_core.h"

namespace tavro::window::internal {

Toolkit* GraphicalToolkit() { return nullptr; }

}  // namespace tavro::window::internal
