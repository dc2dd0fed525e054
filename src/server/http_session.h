#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>

#include "server/server_context.h"

namespace quilmora {

inline constexpr std::string_view kDeviceCookie = "quilmora_device";

// One HTTP connection: the interface's files to anyone who names this server as its Host,
// "/session" and "/pair" for pairing, and the upgrade of "/bridge" for a paired device only.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<ServerContext> context,
                std::string address);
    ~HttpSession();

    void start();
    // Ends the connection at once, whatever it was doing.
    void abandon();

private:
    void read();
    void on_read(boost::beast::error_code error);
    void respond(Response response);
    Response answer(const Request& request);
    Response pair(const Request& request);
    void upgrade(Request request);
    void refused(std::string_view why);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::shared_ptr<ServerContext> context_;
    std::string address_;  // the peer's, which its share of the connections is counted by
    std::shared_ptr<Response> response_;
};

}  // namespace quilmora
