// Texts as the toolkit takes them: the UTF-8 of the resources and the
// program's code page 932 bytes. Private to the Qt backend.
#pragma once

#include <QString>
#include <string_view>

namespace tavlo::platform {

QString fromUtf8(std::string_view text);
QString fromProgramBytes(std::string_view bytes);

}  // namespace tavlo::platform
