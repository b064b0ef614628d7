/*
 * Turns the two byte encodings the program holds, UTF-8 and code page 932, into the QString that
 * Qt's widgets take.
 */
#include "program_strings.h"

#include "cp932.h"

namespace tavlo::platform {

// The length goes along because a string_view need not end in a NUL.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString fromProgramBytes(std::string_view bytes)
{
    const std::u16string text = cp932::decode(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tavlo::platform
