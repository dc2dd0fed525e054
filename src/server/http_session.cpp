/*
 * Serves HTTP on one accepted connection: a request is read, answered and written before the next
 * one is read, until the connection ends or a WebSocket upgrade takes the stream over. on_read
 * passes an upgrade to upgrade and other requests to answer, which reports the pairing state,
 * pairs a browser or serves a page asset. Each pending read or write holds a shared pointer to the
 * session, so a shared_ptr must own it before start. Both paths check the host first, and pairing
 * and the bridge also need the page's own origin.
 */
#include "server/http_session.h"

#include <spdlog/spdlog.h>

#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <variant>

#include "base/json_input.h"
#include "server/request_guard.h"
#include "server/socket_session.h"

namespace quilmora {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
constexpr std::size_t kMaxBodyBytes = 16 * 1024;
// Long enough that a pilot never pairs the same browser twice.
constexpr std::string_view kCookieAttributes =
    "; Path=/; Max-Age=315360000; HttpOnly; SameSite=Strict";

using Request = HttpSession::Request;
using Response = HttpSession::Response;

Response reply(const Request& request, http::status status, std::string_view type,
               std::string body) {
    Response response(status, request.version());
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

Response json_reply(const Request& request, http::status status,
                    const nlohmann::ordered_json& body) {
    return reply(request, status, "application/json", body.dump());
}

Response refusal(const Request& request, http::status status, std::string_view why) {
    auto response = json_reply(request, status, {{"error", why}});
    // Ends the connection after the answer. A request that was too large needs this, since the
    // rest of it may still be unread and would be taken for the next request.
    response.keep_alive(false);
    return response;
}

bool from_this_computer(const beast::tcp_stream& stream) {
    beast::error_code error;
    // If the peer is already gone there is no address to judge, and it counts as another computer,
    // so the window code does not work for it.
    const auto address = stream.socket().remote_endpoint(error).address();
    return !error && address.is_loopback();
}

std::optional<std::string> device_token(const Request& request) {
    return cookie_value(request[http::field::cookie], kDeviceCookie);
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket,
                         std::shared_ptr<ServerContext> context, std::string address)
    : stream_(std::move(socket)), context_(std::move(context)), address_(std::move(address)) {}

HttpSession::~HttpSession() {
    context_->connections.erase(this);
    // Gives back the place that start counted. The entry goes at zero, so the map does not keep
    // addresses without a session.
    const auto held = context_->connections_by_address.find(address_);
    if (held != context_->connections_by_address.end() && --held->second == 0) {
        context_->connections_by_address.erase(held);
    }
}

void HttpSession::start() {
    // A weak pointer, so the table does not keep a finished session alive. weak_from_this works
    // only once a shared_ptr owns the session, so this cannot be done in the constructor.
    context_->connections[this] = weak_from_this();
    ++context_->connections_by_address[address_];
    read();
}

void HttpSession::refused(std::string_view why) {
    context_->refusals.refused(address_, why);
}

void HttpSession::abandon() {
    // Pending reads and writes complete with an error, and their handlers then let go of the
    // session.
    stream_.close();
}

void HttpSession::read() {
    // A parser serves one message only. buffer_ is kept, since it may already hold the start of
    // the next request.
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxBodyBytes);
    // A peer that trickles its headers, or holds the connection idle, gives it up.
    stream_.expires_after(context_->deadlines.request);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                         self->on_read(error);
                     });
}

void HttpSession::on_read(beast::error_code error) {
    if (error == http::error::body_limit || error == http::error::header_limit) {
        refused("it is too large");
        // The parser holds at most a part of the request, so the answer is built from an empty one
        // of HTTP/1.1.
        Request request;
        request.version(11);
        respond(refusal(request, http::status::payload_too_large, "The request is too large"));
        return;
    }
    if (error) return;  // closed, timed out, or not HTTP: the connection just ends
    Request request = parser_->release();
    if (beast::websocket::is_upgrade(request)) {
        upgrade(std::move(request));
        return;
    }
    respond(answer(request));
}

void HttpSession::respond(Response response) {
    // async_write only refers to the message, so it is kept in the session until the handler runs.
    response_ = std::make_shared<Response>(std::move(response));
    http::async_write(stream_, *response_,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                          if (error || !self->response_->keep_alive()) {
                              beast::error_code ignored;
                              // Only the sending side is shut, so the answer written before still
                              // goes out. No new read is started, and the socket closes when the
                              // session is destroyed.
                              self->stream_.socket().shutdown(
                                  boost::asio::ip::tcp::socket::shutdown_send, ignored);
                              return;
                          }
                          self->read();
                      });
}

