/*
 * Plays the browser's side against a server on loopback, with one fresh connection for each plain
 * HTTP request and a lasting websocket for `/bridge`. Opening the websocket gives either a client
 * or the refusing status, which is fetched through the plain request path. An open client writes
 * synchronously, but reads by running its own io_context for a bounded time. Once a read fails or
 * times out the client counts as closed, and later reads return nothing without touching the
 * socket.
 */
#include "server_client.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>

namespace quilmora::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

tcp::endpoint loopback(std::uint16_t port) {
    return {asio::ip::make_address("127.0.0.1"), port};
}

}  // namespace

void connect_from(tcp::socket& socket, std::uint16_t port, const std::string& from) {
    socket.open(tcp::v4());
    // Binding before connecting fixes the source address the server sees; port 0 lets the system
    // pick a free one.
    socket.bind({asio::ip::make_address(from), 0});
    socket.connect(loopback(port));
}

Headers page_headers(std::uint16_t port, const std::string& cookie) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    Headers headers{{"Host", host}, {"Origin", "http://" + host}};
    if (!cookie.empty()) headers["Cookie"] = cookie;
    return headers;
}

HttpAnswer http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const Headers& headers, const std::string& body, const std::string& from) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    connect_from(stream.socket(), port, from);
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    // Set after the default Host, so a Host given by the caller replaces it.
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    // Derives Content-Length from the body, so it has to come after the body is assigned.
    request.prepare_payload();
    beast::error_code closed;
    http::write(stream, request, closed);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!closed) http::read(stream, buffer, response, closed);
    if (closed) return {};  // the server closed the connection without an answer
    return {static_cast<int>(response.result_int()), response.body(),
            std::string(response[http::field::set_cookie])};
}

std::variant<std::unique_ptr<ScreenClient>, int> ScreenClient::open(std::uint16_t port,
                                                                    const Headers& headers) {
    std::unique_ptr<ScreenClient> client(new ScreenClient);
    beast::get_lowest_layer(client->socket_).connect(loopback(port));
    client->socket_.set_option(beast::websocket::stream_base::decorator(
        [headers](beast::websocket::request_type& request) {
            for (const auto& [name, value] : headers) {
                if (name != "Host") request.set(name, value);
            }
        }));
    // 64u << 20 is 67,108,864 bytes; a longer message fails the read, and `next` then marks the
    // client closed.
    client->socket_.read_message_max(64u << 20);
    const auto host = headers.count("Host") ? headers.at("Host") : "127.0.0.1";
    beast::error_code error;
    client->socket_.handshake(host, "/bridge", error);
    if (error) {
        // This Beast leaves the declining answer out of `response`: ask again to read its status.
        auto upgrade = headers;
        upgrade["Upgrade"] = "websocket";
        upgrade["Connection"] = "Upgrade";
        upgrade["Sec-WebSocket-Version"] = "13";
        upgrade["Sec-WebSocket-Key"] = "dGhlIHNhbXBsZSBub25jZQ==";
        return http_request(port, "GET", "/bridge", upgrade).status;
    }
    return client;
}

void ScreenClient::send(const std::string& text, bool binary) {
    socket_.binary(binary);
    socket_.write(asio::buffer(text));
}

std::optional<nlohmann::json> ScreenClient::next(std::chrono::milliseconds wait) {
    if (closed_) return std::nullopt;
    std::optional<beast::error_code> result;
    socket_.async_read(buffer_, [&](beast::error_code error, std::size_t) { result = error; });
    // A context that ran out of work stays stopped, and without a restart `run_for` would return
    // at once without reading.
    io_.restart();
    io_.run_for(wait);
    if (!result) {
        // Nothing in time: the bridge is given up, as a browser would after its own timeout.
        beast::get_lowest_layer(socket_).close();
        // The pending read's handler refers to `result` in this stack frame. Closing the socket
        // only cancels the read, so the context must run until that handler has been called,
        // before the frame goes away.
        io_.restart();
        io_.run();
        closed_ = true;
        return std::nullopt;
    }
    if (*result) {
        closed_ = true;
        return std::nullopt;
    }
    auto message = nlohmann::json::parse(beast::buffers_to_string(buffer_.data()));
    // The buffer appends, so without this the next message would be parsed together with this one.
    buffer_.consume(buffer_.size());
    return message;
}

nlohmann::json ScreenClient::call(const nlohmann::json& message) {
    send(message.dump());
    // The first message with an `id` is taken as the answer, and its value is not compared, so
    // calls must not overlap. Each read gets its own five seconds, and null comes back when one of
    // them yields nothing.
    while (auto answer = next()) {
        if (answer->contains("id")) return *answer;
    }
    return nullptr;
}

}  // namespace quilmora::testing
