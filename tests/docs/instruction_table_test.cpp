// The guide's table of the twenty instructions against the machine's own
// table: the same codes in the same order, each with the mnemonic and the
// operand form the decoder reads, and "変わらない" in the last-result column
// exactly for the instructions that leave the last result alone.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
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

// A cell's text as a reader sees it: tags taken out, the few entities the
// guide uses turned back into characters, runs of white space made one.
std::string visibleText(const std::string& cell)
{
    std::string text = std::regex_replace(cell, std::regex("<[^>]*>"), "");
    for (const auto& [entity, character] : {std::pair{"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
            text.replace(at, std::string_view(entity).size(), character);
        }
    }
    text = std::regex_replace(text, std::regex("\\s+"), " ");
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::vector<std::string>> instructionRows(const std::string& page)
{
    std::smatch table;
    const std::regex tableExpression("<table id=\"instruction-table\"[^>]*>[\\s\\S]*?<tbody>([\\s\\S]*?)</tbody>");
    if (!std::regex_search(page, table, tableExpression)) {
        return {};
    }
    std::vector<std::vector<std::string>> rows;
    const std::string body = table[1];
    const std::regex rowExpression("<tr>([\\s\\S]*?)</tr>");
    const std::regex cellExpression("<td>([\\s\\S]*?)</td>");
    for (std::sregex_iterator row(body.begin(), body.end(), rowExpression), end; row != end; ++row) {
        const std::string cells = (*row)[1];
        std::vector<std::string> texts;
        for (std::sregex_iterator cell(cells.begin(), cells.end(), cellExpression); cell != end; ++cell) {
            texts.push_back(visibleText((*cell)[1]));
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
