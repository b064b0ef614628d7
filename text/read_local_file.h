// Reading a program file by a path of the system's own file system, without
// ever waiting: the POSIX reader, which the browser build also uses for
// paths in the page's in-memory file system. The caller has refused a name
// with a zero byte in it.
#pragma once

#include <string>

#include "program_file.h"

namespace tavlo::text {

ReadResult readLocalProgramFile(const std::string& path);

}  // namespace tavlo::text
