#include "editor_model.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cp932.h"

namespace tavlo::editor {

namespace cp932 = platform::cp932;

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;

// How the word keys see a character: runs of word characters go together,
// each mark stands alone, and white space goes with the word it follows.
// A run of Japanese counts as one word.
enum class WordClass : std::uint8_t { Space, Word, Mark };

WordClass wordClass(char16_t c)
{
    if (c == u' ' || c == u'\t' || c == kIdeographicSpace) {
        return WordClass::Space;
    }
    if (c < 0x80) {
        const bool alphanumeric = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        return alphanumeric || c == u'_' ? WordClass::Word : WordClass::Mark;
    }
    // Placeholders, general punctuation and symbols, CJK punctuation and the
    // full-width forms of ASCII punctuation.
    const bool mark = cp932::isPlaceholder(c) || (c >= 0x2010 && c <= 0x2BFF) || (c >= 0x3001 && c <= 0x303F) ||
                      (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                      (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
    return mark ? WordClass::Mark : WordClass::Word;
}

// The column the word keys delete back to from `column` (> 0).
std::size_t wordStartBefore(std::u16string_view text, std::size_t column)
{
    std::size_t i = column;
    while (i > 0 && wordClass(text[i - 1]) == WordClass::Space) {
        --i;
    }
    if (i == 0) {
        return 0;
    }
    if (wordClass(text[i - 1]) == WordClass::Mark) {
        return i - 1;
    }
    while (i > 0 && wordClass(text[i - 1]) == WordClass::Word) {
        --i;
    }
    return i;
}

// The column the word keys delete forward to from `column` (< the length).
std::size_t wordEndAfter(std::u16string_view text, std::size_t column)
{
    std::size_t i = column;
    const WordClass first = wordClass(text[i]);
    if (first == WordClass::Mark) {
        ++i;
    } else if (first == WordClass::Word) {
        while (i < text.size() && wordClass(text[i]) == WordClass::Word) {
            ++i;
        }
    }
    while (i < text.size() && wordClass(text[i]) == WordClass::Space) {
        ++i;
    }
    return i;
}

std::size_t lineBytes(const EditorLine& line)
{
    return cp932::encodedLength(line.text) + lineBreakBytes(line.lineBreak).size();
}

std::size_t bytesOf(std::span<const EditorLine> lines)
{
    std::size_t count = 0;
    for (const EditorLine& line : lines) {
        count += lineBytes(line);
    }
    return count;
}

bool nothingIn(std::span<const EditorLine> lines) { return lines.size() == 1 && lines.front().text.empty(); }

// Only a placeholder can read back as something else once an edit has put
// it beside other text: a lone lead byte's placeholder followed by a
// character that completes a double-byte code, or half of a duplicate code
// left alone. Such a line is shown as its bytes read, so that the model
// never shows what a save and a reopen would not give back; its bytes stay
// as they were. Answers the column that `column` becomes: the same place
// in the bytes, rounded up to a whole character where it stood inside one
// that the bytes now form.
std::size_t showAsItReads(std::u16string& text, std::size_t column)
{
    if (std::none_of(text.begin(), text.end(), cp932::isPlaceholder)) {
        return column;
    }
    std::u16string read = cp932::decode(cp932::encode(text));
    if (read == text) {
        return column;
    }
    const std::size_t columnBytes = cp932::encodedLength(std::u16string_view(text).substr(0, column));
    std::size_t characters = 0;
    for (std::size_t counted = 0; characters < read.size() && counted < columnBytes; ++characters) {
        counted += cp932::encodedLength(std::u16string_view(read).substr(characters, 1));
    }
    text = std::move(read);
    return characters;
}

}  // namespace

EditorModel::EditorModel(std::size_t byteLimit) : byteLimit_(byteLimit), lines_(1), lineOffsets_(1, 0) {}

bool EditorModel::setBytes(std::string_view bytes)
{
    const bool whole = bytes.size() <= byteLimit_;
    replaceLines(0, lines_.size(), splitLines(bytes.substr(0, std::min(bytes.size(), byteLimit_))));
    undo_.clear();
    redo_.clear();
    selection_ = {};
    return whole;
}

bool EditorModel::setText(std::u16string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t before = bytes.size();
        cp932::appendEncoded(text.substr(i, 1), bytes);
        if (bytes.size() == before || bytes.size() > byteLimit_) {
            return false;
        }
    }
    return setBytes(bytes);
}

std::string EditorModel::bytes() const { return joinLines(lines_); }

std::u16string EditorModel::shownText() const { return shownLines(0, lines_.size()); }

std::size_t EditorModel::shownLength() const { return lineOffsets_.back() + lines_.back().text.size(); }

std::u16string EditorModel::shownLines(std::size_t first, std::size_t count) const
{
    std::u16string text;
    if (first >= lines_.size()) {
        return text;
    }
    const std::size_t end = first + std::min(count, lines_.size() - first);
    if (end > first) {
        text.reserve(lineOffsets_[end - 1] + lines_[end - 1].text.size() - lineOffsets_[first]);
    }
    for (std::size_t i = first; i < end; ++i) {
        if (i > first) {
            text += u'\n';
        }
        text += lines_[i].text;
    }
    return text;
}

std::optional<ShownChange> EditorModel::takeShownChange()
{
    if (!changePending_) {
        return std::nullopt;
    }
    changePending_ = false;
    const std::size_t last = changeFirst_ + changeNewLines_ - 1;
    return ShownChange{
        .firstLine = changeFirst_,
        .removedLines = changeOldLines_,
        .insertedLines = changeNewLines_,
        .from = lineOffsets_[changeFirst_],
        .removedLength = changeOldLength_,
        .insertedLength = lineOffsets_[last] + lines_[last].text.size() - lineOffsets_[changeFirst_],
    };
}

std::size_t EditorModel::offsetOf(TextPosition position) const
{
    const TextPosition inside = clamped(position);
    return lineOffsets_[inside.line] + inside.column;
}

TextPosition EditorModel::positionAt(std::size_t offset) const
{
    const std::size_t inside = std::min(offset, shownLength());
    // The last line starting at or before the offset holds it: an offset on
    // a line's LF is that line's end.
    const auto after = std::upper_bound(lineOffsets_.begin(), lineOffsets_.end(), inside);
    const auto line = static_cast<std::size_t>(std::distance(lineOffsets_.begin(), after)) - 1;
    return clamped({line, inside - lineOffsets_[line]});
}

std::size_t EditorModel::lineOffset(std::size_t line) const
{
    return lineOffsets_[std::min(line, lineOffsets_.size() - 1)];
}

TextPosition EditorModel::clamped(TextPosition position) const
{
    const std::size_t line = std::min(position.line, lines_.size() - 1);
    return {line, std::min(position.column, lines_[line].text.size())};
}

void EditorModel::select(TextSelection selection)
{
    selection_ = {clamped(selection.anchor), clamped(selection.caret)};
}

void EditorModel::selectOffsets(std::size_t anchor, std::size_t caret)
{
    selection_ = {positionAt(anchor), positionAt(caret)};
}

void EditorModel::selectEnds(TextPosition first, TextPosition second)
{
    const TextPosition from = clamped(std::min(first, second));
    const TextPosition to = clamped(std::max(first, second));
    selection_ = selection_.anchor == to ? TextSelection{to, from} : TextSelection{from, to};
}

void EditorModel::selectAll()
{
    selection_ = {{0, 0}, {lines_.size() - 1, lines_.back().text.size()}};
}

EditOutcome EditorModel::insertTyped(std::u16string_view text)
{
    return insertLines(selection_, typedLines(text), false);
}

EditOutcome EditorModel::insertLineBreak() { return insertTyped(u"\r\n"); }

EditOutcome EditorModel::commitComposition(std::u16string_view text, std::optional<TextSelection> over)
{
    const TextSelection target = over ? TextSelection{clamped(over->anchor), clamped(over->caret)} : selection_;
    return insertLines(target, typedLines(text), false);
}

EditOutcome EditorModel::pasteText(std::u16string_view text)
{
    return insertLines(selection_, typedLines(text), true);
}

EditOutcome EditorModel::pasteBytes(std::string_view bytes)
{
    return insertLines(selection_, TypedLines{splitLines(bytes), false}, true);
}

EditOutcome EditorModel::dropText(TextPosition at, std::u16string_view text)
{
    const TypedLines typed = typedLines(text);
    if (typed.refusedAny) {
        return EditOutcome::RefusedUnheld;
    }
    const TextPosition where = clamped(at);
    return insertLines({where, where}, typed, false);
}

EditOutcome EditorModel::dropBytes(TextPosition at, std::string_view bytes)
{
    const TextPosition where = clamped(at);
    return insertLines({where, where}, TypedLines{splitLines(bytes), false}, false);
}

// Characters CP932 cannot hold are looked for first, then the limit; each
// refuses all of it.
EditOutcome EditorModel::insertLines(TextSelection target, const TypedLines& typed, bool leaveOutUnheld)
{
    if (typed.refusedAny && !leaveOutUnheld) {
        return EditOutcome::RefusedUnheld;
    }
    const std::size_t removed = bytesBetween(target.start(), target.end());
    const std::size_t added = bytesOf(typed.lines);
    if (byteCount_ - removed + added > byteLimit_) {
        return EditOutcome::RefusedTooLong;
    }
    // A paste left with nothing to insert leaves the selection as it was;
    // an empty commit may still remove the text an input method names.
    if (nothingIn(typed.lines) && (typed.refusedAny || target.empty())) {
        return typed.refusedAny ? EditOutcome::RefusedUnheld : EditOutcome::Unchanged;
    }
    replaceRange(target.start(), target.end(), typed.lines);
    return typed.refusedAny ? EditOutcome::ChangedLeavingOut : EditOutcome::Changed;
}

EditOutcome EditorModel::deleteBackward(DeleteUnit unit)
{
    if (!selection_.empty()) {
        return deleteSelection();
    }
    const TextPosition caret = selection_.caret;
    if (caret.column == 0) {
        return caret.line == 0 ? EditOutcome::Unchanged
                               : deleteRange({caret.line - 1, lines_[caret.line - 1].text.size()}, caret);
    }
    const std::u16string& text = lines_[caret.line].text;
    std::size_t column = 0;
    switch (unit) {
    case DeleteUnit::Character:
        column = caret.column - 1;
        break;
    case DeleteUnit::Word:
        column = wordStartBefore(text, caret.column);
        break;
    case DeleteUnit::Line:
        break;
    }
    return deleteRange({caret.line, column}, caret);
}

EditOutcome EditorModel::deleteForward(DeleteUnit unit)
{
    if (!selection_.empty()) {
        return deleteSelection();
    }
    const TextPosition caret = selection_.caret;
    const std::u16string& text = lines_[caret.line].text;
    if (caret.column == text.size()) {
        return caret.line + 1 == lines_.size() ? EditOutcome::Unchanged : deleteRange(caret, {caret.line + 1, 0});
    }
    std::size_t column = text.size();
    switch (unit) {
    case DeleteUnit::Character:
        column = caret.column + 1;
        break;
    case DeleteUnit::Word:
        column = wordEndAfter(text, caret.column);
        break;
    case DeleteUnit::Line:
        break;
    }
    return deleteRange(caret, {caret.line, column});
}

EditOutcome EditorModel::deleteSelection() { return deleteRange(selection_.start(), selection_.end()); }

EditOutcome EditorModel::deleteRange(TextPosition from, TextPosition to)
{
    if (from == to) {
        return EditOutcome::Unchanged;
    }
    const EditorLine nothing;
    replaceRange(from, to, std::span(&nothing, 1));
    return EditOutcome::Changed;
}

EditorClip EditorModel::copy(TextSelection range) const
{
    EditorClip clip;
    const TextPosition from = clamped(range.start());
    const TextPosition to = clamped(range.end());
    for (std::size_t line = from.line; line <= to.line; ++line) {
        const std::u16string_view text = lines_[line].text;
        const std::size_t begin = line == from.line ? from.column : 0;
        const std::size_t end = line == to.line ? to.column : text.size();
        const std::u16string_view piece = text.substr(begin, end - begin);
        cp932::appendEncoded(piece, clip.bytes);
        clip.text += piece;
        if (line < to.line) {
            clip.bytes += lineBreakBytes(lines_[line].lineBreak);
            clip.text += u'\n';
        }
    }
    return clip;
}

EditorClip EditorModel::cut()
{
    EditorClip clip = copy();
    deleteSelection();
    return clip;
}

EditOutcome EditorModel::undo() { return swapStep(undo_, redo_, true); }

EditOutcome EditorModel::redo() { return swapStep(redo_, undo_, false); }

// Puts back the lines of the newest step in `from` and files the lines it
// replaced as a step in `to`, for the opposite direction.
EditOutcome EditorModel::swapStep(std::vector<Step>& from, std::vector<Step>& to, bool undoing)
{
    if (from.empty()) {
        return EditOutcome::Unchanged;
    }
    Step step = std::move(from.back());
    from.pop_back();
    const std::size_t restored = step.lines.size();
    step.lines = replaceLines(step.firstLine, step.count, std::move(step.lines));
    step.count = restored;
    selection_ = undoing ? step.before : step.after;
    to.push_back(std::move(step));
    return EditOutcome::Changed;
}

std::size_t EditorModel::bytesBetween(TextPosition from, TextPosition to) const
{
    const std::u16string_view first = lines_[from.line].text;
    if (from.line == to.line) {
        return cp932::encodedLength(first.substr(from.column, to.column - from.column));
    }
    std::size_t count = cp932::encodedLength(first.substr(from.column)) +
                        lineBreakBytes(lines_[from.line].lineBreak).size();
    for (std::size_t line = from.line + 1; line < to.line; ++line) {
        count += lineBytes(lines_[line]);
    }
    return count + cp932::encodedLength(std::u16string_view(lines_[to.line].text).substr(0, to.column));
}

TextPosition EditorModel::positionAtByte(std::size_t byte) const
{
    std::size_t line = 0;
    std::size_t before = 0;
    while (line + 1 < lines_.size() && before + lineBytes(lines_[line]) <= byte) {
        before += lineBytes(lines_[line]);
        ++line;
    }
    // Rounded up to a whole character, as the caret is when a join makes
    // one of the bytes around it.
    const std::u16string_view text = lines_[line].text;
    std::size_t column = 0;
    while (column < text.size() && before < byte) {
        before += cp932::encodedLength(text.substr(column, 1));
        ++column;
    }
    return {line, column};
}

void EditorModel::replaceRange(TextPosition from, TextPosition to, std::span<const EditorLine> inserted)
{
    Step step;
    step.firstLine = from.line;
    step.before = selection_;
    Replaced replaced = applyRange(from, to, inserted);
    step.count = replaced.count;
    step.lines = std::move(replaced.lines);
    step.after = selection_;
    record(std::move(step));
}

EditorModel::Replaced EditorModel::applyRange(TextPosition from, TextPosition to, std::span<const EditorLine> inserted)
{
    const EditorLine& firstOld = lines_[from.line];
    const EditorLine& lastOld = lines_[to.line];
    std::vector<EditorLine> with(inserted.begin(), inserted.end());
    if (with.empty()) {
        with.emplace_back();
    }
    // The first inserted line continues the text before `from`, the last
    // one takes the text after `to` and the break that ended its line.
    with.front().text.insert(0, firstOld.text, 0, from.column);
    TextPosition caret{from.line + with.size() - 1, with.back().text.size()};
    with.back().text.append(lastOld.text, to.column);
    with.back().lineBreak = lastOld.lineBreak;
    for (std::size_t i = 0; i < with.size(); ++i) {
        const std::size_t column = showAsItReads(with[i].text, caret.column);
        if (from.line + i == caret.line) {
            caret.column = column;
        }
    }
    const std::size_t count = with.size();
    std::vector<EditorLine> old = replaceLines(from.line, to.line - from.line + 1, std::move(with));
    selection_ = {caret, caret};
    return {std::move(old), count};
}

void EditorModel::record(Step step)
{
    undo_.push_back(std::move(step));
    redo_.clear();
}

// Moving text changes no line count: the lines from the first to the last
// that either end of the selection or the target is on are one undo step.
EditOutcome EditorModel::moveSelection(TextPosition to)
{
    const TextPosition start = selection_.start();
    const TextPosition end = selection_.end();
    const TextPosition target = clamped(to);
    if (selection_.empty() || (start <= target && target <= end)) {
        return EditOutcome::Unchanged;
    }
    // The move is made in the bytes of the lines it touches. Taking the
    // selection out can join the bytes around it into other characters, and
    // every character after the seam with them, so the target is a place in
    // the bytes, not in the text as shown; and the lines are read again from
    // the bytes they end up with. Line breaks are ASCII and only move, so
    // the lines stay as many as they were.
    const std::size_t first = std::min(start.line, target.line);
    const std::size_t last = std::max(end.line, target.line);
    const TextPosition lineStart{first, 0};
    const std::size_t from = bytesBetween(lineStart, start);
    const std::size_t movedBytes = bytesBetween(start, end);
    const std::size_t targetByte = bytesBetween(lineStart, target);
    const std::span<const EditorLine> touched(lines_.data() + first, last - first + 1);
    const std::string bytes = joinLines(touched);
    std::string moved = bytes.substr(from, movedBytes);
    std::string rest = bytes.substr(0, from) + bytes.substr(from + movedBytes);
    const std::size_t at = targetByte > from ? targetByte - movedBytes : targetByte;
    rest.insert(at, moved);
    std::vector<EditorLine> with = splitLines(rest);
    // The bytes of the last touched line end with its break, after which
    // splitting finds the empty start of the next line, which is not touched.
    if (lines_[last].lineBreak != LineBreak::None) {
        with.pop_back();
    }

    Step step;
    step.firstLine = first;
    step.count = touched.size();
    step.before = selection_;
    const std::size_t before = bytesBetween({0, 0}, lineStart);
    step.lines = replaceLines(first, step.count, std::move(with));
    const TextPosition caret = positionAtByte(before + at + movedBytes);
    selection_ = {caret, caret};
    step.after = selection_;
    record(std::move(step));
    return EditOutcome::Changed;
}

std::vector<EditorLine> EditorModel::replaceLines(std::size_t first, std::size_t count, std::vector<EditorLine> with)
{
    // The shown length of the lines [from, to), LFs between them included.
    const auto span = [this](std::size_t from, std::size_t to) {
        return to > from ? lineOffsets_[to - 1] + lines_[to - 1].text.size() - lineOffsets_[from] : 0;
    };
    // The change not yet taken grows to cover these lines too. Lines outside
    // it are still as the view shows them, so what it newly covers adds the
    // same to both sides.
    const std::size_t end = first + count;
    if (changePending_) {
        const std::size_t changeEnd = changeFirst_ + changeNewLines_;
        const std::size_t unionFirst = std::min(changeFirst_, first);
        const std::size_t unionEnd = std::max(changeEnd, end);
        changeOldLength_ += span(unionFirst, unionEnd) - span(changeFirst_, changeEnd);
        changeOldLines_ += (unionEnd - unionFirst) - changeNewLines_;
        changeFirst_ = unionFirst;
        changeNewLines_ = unionEnd - unionFirst;
    } else {
        changePending_ = true;
        changeFirst_ = first;
        changeOldLines_ = count;
        changeNewLines_ = count;
        changeOldLength_ = span(first, end);
    }
    changeNewLines_ = changeNewLines_ - count + with.size();

    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first);
    byteCount_ = byteCount_ - bytesOf(std::span<const EditorLine>(lines_).subspan(first, count)) + bytesOf(with);
    // Lines replaced in place are swapped with the old ones; only the
    // difference in count shifts the lines after them.
    const std::size_t common = std::min(count, with.size());
    std::vector<EditorLine> old;
    old.reserve(count);
    for (std::size_t i = 0; i < common; ++i) {
        old.push_back(std::exchange(at[static_cast<std::ptrdiff_t>(i)], std::move(with[i])));
    }
    if (count > common) {
        old.insert(old.end(), std::make_move_iterator(at + static_cast<std::ptrdiff_t>(common)),
                   std::make_move_iterator(at + static_cast<std::ptrdiff_t>(count)));
        lines_.erase(at + static_cast<std::ptrdiff_t>(common), at + static_cast<std::ptrdiff_t>(count));
    } else {
        lines_.insert(at + static_cast<std::ptrdiff_t>(common),
                      std::make_move_iterator(with.begin() + static_cast<std::ptrdiff_t>(common)),
                      std::make_move_iterator(with.end()));
    }

    lineOffsets_.resize(lines_.size());
    for (std::size_t line = std::max<std::size_t>(first, 1); line < lines_.size(); ++line) {
        lineOffsets_[line] = lineOffsets_[line - 1] + lines_[line - 1].text.size() + 1;
    }
    ++revision_;
    return old;
}

}  // namespace tavlo::editor
