/*
 * Picks one fixed sentence for a fault and joins it to the path; the sentences are string
 * literals, so the view that faultText returns stays valid.
 */
#include "file_messages.h"

namespace tavlo::shell {

std::string_view faultText(text::FileFault fault)
{
    using text::FileFault;
    switch (fault) {
    case FileFault::NotFound:
        return "ファイルまたはフォルダーが見つかりません。";
    case FileFault::NoPermission:
        return "このファイルを使う権限がありません。";
    case FileFault::ReadOnly:
        return "読み取り専用のため書き込めません。";
    case FileFault::NotAFile:
        return "通常のファイルではありません（フォルダー、パイプ、デバイスなど）。";
    case FileFault::InUse:
        return "ほかのプログラムが使用中です。";
    case FileFault::DiskFull:
        return "ディスクの空き容量が足りません。";
    case FileFault::TooLarge:
        return "ファイルが大きすぎます。";
    case FileFault::BadName:
        return "このファイル名は使えません。";
    // Neither value tells the user a cause, so both leave the switch for the general sentence
    // below, which also answers a value outside the enumeration.
    case FileFault::None:
    case FileFault::Failed:
        break;
    }
    return "読み書きの途中でエラーが発生しました。";
}

std::string fileFailureText(const std::string& path, text::FileFault fault)
{
    return path + "\n" + std::string(faultText(fault));
}

}  // namespace tavlo::shell
