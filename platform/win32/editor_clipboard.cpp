/*
 * Carries the editor's clips to and from the system clipboard as global memory blocks in two
 * formats, exact bytes and plain text. A copy opens the clipboard, empties it and hands over one
 * block for each format; a paste looks for the bytes first and falls back to the text. The block
 * decoders copy what they read and take no ownership, so a drag's blocks can go through them as
 * well.
 */
#include "editor_clipboard.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "editor_bytes.h"

namespace tavlo::platform::win32 {

namespace {

// The clipboard rounds a block's size up as it likes, and the bytes may hold
// zeros, so the byte format starts with the number of bytes that follow.
using ByteCount = std::uint32_t;

// Opens the clipboard for the length of one paste or copy.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope()
    {
        // Only a successful open is paired with a close.
        if (open_) {
            CloseClipboard();
        }
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

    bool open() const { return open_; }

private:
    bool open_;
};

// A movable block holding `size` bytes from `data`, as SetClipboardData takes
// it; null when there is no memory for it.
HGLOBAL blockOf(const void* data, std::size_t size, const void* prefix = nullptr, std::size_t prefixSize = 0)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, prefixSize + size);
    if (block == nullptr) {
        return nullptr;
    }
    auto* target = static_cast<unsigned char*>(GlobalLock(block));
    if (target == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    if (prefixSize > 0) {
        std::memcpy(target, prefix, prefixSize);
    }
    if (size > 0) {
        std::memcpy(target + prefixSize, data, size);
    }
    // SetClipboardData wants the block unlocked, so the lock ends before the handle is passed on.
    GlobalUnlock(block);
    return block;
}

// Takes over the block: once the clipboard accepts it, it is the system's and must not be freed
// here; when refused, it is freed. A null block from a failed blockOf counts as a failure.
bool putBlock(UINT format, HGLOBAL block)
{
    if (block == nullptr) {
        return false;
    }
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
        return false;
    }
    return true;
}

// Needs the clipboard open. The handle stays the clipboard's, so it is decoded into a copy and
// never freed.
std::optional<std::string> clipboardBytes()
{
    const UINT format = byteFormat();
    HANDLE block = format != 0 ? GetClipboardData(format) : nullptr;
    return block != nullptr ? bytesOfBlock(block) : std::nullopt;
}

std::optional<std::u16string> clipboardText()
{
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    return block != nullptr ? textOfBlock(block) : std::nullopt;
}

}  // namespace

UINT byteFormat() { return RegisterClipboardFormatW(kByteClipboardFormat); }

std::optional<std::string> bytesOfBlock(HANDLE block)
{
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const unsigned char*>(GlobalLock(block));
    if (data == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    ByteCount count = 0;
    if (size >= sizeof count) {
        std::memcpy(&count, data, sizeof count);
        // The size is at least four here, so the subtraction cannot wrap, as adding four to a huge
        // count could. With 5 bytes in a block rounded up to 16, 5 <= 12 holds and the padding is
        // left out; a count of 13 would give nothing.
        if (count <= size - sizeof count) {
            bytes.emplace(reinterpret_cast<const char*>(data + sizeof count), count);
        }
    }
    GlobalUnlock(block);
    return bytes;
}

std::optional<std::u16string> textOfBlock(HANDLE block)
{
    const SIZE_T units = GlobalSize(block) / sizeof(char16_t);
    const auto* data = static_cast<const char16_t*>(GlobalLock(block));
    if (data == nullptr) {
        return std::nullopt;
    }
    // The text ends at its terminator, or at the block's end if it has none.
    std::size_t length = 0;
    while (length < units && data[length] != u'\0') {
        ++length;
    }
    std::u16string text(data, length);
    GlobalUnlock(block);
    return text;
}

bool SystemClipboard::put(const editor::EditorClip& clip)
{
    const OpenClipboardScope clipboard(owner_);
    // Emptying also makes `owner_` the clipboard's owner, which has to come before any
    // SetClipboardData.
    if (!clipboard.open() || EmptyClipboard() == FALSE) {
        return false;
    }
    const std::u16string plainText = editor::withCrLfBreaks(clip.text);
    // The terminator is counted in: three characters take (3 + 1) * 2 = 8 bytes.
    const bool text = putBlock(CF_UNICODETEXT, blockOf(plainText.c_str(), (plainText.size() + 1) * sizeof(char16_t)));
    const auto count = static_cast<ByteCount>(clip.bytes.size());
    const UINT format = byteFormat();
    const bool exact =
        format != 0 && putBlock(format, blockOf(clip.bytes.data(), clip.bytes.size(), &count, sizeof count));
    return text && exact;
}

std::optional<editor::Carried> SystemClipboard::content()
{
    const OpenClipboardScope clipboard(owner_);
    if (!clipboard.open()) {
        return std::nullopt;
    }
    // An empty byte string still counts as found; the text is tried only when the byte block is
    // absent or unreadable.
    if (std::optional<std::string> bytes = clipboardBytes()) {
        return editor::Carried{std::move(bytes), {}};
    }
    if (std::optional<std::u16string> text = clipboardText()) {
        return editor::Carried{std::nullopt, std::move(*text)};
    }
    return std::nullopt;
}

bool SystemClipboard::holdsText()
{
    const UINT format = byteFormat();
    // This question needs no open clipboard, so it works while another program holds it.
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE ||
           (format != 0 && IsClipboardFormatAvailable(format) != FALSE);
}

}  // namespace tavlo::platform::win32