Response HttpSession::answer(const Request& request) {
    const auto host = request[http::field::host];
    // Turns away a page whose own host name has been pointed at this server: its requests carry
    // that name in Host.
    if (!is_served_host(host, context_->port)) {
        refused("for the host \"" + short_form(host) + "\"");
        return refusal(request, http::status::forbidden, "Unknown host");
    }
    const std::string path = asset_path_of(request.target());
    if (path == "/session" && request.method() == http::verb::get) {
        const auto token = device_token(request);
        // role_of and not admit, so asking about the session neither marks the device as seen nor
        // writes the file.
        const auto role = token ? context_->devices.role_of(*token) : std::nullopt;
        if (!role) return json_reply(request, http::status::ok, {{"paired", false}});
        return json_reply(request, http::status::ok,
                          {{"paired", true}, {"role", role_name(*role)}});
    }
    if (path == "/pair") {
        if (request.method() != http::verb::post) {
            return refusal(request, http::status::method_not_allowed, "Use POST");
        }
        return pair(request);
    }
    const bool head = request.method() == http::verb::head;
    if (!head && request.method() != http::verb::get) {
        return refusal(request, http::status::method_not_allowed, "Only GET and HEAD");
    }
    auto asset = serve_asset(context_->assets, path);
    if (!asset) return reply(request, http::status::not_found, "text/plain", "Not found");
    auto response = reply(request, http::status::ok, asset->mime_type, std::move(asset->body));
    // Content-Length is already set from the full body, so a HEAD answer gives the size that GET
    // would send.
    if (head) response.body().clear();
    return response;
}

Response HttpSession::pair(const Request& request) {
    const auto host = request[http::field::host];
    if (!is_own_origin(request[http::field::origin], host)) {
        refused("a pairing from a foreign origin");
        return refusal(request, http::status::forbidden, "Foreign origin");
    }
    auto body = parse_outside_json(request.body());
    const auto* fields = std::get_if<nlohmann::json>(&body);
    if (!fields || !fields->is_object() || !fields->contains("code") ||
        !(*fields)["code"].is_string()) {
        return refusal(request, http::status::bad_request, "Send {\"code\": …, \"name\": …}");
    }
    // Read as JSON first, because asking value for a string would throw on a name of another type;
    // here such a name becomes "Browser".
    const auto name = fields->value("name", nlohmann::json("Browser"));
    const auto offered = context_->devices.offer();
    auto result = context_->devices.pair((*fields)["code"].get<std::string>(),
                                         name.is_string() ? name.get<std::string>() : "Browser",
                                         address_, from_this_computer(stream_));
    if (const auto* refusal_of = std::get_if<PairingRefusal>(&result)) {
        const bool too_many = *refusal_of == PairingRefusal::too_many_attempts;
        refused(too_many ? "too many pairing attempts" : "a pairing with an unknown code");
        // Wrong tries may have retired the short code, which the desktop then stops showing.
        if (context_->devices.offer() != offered) context_->pairings_changed();
        return too_many ? refusal(request, http::status::too_many_requests,
                                  "Too many pairing attempts; try again in a minute")
                        : refusal(request, http::status::forbidden,
                                  "This pairing link was used or has expired");
    }
    const auto& grant = std::get<DeviceGrant>(result);
    spdlog::info("paired the {} screen \"{}\" at {}", role_name(grant.device.role),
                 grant.device.name, address_);
    context_->pairings_changed();
    auto response = json_reply(request, http::status::ok,
                               {{"device",
                                 {{"id", grant.device.id},
                                  {"name", grant.device.name},
                                  {"role", role_name(grant.device.role)}}}});
    // The token leaves only in this cookie, not in the JSON, and HttpOnly keeps it from the page's
    // scripts.
    response.set(http::field::set_cookie,
                 std::string(kDeviceCookie) + "=" + grant.token + std::string(kCookieAttributes));
    return response;
}

void HttpSession::upgrade(Request request) {
    const auto host = request[http::field::host];
    const auto refuse = [&](http::status status, std::string_view why) {
        refused("a bridge: " + std::string(why));
        respond(refusal(request, status, why));
    };
    if (!is_served_host(host, context_->port))
        return refuse(http::status::forbidden, "Unknown host");
    if (asset_path_of(request.target()) != "/bridge") {
        return refuse(http::status::not_found, "Not found");
    }
    // Browsers let a page of any origin open a WebSocket, so the server has to check this itself.
    if (!is_own_origin(request[http::field::origin], host)) {
        return refuse(http::status::forbidden, "Foreign origin");
    }
    const auto token = device_token(request);
    // Comes after the host and origin checks, so a request they refuse does not mark a device as
    // seen. A device turned away below for too many screens has been marked.
    const auto device = token ? context_->devices.admit(*token) : std::nullopt;
    if (!device) return refuse(http::status::unauthorized, "Not paired");
    if (context_->screens.size() >= kMaxScreens) {
        return refuse(http::status::service_unavailable, "Too many screens at once");
    }
    if (context_->screens_of(device->id) >= kMaxScreensPerDevice) {
        return refuse(http::status::service_unavailable, "Too many screens of this device");
    }
    const auto role =
        device->role == ScreenRole::main ? CallerRole::main_window : CallerRole::second_screen;
    // The socket session takes the stream, which must not be used here afterwards. No further read
    // is started, so this session ends with its handler and its destructor frees its place.
    std::make_shared<SocketSession>(std::move(stream_), context_, device->id, role)
        ->start(std::move(request));
}

}  // namespace quilmora
