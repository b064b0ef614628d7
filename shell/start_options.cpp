/*
 * Reads the arguments from left to right into one StartOptions and gives up at the first bad one,
 * returning the normal zoom and an error that ends in the usage line.
 */
#include "start_options.h"

#include <string_view>

namespace tavlo::shell {

StartOptions readStartOptions(int argc, const char* const* argv)
{
    constexpr std::string_view kZoom = "--zoom";
    const std::string usage = "usage: tavlo [--zoom PERCENT], PERCENT a whole number from " +
                              std::to_string(kNormalZoom) + " to " + std::to_string(kLargestZoom);
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view value;
        if (arg == kZoom) {
            if (i + 1 >= argc) {
                return {kNormalZoom, "--zoom needs a PERCENT; " + usage};
            }
            value = argv[++i];
        } else if (arg.starts_with("--zoom=")) {
            // The extra 1 skips the "=": "--zoom=150" leaves "150", and "--zoom=" leaves an empty
            // value, which zoomFromText refuses.
            value = arg.substr(kZoom.size() + 1);
        } else {
            return {kNormalZoom, "unknown argument '" + std::string(arg) + "'; " + usage};
        }
        const std::optional<int> zoom = zoomFromText(value);
        if (!zoom) {
            return {kNormalZoom, "--zoom " + std::string(value) + " is not a zoom; " + usage};
        }
        // A repeated option replaces the earlier one: "--zoom 150 --zoom=200" gives 200.
        options.zoom = *zoom;
    }
    return options;
}

}  // namespace tavlo::shell
