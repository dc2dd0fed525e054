#pragma once

namespace quilmora {

// The one page the window loads and stays on.
inline constexpr const char* kEntryPageUri = "app://main/index.html";

}  // namespace quilmora
