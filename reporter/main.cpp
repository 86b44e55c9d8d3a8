// The bug reporter program: a launch argument may fix the type of problem, then the window runs.
#include "reporter/bugreporter.h"

#include <QApplication>

// The issue type fixed by a launch argument, -1 when none; read before Qt sees the arguments.
int gAutomaticallyLaunchedType = -1;

int main(int argc, char** argv)
{
    gAutomaticallyLaunchedType = bugreport::LaunchTypeFromArguments(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(bugreport::kProgramName));
    return bugreport::RunReporter(app, bugreport::DefaultSetup(gAutomaticallyLaunchedType));
}
