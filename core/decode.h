// Decoding one fetched line into an instruction and its operand.
//
// The format is column-based: the mnemonic fills the first three (for halt,
// four) columns and the operand starts at a fixed column. Whether the kind of
// operand suits the instruction is the executor's question, not decoding's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "instructions.h"

namespace tavlo {

enum class OperandMode : std::uint8_t {
    Direct = 0,    // a line number written in digits
    Register = 1,  // a register, by index
};

inline constexpr int kRegisterCount = 3;

struct Operand {
    // The number for Direct, the register index 0..2 for Register.
    std::int32_t value = 0;
    OperandMode mode = OperandMode::Direct;
    // The register named right after lod or str; 0 for every other opcode.
    std::int32_t targetRegister = 0;
};

// The opcode whose mnemonic the line begins with, case-sensitively.
std::optional<Opcode> lookupOpcode(std::string_view line);

// Fills `operand` from the line; fails when the line is malformed for `opcode`.
bool parseOperand(std::string_view line, Opcode opcode, Operand& operand);

}  // namespace tavlo
