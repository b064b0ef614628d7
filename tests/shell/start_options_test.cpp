/*
 * Feeds a table of command lines to readStartOptions and compares the zoom and error text it
 * returns. A refused argument leaves the zoom at 100, and the last of several valid zooms wins.
 */
#include "start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlo::shell {
namespace {

TEST(StartOptions, TakesOnlyAZoomFromTheCommandLine)
{
    struct Case {
        std::vector<const char*> args;
        int zoom;
        std::string error;  // the start of it
    };
    for (const Case& c : {
             Case{{}, 100, ""},
             Case{{"--zoom", "200"}, 200, ""},
             Case{{"--zoom=300"}, 300, ""},
             Case{{"--zoom", "150", "--zoom", "250"}, 250, ""},
             Case{{"--zoom"}, 100, "--zoom needs a PERCENT"},
             Case{{"--zoom", "400"}, 100, "--zoom 400 is not a zoom"},
             Case{{"--zoom=50%"}, 100, "--zoom 50% is not a zoom"},
             Case{{"program.txt"}, 100, "unknown argument 'program.txt'"},
         }) {
        // The first entry is the program's name, as in main, so the case's own arguments start at
        // index 1.
        std::vector<const char*> argv{"tavlo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const StartOptions options = readStartOptions(static_cast<int>(argv.size()), argv.data());
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(options.zoom, c.zoom) << what;
        EXPECT_EQ(options.error.substr(0, c.error.size()), c.error) << what;
        // An empty expected text matches the start of any error, so only this line catches an
        // error where none is due.
        EXPECT_EQ(options.error.empty(), c.error.empty()) << what;
    }
}

}  // namespace
}  // namespace tavlo::shell
