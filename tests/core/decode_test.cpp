#include "decode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavlo {
namespace {

// One line and what both calls must make of it. Without an opcode the later fields are not read;
// with parses false, mode, value and target are not.
struct DecodeCase {
    std::string line;
    std::optional<Opcode> opcode;
    bool parses;
    OperandMode mode;
    // For a register operand this is the register's index, with a, r, u as 0, 1, 2: "stru [r]" has
    // value 1 and target 2.
    std::int32_t value;
    std::int32_t target;
};

constexpr auto D = OperandMode::Direct;
constexpr auto R = OperandMode::Register;

TEST(Decode, TableOfLines)
{
    const DecodeCase cases[] = {
        {"loda 0010", Opcode::Lod, true, D, 10, 0},
        {"lod a 10", Opcode::Lod, false, D, 0, 0},  // column 3 is a blank
        {"lodx 0010", Opcode::Lod, false, D, 0, 0},
        {"stru [r]", Opcode::Str, true, R, 1, 2},
        {"stru r", Opcode::Str, true, R, 1, 2},
        {"add 0012 total", Opcode::Add, true, D, 12, 0},
        {"jmp 123456", Opcode::Jmp, true, D, 12345, 0},
        {"jmp -1", Opcode::Jmp, false, D, 0, 0},
        {"jmp 0", Opcode::Jmp, true, D, 0, 0},
        {"inc 5", Opcode::Inc, true, D, 5, 0},
        {"inc a", Opcode::Inc, true, R, 0, 0},
        {"inc [u]", Opcode::Inc, true, R, 2, 0},
        {"inc A", Opcode::Inc, false, D, 0, 0},
        {"inc", Opcode::Inc, false, D, 0, 0},
        {"ret", Opcode::Ret, true, D, 0, 0},
        {"retl", Opcode::Ret, true, D, 0, 0},
        {"halt", Opcode::Halt, true, D, 0, 0},
        {"halting", Opcode::Halt, true, D, 0, 0},
        {"hal", std::nullopt, false, D, 0, 0},
        {"Halt", std::nullopt, false, D, 0, 0},
        {" halt", std::nullopt, false, D, 0, 0},
        {"", std::nullopt, false, D, 0, 0},
        {"0005", std::nullopt, false, D, 0, 0},
        {"data", std::nullopt, false, D, 0, 0},
        {"loop 3", std::nullopt, false, D, 0, 0},
        {"stop", std::nullopt, false, D, 0, 0},
        {"jump 2", std::nullopt, false, D, 0, 0},
        {"suba 0002", Opcode::Sub, false, D, 0, 0},  // column 4 holds a blank
        {"diva 0002", Opcode::Div, false, D, 0, 0},
        {"loda0010", Opcode::Lod, true, D, 10, 0},  // column 4 is never examined
        {"add [r", Opcode::Add, true, R, 1, 0},
        {"add [x]", Opcode::Add, false, D, 0, 0},
        {"add [", Opcode::Add, false, D, 0, 0},
        {"jgt 0003\r", Opcode::Jgt, true, D, 3, 0},
        {"get 0001", Opcode::Get, true, D, 1, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE("line '" + c.line + "'");
        const auto opcode = lookupOpcode(c.line);
        ASSERT_EQ(opcode, c.opcode);
        // The empty optional must not be dereferenced for parseOperand below.
        if (!opcode) {
            continue;
        }
        Operand operand;
        ASSERT_EQ(parseOperand(c.line, *opcode, operand), c.parses);
        if (c.parses) {
            EXPECT_EQ(operand.mode, c.mode);
            EXPECT_EQ(operand.value, c.value);
            EXPECT_EQ(operand.targetRegister, c.target);
        }
    }
}

TEST(Decode, EveryMnemonicDecodesToItsOwnCode)
{
    // A row's index doubles as its Opcode value, so reordering the table or the enum alone fails
    // here.
    for (std::size_t code = 0; code < kInstructions.size(); ++code) {
        EXPECT_EQ(lookupOpcode(std::string(kInstructions[code].mnemonic) + " a"), static_cast<Opcode>(code))
            << kInstructions[code].mnemonic;
    }
}

// The mnemonics are compared four characters at a time. Every line of up to
// four characters drawn from the mnemonics' letters, an upper-case letter, a
// blank and a zero byte must decode as "the first row whose mnemonic the
// line begins with" says, shorter than its mnemonic or not.
TEST(Decode, EveryShortLineDecodesAsTheFirstMnemonicItBeginsWith)
{
    const std::string alphabet = std::string("lodstrincaubmvphjqegzH ") + '\0';
    std::string line;
    const auto check = [&line] {
        std::optional<Opcode> expected;
        for (std::size_t code = 0; code < kInstructions.size() && !expected; ++code) {
            if (std::string_view(line).starts_with(kInstructions[code].mnemonic)) {
                expected = static_cast<Opcode>(code);
            }
        }
        ASSERT_EQ(lookupOpcode(line), expected) << "line '" << line << "' of " << line.size() << " characters";
    };
    // Each line in turn, as the digits of a number in base alphabet.size()
    // whose length grows from 0 to 4.
    for (std::size_t length = 0; length <= 4; ++length) {
        std::vector<std::size_t> digits(length, 0);
        for (;;) {
            line.clear();
            for (const std::size_t d : digits) {
                line += alphabet[d];
            }
            check();
            std::size_t i = 0;
            while (i < length && ++digits[i] == alphabet.size()) {
                digits[i++] = 0;
            }
            if (i == length) {
                break;
            }
        }
    }
}

}  // namespace
}  // namespace tavlo
