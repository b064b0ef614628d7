// Program text (code page 932 bytes) as the toolkit shows it.
#pragma once

#include <QString>
#include <string_view>

namespace tavlo::platform {

QString fromProgramBytes(std::string_view bytes);

}  // namespace tavlo::platform
