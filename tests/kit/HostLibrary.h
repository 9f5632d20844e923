// The names of libraries as the end-to-end tests install them in a host's folder: the suffix of a built
// library, and the bridge library's file name there, which a host loads it by (lower-case on Linux, so that
// the library's own ini, "zolvane.ini", is found beside it under the same name as on Windows).
#pragma once

namespace zvtest {

#if defined(_WIN32)
inline constexpr char kLibSuffix[] = ".dll";
inline constexpr char kLibraryStem[] = "Zolvane";
inline constexpr char kLibraryName[] = "Zolvane.dll";
#else
inline constexpr char kLibSuffix[] = ".so";
inline constexpr char kLibraryStem[] = "zolvane";
inline constexpr char kLibraryName[] = "zolvane.so";
#endif

}  // namespace zvtest
