#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "controls/control_seams.h"

namespace quilmora {

// Controller buttons through SDL's joystick API (yokes and throttles are joysticks, not game
// controllers). SDL runs only on the source's own thread, with no video or audio.
class SdlButtonSource final : public ButtonSource {
public:
    ~SdlButtonSource() override;
    void start(std::function<void(const ButtonPress&)> on_press,
               std::function<void(int)> on_controllers) override;
    void stop() override;

private:
    void run(const std::function<void(const ButtonPress&)>& on_press,
             const std::function<void(int)>& on_controllers);

    std::thread thread_;
    std::atomic<bool> stopping_ = false;
};

}  // namespace quilmora
