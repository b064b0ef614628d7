// The main window's menu bar: four commands and no drop-down menus.
#pragma once

#include <array>

#include "templates.h"

namespace tavlo::resources {

namespace menu {
inline constexpr int kOpen = 40001;
inline constexpr int kSaveAs = 40002;
inline constexpr int kRun = 40003;
inline constexpr int kOverwriteSave = 40005;
}  // namespace menu

inline constexpr std::array kMenuCommands = {
    MenuCommand{menu::kOpen, "開く(&O)"},
    MenuCommand{menu::kSaveAs, "保存(&S)"},
    MenuCommand{menu::kOverwriteSave, "上書保存"},
    MenuCommand{menu::kRun, "実行(&R)"},
};

inline constexpr MenuTemplate kMenu{"IDR_MENU", kMenuCommands};

}  // namespace tavlo::resources
