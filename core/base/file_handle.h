// file_handle.h: an open file of the system as the platform gives it and
// readers and writers hold it: a descriptor on POSIX, a HANDLE on Windows, as
// an opaque number, so that no header above the platform includes a system
// header.
#pragma once

#include <cstdint>

namespace velmora {

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

}  // namespace velmora
