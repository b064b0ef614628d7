// The open and save dialogs are the browser's own file pickers (the File
// System Access API). A page gets no path from them, only a handle: each
// chosen file is entered in the page's table of files under a path of its
// own (see text/web_files.h), which is what the shell keeps as the current
// file and hands to the reader and the save. Where the browser has no
// pickers, Open takes a file from <input type=file>, and a save becomes a
// download under a name the user gives.
#include "file_dialogs.h"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string_view>

// Returns the chosen file's path and name, or nothing when the user cancels:
// the path's length in UTF-8 bytes, a line break, then the path and the name
// back to back, since a file's name may hold a line break of its own.
EM_ASYNC_JS(char*, tavlo_choose_file, (int save, const char* title, const char* filter, int downloadNameBytes), {
    const ui = Module.tavloUi;
    if (Module.tavloFiles === undefined) {
        Module.tavloFiles = new Map();
    }
    const files = Module.tavloFiles;
    const name = function(entry) {
        return entry.handle !== undefined ? entry.handle.name : entry.file !== undefined ? entry.file.name
                                                                                          : entry.download;
    };
    // The same file chosen again keeps its path; another file of the same
    // name gets a number after it.
    const enter = async function(entry) {
        for (const path of Array.from(files.keys())) {
            const known = files.get(path);
            if (known.handle !== undefined && entry.handle !== undefined && await known.handle.isSameEntry(entry.handle)) {
                files.set(path, entry);
                return path;
            }
        }
        let path = name(entry);
        for (let n = 2; files.has(path); ++n) {
            path = name(entry) + " (" + n + ")";
        }
        files.set(path, entry);
        return path;
    };
    let entry;
    try {
        if (save !== 0 && typeof window.showSaveFilePicker === "function") {
            entry = {handle : await window.showSaveFilePicker({id : "tavlo-programs"})};
        } else if (save === 0 && typeof window.showOpenFilePicker === "function") {
            const chosen = await window.showOpenFilePicker({id : "tavlo-programs", multiple : false});
            entry = {handle : chosen[0]};
        } else if (save !== 0) {
            // A name longer than a download can carry is asked for again,
            // saying why: the browser would drop such a download silently.
            let given = "program.txt";
            let why = "";
            for (;;) {
                given = window.prompt(UTF8ToString(title) + "\n(このブラウザーではダウンロードとして保存します)" + why, given);
                if (given === null || given === "") {
                    return 0;
                }
                if (lengthBytesUTF8(given) <= downloadNameBytes) {
                    break;
                }
                why = "\n名前が長すぎます。半角で " + downloadNameBytes + " 文字、全角で " + Math.floor(downloadNameBytes / 3) +
                      " 文字までにしてください。";
            }
            entry = {download : given};
        } else {
            const file = await new Promise(function(resolve) {
                const input = document.createElement("input");
                input.type = "file";
                input.addEventListener("change", function() { resolve(input.files.length > 0 ? input.files[0] : null); });
                input.addEventListener("cancel", function() { resolve(null); });
                input.click();
            });
            if (file === null) {
                return 0;
            }
            entry = {file : file};
        }
    } catch (e) {
        if (!(e && e.name === "AbortError")) {
            console.error("tavlo: the file picker failed: " + e);
        }
        return 0;
    }
    const path = await enter(entry);
    return ui.keep(lengthBytesUTF8(path) + "\n" + path + name(entry));
});

namespace tavlo::platform {
namespace {

// The longest name a download can be saved under: a file name holds at most
// 255 bytes on the systems browsers run on (UTF-8 on Linux and ChromeOS),
// and while a download runs, or where a file of its name exists, the
// browser adds to the name (Chromium's ".crdownload", then " (100)").
constexpr int kFileNameBytes = 255;
constexpr int kDownloadSuffixBytes = static_cast<int>(sizeof(".crdownload") - 1 + sizeof(" (100)") - 1);
constexpr int kDownloadNameBytes = kFileNameBytes - kDownloadSuffixBytes;

std::optional<FileChoice> choose(bool save, const FileDialogTexts& texts)
{
    const std::string title(texts.title);
    const std::string filter(texts.filterName);
    const std::unique_ptr<char, decltype(&std::free)> chosen(
        tavlo_choose_file(save ? 1 : 0, title.c_str(), filter.c_str(), kDownloadNameBytes), &std::free);
    if (!chosen) {
        return std::nullopt;
    }
    const std::string_view answer(chosen.get());
    const std::size_t split = answer.find('\n');
    std::size_t length = 0;
    std::from_chars(answer.data(), answer.data() + split, length);
    const std::string_view both = answer.substr(split + 1);
    return FileChoice{std::string(both.substr(0, length)), std::string(both.substr(length))};
}

}  // namespace

std::optional<FileChoice> askFileToOpen(WindowRef, const FileDialogTexts& texts) { return choose(false, texts); }

std::optional<FileChoice> askFileToSave(WindowRef, const FileDialogTexts& texts) { return choose(true, texts); }

}  // namespace tavlo::platform
