#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include "http/url_parts.h"

namespace quilmora::http {

std::optional<UrlParts> parse_url(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring address(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), address.data(),
                        size);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    // Only the schemes WinHTTP speaks are read at all.
    if (!WinHttpCrackUrl(address.c_str(), 0, 0, &parts) || parts.dwHostNameLength == 0) {
        return std::nullopt;
    }
    std::string host;
    for (DWORD i = 0; i < parts.dwHostNameLength; ++i) {
        const wchar_t c = parts.lpszHostName[i];
        // A host of other characters names no host of this computer; keep it unmatched.
        host.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return UrlParts{parts.nScheme == INTERNET_SCHEME_HTTPS ? "https" : "http", std::move(host)};
}

}  // namespace quilmora::http
