#include "source_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tavlo::trace {

SourceFile readSourceFile(const std::string& path)
{
    SourceFile result;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.error = "cannot open " + path + ": " + std::strerror(errno);
        return result;
    }
    // Reading one byte past the limit tells an oversized file from a full
    // one without trusting a size that pipes and special files do not have.
    std::string bytes(static_cast<std::size_t>(kRefusedFileSize), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        result.error = "cannot read " + path + ": " + std::strerror(errno);
        return result;
    }
    if (got >= static_cast<std::size_t>(kRefusedFileSize)) {
        result.error = path + " is too large: files of " + std::to_string(kRefusedFileSize) +
                       " bytes or more cannot be opened";
        return result;
    }
    bytes.resize(got);
    // A zero byte ends the text, as it ends the editor's terminated string.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    result.text = std::move(bytes);
    result.ok = true;
    return result;
}

}  // namespace tavlo::trace
