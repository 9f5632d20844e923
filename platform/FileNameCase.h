// File names found as Windows finds them, for the POSIX backend of Env.
//
// Windows opens an existing file whatever the letter case of the name it is given, and the bridge relies on
// that: it keys driver files in lower case and asks for "zolvane.ini", "paramxml.xml" and the other files it
// reads under the names its settings give. env_posix.cpp opens, tests and removes a file or folder under the
// name as given first and passes it through `FindFileNameCase` only when nothing of that name exists (an
// exactly named entry wins the search anyway); a name that it makes or writes goes through it first. So the
// Linux build finds the same files.
#pragma once

#include <string>

namespace zplat {

// `path` with each component replaced by the existing entry of its folder whose name matches it without
// regard to the case of the letters A to Z. An entry of exactly that name always wins; of several that differ
// only in case, the first in byte order is taken. From the first component that matches nothing on, the
// rest stays as given, so that a file or folder about to be made keeps the name it was asked for.
std::string FindFileNameCase(const std::string& path);

}  // namespace zplat
