// What the programs that take screenshots under a real X server share: the
// output folder from the command line, prompts answered without a user, and
// the Inventory sample as a project file.
#pragma once

#include "TestFolder.h"
#include "desktop/uqlPrompts.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Answers every prompt with No and reports it.
class TSilentPrompts : public TqlPromptHandler {
public:
    TqlAnswer Answer(const QString& Text) override
    {
        std::fprintf(stderr, "prompt: %s\n", qPrintable(Text));
        return TqlAnswer::No;
    }
    QString FileName(const QString&) override { return {}; }
};

// The output folder named by the first argument, made; empty after printing
// the usage line when there is none. Chooses the X11 platform, so call it
// before the application object is made.
inline QString ScreenshotFolder(int Argc, char** Argv)
{
    if (Argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", Argv[0]);
        return {};
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QString Out = QString::fromLocal8Bit(Argv[1]);
    QDir().mkpath(Out);
    return Out;
}

// A project file in Folder whose file to analyse is the Inventory sample.
inline std::string WriteSampleProject(TTestFolder& Folder)
{
    const std::filesystem::path Sample = std::filesystem::path(QUILLET_SOURCE_DIR) / "samples/Inventory";
    return Folder.Write("Inventory.xml",
                        "[general]\r\nfiletoanalyze=" + (Sample / "Inventory.dpr").string() + "\r\n");
}

// What each screenshot program starts with: the output folder (Out; empty
// after the usage line when none was given, and then no application is
// made), the application on X11, and prompts answered without a user.
class TScreenshotProgram {
public:
    TScreenshotProgram(int& Argc, char** Argv) : Out(ScreenshotFolder(Argc, Argv))
    {
        if (Out.isEmpty())
            return;
        FApp.emplace(Argc, Argv);
        qlSetPromptHandler(&FPrompts);
    }
    ~TScreenshotProgram()
    {
        if (FApp)
            qlSetPromptHandler(nullptr);
    }
    TScreenshotProgram(const TScreenshotProgram&) = delete;
    TScreenshotProgram& operator=(const TScreenshotProgram&) = delete;
    const QString Out;

private:
    std::optional<QApplication> FApp;
    TSilentPrompts FPrompts;
};

// The checks of a program driven by real X input: each printed as ok or
// FAILED; the program's exit code counts the failures.
inline int gScreenshotFailures = 0;

inline void Check(bool Ok, const QString& What)
{
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", qPrintable(What));
    if (!Ok)
        ++gScreenshotFailures;
}

// The whole screen into File, once the last input has been drawn.
inline void SaveScreen(const QString& File)
{
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(File);
    std::printf("%s\n", qPrintable(File));
}

// Runs Step on the first visible T once it is exposed, polled every 50 ms
// for about ten seconds (nothing runs when none shows by then). Set it up
// before the command that shows T modally.
template <class T>
void WhenShown(std::function<void(T*)> Step)
{
    auto* Poll = new QTimer;
    auto* Left = new int(200);
    QObject::connect(Poll, &QTimer::timeout, [=] {
        T* Found = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* D = qobject_cast<T*>(W); D && D->isVisible() && D->windowHandle() &&
                                                D->windowHandle()->isExposed())
                Found = D;
        if (--*Left >= 0 && !Found)
            return;
        Poll->stop();
        Poll->deleteLater();
        delete Left;
        if (Found) {
            QTest::qWait(300);
            Step(Found);
        }
    });
    Poll->start(50);
}

inline bool Xdotool(const QStringList& Args) { return QProcess::execute("xdotool", Args) == 0; }

// Clicks times Button (1 left, 3 right) through the X server at At in
// Widget, the clicks of a double click 80 ms apart; then WaitMs (none at 0)
// for the window to take them.
inline void XClick(QWidget* Widget, const QPoint& At, int Button, int Clicks, int WaitMs)
{
    const QPoint P = Widget->mapToGlobal(At);
    QStringList Args{"mousemove", "--sync", QString::number(P.x()), QString::number(P.y()), "click"};
    if (Clicks > 1)
        Args << "--repeat" << QString::number(Clicks) << "--delay" << "80";
    Args << QString::number(Button);
    Xdotool(Args);
    if (WaitMs > 0)
        QTest::qWait(WaitMs);
}

// A key typed through the X server (by xdotool's name for it), with time for
// the window to take it.
inline void XKey(const char* Name)
{
    Xdotool({"key", Name});
    QTest::qWait(200);
}

// What a program driven by real X input (xdotool) ends with when it cannot
// go on: 2 without an output folder, 77 (skipped) without xdotool; 0 when it
// can.
inline int RealInputUnavailable(const TScreenshotProgram& Program)
{
    if (Program.Out.isEmpty())
        return 2;
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        std::printf("xdotool not found\n");
        return 77;
    }
    return 0;
}
