#pragma once

#include <string>

#include "http/http_client.h"

namespace quilmora::http {

// HttpClient over WinHTTP, the system's own HTTP stack: the system's certificate store and
// proxy settings, TLS 1.2 or later, no redirect from HTTPS to plain HTTP. One session per
// request, so that calls from several threads do not meet.
class WinHttpClient final : public HttpClient {
public:
    explicit WinHttpClient(std::string user_agent);

    Result<HttpResponse> get(const GetRequest& request) override;
    Status download(const DownloadRequest& request, DownloadObserver& observer) override;

private:
    std::wstring user_agent_;
};

}  // namespace quilmora::http
