#pragma once

#include <map>
#include <memory>

#include "controls/control_seams.h"

namespace quilmora {

// Desktop-wide keys through keybinder, which grabs them on the X server: under Wayland GDK's
// display is not X11 and nothing can be grabbed for other programs' windows.
class KeybinderGrabber final : public KeyGrabber {
public:
    ~KeybinderGrabber() override;
    std::optional<std::string> unavailable() override;
    bool grab(const std::string& accelerator, std::function<void()> on_press) override;
    void release(const std::string& accelerator) override;

private:
    bool initialised_ = false;
    // Owned here; keybinder holds only the pointer.
    std::map<std::string, std::unique_ptr<std::function<void()>>> handlers_;
};

}  // namespace quilmora
