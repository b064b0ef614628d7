// Reads the input as a program file, through the same reader as Open and
// tavlo-trace, and quotes it as a file name in a message: the reader must
// give the file's bytes up to the first zero byte, or refuse it whole as
// too large, and the quoted name must hold no control character a terminal
// could act on.
//
// The file is an unnamed file in memory (memfd), read by its name under
// /proc/self/fd, so that no disk is touched.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "invariant.h"
#include "printable.h"
#include "program_file.h"

namespace {

using namespace tavlo::text;

void require(bool holds, const char* what) { tavlo::fuzz::require(holds, "fuzz_program_file", what); }

// The reader's answer for a file holding exactly `bytes`.
void checkRead(std::string_view bytes)
{
    static const int file = ::memfd_create("tavlo-fuzz-program", MFD_CLOEXEC);
    require(file >= 0, "memfd_create failed");
    require(::ftruncate(file, 0) == 0 && ::pwrite(file, bytes.data(), bytes.size(), 0) ==
                                             static_cast<ssize_t>(bytes.size()),
            "the input could not be written to the file in memory");
    const ReadResult read = readProgramFile("/proc/self/fd/" + std::to_string(file));
    if (bytes.size() >= kRefusedProgramFileSize) {
        require(read.status == ReadStatus::TooLarge && read.fault == FileFault::TooLarge,
                "a file of the refused size was not refused as too large");
        require(read.bytes.empty(), "a refused file handed bytes over");
        return;
    }
    require(read.status == ReadStatus::Ok && read.fault == FileFault::None && read.error.empty(),
            "a file under the limit was not read");
    require(read.bytes == bytes.substr(0, bytes.find('\0')), "the text is not the bytes before the first zero byte");
}

// The input as a name in a message: one line, no C0, DEL or C1 control.
void checkQuoted(std::string_view name)
{
    const std::string shown = printable(name);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        require(byte >= 0x20 && byte != 0x7F, "a quoted name holds an ASCII control character");
        if (byte == 0xC2 && i + 1 < shown.size()) {
            const auto next = static_cast<unsigned char>(shown[i + 1]);
            require(next < 0x80 || next > 0x9F, "a quoted name holds a C1 control character");
        }
    }
    require(shown.size() >= name.size(), "quoting lost bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkRead(bytes);
    checkQuoted(bytes);
    return 0;
}
