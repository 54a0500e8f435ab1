// Where the program's data files are: beside the installed program or in the build tree.
#pragma once

#include <filesystem>

namespace tagloom {

// The directory of the running executable (from /proc/self/exe, else from argv0).
std::filesystem::path ExecutableDirectory(const char* argv0);

// The first of these that holds "html_template.txt": the executable's directory, the
// installed share folder "../share/tagloom" beside it, the build tree's data folder.
// When none does, the executable's directory, so that messages name where the files belong.
std::filesystem::path FindProgramDirectory(const std::filesystem::path& executableDirectory,
                                           const std::filesystem::path& buildTreeData);

}  // namespace tagloom
