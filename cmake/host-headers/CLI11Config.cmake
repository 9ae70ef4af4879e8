# For a cross-build: CLI11 (header-only) from the build machine's packages,
# its directory alone on the include path, never the rest of /usr/include.
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
corvane_host_headers(CLI11::CLI11 CLI)
