/*
 * Cuts the fixed head, and for JUnit the tail, from each report and joins the bodies in the given
 * order between one head and tail. The first report settles the kind for all; a later one that
 * does not match ends the merge with an error. The pass verdict is read back out of the report
 * bytes, so the literals here have to agree with what the writers in check_report.cpp put out.
 */
#include "check_merge.h"

#include <string_view>

#include "check_report.h"

namespace tavlo::check {

namespace {

// Compared byte for byte with what JunitReport writes on construction and in finish(); change them
// together.
constexpr std::string_view kJunitHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
constexpr std::string_view kJunitTail = "</testsuites>\n";

// The third field of each CSV row after the header is the result; a quoted
// field may hold commas, quotes and line breaks.
bool csvRowsAllPassed(std::string_view rows)
{
    std::size_t i = 0;
    while (i < rows.size()) {
        int field = 0;
        std::string value;
        bool rowEnded = false;
        while (!rowEnded) {
            value.clear();
            if (i < rows.size() && rows[i] == '"') {
                ++i;
                while (i < rows.size()) {
                    // A doubled quote inside a quoted field stands for one: "a""b" gives a"b.
                    if (rows[i] == '"' && i + 1 < rows.size() && rows[i + 1] == '"') {
                        value += '"';
                        i += 2;
                    } else if (rows[i] == '"') {
                        ++i;
                        break;
                    } else {
                        value += rows[i++];
                    }
                }
            }
            while (i < rows.size() && rows[i] != ',' && rows[i] != '\r' && rows[i] != '\n') {
                value += rows[i++];
            }
            // Fields count from 0, and "pass" is verdictWord's word for Verdict::Passed; FAIL and
            // ERROR both end the scan here.
            if (field == 2 && value != "pass") {
                return false;
            }
            ++field;
            if (i < rows.size() && rows[i] == ',') {
                ++i;
            } else {
                rowEnded = true;
                i += i < rows.size() && rows[i] == '\r' ? 1u : 0u;
                i += i < rows.size() && rows[i] == '\n' ? 1u : 0u;
            }
        }
    }
    return true;
}

}  // namespace

MergeResult mergeReports(const std::vector<std::string>& reports)
{
    MergeResult merged;
    if (reports.empty()) {
        merged.error = "no report to merge";
        return merged;
    }
    const std::string header = csvHeader();
    const bool csv = std::string_view(reports.front()).starts_with(header);
    merged.bytes = csv ? header : std::string(kJunitHead);
    // A report without rows leaves this true: a shard with no programs has nothing that failed.
    merged.allPassed = true;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        std::string_view part = reports[i];
        const std::string which = "report " + std::to_string(i + 1);
        if (csv) {
            if (!part.starts_with(header)) {
                merged.error = which + " is no CSV report of tavlo-check, or of another kind than the first";
                return merged;
            }
            part.remove_prefix(header.size());
            merged.allPassed = merged.allPassed && csvRowsAllPassed(part);
        } else {
            if (!part.starts_with(kJunitHead) || !part.ends_with(kJunitTail)) {
                merged.error = which + " is no CSV or JUnit report of tavlo-check, or of another kind than the first";
                return merged;
            }
            part.remove_prefix(kJunitHead.size());
            part.remove_suffix(kJunitTail.size());
            // xmlText turns < in names and details into &lt;, so these strings come from the
            // elements JunitReport writes, not from a name.
            merged.allPassed = merged.allPassed && part.find("<failure ") == std::string_view::npos &&
                               part.find("<error ") == std::string_view::npos;
        }
        merged.bytes += part;
    }
    if (!csv) {
        merged.bytes += kJunitTail;
    }
    return merged;
}

}  // namespace tavlo::check
