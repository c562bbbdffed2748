// A build without the explorer: no window can be shown, so every start runs headless and
// --show says there is no display.
#include "ui/front_end.h"

namespace pontix::ui {

bool DisplayAvailable() {
    return false;
}

void RunFrontEnd(FrontEndParts, const FrontEndOptions&, int, char**) {}

} // namespace pontix::ui
