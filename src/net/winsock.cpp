#include "net/winsock.h"

#include <winsock2.h>

namespace quilmora {

bool winsock_started() {
    // Never cleaned up: sockets may be open until the process ends.
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace quilmora
