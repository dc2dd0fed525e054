// Stands in for Edge in the tests of quilmora.exe's window: a frame of Chromium's class that
// reports, to the file named by QUILMORA_FAKE_EDGE_REPORT, the address it was asked to open and
// then each change of its topmost state and alpha. It ends when its window is closed or when
// "<report>.close" appears, as Edge ends when the pilot closes the app window.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The value of --app="…" on the command line.
std::string app_address() {
    const std::wstring line = GetCommandLineW();
    const std::wstring option = L"--app=\"";
    const auto start = line.find(option);
    if (start == std::wstring::npos) return {};
    const auto begin = start + option.size();
    return narrow(line.substr(begin, line.find(L'"', begin) - begin));
}

std::string state_of(HWND window) {
    const auto style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    BYTE alpha = 255;
    if (style & WS_EX_LAYERED) GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr);
    return "topmost " + std::to_string((style & WS_EX_TOPMOST) ? 1 : 0) + " alpha " +
           std::to_string(alpha);
}

}  // namespace

int main() {
    wchar_t report_name[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QUILMORA_FAKE_EDGE_REPORT", report_name, MAX_PATH)) return 2;
    const std::filesystem::path report(report_name);
    auto close_file = report;
    close_file += ".close";
    std::ofstream out(report, std::ios::app);
    out << "url " << app_address() << "\n" << std::flush;

    WNDCLASSW frame_class{};
    frame_class.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(window, message, w, l);
    };
    frame_class.hInstance = GetModuleHandleW(nullptr);
    frame_class.lpszClassName = L"Chrome_WidgetWin_1";
    RegisterClassW(&frame_class);
    HWND window = CreateWindowExW(0, frame_class.lpszClassName, L"Quilmora", WS_OVERLAPPEDWINDOW, 0,
                                  0, 480, 320, nullptr, nullptr, frame_class.hInstance, nullptr);
    if (window == nullptr) {
        out << "no window\n";
        return 3;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);

    std::string last;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            DispatchMessageW(&message);
        }
        if (std::filesystem::exists(close_file)) return 0;
        if (const auto state = state_of(window); state != last) {
            out << state << "\n" << std::flush;
            last = state;
        }
        Sleep(50);
    }
}
