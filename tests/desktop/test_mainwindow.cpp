// The main window: start-up variants, caption, document commands, recent
// files, update rules and shutdown.
#include "DesktopTestSupport.h"
#include "LoopbackServer.h"
#include "base/qlException.h"
#include "desktop/frmqlMain.h"
#include "desktop/frmqlSystemOptions.h"
#include "desktop/uqlDocument.h"
#include "desktop/uqlReportView.h"
#include "settings/uqlIniOptions.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Builds the minimal project file text: a [general] section holding one filetoanalyze entry, with
// CRLF line ends. For example, Project("a.dpr") gives "[general]\r\nfiletoanalyze=a.dpr\r\n".
// FailedOpenKeepsDocument compares a file's bytes against this same text to show that a refused
// open wrote nothing.
std::string Project(const std::string& FileToAnalyze)
{
    return "[general]\r\nfiletoanalyze=" + FileToAnalyze + "\r\n";
}

// The message boxes on screen.
QList<QMessageBox*> VisibleBoxes()
{
    QList<QMessageBox*> Result;
    // Walks every widget the application owns and keeps only the visible QMessageBox ones, so a
    // box that was closed or never shown is not counted.
    for (QWidget* W : QApplication::allWidgets())
        if (auto* Box = qobject_cast<QMessageBox*>(W); Box && Box->isVisible())
            Result << Box;
    return Result;
}

QStringList RecentCaptions(TMainForm& F)
{
    QStringList Result;
    // Keeps the order of RecentActions, so index 0 is the caption of the most recent entry.
    for (QAction* A : F.RecentActions)
        Result << A->text();
    return Result;
}

}  // namespace

