#pragma once

// Socket addresses of a simulator's host, the same on every platform once the system's socket
// declarations are in.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <optional>
#include <string>

namespace quilmora {

// The host as a socket address (port 0), or nothing when it is no numeric address.
std::optional<sockaddr_storage> host_address(const std::string& host);

// Where to bind: the loopback interface for a host on this computer, every interface otherwise.
sockaddr_storage local_address(const sockaddr_storage& peer);

// The same address with `port`.
sockaddr_storage with_port(sockaddr_storage address, std::uint16_t port);

int address_size(const sockaddr_storage& address);

bool same_host(const sockaddr_storage& a, const sockaddr_storage& b);

}  // namespace quilmora
