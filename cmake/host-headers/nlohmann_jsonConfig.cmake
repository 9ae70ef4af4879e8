# For a cross-build: nlohmann-json (header-only) from the build machine's
# packages, its directory alone on the include path.
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
corvane_host_headers(nlohmann_json::nlohmann_json nlohmann)
