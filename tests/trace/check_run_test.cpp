// The checking tool's parts without the tool: the exercise format, one
// program's run against a case, and what the reports write.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "check_merge.h"
#include "check_report.h"
#include "check_run.h"
#include "exercise.h"

namespace tavlo::check {
namespace {

TEST(Exercise, ReadsCasesWithTheirAnswersOutputsEndsAndLimits)
{
    // The text mixes both kinds of line end and starts with a byte order mark. The steps line
    // before the first case sets the limit for cases that give none of their own.
    const ExerciseRead read = parseExercise("\xEF\xBB\xBF# 足し算\r\n"
                                            "steps 500\r\n"
                                            "case 3と4 の和\r\n"
                                            "get 3 4\r\n"
                                            "get   x\r\n"
                                            "put 7\r\n"
                                            "\r\n"
                                            "case 0で割る\n"
                                            "  steps 20\n"
                                            "end failed 12\n"
                                            "case 終わらない\n"
                                            "end limit\n");
    ASSERT_TRUE(read.exercise) << read.error;
    const std::vector<Case>& cases = read.exercise->cases;
    ASSERT_EQ(cases.size(), 3u);
    // The name is the rest of the line, inner space included.
    EXPECT_EQ(cases[0].name, "3と4 の和");
    // Answers of several get lines add up in order, extra spaces between words are dropped, and an
    // answer need not be a number.
    EXPECT_EQ(cases[0].answers, (std::vector<std::string>{"3", "4", "x"}));
    EXPECT_EQ(cases[0].outputs, (std::vector<std::string>{"7"}));
    // A case without an end line expects a normal halt.
    EXPECT_EQ(cases[0].end, (ExpectedEnd{EndKind::Halt, 0}));
    EXPECT_EQ(cases[0].stepLimit, 500u);
    EXPECT_EQ(cases[1].end, (ExpectedEnd{EndKind::Failed, 12}));
    EXPECT_EQ(cases[1].stepLimit, 20u);
    EXPECT_EQ(cases[2].end, (ExpectedEnd{EndKind::StepLimit, 0}));
    // The 20 steps of the second case apply to it alone; this one is back at the 500 given at the
    // top.
    EXPECT_EQ(cases[2].stepLimit, 500u);
}

TEST(Exercise, SaysOnWhichLineAMistakeIs)
{
    struct Bad {
        const char* text;
        const char* error;
    };
    for (const Bad& bad : {
             Bad{"", "the exercise has no case"},
             Bad{"get 1\n", "line 1: 'get' belongs to a case"},
             Bad{"case a\nput 007\n", "line 2: put takes whole numbers"},
             Bad{"case a\nput 2147483648\n", "line 2: put takes whole numbers"},
             Bad{"case a\n\ncase a\n", "line 3: there is a case called 'a' already"},
             Bad{"case\n", "line 1: a case needs a name"},
             Bad{"case a\nend failed\n", "line 2: end is one of"},
             Bad{"case a\nend halt\nend limit\n", "line 3: this case has an end already"},
             Bad{"steps 0\ncase a\n", "line 1: steps needs one whole number"},
             Bad{"case a\nsteps 1000000001\n", "line 2: steps needs one whole number"},
             Bad{"case a\nexpect 3\n", "line 2: unknown word 'expect'"},
         }) {
        const ExerciseRead read = parseExercise(bad.text);
        EXPECT_FALSE(read.exercise) << bad.text;
        // A match at position 0 means the message starts with the expected text; more may follow
        // it.
        EXPECT_EQ(read.error.rfind(bad.error, 0), 0u) << bad.text << " gave: " << read.error;
    }
}

// Fills the members of Case by position, so the order here must follow its declaration. With no
// end given a normal end is expected, and the limit of 1000 is what the endless loops below run
// into.
Case makeCase(std::vector<std::string> answers, std::vector<std::string> outputs, ExpectedEnd end = {},
              StepCount limit = 1000)
{
    return {"c", std::move(answers), std::move(outputs), end, limit};
}

// One program of each kind of result; the detail names the first
// difference, and the steps are those run until it showed.
TEST(CheckRun, FindsTheFirstDifferenceOfEveryKind)
{
    // Addresses are line numbers from 0, and the blank line counts, so 0007 is the final "0". With
    // answers 3 and 4, the 3 is stored there, added to the 4, and 7 is put out; the halt is the
    // sixth step.
    const std::string sum = "get a\r\nstra 0007\r\nget a\r\nadd 0007\r\nput a\r\nhalt\r\n\r\n0";
    struct Row {
        const char* what;
        std::string program;
        Case c;
        Verdict verdict;
        StepCount steps;
        std::string detail;
    };
    const std::vector<Row> rows = {
        {"passes", sum, makeCase({"3", "4"}, {"7"}), Verdict::Passed, 6, ""},
        {"answers as the box takes them: eight characters, read as the dialog reads", sum,
         makeCase({"  12abc", "000000005"}, {"12"}), Verdict::Passed, 6, ""},
        {"a wrong output", sum, makeCase({"3", "5"}, {"7"}), Verdict::Failed, 5, "output 1 is 8, expected 7"},
        {"an output too many", sum, makeCase({"3", "4"}, {}), Verdict::Failed, 5,
         "output 1 is 7, expected no more outputs"},
        {"an output missing", sum, makeCase({"3", "4"}, {"7", "8"}), Verdict::Failed, 6,
         "gave 1 outputs, expected 2 (the next is 8)"},
        {"get with no answer left", sum, makeCase({"3"}, {"7"}), Verdict::Failed, 3,
         "get at line 2 with no answer left (1 given)"},
        {"a halt before a line that would fail", "halt\r\ndiv 0001", makeCase({}, {}), Verdict::Passed, 1,
         ""},
        {"a failed step", "loda 0003\r\ndiv 0002\r\n0\r\n5", makeCase({}, {}), Verdict::Failed, 2,
         "failed step at line 1, expected a normal end"},
        {"a failed step as expected", "loda 0003\r\ndiv 0002\r\n0\r\n5", makeCase({}, {}, {EndKind::Failed, 1}),
         Verdict::Passed, 2, ""},
        {"a failed step at another line", "loda 0003\r\ndiv 0002\r\n0\r\n5", makeCase({}, {}, {EndKind::Failed, 4}),
         Verdict::Failed, 2, "failed step at line 1, expected a failed step at line 4"},
        {"an endless loop", "jmp 0000", makeCase({}, {}), Verdict::Failed, 1000,
         "reached the step limit of 1000, expected a normal end"},
        {"an endless loop as expected", "jmp 0000", makeCase({}, {}, {EndKind::StepLimit, 0}), Verdict::Passed, 1000,
         ""},
        {"a normal end where the limit was expected", "halt", makeCase({}, {}, {EndKind::StepLimit, 0}),
         Verdict::Failed, 1, "ended normally, expected the step limit of 1000"},
        {"an empty program", "", makeCase({}, {}), Verdict::Failed, 1,
         "failed step at line 0, expected a normal end"},
    };
    // One machine serves all rows, so runCase must start each program afresh; anything left by a
    // failed or endless run could change the rows after it.
    auto machine = std::make_unique<MachineState>();
    for (const Row& row : rows) {
        const CaseResult result = runCase(*machine, row.program, row.c);
        EXPECT_EQ(result.verdict, row.verdict) << row.what;
        EXPECT_EQ(result.steps, row.steps) << row.what;
        EXPECT_EQ(result.detail, row.detail) << row.what;
    }
}

TEST(CheckReport, KeepsNamesExactAndNothingCanBreakALineOrAFile)
{
    struct Row {
        std::string raw;
        std::string shown;
    };
    // Readable characters stay, and control characters and bytes that are not valid UTF-8 become
    // \xNN. The bytes C2 85 are valid but encode a control character, so both are escaped. A
    // backslash already in the name is not doubled.
    for (const Row& row : {Row{"生徒 01.txt", "生徒 01.txt"}, Row{"a\\b.txt", "a\\b.txt"},
                           Row{"line\nbreak", "line\\x0Abreak"}, Row{"\x1B[31m", "\\x1B[31m"},
                           Row{"bad\xFF\xE3\x81", "bad\\xFF\\xE3\\x81"}, Row{"\xC2\x85", "\\xC2\\x85"},
                           Row{"😀", "😀"}}) {
        EXPECT_EQ(reportText(row.raw), row.shown) << row.shown;
    }
    EXPECT_EQ(displayWidth("abc"), 3u);
    // Counts columns, not characters: the two wide characters take two each and the letter one, 5
    // in all. The half-width kana below take one each.
    EXPECT_EQ(displayWidth("生徒a"), 5u);
    EXPECT_EQ(displayWidth("ｱｲ"), 2u);

    // A leading =, +, - or @ gets an apostrophe, since a spreadsheet could otherwise run the field
    // as a formula. Commas, quotes and a leading space call for quoting, with inner quotes
    // doubled.
    for (const Row& row : {Row{"plain", "plain"}, Row{"a,b", "\"a,b\""}, Row{"say \"hi\"", "\"say \"\"hi\"\"\""},
                           Row{"=1+1", "'=1+1"}, Row{"-2.txt", "'-2.txt"}, Row{"@x", "'@x"}, Row{"+", "'+"},
                           Row{" lead", "\" lead\""}, Row{"", ""}}) {
        EXPECT_EQ(csvField(row.raw), row.shown) << row.raw;
    }
    EXPECT_EQ(xmlText("<a & 'b'> \"c\""), "&lt;a &amp; &apos;b&apos;&gt; &quot;c&quot;");
}

// Gives back the exact bytes a writer sends to a FILE. std::tmpfile opens in binary mode for
// update and removes the file when it is closed.
std::string written(const std::function<void(std::FILE*)>& write)
{
    std::FILE* file = std::tmpfile();
    write(file);
    // Needed between writing and reading on one stream: it flushes what was written and goes back
    // to the start.
    std::rewind(file);
    std::string bytes;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
    }
    std::fclose(file);
    return bytes;
}

TEST(CheckReport, CsvAndJunitReportsAndTheirMergeOfShards)
{
    const ExerciseRead read = parseExercise("case 和\nput 7\ncase b\n");
    ASSERT_TRUE(read.exercise);
    const Exercise& exercise = *read.exercise;
    // Results stand in the order of the exercise's cases, so the first belongs to 和 and the second
    // to b. Together the two programs cover all three verdicts, and their names need quoting in
    // CSV and escaping in XML.
    const ProgramResult first{"a,1.txt", {{Verdict::Passed, 6, ""}, {Verdict::Failed, 2, "output 1 is 3, expected 7"}}};
    const ProgramResult second{"<b>.txt", {{Verdict::NotRun, 0, "not run: x"}, {Verdict::Passed, 1, ""}}};
    // Takes either factory, feeds the results in order and calls finish after the last one. The
    // report object is gone before the file is read back.
    const auto report = [&](auto make, const std::vector<const ProgramResult*>& results) {
        return written([&](std::FILE* file) {
            const std::unique_ptr<Report> r = make(file, exercise);
            for (const ProgramResult* result : results) {
                r->program(*result);
            }
            EXPECT_TRUE(r->finish());
        });
    };
    const std::string csv = report(&csvReport, {&first, &second});
    // A case that was not run has an empty steps field, not 0, and its result is ERROR. Only
    // fields that need quotes get them.
    EXPECT_EQ(csv, "\xEF\xBB\xBFprogram,case,result,steps,detail\r\n"
                   "\"a,1.txt\",和,pass,6,\r\n"
                   "\"a,1.txt\",b,FAIL,2,\"output 1 is 3, expected 7\"\r\n"
                   "<b>.txt,和,ERROR,,not run: x\r\n"
                   "<b>.txt,b,pass,1,\r\n");
    const std::string junit = report(&junitReport, {&first, &second});
    // A failed case counts under failures and one not run under errors, each with its detail as
    // the message; a passed case is an empty element.
    EXPECT_EQ(junit, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
                     "  <testsuite name=\"a,1.txt\" tests=\"2\" failures=\"1\" errors=\"0\">\n"
                     "    <testcase classname=\"a,1.txt\" name=\"和\"/>\n"
                     "    <testcase classname=\"a,1.txt\" name=\"b\">\n"
                     "      <failure message=\"output 1 is 3, expected 7\">steps: 2</failure>\n"
                     "    </testcase>\n"
                     "  </testsuite>\n"
                     "  <testsuite name=\"&lt;b&gt;.txt\" tests=\"2\" failures=\"0\" errors=\"1\">\n"
                     "    <testcase classname=\"&lt;b&gt;.txt\" name=\"和\">\n"
                     "      <error message=\"not run: x\">steps: 0</error>\n"
                     "    </testcase>\n"
                     "    <testcase classname=\"&lt;b&gt;.txt\" name=\"b\"/>\n"
                     "  </testsuite>\n"
                     "</testsuites>\n");

    // Shards' reports, one after another, are the whole report.
    for (auto make : {&csvReport, &junitReport}) {
        const std::string whole = report(make, {&first, &second});
        // The middle shard has no programs. Its report still has the opening and closing parts,
        // and merging must add nothing for it.
        const MergeResult merged =
            mergeReports({report(make, {&first}), report(make, {}), report(make, {&second})});
        EXPECT_EQ(merged.error, "");
        EXPECT_EQ(merged.bytes, whole);
        // One program has a failed case and the other a case that was not run. The passing program
        // below shows that an empty shard does not spoil the result.
        EXPECT_FALSE(merged.allPassed);
        const ProgramResult passing{"p", {{Verdict::Passed, 1, ""}, {Verdict::Passed, 1, ""}}};
        EXPECT_TRUE(mergeReports({report(make, {&passing}), report(make, {})}).allPassed);
    }
    // Reports of different kinds are refused in either order, and so is a file whose header is not
    // one the reports write.
    EXPECT_NE(mergeReports({csv, junit}).error, "");
    EXPECT_NE(mergeReports({junit, csv}).error, "");
    EXPECT_NE(mergeReports({"program,case\r\n"}).error, "");
}

}  // namespace
}  // namespace tavlo::check
