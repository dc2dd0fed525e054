#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quilmora::testing {

// How a served body reaches the client.
enum class Delivery {
    whole,      // Content-Length, then the body
    unsized,    // no Content-Length: the body ends when the connection closes
    truncated,  // announces the whole body, sends half, closes
    stalled,    // announces the whole body, sends half, then goes silent
};

struct ServedResponse {
    int status = 200;
    std::string body;
    Delivery delivery = Delivery::whole;
};

struct ReceivedRequest {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
};

// An HTTP/1.1 server on 127.0.0.1 and a free port, answering GET requests from a table of
// paths on its own thread, one connection at a time. Unknown paths get 404. Boost.Asio's
// sockets, so that the Windows build's tests run it under wine too.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string origin() const;  // "http://127.0.0.1:<port>"
    void serve(const std::string& path, ServedResponse response);
    std::vector<ReceivedRequest> requests() const;
    // Closes a stalled connection, as a server that gives up would.
    void end_stall();

private:
    struct Sockets;
    struct Client;

    void run();
    void answer(Client& client);

    std::unique_ptr<Sockets> sockets_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> end_stall_{false};
    mutable std::mutex mutex_;
    std::map<std::string, ServedResponse> routes_;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

}  // namespace quilmora::testing
