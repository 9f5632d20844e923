// The built library as the end-to-end tests install it in a host's folder: its file name there, which a
// host loads it by (lower-case on Linux, so that the library's own ini, "zolvane.ini", is found beside it
// under the same name as on Windows).
#pragma once

namespace zvtest {

#if defined(_WIN32)
inline constexpr char kLibraryName[] = "Zolvane.dll";
#else
inline constexpr char kLibraryName[] = "zolvane.so";
#endif

}  // namespace zvtest
