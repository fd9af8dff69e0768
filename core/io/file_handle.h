// file_handle.h: an open file of the system as readers and writers hold it:
// the platform's handle (a descriptor on POSIX, a HANDLE on Windows) as an
// opaque number, so that io's headers need not include the platform's.
#pragma once

#include <cstdint>

namespace velmora {

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

}  // namespace velmora
