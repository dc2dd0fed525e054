#include "sim/provider_factory.h"

#include "sim/mock_provider.h"

namespace quilmora {

std::unique_ptr<SimProvider> make_provider(SimSource source, const Clock& clock) {
    switch (source) {
        case SimSource::mock:
            return std::make_unique<MockProvider>(clock);
        case SimSource::xplane:
        case SimSource::msfs:
        case SimSource::none:
            break;
    }
    return nullptr;
}

}  // namespace quilmora
