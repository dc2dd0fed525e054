#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace quilmora::testing {

struct HttpAnswer {
    int status = 0;
    std::string body;
    std::string set_cookie;
};

using Headers = std::map<std::string, std::string>;

// One request to the server on loopback, as a browser at `from` would send it; status 0 when the
// server closed the connection without an answer.
HttpAnswer http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const Headers& headers = {}, const std::string& body = {},
                        const std::string& from = "127.0.0.1");

// A connection to the server from `from`, another address of the loopback network.
void connect_from(boost::asio::ip::tcp::socket& socket, std::uint16_t port,
                  const std::string& from);

// A browser's view of the bridge: text messages in and out, each read bounded by a deadline.
class ScreenClient {
public:
    // The open bridge, or the HTTP status the upgrade was refused with.
    static std::variant<std::unique_ptr<ScreenClient>, int> open(std::uint16_t port,
                                                                 const Headers& headers);

    void send(const std::string& text, bool binary = false);
    // The next message; nothing when the bridge closed or nothing came in time.
    std::optional<nlohmann::json> next(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // Sends a call and reads until its answer, skipping events.
    nlohmann::json call(const nlohmann::json& message);
    // The code of the close frame the server sent, once `next` saw the bridge close.
    int close_code() const { return static_cast<int>(socket_.reason().code); }
    bool closed() const { return closed_; }

private:
    ScreenClient() = default;

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_{io_};
    boost::beast::flat_buffer buffer_;
    bool closed_ = false;
};

// The headers of a page this server served at `port`, carrying `cookie` when given.
Headers page_headers(std::uint16_t port, const std::string& cookie = {});

}  // namespace quilmora::testing
