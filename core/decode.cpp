#include "decode.h"

#include <array>
#include <cstdint>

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

// Every step decodes its line, so the mnemonics are compared as numbers: the
// first four characters of the line, and of each mnemonic, packed into one
// 32-bit key, the first character lowest, with zero bytes past the end. A
// mask keeps as many bytes as the mnemonic has. Since no mnemonic holds a
// zero byte, a masked line key equals a mnemonic's key exactly when the line
// begins with that mnemonic, and a line shorter than it matches nothing.
constexpr std::size_t kKeyChars = 4;

constexpr std::uint32_t packKey(std::string_view chars)
{
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < chars.size() && i < kKeyChars; ++i) {
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(chars[i])) << (8 * i);
    }
    return key;
}

struct MnemonicKey {
    std::uint32_t key;
    std::uint32_t mask;
};

constexpr std::array<MnemonicKey, kInstructionCount> makeMnemonicKeys()
{
    std::array<MnemonicKey, kInstructionCount> keys{};
    for (std::size_t code = 0; code < keys.size(); ++code) {
        const std::string_view mnemonic = kInstructions[code].mnemonic;
        keys[code] = {packKey(mnemonic), mnemonic.size() >= kKeyChars ? ~0u : (1u << (8 * mnemonic.size())) - 1u};
    }
    return keys;
}

constexpr bool mnemonicsFitTheirKeys()
{
    for (const InstructionInfo& info : kInstructions) {
        if (info.mnemonic.empty() || info.mnemonic.size() > kKeyChars ||
            info.mnemonic.find('\0') != std::string_view::npos) {
            return false;
        }
    }
    return true;
}
static_assert(mnemonicsFitTheirKeys(), "a mnemonic must have one to four characters, none of them a zero byte");

constexpr std::array<MnemonicKey, kInstructionCount> kMnemonicKeys = makeMnemonicKeys();

}  // namespace

std::optional<Opcode> lookupOpcode(std::string_view line)
{
    const std::uint32_t key = packKey(line);
    for (std::size_t code = 0; code < kMnemonicKeys.size(); ++code) {
        if ((key & kMnemonicKeys[code].mask) == kMnemonicKeys[code].key) {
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
