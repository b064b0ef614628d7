/*
 * Turns program results into a table, CSV or JUnit XML, each written to a stream as the results
 * arrive. A report writes its head when constructed, its rows in program() and its end in
 * finish(), which also tells whether all the writes went through. Names and details pass through
 * reportText first and then through the escaping of the format, csvField or xmlText. Case names
 * are looked up by position, so the results of a program have to stand in the order of the
 * exercise's cases.
 */
#include "check_report.h"

#include <cinttypes>
#include <memory>

namespace tavlo::check {

namespace {

// The length of the UTF-8 sequence at `s[i]` and its code point, or 0 when
// no valid sequence starts there.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t& code)
{
    // The lead byte is read unchecked, so i must be below s.size(). When 0 is returned, code may
    // hold a half-built value; look at the length first.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // C0 and C1 could start only overlong forms, and leads above F4 only code points past 10FFFF,
    // so neither is accepted.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return 0;
        }
        // Each continuation byte adds six bits: E3 81 82 goes from 3 to C1 to 3042.
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // The least value for the length rejects overlong forms: E0 80 AF decodes to 2F, below 800.
    // Surrogates are no characters of their own in UTF-8 either.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Code points that take two columns in a fixed-width terminal, mostly East Asian scripts and
// emoji. Half-width katakana, FF61 to FF9F, fall between the ranges and count as one.
bool wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// csvRowsAllPassed in check_merge.cpp compares with "pass", so that word cannot change here alone.
const char* verdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed: return "pass";
    case Verdict::Failed: return "FAIL";
    case Verdict::NotRun: return "ERROR";
    }
    return "";
}

// The width is in columns, not bytes: two kanji are 6 bytes but 4 columns, and get 4 blanks for a
// width of 8. Longer text is left whole.
std::string padded(std::string_view text, std::size_t width)
{
    std::string out(text);
    const std::size_t used = displayWidth(text);
    if (used < width) {
        out.append(width - used, ' ');
    }
    return out;
}

// A report on a stream, which remembers whether every write went through.
class StreamReport : public Report {
public:
    explicit StreamReport(std::FILE* out) : out_(out) {}

protected:
    void write(std::string_view text)
    {
        // The flag stays set, so one short write makes finish() report failure even if later ones
        // succeed.
        if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
            failed_ = true;
        }
    }
    bool flushed()
    {
        // Buffered bytes may fail only when they are flushed, so the flush comes before the error
        // flag is read.
        return std::fflush(out_) == 0 && !std::ferror(out_) && !failed_;
    }

private:
    std::FILE* out_;
    bool failed_ = false;
};

class TableReport final : public StreamReport {
public:
    // Rows go out as results arrive, so the column widths are fixed here from all names
    // beforehand. They are measured after reportText, since the escaped form is what gets printed.
    TableReport(std::FILE* out, const Exercise& exercise, const std::vector<std::string>& names)
        : StreamReport(out), exercise_(exercise)
    {
        programWidth_ = displayWidth("program");
        for (const std::string& name : names) {
            programWidth_ = std::max(programWidth_, displayWidth(reportText(name)));
        }
        caseWidth_ = displayWidth("case");
        for (const Case& c : exercise.cases) {
            caseWidth_ = std::max(caseWidth_, displayWidth(reportText(c.name)));
        }
        row("program", "case", "result", "steps", "detail");
    }

    void program(const ProgramResult& result) override
    {
        ++programs_;
        bool all = true;
        for (std::size_t i = 0; i < result.cases.size(); ++i) {
            const CaseResult& c = result.cases[i];
            ++cases_;
            if (c.verdict == Verdict::Passed) {
                ++passed_;
            } else {
                all = false;
            }
            row(reportText(result.name), reportText(exercise_.cases[i].name), verdictWord(c.verdict),
                c.verdict == Verdict::NotRun ? "" : std::to_string(c.steps), reportText(c.detail));
        }
        // A program with no cases counts as having passed them all.
        if (all) {
            ++programsPassed_;
        }
    }

    bool finish() override
    {
        write(std::to_string(programs_) + " programs, " + std::to_string(programsPassed_) + " passed every case; " +
              std::to_string(cases_) + " runs, " + std::to_string(passed_) + " passed, " +
              std::to_string(cases_ - passed_) + " not\n");
        return flushed();
    }

private:
    void row(std::string_view program, std::string_view c, std::string_view verdict, std::string_view steps,
             std::string_view detail)
    {
        std::string line = padded(program, programWidth_) + "  " + padded(c, caseWidth_) + "  " +
                           padded(verdict, 6) + "  ";
        // Sets the steps flush right in 10 columns: 1234 gets 6 blanks before it. The test keeps
        // the unsigned subtraction from wrapping when the text is longer.
        line.append(steps.size() < 10 ? 10 - steps.size() : 0, ' ');
        line += steps;
        if (!detail.empty()) {
            line += "  ";
            line += detail;
        }
        // No row ends in blanks.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        write(line + "\n");
    }

    const Exercise& exercise_;
    std::size_t programWidth_ = 0;
    std::size_t caseWidth_ = 0;
    std::size_t programs_ = 0;
    std::size_t programsPassed_ = 0;
    std::size_t cases_ = 0;
    std::size_t passed_ = 0;
};

class CsvReport final : public StreamReport {
public:
    CsvReport(std::FILE* out, const Exercise& exercise) : StreamReport(out), exercise_(exercise)
    {
        // Written before any result, so a shard without programs still gives a report that
        // mergeReports accepts.
        write(csvHeader());
    }

