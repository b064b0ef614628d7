// Program files in a browser. A page is never given paths, only handles to
// the files the user chose; the web backend gives each chosen file a path of
// its own and enters it in a table the page keeps, from which the reader and
// the save below find it again. Any other path names a file in the page's own
// in-memory file system, which only the tests use.
//
// The table is Module.tavloFiles, a Map from the path to one of:
//   {handle}   a FileSystemFileHandle (File System Access API): read with
//              getFile(), saved with createWritable(), which replaces the
//              file only when the new bytes are complete (on close());
//   {file}     a File from <input type=file>, which can only be read; a save
//              to it is offered as a download under its name;
//   {download} a name: a save to it is offered as a download.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavlo::text::web {

bool isChosenFile(const std::string& path);

struct ChosenRead {
    bool ok = false;
    std::string bytes;  // at most `limit` of the file's first bytes
    std::string error;  // the browser's reason, when !ok
};

// Suspends the program (Asyncify) until the browser has read the file.
ChosenRead readChosenFile(const std::string& path, std::size_t limit);

// The browser's reason when the save failed, led by the name of the error
// the browser raised ("NotFoundError: ..."); nothing when it succeeded.
std::optional<std::string> saveChosenFile(const std::string& path, std::string_view bytes);

}  // namespace tavlo::text::web
