#include <windows.h>

#include "app/browser_window.h"

namespace quilmora {

namespace {

HWND hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

BOOL CALLBACK list_window(HWND window, LPARAM list) {
    TopLevelWindow entry;
    entry.handle = reinterpret_cast<WindowHandle>(window);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    entry.process = process;
    wchar_t name[128] = {};
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    // Class names of browser frames are ASCII.
    for (int i = 0; i < length; ++i) entry.class_name.push_back(static_cast<char>(name[i]));
    entry.visible = IsWindowVisible(window) != FALSE;
    entry.owned = GetWindow(window, GW_OWNER) != nullptr;
    reinterpret_cast<std::vector<TopLevelWindow>*>(list)->push_back(std::move(entry));
    return TRUE;
}

class Win32Windows final : public WindowSystem {
public:
    std::vector<TopLevelWindow> top_level_windows() override {
        std::vector<TopLevelWindow> windows;
        EnumWindows(list_window, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    bool set_topmost(WindowHandle window, bool on) override {
        return SetWindowPos(hwnd(window), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
    }

    bool set_alpha(WindowHandle window, std::uint8_t alpha) override {
        const auto style = GetWindowLongPtrW(hwnd(window), GWL_EXSTYLE);
        // An opaque window is not left layered: layering costs every frame a copy.
        if (alpha == 255) {
            if (style & WS_EX_LAYERED) {
                SetWindowLongPtrW(hwnd(window), GWL_EXSTYLE, style & ~WS_EX_LAYERED);
            }
            return true;
        }
        if (!(style & WS_EX_LAYERED)) {
            SetWindowLongPtrW(hwnd(window), GWL_EXSTYLE, style | WS_EX_LAYERED);
        }
        return SetLayeredWindowAttributes(hwnd(window), 0, alpha, LWA_ALPHA) != FALSE;
    }

    void close(WindowHandle window) override { PostMessageW(hwnd(window), WM_CLOSE, 0, 0); }
};

}  // namespace

std::unique_ptr<WindowSystem> system_windows() {
    return std::make_unique<Win32Windows>();
}

}  // namespace quilmora
