// The program the README's pictures show in the main window, the same on
// every system, so that the Linux and Windows pictures can be compared.
#pragma once

#include <string>

#include "cp932.h"

namespace tavlo::tools {

// Sixty lines, in code page 932 as a saved file holds them: a summing loop
// at the top, then data lines.
inline std::string sixtyLineProgram()
{
    std::u16string program =
        u"get a       数を入力\r\nstra 0058   合計にしまう\r\nloda 0058\r\nadd 0059    足す\r\nstra 0058\r\n"
        u"lodu 0057\r\ndec u\r\nstru 0057\r\njgt 0002    くり返す\r\nloda 0058\r\nput a       合計を出力\r\nhalt\r\n";
    for (int line = 12; line < 57; ++line) {
        program += line % 4 == 0 ? u"0       予備の領域\r\n" : u"0\r\n";
    }
    program += u"3\r\n0\r\n5";
    return platform::cp932::encode(program);
}

}  // namespace tavlo::tools
