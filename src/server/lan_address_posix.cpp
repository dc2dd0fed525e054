/*
 * Walks the system's list of interface addresses and returns the first usable IPv4 one as text,
 * with the loopback address as the answer whenever the search yields nothing.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "server/lan_address.h"

namespace quilmora {

std::string lan_address() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return "127.0.0.1";
    std::string found = "127.0.0.1";
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // An entry may carry no address, so the pointer is tested before the family is read; the
        // family in turn makes the cast below valid.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
            found = text;
            break;
        }
    }
    // The loop leaves by break rather than return, so the list is freed after a match too.
    freeifaddrs(interfaces);
    return found;
}

}  // namespace quilmora
