// The one failure a reader reports: which file, and what is wrong with it.
#pragma once

#include <stdexcept>
#include <string>

#include "base/MessageText.h"

namespace tagloom {

class SourceError : public std::runtime_error {
public:
    // The message shows both with their control bytes escaped: a name taken from the file
    // (a part name holding %00, say) never cuts the message short or moves the cursor.
    SourceError(const std::string& file, const std::string& reason)
        : std::runtime_error(PrintableText(file) + ": " + PrintableText(reason)),
          file_(file),
          reason_(reason) {}

    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

}  // namespace tagloom
