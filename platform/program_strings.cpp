/*
 * Widens each byte to the QChar of the same value.
 */
#include "program_strings.h"

namespace tavlo::platform {

QString fromProgramBytes(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace tavlo::platform
