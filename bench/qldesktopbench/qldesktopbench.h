// The subcommands of qldesktopbench and what they share.
#pragma once

#include "desktop/uqlPrompts.h"

#include <QApplication>

#include <chrono>

// "qldesktopbench reports ...": the report grids and tabs
// (qldesktopbenchReports.cpp).
int RunReportBench(int Argc, char** Argv);
// "qldesktopbench plugins ...": the refactoring host
// (qldesktopbenchPlugins.cpp).
int RunPluginBench(int Argc, char** Argv);
// "qldesktopbench fetch ...": Open URL against an endless answer
// (qldesktopbenchFetch.cpp).
int RunFetchBench(int Argc, char** Argv);
// "qldesktopbench reruns ...": Run again and again in one session, then New
// (qldesktopbenchReruns.cpp).
int RunRerunBench(int Argc, char** Argv);

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// Puts the application on Qt's offscreen platform unless QT_QPA_PLATFORM
// chooses another; returns Argc, to be handed on to QApplication.
inline int& Offscreen(int& Argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return Argc;
}

// Reads "[--rounds N]" (Argv[0] is the subcommand) into Rounds, at least 1;
// prints the subcommand's usage and returns false on any other argument.
bool ReadRoundsOption(int Argc, char** Argv, int& Rounds);

// The application of a run that drives the main window: on Qt's offscreen
// platform unless another one is chosen, every question answered No and
// every file dialog cancelled.
class TBenchDesktop {
public:
    TBenchDesktop(int& Argc, char** Argv) : FApp(Offscreen(Argc), Argv) { qlSetPromptHandler(&FPrompts); }
    ~TBenchDesktop() { qlSetPromptHandler(nullptr); }
    TBenchDesktop(const TBenchDesktop&) = delete;
    TBenchDesktop& operator=(const TBenchDesktop&) = delete;

private:
    class TQuietPrompts : public TqlPromptHandler {
    public:
        TqlAnswer Answer(const QString&) override { return TqlAnswer::No; }
        QString FileName(const QString&) override { return {}; }
    };
    QApplication FApp;
    TQuietPrompts FPrompts;
};
