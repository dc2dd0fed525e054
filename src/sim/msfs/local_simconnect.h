#pragma once

#include <memory>

#include "base/clock.h"
#include "sim/provider.h"

namespace quilmora {

// Where the simulator on this computer listens for SimConnect clients: its own named pipe,
// which it opens at start-up without any SimConnect.xml.
inline constexpr wchar_t kSimulatorPipe[] = L"\\\\.\\pipe\\Microsoft Flight Simulator\\SimConnect";

// The MSFS provider for a simulator on this computer, used while no address is set. On Windows
// it speaks through the SDK's SimConnect.dll when one sits beside the program, else over the
// simulator's pipe; elsewhere there is no local simulator and it reports not connected.
std::unique_ptr<SimProvider> make_local_msfs_provider(const Clock& clock);

}  // namespace quilmora
