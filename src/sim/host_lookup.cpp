/*
 * Turns a host name or literal into numeric address text: getaddrinfo finds the addresses of one
 * family and getnameinfo prints the first. IPv4 is tried first, so an IPv6 lookup runs only when
 * that gives nothing. Both lookups block the calling thread.
 */
#include "sim/host_lookup.h"

#include <array>
#include <memory>

#include "net/system_sockets.h"

namespace quilmora {

namespace {

struct AddressListDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

std::optional<std::string> first_numeric(const std::string& host, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    // Owned from here on, so the early return below frees the list too.
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    std::array<char, NI_MAXHOST> text{};
    if (::getnameinfo(list->ai_addr, list->ai_addrlen, text.data(), text.size(), nullptr, 0,
                      NI_NUMERICHOST) != 0) {
        return std::nullopt;
    }
    return std::string(text.data());
}

}  // namespace

std::optional<std::string> look_up_host(const std::string& host) {
    if (!winsock_started()) return std::nullopt;
    if (auto v4 = first_numeric(host, AF_INET)) return v4;
    return first_numeric(host, AF_INET6);
}

}  // namespace quilmora
