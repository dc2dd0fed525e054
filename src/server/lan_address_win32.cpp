/*
 * Asks Windows for its IPv4 adapters in one call and returns the first address of one that is up
 * and not the loopback, falling back to the loopback address when the call fails or nothing fits.
 */
#include <winsock2.h>
// After winsock2.h, which they need.
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

#include "server/lan_address.h"

namespace quilmora {

std::string lan_address() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer(size);
    // The adapters and the address lists hanging from them lie inside this buffer, so it must not
    // be resized before the search is over.
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) != NO_ERROR) {
        return "127.0.0.1";
    }
    for (auto* adapter = adapters; adapter; adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            continue;
        }
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            char text[INET_ADDRSTRLEN] = {};
            // Only AF_INET was asked for, which makes this cast valid.
            const auto* address = reinterpret_cast<sockaddr_in*>(unicast->Address.lpSockaddr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) return text;
        }
    }
    return "127.0.0.1";
}

}  // namespace quilmora
