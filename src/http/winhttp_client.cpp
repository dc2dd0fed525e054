/*
 * Performs one GET per call over synchronous WinHTTP. Both `get` and `download` let send_request
 * check the address, open the handles and wait for the response headers; they then read the status
 * and pull the body through read_body, whose callback enforces the size cap. `get` gathers the
 * body in memory against one deadline, while `download` passes chunks to an observer and bounds
 * each wait instead of the whole. The handles live in an Exchange local to the call, so concurrent
 * calls share only the user agent, which is not changed after construction.
 */
#include "http/winhttp_client.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <array>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>

#include "http/transport_policy.h"

namespace quilmora::http {
namespace {

using Clock = std::chrono::steady_clock;

struct HandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A session, its connection and its request, closed in the reverse order.
struct Exchange {
    // Members are destroyed last to first, so the order of these three fields is what closes the
    // request before its connection and session.
    Handle session;
    Handle connection;
    Handle request;
};

// UTF-8 to UTF-16 in two calls: the first measures, the second fills. The length is passed
// explicitly, so no terminator is counted, and an empty text gives size 0 and an empty result.
std::wstring wide(std::string_view text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        size);
    return converted;
}

std::string byte_count(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

std::string transfer_error(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            return "the server did not answer in time";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "cannot connect to the server";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "the server's name is unknown";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the server's certificate was refused";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection was lost";
        default:
            return "WinHTTP error " + std::to_string(code);
    }
}

DWORD milliseconds(std::chrono::milliseconds span) {
    // WinHttpSetTimeouts takes ints, hence the cap: 30000 ms passes unchanged, 3000000000 ms
    // becomes 2147483647.
    return static_cast<DWORD>(std::min<long long>(span.count(), INT_MAX));
}

Result<Exchange> failed(std::string why) {
    return Result<Exchange>::failure(std::move(why));
}

// Opens the request and sends it; the response's headers are in when it answers. Every wait
// (name, connection, sending, each read) is bounded by `timeout`.
Result<Exchange> send_request(const std::wstring& user_agent, const std::string& url,
                              const HttpHeaders& headers, std::chrono::milliseconds timeout) {
    // Comes before any handle is opened, so a refused address causes no traffic.
    if (!transport_allowed(url)) {
        return failed("refused to fetch " + url + ": only HTTPS is allowed");
    }
    const auto address = wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer makes WinHttpCrackUrl point into `address` instead of
    // copying. The pieces are not null-terminated, so the strings below are built from pointer and
    // length.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(address.c_str(), 0, 0, &parts)) {
        return failed("cannot read the address " + url);
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The query arrives apart from the path: "/a?b=1" is split into "/a" and "?b=1", and the
    // request needs both.
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    Exchange exchange;
    // A proxy must not see requests meant for this computer; elsewhere the system's own
    // settings hold (found automatically since Windows 8.1, from the registry before).
    if (is_loopback_address(url)) {
        exchange.session.reset(WinHttpOpen(user_agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    } else {
        // A system that does not know the automatic access type returns a null session, and the
        // loop then tries the older one.
        for (DWORD access :
             {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY}) {
            exchange.session.reset(WinHttpOpen(user_agent.c_str(), access, WINHTTP_NO_PROXY_NAME,
                                               WINHTTP_NO_PROXY_BYPASS, 0));
            if (exchange.session) break;
        }
    }
    if (!exchange.session) return failed("the HTTP library could not start a request");
    const DWORD wait = milliseconds(timeout);
    // Set on the session before the connection and request exist, so that they inherit it. The
    // four limits cover name lookup, connecting, sending and receiving separately; together they
    // can exceed `timeout`, which is why `get` also keeps a deadline.
    WinHttpSetTimeouts(exchange.session.get(), static_cast<int>(wait), static_cast<int>(wait),
                       static_cast<int>(wait), static_cast<int>(wait));
    // TLS 1.3 where the system has it.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    // The call fails as a whole where the TLS 1.3 flag is unknown, so TLS 1.2 is then set alone.
    if (!WinHttpSetOption(exchange.session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                          sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(exchange.session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                         sizeof protocols);
    }

    exchange.connection.reset(WinHttpConnect(exchange.session.get(), host.c_str(), parts.nPort, 0));
    if (!exchange.connection) return failed(transfer_error(GetLastError()));
    exchange.request.reset(WinHttpOpenRequest(
        exchange.connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!exchange.request) return failed(transfer_error(GetLastError()));
    // Plain HTTP, to this computer only, is never sent on anywhere.
    DWORD policy = secure ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP
                          : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // Must precede the send, because WinHTTP follows redirects by itself while it waits for the
    // response.
    WinHttpSetOption(exchange.request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy,
                     sizeof policy);
    for (const auto& [name, value] : headers) {
        const auto line = wide(name + ": " + value);
        if (!WinHttpAddRequestHeaders(exchange.request.get(), line.c_str(),
                                      static_cast<DWORD>(line.size()), WINHTTP_ADDREQ_FLAG_ADD)) {
            return failed("the HTTP library could not add a header");
        }
    }
    if (!WinHttpSendRequest(exchange.request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(exchange.request.get(), nullptr)) {
        // The error code is read before `exchange` is destroyed on return; closing the handles
        // first could overwrite it.
        return failed(transfer_error(GetLastError()));
    }
    return Result<Exchange>::success(std::move(exchange));
}

// The number flag has WinHTTP convert the status to a DWORD. If the query fails the result stays
// 0, which is_success rejects.
long status_of(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    return static_cast<long>(status);
}

// Read as text because the numeric query fills 32 bits, too few for a length such as 5000000000. A
// missing header or one without leading digits gives nullopt.
std::optional<std::uint64_t> content_length(HINTERNET request) {
    std::array<wchar_t, 32> text{};
    // Leaves out the last element, so the zeroed array stays terminated for wcstoull: at most 31
    // of the 32 characters are filled.
    DWORD size = sizeof text - sizeof(wchar_t);
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                             text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    wchar_t* end = nullptr;
    const auto length = std::wcstoull(text.data(), &end, 10);
    if (end == text.data()) return std::nullopt;
    return length;
}

// Hands the body to `take` chunk by chunk until it ends or `take` answers false. The WinHTTP
// error that ended it, or 0.
DWORD read_body(HINTERNET request, const std::function<bool(std::string_view)>& take) {
    // Reused for each read, so `take` must copy whatever it wants to keep beyond its call.
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
            return GetLastError();
        }
        // A read of 0 bytes is the end of the body. A stop asked for by `take` gives 0 as well, so
        // callers keep flags of their own and test them before trusting the result.
        if (got == 0 || !take(std::string_view(buffer.data(), got))) return 0;
    }
}

}  // namespace

WinHttpClient::WinHttpClient(std::string user_agent) : user_agent_(wide(user_agent)) {}

Result<HttpResponse> WinHttpClient::get(const GetRequest& request) {
    using Answer = Result<HttpResponse>;
    // Fixed before sending, so connecting and waiting for headers use up the same allowance as the
    // body. With 15000 ms, headers after 14 s and a chunk after 16 s end in a time-out, even if
    // that chunk was the last.
    const auto deadline = Clock::now() + request.timeout;
    const auto timed_out = [&] {
        return Answer::failure("no reply within " + std::to_string(request.timeout.count()) +
                               " ms");
    };
    auto exchange = send_request(user_agent_, request.url, request.headers, request.timeout);
    if (!exchange.ok()) {
        // Past the deadline, any failure to send is reported as a time-out, whatever its cause.
        if (Clock::now() >= deadline) return timed_out();
        return Answer::failure(exchange.error());
    }
    HINTERNET handle = exchange.value().request.get();
    HttpResponse response{status_of(handle), {}};
    bool too_large = false;
    bool late = false;
    const DWORD error = read_body(handle, [&](std::string_view chunk) {
        // Tested before appending, so the body never outgrows the cap: with 1048576 allowed and
        // 1040000 held, a chunk of 10000 is refused, while one of 8576 just fits.
        if (response.body.size() + chunk.size() > request.max_body_bytes) {
            too_large = true;
            return false;
        }
        response.body.append(chunk);
        late = Clock::now() >= deadline;
        return !late;
    });
    if (too_large) {
        return Answer::failure("the reply is longer than " + byte_count(request.max_body_bytes));
    }
    if (late || error == ERROR_WINHTTP_TIMEOUT) return timed_out();
    if (error != 0) return Answer::failure(transfer_error(error));
    return Answer::success(std::move(response));
}

Status WinHttpClient::download(const DownloadRequest& request, DownloadObserver& observer) {
    auto exchange = send_request(user_agent_, request.url, {}, request.stall_timeout);
    if (!exchange.ok()) return Status::failure("the download failed: " + exchange.error());
    HINTERNET handle = exchange.value().request.get();
    const long status = status_of(handle);
    // Checked before the observer hears anything, so the body of an error page is never delivered
    // as part of the package.
    if (!is_success(status)) {
        return Status::failure("the download server answered HTTP " + std::to_string(status));
    }
    const auto length = content_length(handle);
    const auto too_large = [&] {
        return Status::failure("the package is longer than " + byte_count(request.max_bytes));
    };
    // A declared length over the cap fails before `started`. Without a declared length, the
    // running count below catches the excess.
    if (length && *length > request.max_bytes) return too_large();

    observer.started(length);
    std::uint64_t received = 0;
    bool over = false;
    auto last_data = Clock::now();
    // Each read waits at most the stall time-out for the next bytes.
    const DWORD error = read_body(handle, [&](std::string_view chunk) {
        // The chunk that would cross the cap is not handed on, so the observer receives at most
        // `max_bytes`.
        if (received + chunk.size() > request.max_bytes) {
            over = true;
            return false;
        }
        received += chunk.size();
        last_data = Clock::now();
        observer.received(chunk);
        return true;
    });
    if (over) return too_large();
    // Wine ends a read that timed out as if the connection had ended.
    const bool silent = Clock::now() - last_data >= request.stall_timeout;
    if (error == ERROR_WINHTTP_TIMEOUT || (silent && length && received < *length)) {
        return Status::failure("the download stalled for more than " +
                               std::to_string(request.stall_timeout.count()) + " ms");
    }
    // Tested before the error code, so a connection lost after 700 of 1000 declared bytes is
    // reported as an early end. With no declared length, only the error code can reveal a broken
    // transfer.
    if (length && received < *length) return Status::failure("the download ended early");
    if (error != 0) return Status::failure("the download failed: " + transfer_error(error));
    return succeeded();
}

}  // namespace quilmora::http
