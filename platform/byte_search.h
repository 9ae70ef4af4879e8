// Finding a run of bytes in a block of bytes: the primitive under every search
// of the announcement file. Each platform uses its fastest form.
#ifndef CORVANE_PLATFORM_BYTE_SEARCH_H_
#define CORVANE_PLATFORM_BYTE_SEARCH_H_

#include <string_view>

namespace corvane {

// The offset of the first place in `bytes` where `needle` (not empty)
// stands, or std::string_view::npos.
size_t FindBytes(std::string_view bytes, std::string_view needle);

// The same with the C library's memchr on the needle's rarest byte and memcmp
// at each place where that byte stands: for systems without memmem.
size_t FindBytesByRareByte(std::string_view bytes, std::string_view needle);

}  // namespace corvane

#endif  // CORVANE_PLATFORM_BYTE_SEARCH_H_
