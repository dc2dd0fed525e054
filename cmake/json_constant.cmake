# A JSON file the interface imports, built into the core as one string constant in a generated
# header, so both sides read the same file. Changing the file configures the build again.
function(quilmora_json_constant json header constant)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${json})
  set(out ${CMAKE_BINARY_DIR}/generated/${header})
  # Written through a copy that only replaces a changed header, so a configure rebuilds nothing.
  file(WRITE ${out}.new
    "// Generated from ${source}; edit that file.\n#pragma once\n\n#include <string_view>\n\n"
    "namespace quilmora {\n\ninline constexpr std::string_view ${constant} = R\"json(${text})json\";\n\n"
    "}  // namespace quilmora\n")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
endfunction()
