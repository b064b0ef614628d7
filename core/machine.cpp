#include "machine.h"

#include <limits>
#include <optional>

#include "decimal.h"

namespace tavlo {

namespace {

// Arithmetic wraps modulo 2^32; doing it in unsigned arithmetic keeps the
// wrap well defined.
std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

std::int32_t divideTowardZero(std::int32_t dividend, std::int32_t divisor)
{
    // The one quotient that does not fit 32 bits wraps like the rest.
    if (dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1) {
        return dividend;
    }
    return dividend / divisor;
}

// The line an operand names: its number, or, register-indirect, the content
// of its register.
LineNumber effectiveLine(const MachineState& state, const Operand& operand)
{
    return operand.mode == OperandMode::Direct ? operand.value
                                               : state.registers[static_cast<std::size_t>(operand.value)];
}

// The effective line must exist as a fetchable line, for reads and jumps alike.
std::optional<std::string_view> operandLine(const MachineState& state, const Operand& operand)
{
    return lineView(state.text, effectiveLine(state, operand));
}

bool jumpTaken(Opcode opcode, std::int32_t lastResult)
{
    switch (opcode) {
    case Opcode::Jeq: return lastResult == 0;
    case Opcode::Jne: return lastResult != 0;
    case Opcode::Jgt: return lastResult > 0;
    case Opcode::Jlt: return lastResult < 0;
    default: return true;
    }
}

// Carries out one decoded instruction. Returns false when it fails; a failing
// instruction changes nothing, except inc and dec, which still move on.
bool execute(MachineState& state, RunView& view, Opcode opcode, const Operand& operand)
{
    auto& reg = state.registers;
    LineNumber& pc = state.programCounter;
    const bool isRegister = operand.mode == OperandMode::Register;
    const auto index = static_cast<std::size_t>(operand.value);

    switch (opcode) {
    case Opcode::Lod: {
        const std::optional<std::string_view> line = operandLine(state, operand);
        if (!line) {
            return false;
        }
        reg[static_cast<std::size_t>(operand.targetRegister)] = parseNumber(*line);
        ++pc;
        return true;
    }

    case Opcode::Str: {
        const LineNumber target = effectiveLine(state, operand);
        if (target < 0 ||
            !storeNumberInLine(state.text, target, reg[static_cast<std::size_t>(operand.targetRegister)])) {
            return false;
        }
        view.rebuildListing(state.text.view());
        view.selectListingLine(pc);
        ++pc;
        return true;
    }

    case Opcode::Inc:
    case Opcode::Dec:
        ++pc;
        if (!isRegister) {
            return false;
        }
        reg[index] = wrap(opcode == Opcode::Inc ? bits(reg[index]) + 1u : bits(reg[index]) - 1u);
        state.lastResult = reg[index];
        return true;

    case Opcode::Add:
    case Opcode::Sub:
    case Opcode::Mul:
    case Opcode::Div: {
        const std::optional<std::string_view> line = operandLine(state, operand);
        if (!line) {
            return false;
        }
        const std::int32_t number = parseNumber(*line);
        std::int32_t& a = reg[0];
        switch (opcode) {
        case Opcode::Add: a = wrap(bits(a) + bits(number)); break;
        case Opcode::Sub: a = wrap(bits(a) - bits(number)); break;
        case Opcode::Mul: a = wrap(bits(a) * bits(number)); break;
        default:
            if (number == 0) {
                return false;
            }
            a = divideTowardZero(a, number);
            break;
        }
        state.lastResult = a;
        ++pc;
        return true;
    }

    case Opcode::Psh: {
        DataStack& stack = state.dataStack;
        if (!isRegister || stack.top + 1 >= DataStack::kCapacity) {
            return false;
        }
        ++stack.top;
        stack.values[static_cast<std::size_t>(stack.top)] = reg[index];
        stack.tags[static_cast<std::size_t>(stack.top)] = static_cast<std::uint8_t>(index);
        ++pc;
        return true;
    }

    case Opcode::Pop: {
        DataStack& stack = state.dataStack;
        if (stack.top < 0 || !isRegister || stack.tags[static_cast<std::size_t>(stack.top)] != index) {
            return false;
        }
        reg[index] = stack.values[static_cast<std::size_t>(stack.top)];
        --stack.top;
        ++pc;
        return true;
    }

    case Opcode::Jmp:
    case Opcode::Jeq:
    case Opcode::Jne:
    case Opcode::Jgt:
    case Opcode::Jlt:
        // The target must exist even when the jump is not taken.
        if (!operandLine(state, operand)) {
            return false;
        }
        pc = jumpTaken(opcode, state.lastResult) ? effectiveLine(state, operand) : pc + 1;
        return true;

    case Opcode::Jsr: {
        ReturnStack& stack = state.returnStack;
        if (!operandLine(state, operand) || stack.top + 1 >= ReturnStack::kCapacity) {
            return false;
        }
        ++stack.top;
        stack.entries[static_cast<std::size_t>(stack.top)] = pc + 1;
        pc = effectiveLine(state, operand);
        return true;
    }

    case Opcode::Ret: {
        ReturnStack& stack = state.returnStack;
        if (stack.top < 0) {
            return false;
        }
        // The address is not checked here: a bad one fails at the next fetch.
        pc = stack.entries[static_cast<std::size_t>(stack.top)];
        --stack.top;
        return true;
    }

    case Opcode::Get:
        // A number operand fails before the user is asked for anything.
        if (!isRegister) {
            return false;
        }
        reg[index] = view.requestInput();
        ++pc;
        return true;

    case Opcode::Put:
        if (!isRegister) {
            return false;
        }
        view.addOutput(Decimal(reg[index]).view());
        ++pc;
        return true;

    case Opcode::Halt:
        // The program counter stays on the halt line.
        view.showNormalEnd();
        return true;
    }
    return false;
}

}  // namespace

void resetMachine(MachineState& state, std::string_view editorText)
{
    state.registers = {};
    state.programCounter = 0;
    state.dataStack = DataStack{};
    state.returnStack = ReturnStack{};
    state.lastResult = 0;
    state.text.assign(editorText);
}

StepResult executeStep(MachineState& state, RunView& view)
{
    // Until the line is known to hold an instruction, nothing is shown. The
    // line is read in place: it is decoded before the instruction can change
    // the text, and not looked at after.
    const std::optional<std::string_view> line = lineView(state.text, state.programCounter);
    if (!line) {
        return StepResult::Failed;
    }
    const std::optional<Opcode> opcode = lookupOpcode(*line);
    if (!opcode) {
        return StepResult::Failed;
    }
    view.selectListingLine(state.programCounter);
    view.showCurrentLine(state.programCounter);

    Operand operand;
    if (!parseOperand(*line, *opcode, operand)) {
        return StepResult::Failed;
    }
    const bool ok = execute(state, view, *opcode, operand);
    view.showMachineValues(state.registers[0], state.registers[1], state.registers[2], state.lastResult);
    if (!ok) {
        return StepResult::Failed;
    }
    return *opcode == Opcode::Halt ? StepResult::Halted : StepResult::Ok;
}

}  // namespace tavlo
