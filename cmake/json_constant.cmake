# A JSON file the interface imports, built into the core as one string constant in a generated
# header, so both sides read the same file. Changing the file configures the build again.
#
# Without a build (the fuzzing script compiles with clang alone), the same header is written by
#   cmake -DJSON=<file> -DOUT=<header> -DCONSTANT=<name> -P cmake/json_constant.cmake

# Written through a copy that only replaces a changed header, so a configure rebuilds nothing.
function(quilmora_write_json_constant json out constant source)
  file(READ ${json} text)
  file(WRITE ${out}.new
    "// Generated from ${source}; edit that file.\n#pragma once\n\n#include <string_view>\n\n"
    "namespace quilmora {\n\ninline constexpr std::string_view ${constant} = R\"json(${text})json\";\n\n"
    "}  // namespace quilmora\n")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
endfunction()

function(quilmora_json_constant json header constant)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${json})
  quilmora_write_json_constant(${json} ${CMAKE_BINARY_DIR}/generated/${header} ${constant} ${source})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(folder ${OUT} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  quilmora_write_json_constant(${JSON} ${OUT} ${CONSTANT} ${JSON})
endif()
