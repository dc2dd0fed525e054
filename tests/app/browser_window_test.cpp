#include "app/browser_window.h"

#include <gtest/gtest.h>

#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quilmora {
namespace {

using nlohmann::json;

constexpr std::uint32_t kEdge = 4242;
constexpr auto kFrame = "Chrome_WidgetWin_1";

// Windows that show or not as the test says, and what was done to them.
class FakeWindows final : public WindowSystem {
public:
    std::vector<TopLevelWindow> windows;
    std::vector<std::string> done;

    std::vector<TopLevelWindow> top_level_windows() override { return windows; }
    bool set_topmost(WindowHandle window, bool on) override {
        done.push_back(std::to_string(window) + (on ? " topmost" : " not topmost"));
        return true;
    }
    bool set_alpha(WindowHandle window, std::uint8_t alpha) override {
        done.push_back(std::to_string(window) + " alpha " + std::to_string(alpha));
        return true;
    }
    void close(WindowHandle window) override { done.push_back(std::to_string(window) + " close"); }
};

TEST(BrowserWindow, FindsTheBrowsersVisibleFrameOfTheProcessItStarted) {
    const std::vector<TopLevelWindow> windows{
        {1, 77, kFrame, true, false},                   // another browser's frame
        {2, kEdge, "Chrome_WidgetWin_0", true, false},  // a message window
        {3, kEdge, kFrame, false, false},               // not shown yet
        {4, kEdge, kFrame, true, true},                 // a pop-up of the frame
        {5, kEdge, kFrame, true, false},
    };
    EXPECT_EQ(app_window_of(windows, kEdge), WindowHandle{5});
    EXPECT_EQ(app_window_of(std::span(windows).first(4), kEdge), std::nullopt);
    EXPECT_EQ(app_window_of(windows, 1), std::nullopt);
}

TEST(BrowserWindow, HoldsTheOpacityToTheSettingsRange) {
    const struct {
        double opacity;
        int alpha;
    } cases[] = {{1.0, 255}, {0.5, 128}, {0.3, 77}, {0.0, 77}, {-4.0, 77}, {7.0, 255}};
    for (const auto& c : cases) EXPECT_EQ(window_alpha(c.opacity), c.alpha) << c.opacity;
}

TEST(BrowserWindow, AppliesWhatThePageAskedOnceTheFrameShows) {
    auto owned = std::make_unique<FakeWindows>();
    auto& system = *owned;
    BrowserWindow window(std::move(owned));
    EXPECT_FALSE(window.set_always_on_top(true).ok());  // nothing opened yet
    window.opened(kEdge);
    EXPECT_FALSE(window.set_opacity(0.5).ok());  // the frame is not on screen yet
    EXPECT_TRUE(system.done.empty());

    system.windows = {{9, kEdge, kFrame, true, false}};
    EXPECT_TRUE(window.set_opacity(1.0).ok());
    EXPECT_EQ(system.done, (std::vector<std::string>{"9 topmost", "9 alpha 255"}));

    window.close();
    EXPECT_EQ(system.done.back(), "9 close");

    window.opened(std::nullopt);  // the default browser's window is not the core's to change
    EXPECT_FALSE(window.set_always_on_top(false).ok());
    window.close();
    EXPECT_EQ(system.done.size(), 3u);
}

TEST(BrowserWindow, TheOpacityCommandTakesANumberFromTheMainWindowOnly) {
    auto owned = std::make_unique<FakeWindows>();
    auto& system = *owned;
    system.windows = {{3, kEdge, kFrame, true, false}};
    auto window = std::make_shared<BrowserWindow>(std::move(owned));
    window->opened(kEdge);
    CommandTable table;
    add_browser_window_commands(table, window);
    EXPECT_FALSE(
        table.call(CallerRole::second_screen, "set_window_opacity", {{"value", 0.5}}).ok());
    for (const json& args : {json::object(), json{{"value", "0.5"}}, json{{"value", nullptr}}}) {
        EXPECT_FALSE(table.call("set_window_opacity", args).ok()) << args;
    }
    EXPECT_TRUE(system.done.empty());
    EXPECT_TRUE(table.call("set_window_opacity", {{"value", 0.6}}).ok());
    EXPECT_EQ(system.done.back(), "3 alpha 153");
}

#ifdef _WIN32
// The system's own calls on a frame of this process's, named as the browser's are.
TEST(BrowserWindow, TheSystemKeepsAFrameOnTopAndFadesIt) {
    WNDCLASSW frame_class{};
    frame_class.lpfnWndProc = DefWindowProcW;
    frame_class.hInstance = GetModuleHandleW(nullptr);
    frame_class.lpszClassName = L"Chrome_WidgetWin_1";
    RegisterClassW(&frame_class);
    HWND frame = CreateWindowExW(0, frame_class.lpszClassName, L"Quilmora", WS_OVERLAPPEDWINDOW, 0,
                                 0, 320, 240, nullptr, nullptr, frame_class.hInstance, nullptr);
    if (frame == nullptr) GTEST_SKIP() << "no display to make a window on";
    ShowWindow(frame, SW_SHOWNOACTIVATE);

    BrowserWindow window(system_windows());
    window.opened(GetCurrentProcessId());
    ASSERT_TRUE(window.set_always_on_top(true).ok());
    EXPECT_TRUE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(window.set_opacity(0.5).ok());
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(frame, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

    ASSERT_TRUE(window.set_always_on_top(false).ok());
    ASSERT_TRUE(window.set_opacity(1.0).ok());
    const auto style = GetWindowLongPtrW(frame, GWL_EXSTYLE);
    EXPECT_FALSE(style & WS_EX_TOPMOST);
    EXPECT_FALSE(style & WS_EX_LAYERED);
    DestroyWindow(frame);
}
#endif

}  // namespace
}  // namespace quilmora
