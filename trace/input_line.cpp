#include "input_line.h"

#include <cerrno>

namespace tavlo::trace {
namespace {

// A byte of the input without taking the stream's lock for each one; the
// Windows C library spells the call its own way.
int nextByte(std::FILE* in)
{
#ifdef _WIN32
    return _getc_nolock(in);
#else
    return getc_unlocked(in);
#endif
}

}  // namespace

LineRead readInputLine(std::FILE* in, std::size_t keep, std::string& kept, int& error)
{
    kept.clear();
    bool begun = false;
    for (;;) {
        errno = 0;
        const int c = nextByte(in);
        if (c == EOF) {
            if (std::ferror(in)) {
                error = errno;
                return LineRead::Failed;
            }
            return begun ? LineRead::Line : LineRead::End;
        }
        begun = true;
        if (c == '\n') {
            return LineRead::Line;
        }
        if (c == '\r') {
            const int next = nextByte(in);
            if (next == '\n') {
                return LineRead::Line;
            }
            if (next != EOF) {
                ungetc(next, in);
            }
        }
        if (kept.size() < keep) {
            kept += static_cast<char>(c);
        }
    }
}

}  // namespace tavlo::trace
