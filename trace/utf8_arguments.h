// Windows hands a program its arguments as UTF-16; the command-line tools
// work in UTF-8, as the file code takes names. The standard streams are made
// binary, so that what the tools write is the same bytes as on Linux: text
// mode would write every LF as CR LF and end the input at the first Ctrl-Z
// byte.
#pragma once

#ifdef _WIN32
namespace tavlo::trace {

// Calls `run` with the arguments as UTF-8 and returns what it returns.
int runWithUtf8Arguments(int argc, wchar_t** wideArgv, int (*run)(int argc, char** argv));

}  // namespace tavlo::trace
#endif
