// The one failure a reader reports: which file, and what is wrong with it.
#pragma once

#include <stdexcept>
#include <string>

namespace tagloom {

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, const std::string& reason)
        : std::runtime_error(file + ": " + reason), file_(file), reason_(reason) {}

    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

}  // namespace tagloom
