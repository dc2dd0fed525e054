# Installs the UI's npm packages when package-lock.json changed since the last install. Shares
# its marker with scripts/setup, so the two never reinstall for each other.
#   cmake -DUI_DIR=<ui> -DNPM=<npm> -P ui_install.cmake
file(SHA256 "${UI_DIR}/package-lock.json" lock_sum)
set(marker "${UI_DIR}/node_modules/.lock-sum")
set(installed "")
if(EXISTS "${marker}")
  file(READ "${marker}" installed)
  string(STRIP "${installed}" installed)
endif()
if(NOT installed STREQUAL lock_sum)
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${UI_DIR}")
  endif()
  file(WRITE "${marker}" "${lock_sum}\n")
endif()