// Every slot makes its own TTestFolder and TScriptedPrompts. Prompts.Texts collects the messages
// that were shown. Answers and FileNames are queued before the action that asks for them.
class TMainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void StartVariants()
    {
        struct TCase {
            const char* Name;
            QStringList Args;
            const char* Caption;  // "%F" is the full name of the missing file
            bool Modified;
        };
        const TCase Cases[] = {
            {"no argument", {}, "Untitled - Quillet", false},
            {"-noplugins", {"-noplugins"}, "Untitled - Quillet", false},
            {"missing file", {"missing.xml"}, "%F - Quillet *", true},
        };
        for (const TCase& C : Cases) {
            TTestFolder Folder;
            TScriptedPrompts Prompts;
            TForm F(Folder, C.Args);
            QString Expected = QString(C.Caption).replace("%F", QDir::current().absoluteFilePath("missing.xml"));
            QCOMPARE(F->windowTitle(), Expected);
            // QVERIFY2 carries the case name, so a failure says which start-up variant broke.
            QVERIFY2(F->Document().GetModified() == C.Modified, C.Name);
            QVERIFY(Prompts.Texts.isEmpty());
        }
    }

    void CommandLineFileAndRecentEntries()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string A = Folder.Write("a.xml", Project("a.dpr"));
        // B is written now but reaches the window only through the recent list. It is added at 205
        // and reopened by the second start.
        const std::string B = Folder.Write("b.xml", Project("b.dpr"));
        {
            TForm F(Folder, {QString::fromStdString(A)});
            QCOMPARE(F->windowTitle(), QString("a.xml - Quillet"));
            QCOMPARE(F->Document().GetFileName(), A);
            // Seven entries in memory, only five survive a restart.
            for (int I = 0; I < 6; ++I)
                F->AddRecentFile(Folder.Path() + "/gone" + std::to_string(I) + ".xml");
            F->AddRecentFile(B);
            // The count of 8 is A, opened from the command line, plus the six "gone" files plus B.
            QCOMPARE(int(F->RecentFiles().size()), 8);
            // B was added last, so it heads the list.
            QCOMPARE(F->RecentFiles().front(), B);
            QCOMPARE(RecentCaptions(*F.Form).size(), 8);
        }
        {
            // No argument: the first recent entry (B) is reopened.
            TForm F(Folder);
            // After a restart only five entries are read back, although eight were held in memory.
            QCOMPARE(int(F->RecentFiles().size()), 5);
            // The second start has no argument, so it opens the first recent entry, B. The gone
            // files are never tried.
            QCOMPARE(F->Document().GetFileName(), B);
            QVERIFY(F->RecentSeparator->isVisible());
        }
        const std::string Ini = Folder.Path() + "/Quillet.ini";
        // Reading MRU6 with a sentinel default shows that no sixth entry was written to the ini.
        QCOMPARE(TqlIniFile(Ini).ReadString("Recent files", "MRU6", "<none>"), std::string("<none>"));
        // A vanished first entry leaves the program untitled, without a word.
        std::remove(B.c_str());
        // B was deleted just before this, so the third start finds its first recent entry missing.
        TForm F(Folder);
        QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
        QVERIFY(Prompts.Texts.isEmpty());
    }

    void BadCommandLineFileStartsUntitled()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // The file holds no "[...]" line, which is what the expected refusal reports.
        const std::string Bad = Folder.Write("bad.xml", "no section\n");
        TForm F(Folder, {QString::fromStdString(Bad)});
        // The check comes after Show because start-up messages appear once the window is on screen
        // (see StartUpErrorsComeAboveTheShownWindow).
        QVERIFY(F.Show());
        QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
        QCOMPARE(Prompts.Texts,
                 QStringList{QString::fromStdString(Bad + " is not a Quillet project file (no section header).")});
    }

    void SaveAsOpenOtherOpenBack()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string B = Folder.Write("b.xml", Project("other.dpr"));
        const std::string A = Folder.Path() + "/a.xml";
        TForm F(Folder);
        gqlProject->GetOptions()->SetFileToAnalyze("first.dpr");
        // MarkModified adds the trailing " *" to the caption checked on the next line.
        F->MarkModified();
        QCOMPARE(F->windowTitle(), QString("Untitled - Quillet *"));
        Prompts.FileNames.push_back(QString::fromStdString(A));
        // Save on an untitled document asks for a name. The name is taken from the FileNames
        // queued just above, so it acts as Save As.
        F->actSave->trigger();
        QCOMPARE(F->windowTitle(), QString("a.xml - Quillet"));
        const std::string Saved = ReadFile(A);
        QVERIFY(Saved.find("first.dpr") != std::string::npos);
        QVERIFY(F->OpenDocument(B));
        QCOMPARE(gqlProject->GetOptions()->GetFileToAnalyze(), std::string("other.dpr"));
        QVERIFY(F->OpenDocument(A));
        QCOMPARE(gqlProject->GetOptions()->GetFileToAnalyze(), std::string("first.dpr"));
        // Opening B and then A again must leave A's bytes exactly as they were saved.
        QCOMPARE(ReadFile(A), Saved);
        // A was opened last, so it is the most recent entry.
        QCOMPARE(F->RecentFiles().front(), A);
    }

    // A project's report settings go with it: after File > New the checks
    // are back to their defaults and Save As writes none of the project
    // before; a project opened after another reads its own or the defaults.
    void NewStartsFromCleanReportSettings()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // The report settings for A's file. Keys are the setting name prefixed with Project or
        // Library, and the values are T or F.
        const std::string Checks = "[Ridizo Dedu]\r\nProjectIndentation conventions check=F\r\n"
                                   "LibraryIndentation conventions check=T\r\n"
                                   "[Code Metrics]\r\nProjectClasses=F\r\n";
        const std::string A = Folder.Write("a.xml", Project("first.dpr") + Checks);
        const std::string Plain = Folder.Write("plain.xml", Project("plain.dpr"));
        TForm F(Folder);
        // Flags finds the named setting in the named report and returns its (project, library)
        // flags. It returns (false, false) when no setting has that name.
        const auto Flags = [](const char* Report, const char* Name) {
            const Ref<IqlSettings> S = gqlProject->GetReports()->FindByName(Report)->GetSettings();
            for (int I = 0; I < S->GetSettingCount(); ++I)
                if (S->GetSetting(I)->GetName() == Name)
                    return std::make_pair(S->GetSetting(I)->GetProject(), S->GetSetting(I)->GetLibrary());
            return std::make_pair(false, false);
        };
        const auto Indentation = [&] { return Flags("Ridizo Dedu", "Indentation conventions check"); };
        const auto Classes = [&] { return Flags("Code Metrics", "Classes"); };
        // The defaults as (project, library): indentation (true, false) and classes (true, true).
        // A turns both into (false, true). Classes' library flag stays true, since A only sets its
        // project flag.
        const auto Defaults = std::make_pair(std::make_pair(true, false), std::make_pair(true, true));
        QCOMPARE(std::make_pair(Indentation(), Classes()), Defaults);

        // The first pass leaves A by File > New, the second by opening a project with no report
        // settings. Each pass reopens A first, so A's values are in force before leaving.
        for (const bool ByMenu : {true, false}) {
            QVERIFY(F->OpenDocument(A));
            QCOMPARE(Indentation(), std::make_pair(false, true));
            QCOMPARE(Classes(), std::make_pair(false, true));
            if (ByMenu) {
                F->actNew->trigger();
            } else {
                // Another project without report settings of its own.
                QVERIFY(F->OpenDocument(Plain));
            }
            QCOMPARE(std::make_pair(Indentation(), Classes()), Defaults);
            // Each pass saves under its own name, so one pass's file cannot satisfy the other's
            // checks.
            const std::string Saved = Folder.Path() + (ByMenu ? "/new.xml" : "/plain-again.xml");
            Prompts.FileNames.push_back(QString::fromStdString(Saved));
            F->actSaveAs->trigger();
            const std::string Text = ReadFile(Saved);
            // None of A's report sections or keys may carry over into the file saved after leaving
            // A.
            QVERIFY2(Text.find("[Ridizo Dedu]") == std::string::npos, Text.c_str());
            QVERIFY2(Text.find("[Code Metrics]") == std::string::npos, Text.c_str());
            QVERIFY2(Text.find("Indentation") == std::string::npos, Text.c_str());
        }
        // The project that has them keeps them through a save.
        QVERIFY(F->OpenDocument(A));
        const std::string Again = Folder.Path() + "/a-again.xml";
        Prompts.FileNames.push_back(QString::fromStdString(Again));
        F->actSaveAs->trigger();
        // A's own value is written back unchanged.
        QVERIFY(ReadFile(Again).find("ProjectIndentation conventions check=F") != std::string::npos);
    }

    void FailedOpenKeepsDocument()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string A = Folder.Write("a.xml", Project("keep.dpr"));
        // One byte over MaxProjectFileSize. The first three bytes become "[x]" so the file has a
        // section header and no NUL, and only its size can cause the refusal.
        std::string Big(MaxProjectFileSize + 1, 'x');
        Big.replace(0, 3, "[x]");
        const std::string Fifo = Folder.Path() + "/fifo.xml";
        // mkfifo returns 0 on success. The expected message shows the FIFO is refused for its
        // type.
        QCOMPARE(::mkfifo(Fifo.c_str(), 0600), 0);
        // Each refusal names the file and why.
        const struct {
            std::string Name;
            std::string Text;
        } Bad[] = {
            {Folder.Write("nul.xml", std::string("[general]\n\0x", 12)), " is not a Quillet project file (holds NUL bytes)."},
            {Folder.Write("nosection.xml", "filetoanalyze=x\n"), " is not a Quillet project file (no section header)."},
            {Folder.Write("big.xml", Big), " is not a Quillet project file (larger than 16 MiB)."},
            {Folder.Path() + "/missing.xml", ": No such file or directory"},
            {Folder.Path(), ": it is a folder, not a regular file"},
            {Fifo, ": it is a FIFO, not a regular file"},
        };
        TForm F(Folder, {QString::fromStdString(A)});
        for (const auto& B : Bad) {
            Prompts.Texts.clear();
            QVERIFY(!F->OpenDocument(B.Name));
            QCOMPARE(F->Document().GetFileName(), A);
            QCOMPARE(gqlProject->GetOptions()->GetFileToAnalyze(), std::string("keep.dpr"));
            // Texts starting with ':' are refusals to open the file at all, prefixed "Cannot open
            // " and the name. The others are refusals of the content: the name followed by "is not
            // a Quillet project file (...)".
            const std::string Expected =
                B.Text[0] == ':' ? "Cannot open " + B.Name + B.Text : B.Name + B.Text;
            QCOMPARE(Prompts.Texts, QStringList{QString::fromStdString(Expected)});
        }
        // Every refused open leaves the previously open project file byte for byte as written.
        QCOMPARE(ReadFile(A), Project("keep.dpr"));
    }

    // A FIFO as the command-line project or as the first recent entry is
    // refused with one message, and the program starts untitled.
    void FifoAtStartUp()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string Fifo = Folder.Path() + "/fifo.xml";
        QCOMPARE(::mkfifo(Fifo.c_str(), 0600), 0);
        const QString Refusal = QString::fromStdString("Cannot open " + Fifo + ": it is a FIFO, not a regular file");
        {
            TForm F(Folder, {QString::fromStdString(Fifo)});
            QVERIFY(F.Show());
            QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
            QCOMPARE(Prompts.Texts, QStringList{Refusal});
            // Adding the FIFO as a recent file makes the next start, which has no argument, try it
            // as the first recent entry.
            F->AddRecentFile(Fifo);
        }
        Prompts.Texts.clear();
        TForm F(Folder);
        QVERIFY(F.Show());
        QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
        // The second start refuses the recent FIFO with the same single message and also starts
        // untitled.
        QCOMPARE(Prompts.Texts, QStringList{Refusal});
    }

    // What goes wrong at start-up is told in a box of the main window's
    // own once the window is on screen, never in one that waits before it
    // or lies under it; a refused project named on the command line leaves
    // an untitled project, not the most recent one.
    void StartUpErrorsComeAboveTheShownWindow()
    {
        const struct {
            const char* Name;
            const char* Expected;
            bool Named;  // the project file is named on the command line
        } Cases[] = {
            {"fifo", "it is a FIFO, not a regular file", true},
            {"folder", "it is a folder, not a regular file", true},
            {"large", "larger than 16 MiB", true},
            {"plug-in", "Fifo.so: it is a FIFO", false},
            {"utf-16 ini", "UTF-16", false},
        };
        for (const auto& C : Cases) {
            const std::string Name = C.Name;
            TTestFolder Folder;
            const std::string Recent = Folder.Write("recent.xml", Project("recent.dpr"));
            // The UTF-16 ini is 8 bytes: a two-byte byte order mark, then three characters each
            // followed by a NUL. The explicit length keeps the NULs.
            if (Name == "utf-16 ini")
                Folder.Write("Quillet.ini", std::string("\xFF\xFE[\0x\0]\0", 8));
            else
                Folder.Write("Quillet.ini", "[Recent files]\r\nMRU1=" + Recent + "\r\n");
            std::string Arg;
            if (Name == "fifo" || Name == "plug-in") {
                Arg = Folder.Path() + (Name == "fifo" ? "/fifo.xml" : "/Fifo.so");
                QCOMPARE(::mkfifo(Arg.c_str(), 0600), 0);
            } else if (Name == "folder") {
                // Writing "folder.xml/keep" creates the folder folder.xml. Cutting at
                // Path().size() + 11 keeps the path up to it, since "/folder.xml" is 11
                // characters.
                Arg = Folder.Write("folder.xml/keep", "x").substr(0, Folder.Path().size() + 11);
            } else if (Name == "large") {
                // 20 << 20 is 20,971,520 bytes of ';', above the 16 MiB the refusal names.
                Arg = Folder.Write("large.xml", "[general]\r\n" + std::string(20 << 20, ';'));
            }
            if (Name == "plug-in") {
                // The plug-in case hides the FIFO in options.ql as refactoring entry 0 of 1.
                // Clearing Arg means no project is named on the command line.
                Folder.Write("options.ql", "[Refactorings]\r\nCount=1\r\n0=" + Arg + "\r\n");
                Arg.clear();
            }
            // A box that waited for the user before the window is shown runs
            // its own event loop: this closes it and says so.
            QString HeldBy;
            QTimer Watch;
            QObject::connect(&Watch, &QTimer::timeout, [&] {
                if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    HeldBy = Box->text();
                    Box->close();
                }
            });
            // The timer fires every 50 ms. It only gets the chance to run if something inside the
            // constructor spins an event loop, such as a modal box.
            Watch.start(50);
            TForm F(Folder, Arg.empty() ? QStringList{} : QStringList{QString::fromStdString(Arg)});
            // The watch stops before Show so it cannot close the box the test expects afterwards.
            Watch.stop();
            QVERIFY2(HeldBy.isEmpty(), qPrintable(QString(C.Name) + ": " + HeldBy));
            // Nothing may be on screen before Show, not even a box without a modal loop.
            QVERIFY2(VisibleBoxes().isEmpty(), C.Name);
            if (C.Named) {
                QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
                QVERIFY(F->Document().GetFileName().empty());
            }
            QVERIFY(F.Show());
            // QTRY_COMPARE polls the event loop, because the box appears only after the window is
            // shown.
            QTRY_COMPARE(VisibleBoxes().size(), 1);
            QMessageBox* Box = VisibleBoxes().first();
            QVERIFY2(Box->text().contains(C.Expected), qPrintable(Box->text()));
            // The box must be owned by the main window, so it stays above it.
            QVERIFY2(Box->parentWidget() == F.Form, C.Name);
            QVERIFY(F->isVisible());
            Box->close();
        }
    }

    // A project named on the command line and refused leaves the untitled
    // project of a start without one: the same report tabs and Reports menu
    // checks, and a Run fills the tabs alike.
    void RefusedProjectAtStartUpKeepsTheReports()
    {
        struct TState {
            QStringList Tabs;
            QList<bool> Checks;
            QList<int> Rows;  // of each tab after a Run over the sample
        };
        // Each call uses a fresh folder whose projectoptions.ini lists four visible reports. Kind
        // picks which refused .qlp file, if any, is named at start, as in
        // StartUpErrorsComeAboveTheShownWindow.
        auto StateAfterStart = [](const std::string& Kind, TState& State) {
            TTestFolder Folder;
            TScriptedPrompts Prompts;
            // The reports the untitled project showed last time.
            Folder.Write("projectoptions.ini", "[VisibleReports]\r\nUsed Units=\r\nClass Types=\r\n"
                                               "Global variables=\r\nString Literals=\r\n");
            std::string Arg;
            if (Kind == "fifo") {
                Arg = Folder.Path() + "/fifo.qlp";
                QCOMPARE(::mkfifo(Arg.c_str(), 0600), 0);
            } else if (Kind == "folder") {
                Arg = Folder.Write("folder.qlp/keep", "x").substr(0, Folder.Path().size() + 11);
            } else if (Kind == "large") {
                Arg = Folder.Write("large.qlp", "[general]\r\n" + std::string(20 << 20, ';'));
            }
            TForm F(Folder, Arg.empty() ? QStringList{} : QStringList{QString::fromStdString(Arg)});
            QVERIFY(F.Show());
            QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
            // A refused named file gives exactly one message, and a plain start gives none.
            QCOMPARE(Prompts.Texts.size(), Arg.empty() ? 0 : 1);
            for (int I = 0; I < F->pgcReports->count(); ++I)
                State.Tabs << F->pgcReports->tabText(I);
            // Each entry pairs a report action, first, with something else. Only the action's
            // check state is recorded.
            for (const auto& Entry : F->ReportPages()->ReportActions())
                State.Checks << Entry.first->isChecked();
            // The macro is pasted next to a string literal, so QUILLET_SOURCE_DIR must itself be a
            // string literal.
            gqlProject->GetOptions()->SetFileToAnalyze(QUILLET_SOURCE_DIR "/samples/Inventory/Inventory.dpr");
            F->actRun->trigger();
            for (int I = 0; I < F->pgcReports->count(); ++I) {
                TVTReportViewer* Viewer = F->ReportPages()->ViewerOf(F->pgcReports->widget(I));
                // Every tab must have a viewer with data after the Run, or the row counts below
                // would mean nothing.
                QVERIFY(Viewer && Viewer->Data);
                State.Rows << Viewer->Data->GetRowCount();
            }
        };
        TState Plain;
        StateAfterStart("", Plain);
        QCOMPARE(Plain.Tabs.size(), 4);
        // Four of the seven report actions are checked, matching the four reports listed in
        // projectoptions.ini.
        QCOMPARE(Plain.Checks.count(true), 4);
        QCOMPARE(Plain.Checks.size(), 7);
        // At least one tab must have rows, so equal row counts below compare real results and not
        // empty tabs.
        QVERIFY(std::any_of(Plain.Rows.begin(), Plain.Rows.end(), [](int N) { return N > 0; }));
        for (const char* Kind : {"fifo", "folder", "large"}) {
            TState Refused;
            StateAfterStart(Kind, Refused);
            // Refused starts must match the plain start in tab captions, checks and row counts,
            // all in the same order.
            QVERIFY2(Refused.Tabs == Plain.Tabs, qPrintable(QString(Kind) + ": " + Refused.Tabs.join(", ")));
            QVERIFY2(Refused.Checks == Plain.Checks, Kind);
            QVERIFY2(Refused.Rows == Plain.Rows, Kind);
        }
    }

    // Open starts on the XML files that Save As writes; its filter list
    // stays as it is.
    void FileDialogsStartOnXmlFiles()
    {
        const struct {
            const char* Name;
            QStringList Filters;
        } Cases[] = {
            {"Open", {"Quillet Project Files (*.qlp)", "XML Files (*.xml)", "All Files (*)"}},
            {"Save As", {"XML Files (*.xml)", "All Files (*)"}},
        };
        TTestFolder Folder;
        TForm F(Folder);
        for (const auto& C : Cases) {
            QStringList Filters;
            QString Selected;
            QTimer Watch;
            // The modal QFileDialog runs its own loop, where this timer fires. It records the
            // filters and the preselected one, then rejects the dialog so the trigger returns.
            QObject::connect(&Watch, &QTimer::timeout, [&] {
                if (auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    Filters = Dialog->nameFilters();
                    Selected = Dialog->selectedNameFilter();
                    Dialog->reject();
                }
            });
            Watch.start(20);
            (QString(C.Name) == "Open" ? F->actOpen : F->actSaveAs)->trigger();
            Watch.stop();
            QCOMPARE(Filters, C.Filters);
            QCOMPARE(Selected, QString("XML Files (*.xml)"));
        }
        // Both dialogs were rejected, so the document is still untitled.
        QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
    }

    void OpenFromAddress()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // The server answers by path: a project for /good.xml, HTML for /text, and 404 for
        // anything else.
        TLoopbackServer Server([](const QByteArray& Path) -> QByteArray {
            if (Path == "/good.xml")
                return Http("200 OK", "[general]\r\nfiletoanalyze=web.dpr\r\n");
            if (Path == "/text")
                return Http("200 OK", "<html>not a project</html>");
            return Http("404 Not Found", "");
        });
        const std::string A = Folder.Write("a.xml", Project("keep.dpr"));
        TForm F(Folder, {QString::fromStdString(A)});
        // A 404 and a non-project body must each throw. The open document, its file to analyze and
        // the recent list are left as they were.
        for (const char* Bad : {"/missing", "/text"}) {
            QVERIFY_THROWS_EXCEPTION(Exception, F->OpenDocumentURL(Server.Url(Bad)));
            QCOMPARE(F->Document().GetFileName(), A);
            QCOMPARE(gqlProject->GetOptions()->GetFileToAnalyze(), std::string("keep.dpr"));
            QCOMPARE(F->RecentFiles().front(), A);
        }
        const std::string Good = Server.Url("/good.xml");
        F->OpenDocumentURL(Good);
        QCOMPARE(F->Document().GetFileName(), Good);
        QCOMPARE(gqlProject->GetOptions()->GetFileToAnalyze(), std::string("web.dpr"));
        QCOMPARE(F->windowTitle(), QString::fromStdString(Good) + " - Quillet");
        // An opened address becomes the file name, the caption and the head of the recent list,
        // just as a local file does.
        QCOMPARE(F->RecentFiles().front(), Good);
        // Save never writes to an address: it asks for a file name.
        F->MarkModified();
        Prompts.FileNames = {QString::fromStdString(Folder.Path() + "/web.xml")};
        F->actSave->trigger();
        QCOMPARE(F->Document().GetFileName(), Folder.Path() + "/web.xml");
        // The content fetched from the address is what gets saved to the new file.
        QVERIFY(ReadFile(Folder.Path() + "/web.xml").find("web.dpr") != std::string::npos);
        Prompts.Texts.clear();
        // A recent address is opened as an address again.
        QVERIFY(F->OpenDocument(A));
        // After A is reopened the list reads A, web.xml, the address, so index 2 is the address.
        // Exactly one new request shows it was fetched again from the server.
        const int Before = Server.Requests;
        F->RecentActions.at(2)->trigger();
        QCOMPARE(Server.Requests, Before + 1);
        QCOMPARE(F->Document().GetFileName(), Good);
        QVERIFY(Prompts.Texts.isEmpty());
    }

    void ConfirmSaveAnswers()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TForm F(Folder);
        F->MarkModified();
        // Yes, then Save As cancelled: the caller must not go on.
        Prompts.Answers = {TqlAnswer::Yes};
        // Yes is given but no FileNames are queued, so Save As is cancelled and ConfirmSave
        // returns false.
        QVERIFY(!F->ConfirmSave());
        QCOMPARE(Prompts.Texts.first(), QString("Do you want to save changes?"));
        Prompts.Answers = {TqlAnswer::Cancel};
        QVERIFY(!F->ConfirmSave());
        Prompts.Answers = {TqlAnswer::No};
        // No goes on without saving and returns true.
        QVERIFY(F->ConfirmSave());
        // Yes with a name chosen saves and goes on.
        Prompts.Answers = {TqlAnswer::Yes};
        Prompts.FileNames = {QString::fromStdString(Folder.Path() + "/p.xml")};
        QVERIFY(F->ConfirmSave());
        // Yes with a queued name saves the file and clears the modified flag.
        QVERIFY(!F->Document().GetModified());
        // Cancel on New keeps the modified document.
        F->MarkModified();
        Prompts.Answers = {TqlAnswer::Cancel};
        F->actNew->trigger();
        QVERIFY(F->Document().GetModified());
        // Cancel stops New, so the document keeps its modified flag and its name from the earlier
        // save.
        QCOMPARE(F->Document().GetFileName(), Folder.Path() + "/p.xml");
    }

    void NewOnUntitledAsksNothing()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TForm F(Folder);
        // An untitled, unmodified document has nothing to lose, so New asks no question.
        F->actNew->trigger();
        QVERIFY(Prompts.Texts.isEmpty());
        QCOMPARE(F->windowTitle(), QString("Untitled - Quillet"));
    }

    void UpdateRules()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string A = Folder.Write("a.xml", Project("a.dpr"));
        TForm F(Folder);
        F->UpdateActions();
        // Save stays enabled on an untitled document even when it is not modified.
        QVERIFY(F->actSave->isEnabled());  // untitled
        QVERIFY(!F->actAbout->isEnabled());
        QVERIFY(!F->actCancel->isEnabled());
        QVERIFY(F->actRun->isEnabled());
        QVERIFY(!F->actSelectAll->isEnabled());
        QVERIFY(!F->SearchFindNextAction->isEnabled());
        QVERIFY(F->OpenDocument(A));
        F->UpdateActions();
        QVERIFY(!F->actSave->isEnabled());  // named, not modified
        F->MarkModified();
        QVERIFY(F->actSave->isEnabled());
        chmod(A.c_str(), 0444);
        F->UpdateActions();
        // The check runs only when the file is really unwritable. A user who can still write it
        // after chmod 0444 leaves Save enabled.
        if (access(A.c_str(), W_OK) != 0)
            QVERIFY(!F->actSave->isEnabled());  // read-only file
        // Write permission is restored before the test ends.
        chmod(A.c_str(), 0644);
    }

    void ShutdownWritesSettings()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        {
            TForm F(Folder);
            QVERIFY(F.Show());
            // The action toggles the read-only state. It ends editable, and closing the block
            // destroys the form, which writes the ini.
            F->actReadOnly->trigger();  // now editable
        }
        const std::string Ini = Folder.Path() + "/Quillet.ini";
        TqlIniFile File(Ini);
        QCOMPARE(File.ReadString("Editor", "ReadOnly", ""), std::string("F"));
        QVERIFY(File.ReadString("MainForm", "ExplorerWidth", "") != "");
        QVERIFY(File.ReadString("MainForm", "BottomPanelHeight", "") != "");
        // 861 is the window's default width, the same value
        // UnreadableIniGivesDefaultsAndWritesNothing expects.
        QCOMPARE(File.ReadString("TMainForm", "Width", ""), std::string("861"));
        // The Find dialog's position is only written after it has been shown.
        QVERIFY(!File.ValueExists("TFindForm", "Left"));  // never shown
        TForm F(Folder);
        // The next start reads the saved "F" back, so the action comes up unchecked.
        QVERIFY(!F->actReadOnly->isChecked());
    }

    void UnreadableIniGivesDefaultsAndWritesNothing()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // A folder in the ini's place cannot be read, whoever runs the test.
        const std::string Ini = Folder.Write("Quillet.ini/keep", "x");
        {
            TForm F(Folder);
            QVERIFY(F.Show());
            // The unreadable ini leaves the defaults, so the width is 861.
            QCOMPARE(F->width(), 861);
            QCOMPARE(Prompts.Texts.size(), 1);
            QVERIFY(Prompts.Texts[0].contains("Quillet.ini"));
        }
        // Closing adds no second message, and the line after shows nothing was written over the
        // folder.
        QCOMPARE(Prompts.Texts.size(), 1);
        QCOMPARE(ReadFile(Ini), std::string("x"));
    }

    // System options that cannot be read (another encoding, a file no
    // reader gets through) give one notice and the defaults; the program
    // starts, a project save goes through, the options dialog says it cannot
    // write, and the file stays as it was.
    void SystemOptionsNotReadGiveDefaultsAndWriteNothing()
    {
        std::string Utf16 = "\xFF\xFE";
        // A NUL after each character, behind the FF FE mark, gives a UTF-16 text whose value must
        // not be taken.
        for (char C : std::string("[FolderComparison]\r\nFolderComparisonExe=/usr/bin/meld\r\n"))
            Utf16 += std::string{C, '\0'};
        for (const bool Loop : {false, true}) {
            TTestFolder Folder;
            TScriptedPrompts Prompts;
            const std::string Options = Folder.Path() + "/options.ql";
            if (Loop)
                std::filesystem::create_symlink("options.ql", Options);
            else
                Folder.Write("options.ql", Utf16);
            // State records the link target for the self-referencing symlink and the bytes
            // otherwise, so both cases can be compared before and after.
            auto State = [&] {
                return std::filesystem::is_symlink(Options) ? "link to " + std::filesystem::read_symlink(Options).string()
                                                            : ReadFile(Options);
            };
            const std::string Before = State();
            {
                TForm F(Folder);
                QVERIFY(F.Show());
                QCOMPARE(Prompts.Texts.size(), 1);
                QVERIFY2(Prompts.Texts[0].contains(QString::fromStdString(Options)) &&
                             Prompts.Texts[0].contains("nothing is written"),
                         qPrintable(Prompts.Texts[0]));
                const Ref<IqlSystemOptions> System = gqlProject->GetSystemOptions();
                QCOMPARE(System->GetRefactorOptions()->GetFolderComparisonExe(), std::string());
                // Defaults are used: no folder comparison program and an empty library search
                // path.
                QCOMPARE(System->GetLibrarySearchPath()->GetCount(), 0);
                Prompts.Texts.clear();
                QVERIFY(F->SaveDocument(Folder.Path() + "/p.xml"));
                // A project save must give no prompt, even though the system options could not be
                // read.
                QVERIFY2(Prompts.Texts.isEmpty(), qPrintable(Prompts.Texts.join("\n")));
                QVERIFY(std::filesystem::exists(Folder.Path() + "/p.xml"));
                TSystemOptionsForm* Dialog = SystemOptionsForm();
                Dialog->FormShow();
                Dialog->ParamsEdit->setText("%1 %2");
                Dialog->accept();
                // Accepting the dialog fails to write the options, so it ends Rejected with one
                // "could not be saved" message.
                QCOMPARE(Dialog->result(), int(QDialog::Rejected));
                QCOMPARE(Prompts.Texts.size(), 1);
                QVERIFY2(Prompts.Texts[0].contains("could not be saved"), qPrintable(Prompts.Texts[0]));
            }
            // The options file or link must be unchanged after the form is gone.
            QCOMPARE(State(), Before);
        }
    }

    void UnreadableSettingsFileStopsTheStart()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        Folder.Write("codeconventions.ql/keep", "x");
        try {
            // A folder in codeconventions.ql's place makes the constructor throw. The message must
            // name that file.
            TMainForm F({}, QString::fromStdString(Folder.Path()));
            QFAIL("the window was created");
        } catch (const std::exception& E) {
            QVERIFY2(std::string(E.what()).find("codeconventions.ql") != std::string::npos, E.what());
        }
        // Nothing of the failed start stays behind or is written.
        QVERIFY(!gqlProject && !gqlQuilletOptions && !gqlRefactoringHost);
        QVERIFY(!std::filesystem::exists(Folder.Path() + "/Quillet.ini"));
    }

    void UnwritableIniAtCloseGivesOneMessage()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string Ini = Folder.Write("Quillet.ini", "[TMainForm]\r\nWidth=500\r\n");
        {
            TForm F(Folder);
            // The width of 500 comes from the ini, which proves it was read at start.
            QCOMPARE(F->width(), 500);
            std::remove(Ini.c_str());
            // Replacing the ini with a folder makes the write at close fail. Texts is cleared
            // first so only the close-time message is counted.
            Folder.Write("Quillet.ini/keep", "x");
            Prompts.Texts.clear();
        }
        QCOMPARE(Prompts.Texts.size(), 1);
        QVERIFY(Prompts.Texts[0].contains("Quillet.ini"));
    }
};

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TMainWindowTest)
#include "test_mainwindow.moc"
