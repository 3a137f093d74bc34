# Cross build for 64-bit Windows with MinGW-w64 (posix threads: std::thread and std::mutex need
# them) against the libraries scripts/windows-sdk builds. The SDK folder comes from
# ORDIVANE_WINDOWS_SDK in the environment, else from the script itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER /usr/bin/x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/x86_64-w64-mingw32-windres)

if(DEFINED ENV{ORDIVANE_WINDOWS_SDK})
  set(ORDIVANE_WINDOWS_SDK "$ENV{ORDIVANE_WINDOWS_SDK}")
else()
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-sdk --path
                  OUTPUT_VARIABLE ORDIVANE_WINDOWS_SDK OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT EXISTS "${ORDIVANE_WINDOWS_SDK}/COMPLETE")
  message(FATAL_ERROR "The Windows SDK is not built at '${ORDIVANE_WINDOWS_SDK}': run scripts/windows-sdk first")
endif()
# Try-compile projects read this file again; the folder reaches them through the environment.
set(ENV{ORDIVANE_WINDOWS_SDK} "${ORDIVANE_WINDOWS_SDK}")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ORDIVANE_WINDOWS_SDK}/qt ${ORDIVANE_WINDOWS_SDK}/deps)
set(CMAKE_PREFIX_PATH ${ORDIVANE_WINDOWS_SDK}/qt ${ORDIVANE_WINDOWS_SDK}/deps)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE ${ORDIVANE_WINDOWS_SDK}/bin/x86_64-w64-mingw32-pkg-config CACHE FILEPATH "")

# Qt's build tools (moc, rcc, uic) are Debian's own, of the same Qt version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
