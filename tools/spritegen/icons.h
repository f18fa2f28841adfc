// Quorix's user-interface icons, drawn in code: arrows, toolbox tools, the Choices pane icons, the
// warning sign, option states and one icon per file type.
#pragma once
#include <vector>

#include "tools/spritegen/spritefile.h"

namespace spritegen {

// Every icon of the UI sprite area, in the order they are stored.
std::vector<Icon> all_icons();

}  // namespace spritegen
