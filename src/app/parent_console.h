#pragma once

namespace quilmora {

// Gives the text modes (--headless, --help, a refused command line) the console of whoever
// started the program. Windows starts our window program without one; elsewhere, and wherever
// the standard streams lead already (a file, a pipe, a console), nothing changes.
void use_parent_console();

}  // namespace quilmora
