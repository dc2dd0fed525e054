#pragma once

#include <string>

namespace quilmora {

// The address other devices on the local network reach this machine at: the first IPv4 address
// of an interface that is up and not the loopback; "127.0.0.1" when there is none.
std::string lan_address();

}  // namespace quilmora
