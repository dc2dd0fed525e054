#pragma once

namespace quilmora {

// Starts Winsock once for the process; false when it cannot be started.
bool winsock_started();

}  // namespace quilmora
