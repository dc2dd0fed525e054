#include "controls/sdl_button_source.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <map>

namespace quilmora {

namespace {

// How long one wait for an event lasts: how late a stop is noticed when no wake-up arrives.
constexpr int kWaitMilliseconds = 100;

}  // namespace

SdlButtonSource::~SdlButtonSource() {
    stop();
}

void SdlButtonSource::start(std::function<void(const ButtonPress&)> on_press,
                            std::function<void(int)> on_controllers) {
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread(
        [this, on_press = std::move(on_press), on_controllers = std::move(on_controllers)] {
            run(on_press, on_controllers);
        });
}

void SdlButtonSource::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    // Wakes the wait at once; SDL_PushEvent may be called from any thread.
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    thread_.join();
}

void SdlButtonSource::run(const std::function<void(const ButtonPress&)>& on_press,
                          const std::function<void(int)>& on_controllers) {
    // The simulator has the focus, not us: without this SDL drops every event of the devices.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        spdlog::warn("controller buttons are not read: SDL could not start: {}", SDL_GetError());
        on_controllers(0);
        return;
    }
    // The devices present are known once SDL has started; their "added" events follow.
    on_controllers(SDL_NumJoysticks());
    std::map<SDL_JoystickID, SDL_Joystick*> open;
    SDL_Event event;
    while (!stopping_) {
        if (!SDL_WaitEventTimeout(&event, kWaitMilliseconds)) continue;
        switch (event.type) {
            case SDL_JOYDEVICEADDED:
                if (auto* joystick = SDL_JoystickOpen(event.jdevice.which)) {
                    open[SDL_JoystickInstanceID(joystick)] = joystick;
                }
                on_controllers(SDL_NumJoysticks());
                break;
            case SDL_JOYDEVICEREMOVED:
                if (auto found = open.find(event.jdevice.which); found != open.end()) {
                    SDL_JoystickClose(found->second);
                    open.erase(found);
                }
                on_controllers(SDL_NumJoysticks());
                break;
            case SDL_JOYBUTTONDOWN:
                if (auto found = open.find(event.jbutton.which); found != open.end()) {
                    const char* name = SDL_JoystickName(found->second);
                    on_press({name ? name : "", event.jbutton.button});
                }
                break;
            default:
                break;
        }
    }
    for (auto& [id, joystick] : open) SDL_JoystickClose(joystick);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

}  // namespace quilmora