    void program(const ProgramResult& result) override
    {
        for (std::size_t i = 0; i < result.cases.size(); ++i) {
            const CaseResult& c = result.cases[i];
            // The result has to stay the third field, where the merge looks for it. The verdict
            // words hold nothing that needs quoting.
            write(csvField(reportText(result.name)) + "," + csvField(reportText(exercise_.cases[i].name)) + "," +
                  verdictWord(c.verdict) + "," + (c.verdict == Verdict::NotRun ? "" : std::to_string(c.steps)) +
                  "," + csvField(reportText(c.detail)) + "\r\n");
        }
    }

    bool finish() override { return flushed(); }

private:
    const Exercise& exercise_;
};

class JunitReport final : public StreamReport {
public:
    JunitReport(std::FILE* out, const Exercise& exercise) : StreamReport(out), exercise_(exercise)
    {
        write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n");
    }

    void program(const ProgramResult& result) override
    {
        // The counts are attributes of the opening tag, so they are needed before the first case
        // is written.
        std::size_t failures = 0;
        std::size_t errors = 0;
        for (const CaseResult& c : result.cases) {
            failures += c.verdict == Verdict::Failed ? 1 : 0;
            errors += c.verdict == Verdict::NotRun ? 1 : 0;
        }
        const std::string name = xmlText(reportText(result.name));
        write("  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(result.cases.size()) +
              "\" failures=\"" + std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\">\n");
        for (std::size_t i = 0; i < result.cases.size(); ++i) {
            const CaseResult& c = result.cases[i];
            std::string line = "    <testcase classname=\"" + name + "\" name=\"" +
                               xmlText(reportText(exercise_.cases[i].name)) + "\"";
            if (c.verdict == Verdict::Passed) {
                line += "/>\n";
            } else {
                const char* element = c.verdict == Verdict::Failed ? "failure" : "error";
                const std::string detail = xmlText(reportText(c.detail));
                // Both elements give the step count, so unlike the table and the CSV this shows
                // steps for a case that was not run.
                line += ">\n      <" + std::string(element) + " message=\"" + detail + "\">steps: " +
                        std::to_string(c.steps) + "</" + element + ">\n    </testcase>\n";
            }
            write(line);
        }
        write("  </testsuite>\n");
    }

    bool finish() override
    {
        // mergeReports cuts exactly this tail off, so nothing may be written after it.
        write("</testsuites>\n");
        return flushed();
    }

private:
    const Exercise& exercise_;
};

}  // namespace

// Makes raw bytes printable: the result is valid UTF-8 without control characters. A line break
// becomes \x0A, a stray byte FF becomes \xFF, and U+0085 becomes \xC2\x85. A backslash already in
// the text is not escaped, so the original bytes cannot be told for certain from the result.
std::string reportText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        char32_t code = 0;
        const std::size_t length = sequenceAt(raw, i, code);
        if (length == 0 || code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            // A C1 control is two bytes of UTF-8; each is shown.
            const std::size_t shown = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < shown; ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(raw[i + k]));
                out += hex;
            }
            i += shown;
        } else {
            out.append(raw.substr(i, length));
            i += length;
        }
    }
    return out;
}

// A byte that starts no valid sequence counts as one column and is stepped over singly, so the
// loop moves on for any input.
std::size_t displayWidth(std::string_view utf8)
{
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t code = 0;
        const std::size_t length = sequenceAt(utf8, i, code);
        width += length != 0 && wide(code) ? 2u : 1u;
        i += length != 0 ? length : 1;
    }
    return width;
}

// Starts with the UTF-8 byte order mark. A hex escape takes in all hex digits after it, so a first
// column name starting with a to f would have to be a separate literal.
std::string csvHeader() { return "\xEF\xBB\xBFprogram,case,result,steps,detail\r\n"; }

std::string csvField(std::string_view text)
{
    std::string field;
    // Spreadsheets may take a field that starts like this for a formula; the apostrophe makes it
    // text, so -5 is written as '-5.
    if (!text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' || text.front() == '@' ||
                          text.front() == '\t' || text.front() == '\r')) {
        field = "'";
    }
    field += text;
    // The test for empty comes first because front() and back() need a character. Blanks at either
    // end are quoted too, as some readers trim them.
    if (field.empty() ||
        (field.find_first_of(",\"\r\n") == std::string::npos && field.front() != ' ' && field.back() != ' ')) {
        return field;
    }
    std::string quoted = "\"";
    // Quotes are doubled, so a"b becomes "a""b", the form csvRowsAllPassed undoes.
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// One pass over the input, so the & of an inserted entity is not escaped again. Both kinds of
// quote are replaced because the text goes into attributes.
std::string xmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The report keeps the stream and a reference to the exercise, so both must outlive it; closing
// the stream is left to the caller. The names are read during construction only.
std::unique_ptr<Report> tableReport(std::FILE* out, const Exercise& exercise, const std::vector<std::string>& names)
{
    return std::make_unique<TableReport>(out, exercise, names);
}

std::unique_ptr<Report> csvReport(std::FILE* out, const Exercise& exercise)
{
    return std::make_unique<CsvReport>(out, exercise);
}

std::unique_ptr<Report> junitReport(std::FILE* out, const Exercise& exercise)
{
    return std::make_unique<JunitReport>(out, exercise);
}

}  // namespace tavlo::check
