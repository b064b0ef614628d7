#include "web_files.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace tavlo::text::web {
namespace {

// The browser's answers come back as text the page allocated in the module's
// memory; this hands it to a std::string and frees it.
std::string adopt(char* text)
{
    if (text == nullptr) {
        return {};
    }
    const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
    return std::string(text);
}

}  // namespace
}  // namespace tavlo::text::web

// The functions below run in the page. Each awaits the browser's promise while
// the program is suspended; nothing else runs in the module meanwhile, since
// every other event waits in the backend's queue until the program asks for it.
// Their results are copied into memory the module owns: text as a terminated
// UTF-8 string, bytes as a buffer with its length.

EM_JS(int, tavlo_is_chosen_file, (const char* path), {
    return Module.tavloFiles !== undefined && Module.tavloFiles.has(UTF8ToString(path)) ? 1 : 0;
});

EM_ASYNC_JS(int, tavlo_read_chosen_file, (const char* path, int limit, char** bytes, char** error), {
    const keep = function(text) {
        const size = lengthBytesUTF8(text) + 1;
        const at = _malloc(size);
        stringToUTF8(text, at, size);
        return at;
    };
    try {
        const entry = Module.tavloFiles.get(UTF8ToString(path));
        const file = entry.handle !== undefined ? await entry.handle.getFile() : entry.file;
        if (file === undefined) {
            throw new Error("this file was chosen for saving only");
        }
        const data = new Uint8Array(await file.slice(0, limit).arrayBuffer());
        const at = _malloc(data.length + 1);
        HEAPU8.set(data, at);
        HEAPU32[bytes >> 2] = at;
        return data.length;
    } catch (e) {
        HEAPU32[error >> 2] = keep(String(e && e.message ? e.message : e));
        return -1;
    }
});

EM_ASYNC_JS(char*, tavlo_save_chosen_file, (const char* path, const char* data, int size), {
    const keep = function(text) {
        const length = lengthBytesUTF8(text) + 1;
        const at = _malloc(length);
        stringToUTF8(text, at, length);
        return at;
    };
    const entry = Module.tavloFiles.get(UTF8ToString(path));
    const bytes = HEAPU8.slice(data, data + size);
    if (entry.handle !== undefined) {
        let writable;
        try {
            writable = await entry.handle.createWritable();
            await writable.write(bytes);
            await writable.close();
            return 0;
        } catch (e) {
            if (writable !== undefined) {
                try {
                    await writable.abort();
                } catch (ignored) {
                }
            }
            // The kind of error leads the reason, so that the save can tell
            // the user what it means.
            return keep((e && e.name ? e.name + ": " : "") + String(e && e.message ? e.message : e));
        }
    }
    const name = entry.download !== undefined ? entry.download : entry.file.name;
    try {
        const url = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
        const link = document.createElement("a");
        link.href = url;
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        return 0;
    } catch (e) {
        return keep(String(e && e.message ? e.message : e));
    }
});

namespace tavlo::text::web {

bool isChosenFile(const std::string& path) { return tavlo_is_chosen_file(path.c_str()) != 0; }

ChosenRead readChosenFile(const std::string& path, std::size_t limit)
{
    char* bytes = nullptr;
    char* error = nullptr;
    const int got = tavlo_read_chosen_file(path.c_str(), static_cast<int>(limit), &bytes, &error);
    if (got < 0) {
        return {false, {}, adopt(error)};
    }
    const std::unique_ptr<char, decltype(&std::free)> owner(bytes, &std::free);
    return {true, std::string(bytes, static_cast<std::size_t>(got)), {}};
}

std::optional<std::string> saveChosenFile(const std::string& path, std::string_view bytes)
{
    char* error = tavlo_save_chosen_file(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (error == nullptr) {
        return std::nullopt;
    }
    return adopt(error);
}

}  // namespace tavlo::text::web
