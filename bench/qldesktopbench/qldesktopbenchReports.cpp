// qldesktopbench reports [--main FILE] [--libpath DIR...] [--walk DIR]
//
// Times the desktop's report grids over a 100,000-row stand-in report (tab
// open, header-click sort with repaint, page-down frames, the memory the
// grids add), the column fitting of 20 columns, the re-run and refill of the
// seven built-in report tabs after the analysis of FILE, and AddSubFolders
// over DIR. Runs on Qt's offscreen platform unless another one is chosen.
#include "bench/qldesktopbench/qldesktopbench.h"
#include "analysis/uqlProject.h"
#include "desktop/uqlPathUtils.h"
#include "desktop/uqlReportView.h"
#include "reports/uqlBuiltInReports.h"
#include "reports/uqlReport.h"
#include "settings/uqlFileSettings.h"
#include "settings/uqlStringList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double MsSince(Clock::time_point Start)
{
    return Ms(Clock::now() - Start);
}

// Reads the second field of /proc/self/statm, the resident page count, and turns it into
// kilobytes; with 4096-byte pages each page counts 4 KB. If the file cannot be read, Resident
// stays 0 and so does the result.
long ResidentKb()
{
    std::ifstream In("/proc/self/statm");
    long Size = 0, Resident = 0;
    In >> Size >> Resident;
    return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A report of four columns whose rows are generated, not read from any project; Rows can be
// changed before Run.
class TBenchReport : public TqlReport {
public:
    std::string GetName() override { return "Bench"; }
    int Rows = 100000;

protected:
    void DefineColumns() override
    {
        AddColumn("Name", dtString);
        AddColumn("Unit", dtString);
        AddColumn("Line", dtInteger);
        AddColumn("Flag", dtBoolean);
    }
    void Execute() override
    {
        // A fixed seed gives the same rows on every run, so the sorts below always do the same
        // work.
        std::mt19937 Random(1);
        // Name draws from 100000 symbols, Unit cycles through 97 names, Line is below 5000, and
        // Flag is "N" for every third row (I % 3 == 0) and "Y" otherwise.
        for (int I = 0; I < Rows; ++I)
            FData->AddValueRow({Variant("Symbol" + std::to_string(Random() % 100000)),
                                Variant("Unit" + std::to_string(I % 97)), Variant(int(Random() % 5000)),
                                Variant(I % 3 ? "Y" : "N")});
    }
};

// The order matters: each memory reading is taken between synchronous repaints, so every
// difference covers only the step between two readings.
void Grids()
{
    Ref<TBenchReport> Report = TqlReport::Create<TBenchReport>();
    // Registered with the project so that TReportPages can show it; it is removed again at the
    // end.
    gqlProject->GetReports()->Add(Report);
    Report->Run();
    QTabWidget Pages;
    QMenu Menu;
    Pages.resize(1000, 700);
    Pages.show();
    // The empty tab widget is shown and painted before the baseline, so its own first paint is not
    // counted in tab_open_ms or grids_rss_kb.
    QCoreApplication::processEvents();
    TReportPages Tabs(&Pages, &Menu, [] {});
    const long KbBefore = ResidentKb();
    auto Start = Clock::now();
    QWidget* Page = Tabs.ShowReport(Report);
    QCoreApplication::processEvents();
    // repaint() paints at once, so the first paint of the grid falls inside OpenMs.
    Pages.repaint();
    const double OpenMs = MsSince(Start);
    const long KbAfter = ResidentKb();
    TVTReportViewer* Viewer = Tabs.ViewerOf(Page);
    TVirtualStringTreeEx* Grid = Viewer->Grid;
    // What the rows alone cost the grid: the same grid emptied and refilled.
    Grid->SetRowCount(0);
    QCoreApplication::processEvents();
    Pages.repaint();
    const long KbEmpty = ResidentKb();
    // Restores the full row count from the viewer's data; rows_rss_kb is the memory the refill
    // adds over the empty grid.
    Grid->SetRowCount(Viewer->Data->GetRowCount());
    QCoreApplication::processEvents();
    Pages.repaint();
    const long KbRows = ResidentKb() - KbEmpty;

    Start = Clock::now();
    // Sorts the data alone, with no grid involved, printed as data_sort_only_ms.
    Viewer->Data->Sort(true, 1);
    const double DataSortMs = MsSince(Start);
    Start = Clock::now();
    // Emitting the signal directly takes the same path as a click; column 0 holds text and column
    // 2 holds integers.
    emit Grid->HeaderClicked(0);
    Grid->viewport()->repaint();
    const double SortMs = MsSince(Start);
    Start = Clock::now();
    emit Grid->HeaderClicked(2);
    Grid->viewport()->repaint();
    const double SortNumberMs = MsSince(Start);

    // Starting from row 0 with focus makes each PageDown move the current row; last_row shows
    // where the 300 presses ended.
    Grid->setFocus();
    Grid->setCurrentIndex(Grid->model()->index(0, 0));
    std::vector<double> Frames;
    for (int I = 0; I < 300; ++I) {
        Start = Clock::now();
        // sendEvent delivers the key at once, and the forced repaint puts the frame's paint inside
        // the measured time.
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(Grid, &Press);
        Grid->viewport()->repaint();
        Frames.push_back(MsSince(Start));
    }
    double Sum = 0;
    for (double F : Frames)
        Sum += F;
    std::printf("grid rows=%d tab_open_ms=%.1f sort_text_ms=%.1f sort_number_ms=%.1f "
                "pagedown_mean_ms=%.2f pagedown_max_ms=%.2f grids_rss_kb=%ld last_row=%d data_sort_only_ms=%.1f rows_rss_kb=%ld\n",
                Grid->model()->rowCount(), OpenMs, SortMs, SortNumberMs, Sum / Frames.size(),
                *std::max_element(Frames.begin(), Frames.end()), KbAfter - KbBefore,
                Grid->FocusedRow(), DataSortMs, KbRows);
    // A second tab of the same size: the grids' own memory, without what
    // the first paint of the program allocates once.
    Ref<TBenchReport> Second = TqlReport::Create<TBenchReport>();
    // Unlike the first report, this one is not added to the project's reports.
    Second->Run();
    // Taken after Run, so the second report's data is in the baseline and second_tab_rss_kb holds
    // only what the tab and its grid add.
    const long KbSecond = ResidentKb();
    Start = Clock::now();
    Tabs.ShowReport(Second);
    QCoreApplication::processEvents();
    Pages.repaint();
    std::printf("second_tab_open_ms=%.1f second_tab_rss_kb=%ld\n", MsSince(Start), ResidentKb() - KbSecond);
    // The tabs are closed before the report is removed from the project.
    Tabs.CloseAllReportTabs();
    gqlProject->GetReports()->Remove(Report);
}

void Fitting()
{
    // The pure fitting, then the grid's own resize handling.
    std::vector<int> Widths(20, 80), Min(20, 10);
    std::vector<float> Exact;
    const int Rounds = 100000;
    auto Start = Clock::now();
    for (int I = 0; I < Rounds; ++I)
        qlFitColumns(Widths, Min, Exact, 1600 + (I % 200) - 100, -1);
    // Milliseconds times 1000 over the rounds gives microseconds per call.
    const double PureUs = MsSince(Start) * 1000.0 / Rounds;

    TVirtualStringTreeEx Grid;
    for (int C = 0; C < 20; ++C)
        Grid.AddColumn(QString("C%1").arg(C), 80, Qt::AlignLeft);
    Grid.resize(1600, 400);
    Grid.show();
    // Auto width is switched on after the columns exist and the grid is shown, so the resizes
    // below go through the grid's fitting.
    Grid.SetAutoWidth(true);
    QCoreApplication::processEvents();
    const int Resizes = 500;
    double Max = 0;
    Start = Clock::now();
    for (int I = 0; I < Resizes; ++I) {
        const auto One = Clock::now();
        // Widths run from 1500 to 1799; for example I = 1 gives 1500 + 37 = 1537.
        Grid.resize(1500 + (I * 37) % 300, 400);
        Max = std::max(Max, MsSince(One));
    }
    const double WidgetMs = MsSince(Start) / Resizes;
    std::printf("fit columns=20 pure_us=%.2f widget_resize_mean_ms=%.3f widget_resize_max_ms=%.3f\n",
                PureUs, WidgetMs, Max);
}

void Rerun(const std::string& MainFile, const std::vector<std::string>& LibPaths)
{
    // The library paths have to be in place before Analyze so the analysis can find the units
    // under them.
    for (const std::string& P : LibPaths)
        gqlProject->GetSystemOptions()->GetLibrarySearchPath()->Add(P);
    gqlProject->GetOptions()->SetFileToAnalyze(MainFile);
    auto Start = Clock::now();
    gqlProject->Analyze(true);
    const double AnalyzeS = MsSince(Start) / 1000.0;
    // Counts newline bytes in every file of the list that exists; a file whose last line has no
    // newline counts one line fewer.
    long long Lines = 0;
    TqlFileNameList* Files = gqlProject->GetFileNames();
    for (int I = 0; I < Files->GetCount(); ++I) {
        if (!Files->GetItems(I)->Exists)
            continue;
        std::ifstream In(Files->GetItems(I)->GetFullFileName(), std::ios::binary);
        Lines += std::count(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>(), '\n');
    }
    std::printf("analysis files=%d lines=%lld seconds=%.2f\n", Files->GetCount(), Lines, AnalyzeS);

    QTabWidget Pages;
    QMenu Menu;
    Pages.resize(1000, 700);
    Pages.show();
    TReportPages Tabs(&Pages, &Menu, [] {});
    const Ref<IqlReports> Reports = gqlProject->GetReports();
    // Every report in the project's list is run and opened first, so the timed loop below measures
    // repeats and not first openings.
    for (int I = 0; I < Reports->GetCount(); ++I) {
        Reports->GetItem(I)->Run();
        Tabs.ShowReport(Reports->GetItem(I));
    }
    QCoreApplication::processEvents();
    // What Run does after the analysis, one tab at a time.
    for (int I = 0; I < Pages.count(); ++I) {
        QWidget* Page = Pages.widget(I);
        TVTReportViewer* Viewer = Tabs.ViewerOf(Page);
        Start = Clock::now();
        Viewer->Report->Run();
        const double RunMs = MsSince(Start);
        Start = Clock::now();
        Viewer->Refill(Page, Viewer->Report);
        const double RefillMs = MsSince(Start);
        // Making the tab current before the repaint lets paint_ms cover that tab's grid.
        Pages.setCurrentIndex(I);
        Start = Clock::now();
        Pages.repaint();
        const double PaintMs = MsSince(Start);
        std::printf("report \"%s\" rows=%d run_ms=%.1f refill_ms=%.2f paint_ms=%.2f\n",
                    Viewer->Report->GetName().c_str(), Viewer->Data->GetRowCount(), RunMs, RefillMs,
                    PaintMs);
    }
    Tabs.CloseAllReportTabs();
}

void Walk(const std::string& Folder)
{
    std::vector<std::string> List;
    const auto Start = Clock::now();
    AddSubFolders(Folder, List);
    std::printf("walk folder=%s folders=%zu ms=%.1f\n", Folder.c_str(), List.size(), MsSince(Start));
}

} // namespace

