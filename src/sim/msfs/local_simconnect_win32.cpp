#include <utility>

#include "net/pipe_stream.h"
#include "sim/msfs/local_simconnect.h"
#include "sim/msfs/msfs_provider.h"
#include "sim/msfs/simconnect_library.h"
#include "sim/msfs/wire_client.h"

namespace quilmora {

std::unique_ptr<SimProvider> make_local_msfs_provider(const Clock& clock) {
    // A pilot who put the SDK's library beside the program has chosen it.
    if (simconnect::simconnect_library().available()) {
        return std::make_unique<MsfsProvider>(clock, simconnect::simconnect_library());
    }
    auto over_pipe =
        std::make_unique<simconnect::WireClient>([] { return open_pipe_stream(kSimulatorPipe); });
    return std::make_unique<MsfsProvider>(clock, std::move(over_pipe));
}

}  // namespace quilmora
