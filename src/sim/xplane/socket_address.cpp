#include "sim/xplane/socket_address.h"

#include <cstring>

namespace quilmora {

std::optional<sockaddr_storage> host_address(const std::string& host) {
    sockaddr_storage address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        return address;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        return address;
    }
    return std::nullopt;
}

namespace {

bool is_loopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
}

}  // namespace

sockaddr_storage local_address(const sockaddr_storage& peer) {
    sockaddr_storage local{};
    local.ss_family = peer.ss_family;
    if (peer.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in&>(local).sin_addr.s_addr =
            htonl(is_loopback(peer) ? INADDR_LOOPBACK : INADDR_ANY);
    } else {
        reinterpret_cast<sockaddr_in6&>(local).sin6_addr =
            is_loopback(peer) ? in6addr_loopback : in6addr_any;
    }
    return local;
}

int address_size(const sockaddr_storage& address) {
    return address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

bool same_host(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        return reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b).sin_addr.s_addr;
    }
    return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                       &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr, sizeof(in6_addr)) == 0;
}

sockaddr_storage with_port(sockaddr_storage address, std::uint16_t port) {
    if (address.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    } else {
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
    }
    return address;
}

}  // namespace quilmora
