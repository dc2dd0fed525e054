#include "server/socket_session.h"

#include <spdlog/spdlog.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

namespace quilmora {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string peer_of(beast::tcp_stream& stream) {
    beast::error_code ignored;
    const auto endpoint = stream.socket().remote_endpoint(ignored);
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

}  // namespace

SocketSession::SocketSession(beast::tcp_stream stream, std::shared_ptr<ServerContext> context,
                             std::string device_id, CallerRole role)
    : socket_(std::move(stream)),
      context_(std::move(context)),
      device_id_(std::move(device_id)),
      role_(role),
      peer_(peer_of(beast::get_lowest_layer(socket_))) {}

void SocketSession::start(beast::http::request<beast::http::string_body> request) {
    beast::get_lowest_layer(socket_).expires_never();
    // A screen that went away without a word (a phone put to sleep) is noticed by its silence.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = std::chrono::seconds(60);
    timeouts.keep_alive_pings = true;
    socket_.set_option(timeouts);
    socket_.read_message_max(kMaxFrameBytes);
    // Counted from the upgrade on, so many screens at once cannot all slip under the limit.
    context_->screens[this] = weak_from_this();
    socket_.async_accept(
        request, [self = shared_from_this()](beast::error_code error) { self->on_accept(error); });
}

void SocketSession::on_accept(beast::error_code error) {
    // Abandoned while the upgrade's answer was on its way: it never joins the events.
    if (closing_) return;
    if (error) {
        spdlog::info("a screen at {} could not open the bridge: {}", peer_, error.message());
        leave();
        return;
    }
    spdlog::info("a screen at {} opened the bridge", peer_);
    subscription_ = context_->events->add(shared_from_this());
    read();
}

void SocketSession::read() {
    if (reading_ || closing_ || unanswered_ >= kMaxUnansweredCalls) return;
    reading_ = true;
    socket_.async_read(incoming_,
                       [self = shared_from_this()](beast::error_code error, std::size_t) {
                           self->on_read(error);
                       });
}

void SocketSession::on_read(beast::error_code error) {
    reading_ = false;
    if (error) {
        if (error == websocket::error::message_too_big) {
            spdlog::warn("dropped the screen at {}: a message over {} bytes", peer_,
                         kMaxFrameBytes);
        } else if (error != websocket::error::closed && !closing_) {
            spdlog::info("the screen at {} left: {}", peer_, error.message());
        }
        leave();
        return;
    }
    std::string text = beast::buffers_to_string(incoming_.data());
    incoming_.consume(incoming_.size());
    if (!socket_.got_text()) {
        spdlog::warn("closed the screen at {}: it sent a binary message", peer_);
        close(websocket::close_code::unknown_data, "only text messages are calls");
        return;
    }
    auto parsed = parse_bridge_message(text);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        spdlog::warn("the screen at {} sent what is no call: {}", peer_, *why);
        send(json_text(reply_message(nullptr, CommandReply::failure(*why))));
    } else {
        answer(std::get<BridgeRequest>(std::move(parsed)));
    }
    read();
}

// Runs the call where the table says it runs and sends the answer from the server's thread.
void SocketSession::answer(BridgeRequest request) {
    ++unanswered_;
    // Held weakly: a command that ends after the screen has gone keeps nothing of it alive.
    auto reply = [context = context_, weak = weak_from_this(),
                  id = request.id](CommandReply result) {
        context->post([weak, text = json_text(reply_message(id, result))]() mutable {
            if (auto self = weak.lock()) {
                self->send(std::move(text));
                self->call_answered();
            }
        });
    };
    dispatch(context_->table, role_, request.command, std::move(request.args), context_->runners,
             std::move(reply));
}

void SocketSession::call_answered() {
    --unanswered_;
    read();
}

void SocketSession::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    if (!context_->table.roles().hears(role_, event)) return;
    nlohmann::ordered_json message;
    message["event"] = std::string(event);
    message["payload"] = payload;
    context_->post([self = shared_from_this(), text = json_text(message)]() mutable {
        self->send(std::move(text));
    });
}

void SocketSession::send(std::string text) {
    if (closing_) return;
    if (unsent_bytes_ + text.size() > kMaxUnsentBytes) {
        drop("it does not read what it is sent");
        return;
    }
    unsent_bytes_ += text.size();
    outbox_.push_back(std::move(text));
    if (!writing_) write_next();
}

void SocketSession::write_next() {
    writing_ = true;
    socket_.text(true);
    socket_.async_write(boost::asio::buffer(outbox_.front()),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            self->on_write(error);
                        });
}

void SocketSession::on_write(beast::error_code error) {
    writing_ = false;
    if (error) {
        leave();
        return;
    }
    unsent_bytes_ -= outbox_.front().size();
    outbox_.pop_front();
    if (close_after_write_) {
        socket_.async_close(*close_after_write_, [self = shared_from_this()](beast::error_code) {});
        close_after_write_.reset();
    } else if (!outbox_.empty()) {
        write_next();
    }
}

void SocketSession::close(websocket::close_code code, const std::string& reason) {
    if (closing_) return;
    closing_ = true;
    leave();
    const websocket::close_reason why(code, reason);
    // One write at a time: the close frame follows the message on its way.
    if (writing_) {
        close_after_write_ = why;
        return;
    }
    socket_.async_close(why, [self = shared_from_this()](beast::error_code) {});
}

void SocketSession::drop(const std::string& why) {
    spdlog::warn("dropped the screen at {}: {}", peer_, why);
    abandon();
}

void SocketSession::abandon() {
    closing_ = true;
    leave();
    // What is queued goes with the session; the message being written stays until its write ends.
    beast::get_lowest_layer(socket_).close();
}

void SocketSession::leave() {
    if (subscription_) context_->events->remove(subscription_);
    subscription_ = 0;
    context_->screens.erase(this);
}

}  // namespace quilmora
