#include "sim/msfs/local_simconnect.h"
#include "sim/msfs/msfs_provider.h"
#include "sim/msfs/simconnect_library.h"

namespace quilmora {

// The client library never loads here, so every open fails and the source reports not
// connected until an address is set.
std::unique_ptr<SimProvider> make_local_msfs_provider(const Clock& clock) {
    return std::make_unique<MsfsProvider>(clock, simconnect::simconnect_library());
}

}  // namespace quilmora
