// Runs tavlo-trace as a user does, with the command-line arguments and the
// input for `get` taken from the fuzz input, and checks what the tool
// promises whatever it is given: an exit code of its own (0 to 5), and every
// message on standard error one line, prefixed "tavlo-trace: ", with no
// control character in it.
//
// Input format: the arguments, each ended by a zero byte, up to an empty
// one; the rest is standard input, the answers to `get`. An argument
// holding a slash is dropped, so that the only files the tool can name are
// in the fuzzer's own empty folder, which holds one program, "p", that asks
// for one number, prints it and halts: no run can loop, whatever the
// options say.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"

// The tool's own entry, compiled into this target from trace/main.cpp.
int run(int argc, char** argv);

namespace {

void require(bool holds, const char* what) { tavlo::fuzz::require(holds, "fuzz_trace_arguments", what); }

constexpr std::string_view kProgram = "get a\nput a\nhalt\n";

char folder[] = "/tmp/tavlo-fuzz-trace-XXXXXX";

// The folder goes when the fuzzer ends.
void removeFolder()
{
    ::unlink("p");
    ::rmdir(folder);
}

// Makes a private folder with the one program and moves into it, once.
void enterFolder()
{
    static const bool entered = [] {
        require(::mkdtemp(folder) != nullptr && ::chdir(folder) == 0, "no folder for the program");
        std::atexit(removeFolder);
        std::FILE* program = std::fopen("p", "wb");
        require(program != nullptr && std::fwrite(kProgram.data(), 1, kProgram.size(), program) == kProgram.size() &&
                    std::fclose(program) == 0,
                "the program could not be written");
        // The trace itself is not looked at.
        require(std::freopen("/dev/null", "w", stdout) != nullptr, "no /dev/null for the trace");
        return true;
    }();
    (void)entered;
}

// A new file in memory holding `bytes`, its offset at the start.
int memoryFile(std::string_view bytes)
{
    const int file = ::memfd_create("tavlo-fuzz-stream", MFD_CLOEXEC);
    require(file >= 0 && ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                ::lseek(file, 0, SEEK_SET) == 0,
            "memfd_create failed");
    return file;
}

// Standard input and standard error point at files in memory while the tool
// runs; libFuzzer's own standard error comes back afterwards, so that its
// reports are seen.
class Streams {
public:
    explicit Streams(std::string_view input)
    {
        static const int fuzzerError = ::dup(2);
        fuzzerError_ = fuzzerError;
        in_ = memoryFile(input);
        error_ = memoryFile("");
        require(::dup2(in_, 0) == 0 && ::dup2(error_, 2) == 2, "the streams could not be replaced");
        // What stdin buffered of the last input goes.
        std::clearerr(stdin);
        require(std::fseek(stdin, 0, SEEK_SET) == 0, "standard input could not be rewound");
    }
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;
    ~Streams()
    {
        ::dup2(fuzzerError_, 2);
        ::close(in_);
        ::close(error_);
    }

    std::string messages() const
    {
        std::fflush(stderr);
        std::string all;
        char buffer[4096];
        off_t at = 0;
        for (ssize_t n; (n = ::pread(error_, buffer, sizeof buffer, at)) > 0; at += n) {
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }

private:
    int fuzzerError_ = -1;
    int in_ = -1;
    int error_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    enterFolder();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments{"tavlo-trace"};
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t end = input.find('\0', at);
        if (end == std::string_view::npos || end == at) {
            at = end == std::string_view::npos ? input.size() : end + 1;
            break;
        }
        const std::string_view argument = input.substr(at, end - at);
        if (argument.find('/') == std::string_view::npos) {
            arguments.emplace_back(argument);
        }
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int code = 0;
    std::string messages;
    {
        const Streams streams(input.substr(at));
        code = run(static_cast<int>(arguments.size()), argv.data());
        messages = streams.messages();
    }
    require(code >= 0 && code <= 5, "an exit code the tool does not have");
    require(messages.empty() || (messages.back() == '\n' && messages.find('\n') == messages.size() - 1),
            "a message that is not exactly one line");
    require(messages.empty() || messages.starts_with("tavlo-trace: "), "a message without the tool's name");
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        const auto byte = static_cast<unsigned char>(messages[i]);
        require(byte >= 0x20 && byte != 0x7F, "a message holds a control character");
    }
    require(code != 0 || messages.empty(), "a run that ended well said something on standard error");
    return 0;
}
