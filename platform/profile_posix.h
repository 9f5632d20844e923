// The POSIX backend's reader of private-profile (ini) files, as the Windows profile functions read them;
// env_posix.cpp answers Env's ProfileString, ProfileSection and their In forms with it. The first section
// of a name counts, and in it the first key of a name, both compared without regard to case; values are
// trimmed.
#pragma once

#include <string>
#include <vector>

namespace zplat {

struct ProfileLine {
  std::string key, value;
};

// A name without a folder lies in the Windows folder, which this system does not have.
bool IsInSystemFolder(const std::string& file);

// The section's lines from the bytes of a profile file; only the lines of the section become texts.
bool ParseProfileSection(const std::string& data, const std::string& section, std::vector<ProfileLine>& out);

// The lines of a profile file that the caller has read: none when it could not be read, or when the system
// reader would not look for it there.
bool ProfileSectionOf(const std::string& file, const std::string* data, const std::string& section,
                      std::vector<ProfileLine>& out);

// The value of the first line of that key, compared without regard to case.
bool FindProfileKey(const std::vector<ProfileLine>& lines, const std::string& key, std::string& value);

// As the platform's ini object lists a section: every key once, with the value that a read of it finds.
std::vector<std::string> ProfileSectionList(const std::vector<ProfileLine>& lines);

}  // namespace zplat
