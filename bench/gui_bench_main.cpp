// The main of the benchmarks that show widgets: the toolkit set up as the
// application sets it up, offscreen unless a display is chosen.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include "application.h"
#include "identity.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tavlo::platform::Application app(argc, argv, tavlo::resources::kWindowClass, tavlo::resources::kAppId);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
