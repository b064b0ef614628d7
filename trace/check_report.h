// The checking tool's reports. Each hears the programs' results one program
// at a time, in the fixed order, and writes them out as they come, so that
// a class of any size costs the memory of one program's results.
//
// - The table, for a terminal: one row per program and case.
// - CSV, for a spreadsheet: UTF-8 with a byte order mark, by which Excel
//   (Japanese Excel included) knows the encoding; CP932 could not hold every
//   name a file can have. Fields are quoted as RFC 4180 says; a field that
//   starts with = + - @ or a tab gets a leading apostrophe, so that a
//   spreadsheet never takes a file name for a formula.
// - JUnit XML, for learning-management systems and CI: a test suite per
//   program, a test case per case, a failure for each case not passed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check_run.h"

namespace tavlo::check {

class Report {
public:
    virtual ~Report() = default;
    virtual void program(const ProgramResult& result) = 0;
    // After the last program; false when something could not be written.
    virtual bool finish() = 0;

protected:
    Report() = default;
    Report(const Report&) = default;
    Report& operator=(const Report&) = default;
};

// A name or detail as a report shows it: valid UTF-8 as it is, a control
// character or a byte that is not UTF-8 as \xHH, so that no name can end a
// line, move a terminal's cursor or make a file invalid.
std::string reportText(std::string_view raw);

// The columns a terminal gives the text: two for wide (East Asian)
// characters, one for others.
std::size_t displayWidth(std::string_view utf8);

// `names` are the programs', for the width of the first column.
std::unique_ptr<Report> tableReport(std::FILE* out, const Exercise& exercise, const std::vector<std::string>& names);
std::unique_ptr<Report> csvReport(std::FILE* out, const Exercise& exercise);
std::unique_ptr<Report> junitReport(std::FILE* out, const Exercise& exercise);

// The header line of a CSV report, byte order mark included; a merge of
// shards' reports keeps the first one's.
std::string csvHeader();

// One CSV field, quoted where it must be.
std::string csvField(std::string_view text);

// One XML attribute value or text, escaped.
std::string xmlText(std::string_view text);

}  // namespace tavlo::check
