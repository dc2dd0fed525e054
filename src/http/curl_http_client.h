#pragma once

#include <string>

#include "http/http_client.h"

namespace quilmora::http {

// HttpClient over libcurl: TLS 1.2 or later with peer verification, redirects to HTTPS only,
// one easy handle per request so that calls from several threads do not meet.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(std::string user_agent);

    Result<HttpResponse> get(const GetRequest& request) override;
    Status download(const DownloadRequest& request, DownloadObserver& observer) override;

private:
    std::string user_agent_;
};

}  // namespace quilmora::http
