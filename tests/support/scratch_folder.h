// A folder of a test's own, gone with everything in it when the test ends,
// and the plain byte reading and writing that tests of files need. Standard
// library only, so that tests without a toolkit, on any system, can use it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavlo::test {

class ScratchFolder {
public:
    // The folder is made in the system's folder for temporary files, named
    // after `prefix` and a random number; making a folder fails where one
    // of that name exists, so no two tests ever share one.
    explicit ScratchFolder(const std::string& prefix)
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937_64 numbers(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = base / (prefix + "-" + std::to_string(numbers()));
            std::error_code failed;
            if (std::filesystem::create_directory(candidate, failed)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a scratch folder in " + base.string());
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` as the whole of the file `name` in the folder.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const
    {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

// Every byte of a file; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace tavlo::test
