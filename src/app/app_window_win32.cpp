#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <vector>

#include "app/app_window.h"

namespace quilmora {

namespace {

std::wstring wide(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        size);
    return converted;
}

// Edge's program, from the App Paths key its installer writes (per machine, else per user).
std::optional<std::wstring> edge_program() {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        DWORD size = 0;
        if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != 0) continue;
        std::wstring path(size / sizeof(wchar_t), L'\0');
        if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, path.data(), &size) == 0) {
            path.resize(wcslen(path.c_str()));
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> open_in_default_browser(const std::string& url) {
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32) return "no browser could open " + url;
    return std::nullopt;
}

std::optional<std::string> open_app_window(
    const std::string& url, const std::filesystem::path& profile,
    const std::function<void(std::optional<std::uint32_t>)>& opened) {
    if (const auto edge = edge_program()) {
        std::wstring command = L"\"" + *edge + L"\" --app=\"" + wide(url) +
                               L"\" --user-data-dir=\"" + profile.wstring() +
                               L"\" --no-first-run --no-default-browser-check";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(edge->c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            opened(process.dwProcessId);
            // With a profile of its own, this Edge ends when its one window is closed.
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hProcess);
            return std::nullopt;
        }
    }
    if (open_in_default_browser(url)) return "neither Edge nor a default browser could open " + url;
    opened(std::nullopt);
    // The default browser gives no sign when its tab closes: the core serves on.
    Sleep(INFINITE);
    return std::nullopt;
}

}  // namespace quilmora
