// The shapes of the resources: dialog templates and the menu, as plain data.
// The platform layer builds real windows from them; nothing here knows how.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavlo::resources {

// The standard command ids: OK (also the Enter key) and cancel (also the
// Escape key and the close box).
inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;

// The id of controls that no code addresses, such as labels.
inline constexpr int kUnaddressed = -1;

enum class ControlKind : std::uint8_t { PushButton, ListBox, Static, GroupBox, Edit };

// Styles a template can ask of a control.
enum ControlStyle : std::uint32_t {
    TabStop = 1u << 0,
    Border = 1u << 1,
    VerticalScroll = 1u << 2,
    // A list box style that would sort its items; items are always inserted
    // at explicit positions, so it must never reorder them.
    Sort = 1u << 3,
    Notify = 1u << 4,
    NoIntegralHeight = 1u << 5,
};

// Positions and sizes in dialog units: a quarter of the font's average
// character width horizontally, an eighth of its height vertically.
struct DialogRect {
    int x;
    int y;
    int width;
    int height;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;  // UTF-8
    DialogRect rect;
    std::uint32_t styles;
    // What a screen reader is told the control is, UTF-8: for a value field
    // its label, for a list its name. Empty where the text says it all.
    std::string_view accessibleText = {};
    // For a field whose text changes, the widest text it must be able to show
    // whole; the dialog makes room for it from the start.
    std::string_view widestText = {};
};

struct DialogTemplate {
    std::string_view name;
    std::string_view caption;  // UTF-8
    int width;
    int height;
    std::string_view fontFace;
    int fontPointSize;
    // With a system menu the dialog has a close box; without, it has none.
    bool systemMenu;
    // In tab order, which is also the order of creation.
    std::span<const ControlTemplate> controls;
};

struct MenuCommand {
    int id;
    std::string_view text;  // UTF-8; '&' marks the access key
};

struct MenuTemplate {
    std::string_view name;
    std::span<const MenuCommand> commands;
};

}  // namespace tavlo::resources
