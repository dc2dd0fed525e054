#include <windows.h>

#include <cstdio>

#include "app/parent_console.h"

namespace quilmora {
namespace {

bool leads_somewhere(DWORD stream) {
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

// The program is linked for the window subsystem, so a double click opens no console. Started
// from a console, it gets no standard streams unless the parent redirected them: those it keeps,
// and the others are reopened on the parent's console.
void use_parent_console() {
    const bool in = leads_somewhere(STD_INPUT_HANDLE);
    const bool out = leads_somewhere(STD_OUTPUT_HANDLE);
    const bool err = leads_somewhere(STD_ERROR_HANDLE);
    if ((in && out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!in) std::freopen("CONIN$", "r", stdin);
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace quilmora
