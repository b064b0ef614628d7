// Runs arbitrary programs through the step interpreter and checks, after every
// step, what a step promises: the text stays within its capacity and
// terminated, the stacks within theirs, a failed step changes nothing (a
// failing inc or dec only moves on a line), the view hears exactly the calls
// the step defines in their order, and the same input replays identically.
//
// Input format (missing bytes read as zero):
//   byte 0        the data stack's depth before the first step: d below 128
//                 is d values, d from 128 is 1024 - (255 - d), so 255 fills it
//   byte 1        the registers those values were pushed from, in its low
//                 two bits: 0 a, 1 r, 2 u, 3 a, r and u in turn
//   byte 2        the return stack's depth, modulo 17
//   bytes 3..4    the line those return entries lead back to, uint16
//                 little-endian, as 1 + the number modulo 9999
//   bytes 5..20   a, r, u and the last result, int32 little-endian each
//   the rest      the program text: every byte before the first zero byte,
//                 cut to 9998 bytes as a run takes the editor's text. The
//                 bytes after that zero byte answer the program's get
//                 instructions: one answer per line (lines end at LF), each
//                 read by parseNumber; once they are used up, get receives 0.
//                 A rest without a zero byte is all program.
// The header stands in for the many steps a program would need to fill a
// stack or count a register to its limit, so that a short run still meets
// every limit: a full data stack is one psh away from the 1025th push, a full
// return stack one jsr away from the 17th call. Each state it sets is one a
// run can reach: the stacked values are copies of the registers they are
// tagged with, and a return entry is the line after some jsr.
//
// A run presses the step button up to kStepLimit times, presses again after a
// failure as a user may, and stops at halt. It also stops when the same line
// has failed kRepeatedFailureLimit times in a row, since a failed step that
// does not move the program counter would only fail again the same way, and
// when the machine is back in a state it was in with the same answers left,
// since from there it only repeats steps that have been checked.
//
// Whether a run replays identically is asked of every kReplayEvery-th input
// while fuzzing, and of every input when the target replays a corpus or runs
// given files (TAVLO_FUZZ_REPLAY_ALL=1, or file arguments): a second run costs
// as much as the first and finds only what is not deterministic, which a
// sample finds as well.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "decode.h"
#include "instructions.h"
#include "machine.h"
#include "program_text.h"
#include "run_view.h"