// Argv[0] is the subcommand's name.
int RunReportBench(int Argc, char** Argv)
{
    // Built first: every later step makes widgets.
    QApplication App(Offscreen(Argc), Argv);
    // The walk runs even without --walk, over the folder the build names in QUILLET_FPCSRC.
    std::string MainFile, WalkFolder = QUILLET_FPCSRC;
    std::vector<std::string> LibPaths;
    // An option given without its value, or any unknown argument, ends in the usage line.
    for (int I = 1; I < Argc; ++I) {
        if (!std::strcmp(Argv[I], "--main") && I + 1 < Argc)
            MainFile = Argv[++I];
        else if (!std::strcmp(Argv[I], "--libpath") && I + 1 < Argc)
            LibPaths.push_back(Argv[++I]);
        else if (!std::strcmp(Argv[I], "--walk") && I + 1 < Argc)
            WalkFolder = Argv[++I];
        else {
            std::fprintf(stderr, "usage: qldesktopbench reports [--main FILE] [--libpath DIR...] [--walk DIR]\n");
            return 2;
        }
    }
    // Settings in a scratch folder, removed at the end.
    char Templ[] = "/tmp/qldesktopbenchXXXXXX";
    // mkdtemp fills in the XXXXXX of Templ in place; if it fails, the command returns 1 without a
    // message.
    if (!mkdtemp(Templ))
        return 1;
    const std::string Scratch = Templ;
    int Rc = 0;
    try {
        // The settings file lives in the scratch folder, so the run leaves the user's own settings
        // untouched.
        gqlQuilletOptions = Ref<IqlFileSettings>(new TqlFileSettings(Scratch + "/Quillet.ini"));
        Ref<TqlProject> Project(new TqlProject(Scratch));
        gqlProject = Ref<IqlProject>(Project.get());
        RegisterBuiltInReports();
        Grids();
        Fitting();
        // The re-run step only happens when --main gives a file to analyze.
        if (!MainFile.empty())
            Rerun(MainFile, LibPaths);
        Walk(WalkFolder);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        Rc = 1;
    }
    // The globals are cleared before the folder is deleted, so the settings and project are
    // released before their files go.
    gqlProject = nullptr;
    gqlQuilletOptions = nullptr;
    std::error_code Ec;
    // The error_code overload keeps a failed removal from throwing; the return code ignores it.
    std::filesystem::remove_all(Scratch, Ec);
    return Rc;
}
