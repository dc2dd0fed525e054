#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quilmora::http {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    std::string body;
};

inline bool is_success(long status) {
    return status >= 200 && status <= 299;
}

struct GetRequest {
    std::string url;
    HttpHeaders headers;
    std::chrono::milliseconds timeout{15000};  // for the whole exchange
    std::size_t max_body_bytes = 1 << 20;      // a longer reply is a failure
};

struct DownloadRequest {
    std::string url;
    std::chrono::milliseconds stall_timeout{30000};  // longest wait for the next byte
    std::uint64_t max_bytes = 256u << 20;            // a longer package is a failure
};

// Told what a download delivers, in order: `started` once, before any chunk.
class DownloadObserver {
public:
    virtual ~DownloadObserver() = default;
    virtual void started(std::optional<std::uint64_t> content_length) = 0;
    virtual void received(std::string_view chunk) = 0;
};

// The update server as the updater sees it. Implementations refuse any address that is not
// HTTPS, except plain HTTP to this computer. Callable from any thread.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Any status counts as an answer; transport failures and limits are errors.
    virtual Result<HttpResponse> get(const GetRequest& request) = 0;
    // Fails on transport errors, a status outside 2xx, a stall, the size cap, or a short body.
    virtual Status download(const DownloadRequest& request, DownloadObserver& observer) = 0;
};

}  // namespace quilmora::http
