/*
 * Turns the text of an exercise file into a list of cases, or into a message about the first
 * problem found. parseExercise goes through the text line by line and chooses by the first word: a
 * case line appends a Case, and the lines after it fill in the last one appended. The default step
 * limit is the one setting shared between cases, and it can change only before the first of them.
 * Words are views into the caller's text, while whatever a Case keeps is copied, so the result
 * does not depend on that text staying alive.
 */
#include "exercise.h"

#include <charconv>
#include <cstdio>

namespace tavlo::check {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// A CR is dropped at the end only, which is what makes CR LF files work; one elsewhere in the line
// stays part of a word.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (blank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// A run of blanks separates like a single one and blanks at either end add nothing, so no word
// found is ever empty.
std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !blank(s[i])) {
            ++i;
        }
        if (i > start) {
            found.push_back(s.substr(start, i - start));
        }
    }
    return found;
}

// The whole word must be the number: "12x" stops early and is refused, as are a leading + and a
// value too large for the type. A minus sign is taken for signed types only, so "-5" is no
// StepCount.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view word)
{
    Number value{};
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (word.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<StepCount> stepLimit(const std::vector<std::string_view>& rest)
{
    if (rest.size() != 1) {
        return std::nullopt;
    }
    const std::optional<StepCount> limit = wholeNumber<StepCount>(rest[0]);
    if (!limit || *limit == 0 || *limit > kLargestStepLimit) {
        return std::nullopt;
    }
    return limit;
}

}  // namespace

ExerciseRead parseExercise(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would stick to the first word, and "case" on the first line would be
    // unknown.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Exercise exercise;
    StepCount defaultLimit = kDefaultStepLimit;
    bool endGiven = false;
    int lineNumber = 0;
    // The line number is captured by reference, so a message carries the line reached when it is
    // made, not the 0 of this moment.
    const auto problem = [&lineNumber](const std::string& what) {
        return ExerciseRead{std::nullopt, "line " + std::to_string(lineNumber) + ": " + what};
    };
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view raw = text.substr(0, lf);
        // The last line may lack an LF; lf + 1 would then wrap round to 0, nothing would be
        // removed and the loop would not end.
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        ++lineNumber;
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string_view> rest = words(line);
        // There is a first word, since the line is trimmed and not empty.
        const std::string_view word = rest.front();
        rest.erase(rest.begin());
        // Fetched anew for each line, because adding a case can move the vector's elements and
        // leave an older pointer dangling.
        Case* current = exercise.cases.empty() ? nullptr : &exercise.cases.back();
        if (word == "case") {
            // Taken from the line and not from the words, so blanks inside a name survive as
            // typed.
            const std::string_view name = trimmed(line.substr(word.size()));
            if (name.empty()) {
                return problem("a case needs a name: case NAME");
            }
            for (const Case& earlier : exercise.cases) {
                if (earlier.name == name) {
                    return problem("there is a case called '" + std::string(name) + "' already");
                }
            }
            // The default limit is copied into the case here, and the empty braces for the end
            // mean a normal halt.
            exercise.cases.push_back({std::string(name), {}, {}, {}, defaultLimit});
            endGiven = false;
        } else if (word == "steps") {
            const std::optional<StepCount> limit = stepLimit(rest);
            if (!limit) {
                return problem("steps needs one whole number from 1 to " + std::to_string(kLargestStepLimit));
            }
            if (current != nullptr) {
                current->stepLimit = *limit;
            } else {
                defaultLimit = *limit;
            }
        } else if (current == nullptr) {
            return problem("'" + std::string(word) + "' belongs to a case; start one with: case NAME");
        } else if (word == "get") {
            // Answers are not checked as numbers; runCase cuts and parses them when the program
            // asks.
            for (const std::string_view answer : rest) {
                current->answers.emplace_back(answer);
            }
        } else if (word == "put") {
            for (const std::string_view output : rest) {
                // The output list shows each number with "%d", so 007 or +7
                // would never match; the teacher hears so now.
                const std::optional<std::int32_t> value = wholeNumber<std::int32_t>(output);
                // Printing the value back and comparing also catches -0, which parses as 0. A
                // number outside 32 bits has no value at all.
                if (!value || std::to_string(*value) != output) {
                    return problem("put takes whole numbers as the output list shows them (7, -3), not '" +
                                   std::string(output) + "'");
                }
                current->outputs.emplace_back(output);
            }
        } else if (word == "end") {
            // The flag is needed because a case without an end line already holds Halt, so its end
            // cannot tell whether one was given.
            if (endGiven) {
                return problem("this case has an end already");
            }
            endGiven = true;
            if (rest.size() == 1 && rest[0] == "halt") {
                current->end = {EndKind::Halt, 0};
            } else if (rest.size() == 1 && rest[0] == "limit") {
                current->end = {EndKind::StepLimit, 0};
            } else if (rest.size() == 2 && rest[0] == "failed" && wholeNumber<LineNumber>(rest[1]) &&
                       *wholeNumber<LineNumber>(rest[1]) >= 0) {
                current->end = {EndKind::Failed, *wholeNumber<LineNumber>(rest[1])};
            } else {
                return problem("end is one of: end halt, end failed LINE, end limit");
            }
        } else {
            return problem("unknown word '" + std::string(word) + "' (known: case, get, put, end, steps, #)");
        }
    }
    // Reached by an empty file, or one with just comments and a steps line; no single line is at
    // fault, so none is named.
    if (exercise.cases.empty()) {
        return ExerciseRead{std::nullopt, "the exercise has no case; start one with: case NAME"};
    }
    return ExerciseRead{std::move(exercise), {}};
}

}  // namespace tavlo::check
