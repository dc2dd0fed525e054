#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

// The colour a window shows until the page's first frame: the background of the theme the pilot
// saved (`saved_theme`, the stored theme document's text, if any), else of the default theme, as
// `backgrounds` lists them ({"default": name, "backgrounds": {name: "#rrggbb"}}, written by the
// interface's build). None when the list cannot say.
std::optional<std::string> first_frame_colour(const std::optional<std::string>& saved_theme,
                                              std::string_view backgrounds);

}  // namespace quilmora
