// The byte search on POSIX systems: the C library's memmem, the fastest form
// measured on the announcement file.
#include <string.h>

#include "platform/byte_search.h"

namespace corvane {

size_t FindBytes(std::string_view bytes, std::string_view needle) {
  const void* at = ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size());
  if (at == nullptr) return std::string_view::npos;
  return static_cast<size_t>(static_cast<const char*>(at) - bytes.data());
}

}  // namespace corvane
