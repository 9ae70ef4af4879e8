// The byte search on Windows, whose C library has no memmem.
#include "platform/byte_search.h"

namespace corvane {

size_t FindBytes(std::string_view bytes, std::string_view needle) {
  return FindBytesByRareByte(bytes, needle);
}

}  // namespace corvane
