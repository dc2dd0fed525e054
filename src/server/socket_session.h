#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "bridge/bridge_message.h"
#include "server/server_context.h"

namespace quilmora {

// One paired screen's bridge: {"id","cmd","args"} calls answered by {"id","ok",…}, and every
// event as {"event","payload"} but those its role does not hear. A screen that sends what is no
// call is answered with the reason; one that sends too much at once, or reads too slowly, is
// dropped with a log line. Its calls are held to its role. While a few of its calls are still
// unanswered, nothing more is read from it, so a screen that floods is slowed down by TCP itself
// and never fills a queue that the window and the other screens share.
class SocketSession final : public EventSink, public std::enable_shared_from_this<SocketSession> {
public:
    SocketSession(boost::beast::tcp_stream stream, std::shared_ptr<ServerContext> context,
                  std::string device_id, CallerRole role);

    void start(boost::beast::http::request<boost::beast::http::string_body> request);
    // From any thread.
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override;
    // On the server's thread: ends the session with a close frame that says why.
    void close(boost::beast::websocket::close_code code, const std::string& reason);
    // Ends the session at once, without a close frame.
    void abandon();
    const std::string& device_id() const { return device_id_; }

private:
    void on_accept(boost::beast::error_code error);
    void read();
    void on_read(boost::beast::error_code error);
    void answer(BridgeRequest request);
    void call_answered();
    void send(std::string text);
    void write_next();
    void on_write(boost::beast::error_code error);
    void drop(const std::string& why);
    void leave();

    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
    boost::beast::flat_buffer incoming_;
    std::shared_ptr<ServerContext> context_;
    std::string device_id_;
    CallerRole role_;
    std::string peer_;
    std::deque<std::string> outbox_;
    std::size_t unsent_bytes_ = 0;
    std::size_t unanswered_ = 0;
    bool reading_ = false;
    bool writing_ = false;
    bool closing_ = false;
    std::optional<boost::beast::websocket::close_reason> close_after_write_;
    EventFanOut::Subscription subscription_ = 0;
};

}  // namespace quilmora
