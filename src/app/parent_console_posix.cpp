#include "app/parent_console.h"

namespace quilmora {

// A terminal's program has its standard streams from the start.
void use_parent_console() {}

}  // namespace quilmora
