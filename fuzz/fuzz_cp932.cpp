// Checks the editor's byte model: whatever bytes a file holds come back byte
// for byte through the codec and the line split, and whatever a user types
// is reduced to text that a save and a reopen give back unchanged.
//
// Input format: the whole input is used twice. As bytes, with its zero bytes
// left out (a file's text ends at its first zero byte, so the editor never
// holds one), it is a program file's contents. As UTF-16LE code units (byte
// pairs; an odd last byte is ignored), it is what a user typed or pasted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "cp932.h"
#include "editor_bytes.h"

namespace {

namespace cp932 = tavlo::platform::cp932;
using tavlo::editor::EditorLine;
using tavlo::editor::LineBreak;

void require(bool holds, const char* what) { tavlo::fuzz::require(holds, "fuzz_cp932", what); }

bool containsPlaceholder(std::u16string_view text)
{
    for (const char16_t c : text) {
        if (cp932::isPlaceholder(c)) {
            return true;
        }
    }
    return false;
}

// Characters that a text layout would hide, or act on instead of showing.
bool containsHiddenControl(std::u16string_view text)
{
    for (const char16_t c : text) {
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F) {
            return true;
        }
    }
    return false;
}

bool survivesSaveAndReopen(std::u16string_view text) { return cp932::decode(cp932::encode(text)) == text; }

void checkFileBytes(std::string_view bytes)
{
    const std::u16string text = cp932::decode(bytes);
    require(text.size() <= bytes.size(), "decode gave more code units than bytes");
    require(!containsHiddenControl(text), "decode let a hidden control character through");
    require(cp932::encode(text) == bytes, "decode then encode changed the bytes");
    require(cp932::encodedLength(text) == bytes.size(), "encodedLength miscounts decoded text");

    const std::vector<EditorLine> lines = tavlo::editor::splitLines(bytes);
    require(!lines.empty() && lines.back().lineBreak == LineBreak::None, "the last line has a break");
    for (const EditorLine& line : lines) {
        require(line.text.find(u'\n') == std::u16string::npos, "a line holds an LF");
    }
    require(tavlo::editor::joinLines(lines) == bytes, "splitLines then joinLines changed the bytes");
    require(tavlo::editor::byteLength(lines) == bytes.size(), "byteLength miscounts the lines");
}

void checkTyped(std::u16string_view typed)
{
    const cp932::TypedText normal = cp932::normalizeTyped(typed);
    require(!containsPlaceholder(normal.text), "normalizeTyped let a placeholder through");
    require(survivesSaveAndReopen(normal.text), "typed text does not survive a save and reopen");
    require(cp932::encodedLength(normal.text) == cp932::encode(normal.text).size(),
            "encodedLength miscounts typed text");
    // Each typed character is kept, replaced by one, or refused.
    require(normal.refusedAny == (normal.text.size() != typed.size()), "refusedAny does not tell what was left out");
    const cp932::TypedText again = cp932::normalizeTyped(normal.text);
    require(again.text == normal.text && !again.refusedAny, "normalizeTyped is not idempotent");

    const tavlo::editor::TypedLines typedLines = tavlo::editor::typedLines(typed);
    require(!typedLines.lines.empty(), "typedLines gave no line");
    bool refused = false;
    for (std::size_t i = 0; i < typedLines.lines.size(); ++i) {
        const EditorLine& line = typedLines.lines[i];
        const LineBreak expected = i + 1 < typedLines.lines.size() ? LineBreak::CrLf : LineBreak::None;
        require(line.lineBreak == expected, "typed lines do not all end in CR LF but the last");
        require(line.text.find_first_of(u"\r\n") == std::u16string::npos, "a typed line holds a break");
        require(!containsPlaceholder(line.text), "a typed line holds a placeholder");
        refused = refused || cp932::normalizeTyped(line.text).text.size() != line.text.size();
    }
    require(!refused, "a typed line holds a character normalizeTyped refuses");
    // What the editor inserts is saved and reopened as the same lines.
    require(tavlo::editor::splitLines(tavlo::editor::joinLines(typedLines.lines)) == typedLines.lines,
            "typed lines do not survive a save and reopen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    checkFileBytes(bytes);

    std::u16string typed(size / 2, u'\0');
    for (std::size_t i = 0; i < typed.size(); ++i) {
        typed[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    checkTyped(typed);
    return 0;
}
