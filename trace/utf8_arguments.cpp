#include "utf8_arguments.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "utf16.h"

namespace tavlo::trace {

int runWithUtf8Arguments(int argc, wchar_t** wideArgv, int (*run)(int argc, char** argv))
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view wide = wideArgv[i];
        arguments.push_back(text::toUtf8(std::u16string(wide.begin(), wide.end())));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return run(argc, argv.data());
}

}  // namespace tavlo::trace
#endif
