// The instruction set, in one table.
//
// Each row gives the opcode's name, its mnemonic, the form of its operand and
// what it does. The rows stand in the order of the codes: the code of an
// instruction is its row number, and decoding tries the rows in that order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavlo {

// Where an instruction's operand stands in its line and what it may name.
enum class OperandForm : std::uint8_t {
    TargetAndLine,  // register letter at column 3, a line (number or register) at column 5
    Line,           // a line at column 4: a number, or a register holding the line number
    Register,       // a register at column 4; a number there fails the step
    None,           // nothing is read after the mnemonic
};

// clang-format off
#define TAVLO_INSTRUCTIONS(X) \
    /*  name  mnemonic form                        meaning                                              */ \
    X(Lod,  "lod",  OperandForm::TargetAndLine, "target register = number on the line")                   \
    X(Str,  "str",  OperandForm::TargetAndLine, "line = target register; the listing is rebuilt")         \
    X(Inc,  "inc",  OperandForm::Register,      "register + 1; last result = register")                   \
    X(Dec,  "dec",  OperandForm::Register,      "register - 1; last result = register")                   \
    X(Add,  "add",  OperandForm::Line,          "a = a + number on the line; last result = a")            \
    X(Sub,  "sub",  OperandForm::Line,          "a = a - number on the line; last result = a")            \
    X(Mul,  "mul",  OperandForm::Line,          "a = a * number on the line; last result = a")            \
    X(Div,  "div",  OperandForm::Line,          "a = a / number on the line, toward zero; last result = a") \
    X(Psh,  "psh",  OperandForm::Register,      "push register, tagged with the register")                \
    X(Pop,  "pop",  OperandForm::Register,      "pop into the register it was pushed from")               \
    X(Jmp,  "jmp",  OperandForm::Line,          "jump to the line")                                       \
    X(Jeq,  "jeq",  OperandForm::Line,          "jump when last result = 0")                              \
    X(Jne,  "jne",  OperandForm::Line,          "jump when last result != 0")                             \
    X(Jgt,  "jgt",  OperandForm::Line,          "jump when last result > 0")                              \
    X(Jlt,  "jlt",  OperandForm::Line,          "jump when last result < 0")                              \
    X(Jsr,  "jsr",  OperandForm::Line,          "push the next line on the return stack; jump")           \
    X(Ret,  "ret",  OperandForm::None,          "jump to the line popped from the return stack")          \
    X(Get,  "get",  OperandForm::Register,      "register = a number the user enters")                    \
    X(Put,  "put",  OperandForm::Register,      "output the register")                                    \
    X(Halt, "halt", OperandForm::None,          "end the run normally")
// clang-format on

enum class Opcode : std::uint8_t {
#define TAVLO_OPCODE_ENUM(name, mnemonic, form, meaning) name,
    TAVLO_INSTRUCTIONS(TAVLO_OPCODE_ENUM)
#undef TAVLO_OPCODE_ENUM
};

struct InstructionInfo {
    std::string_view mnemonic;
    OperandForm form;
    std::string_view meaning;
};

inline constexpr std::array kInstructions = {
#define TAVLO_OPCODE_INFO(name, mnemonic, form, meaning) InstructionInfo{mnemonic, form, meaning},
    TAVLO_INSTRUCTIONS(TAVLO_OPCODE_INFO)
#undef TAVLO_OPCODE_INFO
};

inline constexpr int kInstructionCount = 20;
static_assert(kInstructions.size() == kInstructionCount, "the machine has exactly twenty instructions");
static_assert(static_cast<int>(Opcode::Halt) == kInstructionCount - 1, "codes follow the table's rows");

constexpr const InstructionInfo& instructionInfo(Opcode op) { return kInstructions[static_cast<std::size_t>(op)]; }

}  // namespace tavlo
