#include "app/ProgramDirectory.h"

#include "rules/HtmlRules.h"

namespace tagloom {

namespace fs = std::filesystem;

fs::path ExecutableDirectory(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) self = fs::absolute(argv0 ? argv0 : "", ec);
    return self.parent_path();
}

fs::path FindProgramDirectory(const fs::path& executableDirectory, const fs::path& buildTreeData) {
    const fs::path candidates[] = {executableDirectory,
                                   executableDirectory / ".." / "share" / "tagloom", buildTreeData};
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (!candidate.empty() && fs::is_regular_file(candidate / kHtmlTemplateName, ec)) {
            return candidate.lexically_normal();
        }
    }
    return executableDirectory;
}

}  // namespace tagloom
