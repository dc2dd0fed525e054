#include "shell/keybinder_grabber.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>

namespace quilmora {

namespace {

void on_key(const char*, void* data) {
    (*static_cast<std::function<void()>*>(data))();
}

}  // namespace

KeybinderGrabber::~KeybinderGrabber() {
    while (!handlers_.empty()) release(handlers_.begin()->first);
}

std::optional<std::string> KeybinderGrabber::unavailable() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return "no-display";
    if (!GDK_IS_X11_DISPLAY(display)) return "not-x11";
    if (!initialised_) {
        keybinder_init();
        initialised_ = true;
    }
    return std::nullopt;
}

bool KeybinderGrabber::grab(const std::string& accelerator, std::function<void()> on_press) {
    if (unavailable()) return false;
    // Checked again with GTK's own parser: keybinder would grab whatever it makes of the text.
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
    if (key == 0 || handlers_.contains(accelerator)) return false;
    // keybinder matches a press by the key Shift makes of it ("P"), never by the bound one ("p"):
    // such a grab would take the key from every program and never call back.
    if ((modifiers & GDK_SHIFT_MASK) != 0 && key != GDK_KEY_space &&
        gdk_keyval_to_unicode(key) != 0) {
        return false;
    }
    auto handler = std::make_unique<std::function<void()>>(std::move(on_press));
    if (!keybinder_bind(accelerator.c_str(), on_key, handler.get())) return false;
    handlers_[accelerator] = std::move(handler);
    return true;
}

void KeybinderGrabber::release(const std::string& accelerator) {
    const auto found = handlers_.find(accelerator);
    if (found == handlers_.end()) return;
    keybinder_unbind(accelerator.c_str(), on_key);
    handlers_.erase(found);
}

}  // namespace quilmora
