#pragma once

// The system's socket declarations, and whether sockets can be used yet: Winsock must be started
// once per process; POSIX sockets need nothing.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/winsock.h"
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quilmora {
inline bool winsock_started() {
    return true;
}
}  // namespace quilmora
#endif
