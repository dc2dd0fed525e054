#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quilmora {

// Grabs key combinations for the whole desktop, so they work while another program (the
// simulator) has the keyboard focus. Called on the window's main thread; presses come back there.
class KeyGrabber {
public:
    virtual ~KeyGrabber() = default;
    // Why this session cannot grab keys at all (e.g. "not-x11"), or empty when it can.
    virtual std::optional<std::string> unavailable() = 0;
    // False when the combination could not be grabbed (taken by another program, unknown, or one
    // the grabber cannot tell apart when pressed).
    virtual bool grab(const std::string& accelerator, std::function<void()> on_press) = 0;
    virtual void release(const std::string& accelerator) = 0;
};

// A button pressed on a joystick, yoke or game controller.
struct ButtonPress {
    std::string device;  // the name the device reports
    int button = 0;
    bool operator==(const ButtonPress&) const = default;
};

// Reads controller buttons on a thread of its own and reports from that thread each press, and
// how many controllers are connected: once reading has begun (none when they cannot be read at
// all), then whenever one comes or goes.
class ButtonSource {
public:
    virtual ~ButtonSource() = default;
    virtual void start(std::function<void(const ButtonPress&)> on_press,
                       std::function<void(int)> on_controllers) = 0;
    // Returns once no more presses will be reported.
    virtual void stop() = 0;
};

}  // namespace quilmora