namespace {

using tavlo::LineNumber;
using tavlo::MachineState;
using tavlo::Opcode;
using tavlo::StepResult;

// With the header reaching the limits, longer runs mostly repeat loops whose
// steps are like the ones before.
constexpr int kStepLimit = 128;
constexpr int kRepeatedFailureLimit = 3;
constexpr unsigned kReplayEvery = 16;

constexpr std::size_t kHeaderSize = 21;
constexpr unsigned kShallowDepths = 128;
constexpr unsigned kTagsInTurn = 3;
constexpr unsigned kReturnDepths = tavlo::ReturnStack::kCapacity + 1;
constexpr unsigned kReturnLines = tavlo::kProgramCapacity;

// Set once, before the first input, by LLVMFuzzerInitialize.
bool replayEveryInput = false;

void require(bool holds, const char* what) { tavlo::fuzz::require(holds, "fuzz_interpreter", what); }

// FNV-1a: the listing's text is logged by its digest, so that a log of many
// rebuilds does not hold as many copies of the program.
std::uint64_t digest(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

enum class CallKind : std::uint8_t { Select, Current, Rebuild, Output, Input, Values, End };

// Plain data, so that a log of thousands of calls grows by copying bytes.
struct Call {
    CallKind kind = CallKind::End;
    std::array<std::int32_t, 4> numbers{};
    std::uint64_t textDigest = 0;
    // An output's decimal form; "-2147483648" is the longest.
    std::array<char, 11> text{};
    std::uint8_t textLength = 0;

    bool operator==(const Call&) const = default;
};

Call numbersCall(CallKind kind, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0)
{
    Call call;
    call.kind = kind;
    call.numbers = {a, b, c, d};
    return call;
}

Call rebuildCall(std::string_view text)
{
    Call call = numbersCall(CallKind::Rebuild, static_cast<std::int32_t>(text.size()));
    call.textDigest = digest(text);
    return call;
}

Call outputCall(std::string_view number)
{
    Call call = numbersCall(CallKind::Output);
    require(number.size() <= call.text.size(), "an output is longer than any decimal int32");
    std::copy(number.begin(), number.end(), call.text.begin());
    call.textLength = static_cast<std::uint8_t>(number.size());
    return call;
}

// Records the calls of the current step; with `keepLog` it keeps every
// step's calls, which is what a replay compares.
class RecordingView final : public tavlo::RunView {
public:
    RecordingView(const std::vector<std::int32_t>& answers, bool keepLog) : answers_(answers), keepLog_(keepLog) {}

    // Where the coming step's calls will start in `calls`.
    std::size_t startStep()
    {
        if (!keepLog_) {
            calls.clear();
        }
        return calls.size();
    }

    void selectListingLine(LineNumber n) override { calls.push_back(numbersCall(CallKind::Select, n)); }
    void showCurrentLine(LineNumber n) override { calls.push_back(numbersCall(CallKind::Current, n)); }
    void rebuildListing(std::string_view text) override
    {
        lastListing.assign(text);
        calls.push_back(rebuildCall(text));
    }
    void addOutput(std::string_view number) override { calls.push_back(outputCall(number)); }
    std::int32_t requestInput() override
    {
        const std::int32_t value = nextAnswer();
        ++answersUsed_;
        calls.push_back(numbersCall(CallKind::Input, value));
        return value;
    }
    void showMachineValues(std::int32_t a, std::int32_t r, std::int32_t u, std::int32_t lastResult) override
    {
        calls.push_back(numbersCall(CallKind::Values, a, r, u, lastResult));
    }
    void showNormalEnd() override { calls.push_back(numbersCall(CallKind::End)); }

    // What the next requestInput will return.
    std::int32_t nextAnswer() const { return answersUsed_ < answers_.size() ? answers_[answersUsed_] : 0; }
    // Past the end of the answers every get receives 0, so all counts beyond
    // it are the same position.
    std::size_t answersUsed() const { return std::min(answersUsed_, answers_.size()); }

    std::vector<Call> calls;
    std::string lastListing;

private:
    const std::vector<std::int32_t>& answers_;
    std::size_t answersUsed_ = 0;
    bool keepLog_;
};

// Everything a step may change, taken before the step. The text is taken
// apart from the rest: it changes only when a str succeeds, and every other
// step is checked to leave it as it was.
struct Snapshot {
    std::array<std::int32_t, tavlo::kRegisterCount> registers{};
    LineNumber programCounter = 0;
    tavlo::DataStack dataStack;
    tavlo::ReturnStack returnStack;
    std::int32_t lastResult = 0;
    std::string text;

    void takeMachine(const MachineState& state)
    {
        registers = state.registers;
        programCounter = state.programCounter;
        dataStack = state.dataStack;
        returnStack = state.returnStack;
        lastResult = state.lastResult;
    }

    void take(const MachineState& state)
    {
        takeMachine(state);
        text.assign(state.text.view());
    }
};

std::string_view textOf(const Snapshot& snapshot) { return snapshot.text; }
std::string_view textOf(const MachineState& state) { return state.text.view(); }

template <typename A, typename B>
bool sameStacks(const A& a, const B& b)
{
    return a.dataStack.top == b.dataStack.top && a.returnStack.top == b.returnStack.top &&
           a.dataStack.values == b.dataStack.values && a.dataStack.tags == b.dataStack.tags &&
           a.returnStack.entries == b.returnStack.entries;
}

// The cheap comparisons come first: most states differ in a register or the
// program counter, and the whole text is compared only when all else is equal.
template <typename A, typename B>
bool sameMachine(const A& a, const B& b)
{
    return a.programCounter == b.programCounter && a.registers == b.registers && a.lastResult == b.lastResult &&
           sameStacks(a, b) && textOf(a) == textOf(b);
}

// The state the header describes, laid over a machine just reset.
struct Preload {
    int dataDepth = 0;
    unsigned tags = 0;
    int returnDepth = 0;
    LineNumber returnLine = 0;
    std::array<std::int32_t, tavlo::kRegisterCount> registers{};
    std::int32_t lastResult = 0;
};

class HeaderReader {
public:
    explicit HeaderReader(std::string_view header) : header_(header) {}

    unsigned byte()
    {
        const unsigned value = position_ < header_.size() ? static_cast<unsigned char>(header_[position_]) : 0u;
        ++position_;
        return value;
    }

    std::uint32_t little(unsigned bytes)
    {
        std::uint32_t value = 0;
        for (unsigned shift = 0; shift < 8 * bytes; shift += 8) {
            value |= static_cast<std::uint32_t>(byte()) << shift;
        }
        return value;
    }

private:
    std::string_view header_;
    std::size_t position_ = 0;
};

Preload readHeader(std::string_view header)
{
    HeaderReader reader(header);
    Preload preload;
    const unsigned depth = reader.byte();
    preload.dataDepth = static_cast<int>(depth < kShallowDepths ? depth
                                                                : tavlo::DataStack::kCapacity - (255 - depth));
    preload.tags = reader.byte() & 3u;
    preload.returnDepth = static_cast<int>(reader.byte() % kReturnDepths);
    preload.returnLine = static_cast<LineNumber>(1 + reader.little(2) % kReturnLines);
    for (std::int32_t& value : preload.registers) {
        value = static_cast<std::int32_t>(reader.little(4));
    }
    preload.lastResult = static_cast<std::int32_t>(reader.little(4));
    return preload;
}

void apply(const Preload& preload, MachineState& state)
{
    state.registers = preload.registers;
    state.lastResult = preload.lastResult;
    for (int i = 0; i < preload.dataDepth; ++i) {
        const unsigned tag = preload.tags == kTagsInTurn ? static_cast<unsigned>(i) % kTagsInTurn : preload.tags;
        tavlo::DataStack& stack = state.dataStack;
        ++stack.top;
        stack.values[static_cast<std::size_t>(stack.top)] = state.registers[tag];
        stack.tags[static_cast<std::size_t>(stack.top)] = static_cast<std::uint8_t>(tag);
    }
    for (int i = 0; i < preload.returnDepth; ++i) {
        tavlo::ReturnStack& stack = state.returnStack;
        ++stack.top;
        stack.entries[static_cast<std::size_t>(stack.top)] = preload.returnLine;
    }
}

// The text's lines by a plain walk over its LFs, rebuilt whenever the text
// changes: the step's line is decoded from here, not from fetchLine, so that
// a fault in the interpreter's own line scan shows as well.
class LineIndex {
public:
    LineIndex() { feeds_.reserve(static_cast<std::size_t>(tavlo::kProgramCapacity)); }

    void rebuild(std::string_view text)
    {
        text_ = text;
        feeds_.clear();
        for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
            feeds_.push_back(lf);
        }
    }

    // Line n as a fetch copies it: without its LF, cut after the line
    // capacity; nothing for a negative n, a line past the last LF, and the
    // empty rest after a final LF.
    std::optional<std::string_view> line(LineNumber n) const
    {
        if (n < 0 || static_cast<std::size_t>(n) > feeds_.size()) {
            return std::nullopt;
        }
        const auto index = static_cast<std::size_t>(n);
        const std::size_t begin = index == 0 ? 0 : feeds_[index - 1] + 1;
        const std::size_t end = index < feeds_.size() ? feeds_[index] : text_.size();
        if (index == feeds_.size() && begin == text_.size()) {
            return std::nullopt;
        }
        return text_.substr(begin, std::min(end - begin, static_cast<std::size_t>(tavlo::kLineCapacity)));
    }

private:
    std::string_view text_;
    std::vector<std::size_t> feeds_;
};

void checkBounds(const MachineState& state)
{
    const std::string_view text = state.text.view();
    require(state.text.length() >= 0 && state.text.length() <= tavlo::kProgramCapacity,
            "the text exceeds its capacity");
    require(text.size() == static_cast<std::size_t>(state.text.length()), "the text's view and length disagree");
    // The terminator sits right after the view, inside the text's storage.
    require(text.data()[text.size()] == '\0', "the text is no longer terminated");
    require(state.dataStack.top >= -1 && state.dataStack.top < tavlo::DataStack::kCapacity,
            "the data stack's top is out of range");
    require(state.returnStack.top >= -1 && state.returnStack.top < tavlo::ReturnStack::kCapacity,
            "the return stack's top is out of range");
}

// A text that changed may hold no zero byte; one that did not is compared
// with the text before, which held none.
void checkNewText(const MachineState& state)
{
    require(state.text.view().find('\0') == std::string_view::npos, "the text holds a zero byte");
}

// The decoding of the line at the program counter, as the step will see it.
struct Decoded {
    std::optional<Opcode> opcode;
    bool operandParsed = false;
    tavlo::Operand operand;
};

Decoded decodeCurrent(const Snapshot& before, const LineIndex& lines)
{
    Decoded decoded;
    const std::optional<std::string_view> line = lines.line(before.programCounter);
    if (!line) {
        return decoded;
    }
    decoded.opcode = tavlo::lookupOpcode(*line);
    if (decoded.opcode) {
        decoded.operandParsed = tavlo::parseOperand(*line, *decoded.opcode, decoded.operand);
    }
    return decoded;
}

bool isRegisterOperand(const Decoded& decoded) { return decoded.operand.mode == tavlo::OperandMode::Register; }

void checkFailedStep(const Snapshot& before, const MachineState& state, const Decoded& decoded)
{
    // A failing inc or dec has decoded its operand and moves on regardless.
    const bool movesOn =
        decoded.operandParsed && (*decoded.opcode == Opcode::Inc || *decoded.opcode == Opcode::Dec);
    const LineNumber expectedCounter = movesOn ? before.programCounter + 1 : before.programCounter;
    require(state.programCounter == expectedCounter, "a failed step moved the program counter");
    require(state.registers == before.registers, "a failed step changed a register");
    require(state.lastResult == before.lastResult, "a failed step changed the last result");
    require(sameStacks(before, state), "a failed step changed a stack");
    require(state.text.view() == before.text, "a failed step changed the text");
}

void checkSucceededStep(const Snapshot& before, const MachineState& state, const Decoded& decoded)
{
    const Opcode opcode = *decoded.opcode;
    if (opcode != Opcode::Str) {
        require(state.text.view() == before.text, "only str may change the text");
    }
    const int dataChange = opcode == Opcode::Psh ? 1 : opcode == Opcode::Pop ? -1 : 0;
    require(state.dataStack.top == before.dataStack.top + dataChange, "the data stack moved unexpectedly");
    const int returnChange = opcode == Opcode::Jsr ? 1 : opcode == Opcode::Ret ? -1 : 0;
    require(state.returnStack.top == before.returnStack.top + returnChange, "the return stack moved unexpectedly");
    if (opcode == Opcode::Halt) {
        require(state.programCounter == before.programCounter, "halt moved the program counter");
    }
}

// The calls one step must make, given its decoding and its outcome. The
// vector is the caller's, reused from step to step.
void expectedCalls(const Snapshot& before, const MachineState& state, const Decoded& decoded, StepResult result,
                   std::int32_t answer, std::vector<Call>& calls)
{
    calls.clear();
    if (!decoded.opcode) {
        return;
    }
    const LineNumber n = before.programCounter;
    calls.push_back(numbersCall(CallKind::Select, n));
    calls.push_back(numbersCall(CallKind::Current, n));
    if (!decoded.operandParsed) {
        return;
    }
    if (result != StepResult::Failed) {
        switch (*decoded.opcode) {
        case Opcode::Str:
            calls.push_back(rebuildCall(state.text.view()));
            calls.push_back(numbersCall(CallKind::Select, n));
            break;
        case Opcode::Get: calls.push_back(numbersCall(CallKind::Input, answer)); break;
        case Opcode::Put:
            calls.push_back(
                outputCall(std::to_string(before.registers[static_cast<std::size_t>(decoded.operand.value)])));
            break;
        case Opcode::Halt: calls.push_back(numbersCall(CallKind::End)); break;
        default: break;
        }
    }
    const auto& reg = state.registers;
    calls.push_back(numbersCall(CallKind::Values, reg[0], reg[1], reg[2], state.lastResult));
}

void checkStep(const Snapshot& before, const MachineState& state, const RecordingView& view, std::size_t firstCall,
               StepResult result, std::int32_t answer, const Decoded& decoded, std::vector<Call>& expected)
{
    checkBounds(state);
    if (!decoded.opcode || !decoded.operandParsed) {
        require(result == StepResult::Failed, "a line that does not decode did not fail");
    } else {
        const Opcode opcode = *decoded.opcode;
        require((result == StepResult::Halted) == (opcode == Opcode::Halt), "only halt, and always halt, halts");
        if (opcode == Opcode::Get || opcode == Opcode::Put) {
            require((result == StepResult::Ok) == isRegisterOperand(decoded),
                    "get or put did not succeed exactly with a register operand");
        }
        if (opcode == Opcode::Get && result == StepResult::Ok) {
            require(state.registers[static_cast<std::size_t>(decoded.operand.value)] == answer,
                    "get did not store the answer");
        }
        if (opcode == Opcode::Str && result == StepResult::Ok) {
            require(view.lastListing == state.text.view(), "the listing was rebuilt from another text");
        }
    }
    if (result == StepResult::Failed) {
        checkFailedStep(before, state, decoded);
    } else {
        checkSucceededStep(before, state, decoded);
    }
    expectedCalls(before, state, decoded, result, answer, expected);
    require(std::equal(view.calls.begin() + static_cast<std::ptrdiff_t>(firstCall), view.calls.end(),
                       expected.begin(), expected.end()),
            "the step's view calls differ from the ones it defines");
}

struct Run {
    std::vector<Call> calls;
    Snapshot final;
    int steps = 0;
};

Run run(std::string_view program, const Preload& preload, const std::vector<std::int32_t>& answers, bool keepLog)
{
    auto state = std::make_unique<MachineState>();
    tavlo::resetMachine(*state, program);
    require(state->text.view() == program, "the reset did not take the program as given");
    apply(preload, *state);
    checkBounds(*state);
    checkNewText(*state);

    RecordingView view(answers, keepLog);
    auto before = std::make_unique<Snapshot>();
    before->take(*state);
    auto lines = std::make_unique<LineIndex>();
    lines->rebuild(before->text);
    std::vector<Call> expected;
    LineNumber failingLine = -1;
    int failuresInARow = 0;
    // Brent's cycle detection: a state met again, with the same answers
    // left, can only lead round the same cycle of steps, which have all
    // been checked already. The state is saved at steps 1, 2, 4, 8, ...
    auto saved = std::make_unique<Snapshot>();
    std::size_t savedAnswersUsed = 0;
    int saveAt = 1;
    int steps = 0;
    while (steps < kStepLimit) {
        if (steps > 0 && view.answersUsed() == savedAnswersUsed && sameMachine(*saved, *state)) {
            break;
        }
        if (steps + 1 >= saveAt) {
            saved->take(*state);
            savedAnswersUsed = view.answersUsed();
            saveAt *= 2;
        }
        before->takeMachine(*state);
        const Decoded decoded = decodeCurrent(*before, *lines);
        const std::size_t firstCall = view.startStep();
        const std::int32_t answer = view.nextAnswer();
        const StepResult result = tavlo::executeStep(*state, view);
        ++steps;
        checkStep(*before, *state, view, firstCall, result, answer, decoded, expected);
        if (result == StepResult::Ok && *decoded.opcode == Opcode::Str) {
            checkNewText(*state);
            before->text.assign(state->text.view());
            lines->rebuild(before->text);
        }
        if (result == StepResult::Halted) {
            break;
        }
        if (result == StepResult::Ok) {
            failuresInARow = 0;
            continue;
        }
        failuresInARow = before->programCounter == failingLine ? failuresInARow + 1 : 1;
        failingLine = before->programCounter;
        if (failuresInARow >= kRepeatedFailureLimit) {
            break;
        }
    }
    Run result;
    result.calls = std::move(view.calls);
    result.final.take(*state);
    result.steps = steps;
    return result;
}

bool sameRun(const Run& x, const Run& y)
{
    const Snapshot& a = x.final;
    const Snapshot& b = y.final;
    return x.steps == y.steps && x.calls == y.calls && sameMachine(a, b);
}

std::vector<std::int32_t> parseAnswers(std::string_view rest)
{
    std::vector<std::int32_t> answers;
    std::size_t start = 0;
    while (start < rest.size()) {
        const std::size_t lf = rest.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? rest.size() : lf;
        answers.push_back(tavlo::parseNumber(rest.substr(start, end - start)));
        start = end + 1;
    }
    return answers;
}

bool isRegularFile(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// libFuzzer runs each file argument once, as given, rather than fuzzing:
// those are the runs where every input is replayed.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* all = std::getenv("TAVLO_FUZZ_REPLAY_ALL");
    replayEveryInput = all != nullptr && std::string_view(all) == "1";
    for (int i = 1; i < *argc; ++i) {
        const char* argument = (*argv)[i];
        if (argument[0] != '-' && isRegularFile(argument)) {
            replayEveryInput = true;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view header = input.substr(0, kHeaderSize);
    const std::string_view text = input.substr(header.size());
    const std::size_t zero = text.find('\0');
    const std::string_view whole = text.substr(0, zero);
    const std::string_view program = whole.substr(0, static_cast<std::size_t>(tavlo::kEditorTextLimit));
    const std::vector<std::int32_t> answers =
        zero == std::string_view::npos ? std::vector<std::int32_t>{} : parseAnswers(text.substr(zero + 1));
    const Preload preload = readHeader(header);

    // The run's copy stops at the first zero byte and at the editor's limit,
    // whichever comes first, whatever follows.
    auto copy = std::make_unique<tavlo::ProgramText>();
    copy->assign(text);
    require(copy->view() == program, "assign did not stop at the zero byte or the limit");

    static unsigned inputsSeen = 0;
    const bool replay = replayEveryInput || inputsSeen++ % kReplayEvery == 0;
    const Run first = run(program, preload, answers, replay);
    if (replay) {
        const Run second = run(program, preload, answers, true);
        require(sameRun(first, second), "the same input did not replay identically");
    }
    return 0;
}
