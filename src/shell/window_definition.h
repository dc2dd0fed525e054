#pragma once

namespace quilmora {

// The main window as the build defines it; sizes in device-independent pixels.
struct WindowDefinition {
    const char* label;
    const char* title;
    int width;
    int height;
    int min_width;
    int min_height;
    bool always_on_top;
};

}  // namespace quilmora
