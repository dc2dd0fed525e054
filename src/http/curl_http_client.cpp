#include "http/curl_http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "http/transport_policy.h"

namespace quilmora::http {
namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

std::string byte_count(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

// Settings shared by both requests; each refusal here happens before any connection.
Status prepare(CURL* handle, const std::string& url, const std::string& user_agent,
               char* error_buffer) {
    if (!transport_allowed(url)) {
        return Status::failure("refused to fetch " + url + ": only HTTPS is allowed");
    }
    const bool configured =
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer) == CURLE_OK &&
        // Time-outs by signal are unsafe here: handlers run on several threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent.c_str()) == CURLE_OK;
    if (!configured) return Status::failure("the HTTP library refused the request settings");
    // A proxy from the environment must not see requests meant for this computer.
    if (is_loopback_address(url) && curl_easy_setopt(handle, CURLOPT_PROXY, "") != CURLE_OK) {
        return Status::failure("the HTTP library refused the request settings");
    }
    return succeeded();
}

std::string transfer_error(CURLcode code, const char* error_buffer) {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(code);
}

long response_status(CURL* handle) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

struct GetState {
    std::string body;
    std::size_t max_bytes = 0;
    bool too_large = false;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<GetState*>(user);
    const auto length = size * count;
    if (state.body.size() + length > state.max_bytes) {
        state.too_large = true;
        return 0;
    }
    state.body.append(data, length);
    return length;
}

struct DownloadState {
    CURL* handle = nullptr;
    DownloadObserver* observer = nullptr;
    std::uint64_t max_bytes = 0;
    std::chrono::milliseconds stall_timeout{};
    Clock::time_point last_data;
    std::uint64_t received = 0;
    bool started = false;
    bool stalled = false;
    bool too_large = false;
    long refused_status = 0;
};

// The body's first bytes are where the final status and announced length become known.
bool start_download(DownloadState& state) {
    const long status = response_status(state.handle);
    if (!is_success(status)) {
        state.refused_status = status;
        return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0 && static_cast<std::uint64_t>(length) > state.max_bytes) {
        state.too_large = true;
        return false;
    }
    state.started = true;
    state.observer->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    return true;
}

std::size_t forward_chunk(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<DownloadState*>(user);
    const auto length = size * count;
    if (!state.started && !start_download(state)) return 0;
    if (state.received + length > state.max_bytes) {
        state.too_large = true;
        return 0;
    }
    state.received += length;
    state.last_data = Clock::now();
    state.observer->received(std::string_view(data, length));
    return length;
}

// Called by libcurl at least once a second while a transfer waits, and more often while it
// moves; a silent server is given up on after the stall time-out.
int watch_stall(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& state = *static_cast<DownloadState*>(user);
    if (Clock::now() - state.last_data <= state.stall_timeout) return 0;
    state.stalled = true;
    return 1;
}

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::string user_agent) : user_agent_(std::move(user_agent)) {
    init_curl_once();
}

Result<HttpResponse> CurlHttpClient::get(const GetRequest& request) {
    using Answer = Result<HttpResponse>;
    const Easy handle(curl_easy_init());
    if (!handle) return Answer::failure("the HTTP library could not start a request");
    char error_buffer[CURL_ERROR_SIZE] = {};
    if (const auto ready = prepare(handle.get(), request.url, user_agent_, error_buffer);
        !ready.ok()) {
        return Answer::failure(ready.error());
    }

    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        const auto line = name + ": " + value;
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) return Answer::failure("the HTTP library could not add a header");
        headers.release();
        headers.reset(grown);
    }
    GetState state;
    state.max_bytes = request.max_body_bytes;
    const bool configured =
        curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS,
                         static_cast<long>(request.timeout.count())) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, collect_body) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &state) == CURLE_OK;
    if (!configured) return Answer::failure("the HTTP library refused the request settings");

    const CURLcode code = curl_easy_perform(handle.get());
    if (state.too_large) {
        return Answer::failure("the reply is longer than " + byte_count(request.max_body_bytes));
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return Answer::failure("no reply within " + std::to_string(request.timeout.count()) +
                               " ms");
    }
    if (code != CURLE_OK) return Answer::failure(transfer_error(code, error_buffer));
    return Answer::success(HttpResponse{response_status(handle.get()), std::move(state.body)});
}

Status CurlHttpClient::download(const DownloadRequest& request, DownloadObserver& observer) {
    const Easy handle(curl_easy_init());
    if (!handle) return Status::failure("the HTTP library could not start a request");
    char error_buffer[CURL_ERROR_SIZE] = {};
    if (const auto ready = prepare(handle.get(), request.url, user_agent_, error_buffer);
        !ready.ok()) {
        return ready;
    }

    DownloadState state;
    state.handle = handle.get();
    state.observer = &observer;
    state.max_bytes = request.max_bytes;
    state.stall_timeout = request.stall_timeout;
    state.last_data = Clock::now();
    const bool configured =
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, forward_chunk) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &state) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, watch_stall) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &state) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request.stall_timeout.count())) == CURLE_OK &&
        curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.max_bytes)) == CURLE_OK;
    if (!configured) return Status::failure("the HTTP library refused the request settings");

    const CURLcode code = curl_easy_perform(handle.get());
    if (state.refused_status != 0) {
        return Status::failure("the download server answered HTTP " +
                               std::to_string(state.refused_status));
    }
    if (state.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return Status::failure("the package is longer than " + byte_count(request.max_bytes));
    }
    if (state.stalled) {
        return Status::failure("the download stalled for more than " +
                               std::to_string(request.stall_timeout.count()) + " ms");
    }
    if (code == CURLE_PARTIAL_FILE) return Status::failure("the download ended early");
    if (code != CURLE_OK) {
        return Status::failure("the download failed: " + transfer_error(code, error_buffer));
    }
    // An empty body never reached the write callback.
    if (!state.started && !start_download(state)) {
        return Status::failure("the download server answered HTTP " +
                               std::to_string(state.refused_status));
    }
    return succeeded();
}

}  // namespace quilmora::http
