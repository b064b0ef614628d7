#include "decode.h"

namespace tavlo {

namespace {

// Operands of up to five digits are read; further digits are ignored.
constexpr int kMaxOperandDigits = 5;

// The register index of 'a', 'r' or 'u'; upper case names no register.
std::optional<std::int32_t> registerIndex(char c)
{
    switch (c) {
    case 'a': return 0;
    case 'r': return 1;
    case 'u': return 2;
    default: return std::nullopt;
    }
}

// The character at a column, or a zero byte past the end of the line, which
// every test then rejects.
char at(std::string_view line, std::size_t column) { return column < line.size() ? line[column] : '\0'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Opcode> lookupOpcode(std::string_view line)
{
    for (std::size_t code = 0; code < kInstructions.size(); ++code) {
        if (line.starts_with(kInstructions[code].mnemonic)) {
            return static_cast<Opcode>(code);
        }
    }
    return std::nullopt;
}

bool parseOperand(std::string_view line, Opcode opcode, Operand& operand)
{
    operand = Operand{};
    const OperandForm form = instructionInfo(opcode).form;
    if (form == OperandForm::None) {
        return true;
    }
    std::size_t column = 4;
    if (form == OperandForm::TargetAndLine) {
        const auto target = registerIndex(at(line, 3));
        if (!target) {
            return false;
        }
        operand.targetRegister = *target;
        column = 5;
    }

    const char first = at(line, column);
    if (isDigit(first)) {
        std::int32_t value = 0;
        for (int digits = 0; digits < kMaxOperandDigits && isDigit(at(line, column)); ++digits, ++column) {
            value = value * 10 + (at(line, column) - '0');
        }
        operand.mode = OperandMode::Direct;
        operand.value = value;
        return true;
    }
    // "[r]" and "r" mean the same register; the closing bracket is not read.
    const auto index = registerIndex(first == '[' ? at(line, column + 1) : first);
    if (!index) {
        return false;
    }
    operand.mode = OperandMode::Register;
    operand.value = *index;
    return true;
}

}  // namespace tavlo
