// The two dialog templates: the run dialog and the number input it opens.
#pragma once

#include <array>

#include "templates.h"

namespace tavlo::resources {

namespace run_dialog {
// GetDlgItem finds controls by these numbers, so each must stay unique within its dialog; the
// register labels below already take 1004 to 1006.
inline constexpr int kStepButton = 1000;
inline constexpr int kOutputList = 1001;
inline constexpr int kRegisterA = 1007;
inline constexpr int kCurrentLine = 1008;
inline constexpr int kRegisterR = 1009;
inline constexpr int kRegisterU = 1010;
inline constexpr int kLastResult = 1011;
inline constexpr int kListing = 1012;
}  // namespace run_dialog

namespace input_dialog {
// Sharing the standard id makes a click and the Enter key arrive as the same command, the one
// DataInputProcedure accepts.
inline constexpr int kOkButton = kOkCommand;
inline constexpr int kNumberBox = 1013;
}  // namespace input_dialog

inline constexpr std::string_view kDialogFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kDialogFontPoints = 9;

// Every value field shows a signed 32-bit number, the widest of which is this.
inline constexpr std::string_view kWidestNumber = "-2147483648";

// Without NoIntegralHeight a list box shrinks to whole rows and loses the height given here.
inline constexpr std::uint32_t kListBoxStyles = TabStop | Border | VerticalScroll | Sort | Notify | NoIntegralHeight;

// With no edit box here, the first focus goes to the first tab stop, the step button. At about 4
// units a character, the 11 characters of kWidestNumber need some 44 units, more than the 30 of a
// register field, so the widest text is what makes the dialog widen these fields.
inline constexpr std::array kProgramRunControls = {
    ControlTemplate{run_dialog::kStepButton, ControlKind::PushButton, "次の処理 >>", {75, 132, 126, 40}, TabStop},
    ControlTemplate{run_dialog::kOutputList, ControlKind::ListBox, "", {5, 111, 63, 62}, kListBoxStyles, "出力BOX"},
    ControlTemplate{1004, ControlKind::Static, "Aレジスタ ：", {14, 18, 35, 8}, 0},
    ControlTemplate{1005, ControlKind::Static, "Rレジスタ ：", {14, 31, 35, 8}, 0},
    ControlTemplate{1006, ControlKind::Static, "Uレジスタ ：", {14, 44, 35, 8}, 0},
    ControlTemplate{run_dialog::kRegisterA, ControlKind::Static, "0", {53, 18, 30, 9}, 0, "Aレジスタ", kWidestNumber},
    ControlTemplate{run_dialog::kRegisterR, ControlKind::Static, "0", {53, 31, 30, 9}, 0, "Rレジスタ", kWidestNumber},
    ControlTemplate{run_dialog::kRegisterU, ControlKind::Static, "0", {53, 44, 30, 9}, 0, "Uレジスタ", kWidestNumber},
    ControlTemplate{kUnaddressed, ControlKind::Static, "実行中の行番号 ：", {13, 60, 55, 8}, 0},
    ControlTemplate{run_dialog::kCurrentLine, ControlKind::Static, "0", {71, 60, 20, 8}, 0, "実行中の行番号", kWidestNumber},
    ControlTemplate{kUnaddressed, ControlKind::Static, "最後の計算の結果 ：", {12, 75, 62, 8}, 0},
    ControlTemplate{run_dialog::kLastResult, ControlKind::Static, "0", {76, 75, 24, 8}, 0, "最後の計算の結果", kWidestNumber},
    ControlTemplate{kUnaddressed, ControlKind::Static, "出力BOX", {5, 99, 28, 8}, 0},
    ControlTemplate{kUnaddressed, ControlKind::GroupBox, "現在の状態", {3, 3, 107, 92}, 0},
    ControlTemplate{run_dialog::kListing, ControlKind::ListBox, "", {114, 7, 87, 119}, kListBoxStyles, "プログラム"},
};

inline constexpr DialogTemplate kProgramRun{
    "IDD_PROGRAM_RUN", "プログラム実行", 207, 179, kDialogFontFace, kDialogFontPoints, true, kProgramRunControls,
};

// OK comes first in tab order, yet typing can start at once, because TemplateDialog looks for the
// first Edit control and focuses it.
inline constexpr std::array kDataInputControls = {
    ControlTemplate{input_dialog::kOkButton, ControlKind::PushButton, "OK", {57, 1, 21, 14}, TabStop},
    ControlTemplate{input_dialog::kNumberBox, ControlKind::Edit, "", {0, 1, 56, 14}, TabStop | Border, "データ"},
};

// No system menu, as the procedure ignores cancel anyway. The controls fill the area exactly (57 +
// 21 = 78 wide, 1 + 14 = 15 high), so rounding to pixels can push one past the edge.
inline constexpr DialogTemplate kDataInput{
    "IDD_DATA_INPUT", "データを入力して下さい。", 78, 15, kDialogFontFace, kDialogFontPoints, false, kDataInputControls,
};

}  // namespace tavlo::resources
