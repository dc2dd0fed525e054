#include "sim/provider_factory.h"

#include "sim/mock_provider.h"
#include "sim/msfs/local_simconnect.h"
#include "sim/msfs/msfs_provider.h"
#include "sim/msfs/wire_client.h"
#include "sim/xplane/xplane_provider.h"

namespace quilmora {

std::unique_ptr<SimProvider> make_provider(SimSource source, const Clock& clock,
                                           const std::optional<SimAddress>& address,
                                           std::chrono::nanoseconds mock_start) {
    switch (source) {
        case SimSource::mock:
            return std::make_unique<MockProvider>(clock, mock_start);
        case SimSource::msfs:
            if (!address) return make_local_msfs_provider(clock);
            return std::make_unique<MsfsProvider>(
                clock, std::make_unique<simconnect::WireClient>(address->host, address->port));
        case SimSource::xplane:
            return address ? std::make_unique<XPlaneProvider>(clock, *address)
                           : std::make_unique<XPlaneProvider>(clock);
        case SimSource::none:
            break;
    }
    return nullptr;
}

}  // namespace quilmora
