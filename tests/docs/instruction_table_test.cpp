// The guide's table of the twenty instructions against the machine's own
// table: the same codes in the same order, each with the mnemonic and the
// operand form the decoder reads, and "変わらない" in the last-result column
// exactly for the instructions that leave the last result alone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "instructions.h"

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text between the first `open` at or after `from` and the `close`
// after it; `from` moves past the close. Empty, with `from` at npos, when
// there is none.
std::string between(const std::string& text, std::string_view open, std::string_view close, std::size_t& from)
{
    const std::size_t start = text.find(open, from);
    const std::size_t end = start == std::string::npos ? start : text.find(close, start + open.size());
    if (end == std::string::npos) {
        from = std::string::npos;
        return {};
    }
    from = end + close.size();
    return text.substr(start + open.size(), end - start - open.size());
}

// A cell's text as a reader sees it: tags taken out, the few entities the
// guide uses turned back into characters, runs of white space made one.
std::string visibleText(const std::string& cell)
{
    std::string text;
    bool inTag = false;
    for (const char c : cell) {
        if (c == '<' || c == '>') {
            inTag = c == '<';
        } else if (!inTag) {
            const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (!space || (!text.empty() && text.back() != ' ')) {
                text += space ? ' ' : c;
            }
        }
    }
    for (const auto& [entity, character] : {std::pair{"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
            text.replace(at, std::string_view(entity).size(), character);
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::vector<std::vector<std::string>> instructionRows(const std::string& page)
{
    std::size_t at = page.find("<table id=\"instruction-table\"");
    if (at == std::string::npos) {
        return {};
    }
    const std::string body = between(page, "<tbody>", "</tbody>", at);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t row = 0; row != std::string::npos;) {
        const std::string cells = between(body, "<tr>", "</tr>", row);
        if (row == std::string::npos) {
            break;
        }
        std::vector<std::string> texts;
        for (std::size_t cell = 0;;) {
            const std::string text = between(cells, "<td>", "</td>", cell);
            if (cell == std::string::npos) {
                break;
            }
            texts.push_back(visibleText(text));
        }
        rows.push_back(texts);
    }
    return rows;
}

// How the guide writes an instruction of each form: X stands for a
// register, 行 for a line.
std::string written(const tavlo::InstructionInfo& info)
{
    const std::string mnemonic(info.mnemonic);
    switch (info.form) {
    case tavlo::OperandForm::TargetAndLine: return mnemonic + "X 行";
    case tavlo::OperandForm::Line: return mnemonic + " 行";
    case tavlo::OperandForm::Register: return mnemonic + " X";
    case tavlo::OperandForm::None: return mnemonic;
    }
    return {};
}

TEST(GuideInstructionTable, IsTheMachinesTable)
{
    const std::string page = readFile(TAVLO_GUIDE_PAGE);
    ASSERT_FALSE(page.empty()) << "the guide was not built at " << TAVLO_GUIDE_PAGE;
    const auto rows = instructionRows(page);
    ASSERT_EQ(rows.size(), tavlo::kInstructions.size()) << "the guide's table has a row per instruction";
    for (std::size_t code = 0; code < rows.size(); ++code) {
        const tavlo::InstructionInfo& info = tavlo::kInstructions[code];
        const auto& row = rows[code];
        SCOPED_TRACE(std::string(info.mnemonic));
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[0], std::to_string(code));
        EXPECT_EQ(row[1], written(info));
        EXPECT_FALSE(row[2].empty());
        // The machine's table says "; last result = ..." of exactly the
        // instructions that set it (a jump's "when last result = 0" tests it).
        const bool setsLastResult = info.meaning.find("; last result =") != std::string_view::npos;
        EXPECT_EQ(row[3] != "変わらない", setsLastResult) << "the last-result column says: " << row[3];
    }
}

}  // namespace
