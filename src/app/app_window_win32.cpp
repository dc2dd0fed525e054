/*
 * Opens the program's window as an Edge process, or in the default browser, and holds the calling
 * thread until the program is to end. `run` waits on Edge's process handle and on window messages
 * together; the hidden window's procedure only records the tray choice in `HostState`, and the
 * loop acts on it once the messages are drained. `quit` reaches that loop through an atomic flag
 * and a message posted to its thread.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <spdlog/spdlog.h>

#include <iterator>
#include <utility>
#include <vector>

#include "app/app_window.h"

namespace quilmora {

namespace {

std::wstring wide(const std::string& text) {
    // The length is passed explicitly, so neither call counts a terminator, and an empty text
    // gives size 0 and an empty result. The two UTF-8 bytes of "é", for instance, become one
    // wchar_t.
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
        // Without a buffer the call only reports the size in bytes, terminator included; a root
        // that lacks the string value is passed over.
        if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != 0) continue;
        std::wstring path(size / sizeof(wchar_t), L'\0');
        if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, path.data(), &size) == 0) {
            // The buffer still holds the terminator the registry call wrote; left in, it would put
            // a null in the middle of the command line built from this path.
            path.resize(wcslen(path.c_str()));
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace

Status open_in_default_browser(const std::string& url) {
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32) return Status::failure("no browser could open " + url);
    return succeeded();
}

namespace {

constexpr UINT kQuitMessage = WM_APP + 1;
constexpr UINT kTrayMessage = WM_APP + 2;
// Commands start at 1 because 0 in `HostState::command` means that nothing was chosen.
constexpr UINT kOpenCommand = 1;
constexpr UINT kQuitCommand = 2;

// What the host window's procedure shares with the loop of `run`.
struct HostState {
    const AppWindowHost::Parts* parts = nullptr;
    UINT command = 0;  // the tray menu's choice, taken up by the loop
};

void show_tray_menu(HWND window, HostState& state) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpenCommand, state.parts->open_label.c_str());
    AppendMenuW(menu, MF_STRING, kQuitCommand, state.parts->quit_label.c_str());
    SetMenuDefaultItem(menu, kOpenCommand, FALSE);
    POINT at{};
    GetCursorPos(&at);
    // Without the focus, the menu would stay open when the pilot clicks elsewhere.
    SetForegroundWindow(window);
    // Blocks until the menu closes. With TPM_RETURNCMD the choice comes back as the result, 0 when
    // the menu is dismissed, rather than as a WM_COMMAND.
    state.command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y,
                                   0, window, nullptr);
    PostMessageW(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Null for the messages sent while the window is being created, since `run` stores the pointer
    // afterwards; those go to the default procedure.
    auto* state = reinterpret_cast<HostState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COMMAND && state &&
        (LOWORD(w) == kOpenCommand || LOWORD(w) == kQuitCommand)) {
        state->command = LOWORD(w);
        return 0;
    }
    if (message == kTrayMessage && state) {
        const auto event = static_cast<UINT>(l);
        if (event == WM_LBUTTONUP || event == WM_LBUTTONDBLCLK) state->command = kOpenCommand;
        if (event == WM_RBUTTONUP || event == WM_CONTEXTMENU) show_tray_menu(window, *state);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// The tray icon: the program's own icon, its name as the tip.
class TrayIcon {
public:
    TrayIcon(HWND window, const std::wstring& tip) {
        data_.cbSize = sizeof data_;
        data_.hWnd = window;
        data_.uID = 1;
        data_.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
        data_.uCallbackMessage = kTrayMessage;
        data_.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        if (data_.hIcon == nullptr) data_.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        // At most one character less than the buffer is copied, and `data_` starts zeroed, so a
        // tip cut short still ends in a null.
        tip.copy(data_.szTip, std::size(data_.szTip) - 1);
    }
    ~TrayIcon() { hide(); }

    void show() {
        if (!shown_) shown_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
    }
    void hide() {
        if (shown_) Shell_NotifyIconW(NIM_DELETE, &data_);
        shown_ = false;
    }

private:
    NOTIFYICONDATAW data_{};
    bool shown_ = false;
};

}  // namespace

Status AppWindowHost::run() {
    HostState state{&parts_};
    WNDCLASSW host_class{};
    host_class.lpfnWndProc = host_procedure;
    host_class.hInstance = GetModuleHandleW(nullptr);
    host_class.lpszClassName = L"QuilmoraHost";
    RegisterClassW(&host_class);
    // Never shown: it receives the tray's messages. Without it (no desktop to make it on) the
    // program runs on, without a tray icon.
    HWND window = CreateWindowExW(0, host_class.lpszClassName, parts_.product.c_str(), 0, 0, 0, 0,
                                  0, nullptr, nullptr, host_class.hInstance, nullptr);
    if (window == nullptr) spdlog::warn("no tray icon: the program's message window was refused");
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    TrayIcon tray(window, parts_.product);
    // The thread's message queue, made before `quit` can post to it.
    MSG unused;
    PeekMessageW(&unused, nullptr, 0, 0, PM_NOREMOVE);
    loop_thread_ = GetCurrentThreadId();

    HANDLE browser = nullptr;
    // Edge, waited for; else the default browser, which gives no sign when its tab closes, so the
    // tray is the way to quit.
    const auto open = [&]() -> Status {
        const auto url = parts_.address();
        if (!url) return Status::failure("nothing is served to open");
        if (const auto edge = edge_program()) {
            std::wstring command = L"\"" + *edge + L"\" --app=\"" + wide(*url) +
                                   L"\" --user-data-dir=\"" + parts_.profile.wstring() +
                                   L"\" --no-first-run --no-default-browser-check";
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process{};
            // CreateProcessW may write to its command line, hence the mutable `command`. If the
            // launch fails, control falls through to the default browser.
            if (CreateProcessW(edge->c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process)) {
                CloseHandle(process.hThread);
                browser = process.hProcess;
                parts_.opened(process.dwProcessId);
                return succeeded();
            }
        }
        if (!open_in_default_browser(*url).ok()) {
            return Status::failure("neither Edge nor a default browser could open " + *url);
        }
        parts_.opened(std::nullopt);
        tray.show();
        return succeeded();
    };
    auto opened = open();
    while (opened.ok() && !quitting_) {
        // Without an Edge process the count is 0 and only messages wake the thread. WAIT_OBJECT_0
        // then stands for input, which is why the test below looks at `browser` too.
        const DWORD waited =
            MsgWaitForMultipleObjects(browser ? 1 : 0, &browser, FALSE, INFINITE, QS_ALLINPUT);
        if (browser && waited == WAIT_OBJECT_0) {
            // With a profile of its own, this Edge ends when its one window is closed.
            CloseHandle(browser);
            browser = nullptr;
            if (!parts_.stays()) break;
            spdlog::info("the window was closed; the second screen serves on, from the tray");
            tray.show();
            continue;
        }
        MSG message;
        // Drained to the end, because the wait does not wake again for messages that an earlier
        // peek has already seen in the queue.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A message posted to the thread has no window, so dispatching it never reaches
            // `host_procedure`; it must be caught here.
            if (message.message == WM_QUIT || message.message == kQuitMessage) quitting_ = true;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const UINT command = std::exchange(state.command, 0);
        if (command == kQuitCommand) quitting_ = true;
        // Ignored while Edge runs. With the default browser `browser` stays null, so each choice
        // opens the page again at a fresh address. A failed opening ends the loop and becomes the
        // result of `run`.
        if (command == kOpenCommand && !browser) {
            tray.hide();
            opened = open();
        }
    }
    if (browser) {
        parts_.close_window();
        CloseHandle(browser);
    }
    loop_thread_ = 0;
    tray.hide();
    if (window) DestroyWindow(window);
    return opened;
}

void AppWindowHost::quit() {
    // The flag is set before the thread is read, while `run` stores its thread before testing the
    // flag. A call too early to post is therefore still seen by the loop's condition.
    quitting_ = true;
    if (const auto thread = loop_thread_.load()) PostThreadMessageW(thread, kQuitMessage, 0, 0);
}

}  // namespace quilmora
