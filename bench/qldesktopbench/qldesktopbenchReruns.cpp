// "qldesktopbench reruns [--lines N] [--runs R] [--reports] [--keep DIR]":
// R (5) Runs in one session of the main window over a generated project of
// about N (400000) lines ("qlbench gen project"), then File > New.
//
// One line per run:
//   run=I run_ms=X cpu_ms=X start_gap_ms=X end_gap_ms=X gap_max_ms=X rss_kb=N
//   anon_kb=N heap_kb=N pool_kb=N units=N messages=N
// cpu_ms is the processor time the process spent in the run (less swayed by
// other work on the machine than run_ms); start_gap_ms is the time from the click on Run to the first event the
// window processed (what freeing the old model holds it up); end_gap_ms the
// time from the last event processed to the end of the run (the views
// filled); gap_max_ms the longest stretch without a processed event in the
// run. rss_kb and anon_kb are the process's resident and anonymous resident
// memory once the run is over and the window idle, heap_kb what the C heap
// has handed out and not got back, pool_kb the object pool's chunks the
// process holds. Then last_vs_first=X and cpu_last_vs_first=X (the last
// run's time over the first's), and for New:
//   new_ms=X new_freed_ms=X new_gap_max_ms=X rss_after_new_kb=N
//   anon_after_new_kb=N heap_after_new_kb=N pool_after_new_kb=N
// new_ms is the command itself, new_freed_ms until the old model has been
// freed from the event loop and its memory given back, new_gap_max_ms the
// longest stretch without a processed event in that time.
// --reports opens the seven report tabs first, so every run also re-runs
// them; --keep DIR generates the project into DIR (kept, and reused when
// DIR/Main.dpr exists) instead of a temporary folder.
#include "TestFolder.h"
#include "base/qlObjectPool.h"
#include "bench/qldesktopbench/qldesktopbench.h"
#include "desktop/ProcessMemory.h"
#include "desktop/frmqlMain.h"
#include "desktop/uqlReportView.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int RunGen(int Argc, char** Argv);  // bench/qlbenchGen.cpp

namespace {

// The processor time of the process so far.
double CpuMs()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    const auto Of = [](const timeval& T) { return double(T.tv_sec) * 1000.0 + double(T.tv_usec) / 1000.0; };
    return Of(Usage.ru_utime) + Of(Usage.ru_stime);
}

long HeapKb()
{
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<long>((Info.uordblks + Info.hblkhd) / 1024);
}

void PrintMemory(const char* Suffix)
{
    const TqlPoolFigures Pool = qlPoolFigures();
    std::printf(" rss%s_kb=%ld anon%s_kb=%ld heap%s_kb=%ld pool%s_kb=%zu", Suffix, qlResidentKb(), Suffix,
                qlStatusKb("RssAnon"), Suffix, HeapKb(), Suffix, (Pool.MappedBytes - Pool.GivenBackBytes) / 1024);
}

// The gaps between the events the window processes, from Start on: a 1 ms
// timer notes when it fires.
class TGapProbe {
public:
    TGapProbe()
    {
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Note(); });
    }
    void Start()
    {
        FStart = FLast = Clock::now();
        FFirst = -1;
        FMax = 0;
        FTimer.start();
    }
    void Stop()
    {
        FTimer.stop();
        Note();
    }
    // From Start to the first event processed (the whole stretch when none was).
    double FirstMs() const { return FFirst; }
    // From the last event processed to Stop.
    double LastMs() const { return FLastGap; }
    double MaxMs() const { return FMax; }

private:
    void Note()
    {
        const Clock::time_point Now = Clock::now();
        const double Gap = Ms(Now - FLast);
        if (FFirst < 0)
            FFirst = Ms(Now - FStart);
        FMax = std::max(FMax, Gap);
        FLastGap = Gap;
        FLast = Now;
    }
    QTimer FTimer;
    Clock::time_point FStart, FLast;
    double FFirst = -1;
    double FMax = 0;
    double FLastGap = 0;
};

// Processes events until the old model and the trees' old items have been
// freed (a minute at most).
void Settle(TMainForm* Form)
{
    const Clock::time_point Until = Clock::now() + std::chrono::seconds(60);
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (Form->FreeingOldModel() && Clock::now() < Until);
    QApplication::processEvents();
}

int Usage()
{
    std::fprintf(stderr, "usage: qldesktopbench reruns [--lines N] [--runs R] [--reports] [--keep DIR]\n");
    return 2;
}

}  // namespace

int RunRerunBench(int Argc, char** Argv)
{
    long long Lines = 400000;
    int Runs = 5;
    bool Reports = false;
    std::string Keep;
    for (int I = 1; I < Argc; ++I) {
        if (!std::strcmp(Argv[I], "--lines") && I + 1 < Argc)
            Lines = std::max(350LL, std::atoll(Argv[++I]));
        else if (!std::strcmp(Argv[I], "--runs") && I + 1 < Argc)
            Runs = std::max(1, std::atoi(Argv[++I]));
        else if (!std::strcmp(Argv[I], "--reports"))
            Reports = true;
        else if (!std::strcmp(Argv[I], "--keep") && I + 1 < Argc)
            Keep = Argv[++I];
        else
            return Usage();
    }
    TBenchDesktop Desktop(Argc, Argv);
    TTestFolder Folder;

    // About 350 lines a unit.
    const std::string ProjectDir = Keep.empty() ? Folder.Path() + "/project" : Keep;
    const std::string Main = ProjectDir + "/Main.dpr";
    if (Keep.empty() || !std::filesystem::exists(Main)) {
        std::string Count = std::to_string(std::max(1LL, Lines / 350));
        const char* GenArgs[] = {"gen", "project", Count.c_str(), ProjectDir.c_str()};
        if (RunGen(4, const_cast<char**>(GenArgs)) != 0)
            return 1;
    }
    std::fflush(stdout);

    auto* Form = new TMainForm({}, QString::fromStdString(Folder.Path()));
    Form->show();
    QApplication::processEvents();
    const std::string ProjectFile = Folder.Write("bench.xml", "[general]\r\nfiletoanalyze=" + Main + "\r\n");
    if (!Form->OpenDocument(ProjectFile)) {
        std::fprintf(stderr, "cannot open %s\n", ProjectFile.c_str());
        return 1;
    }
    if (Reports) {
        Ref<IqlReports> List = gqlProject->GetReports();
        for (int I = 0; I < List->GetCount(); ++I)
            Form->ReportPages()->ShowReport(List->GetItem(I));
    }
    std::printf("start");
    PrintMemory("");
    std::printf("\n");

    TGapProbe Probe;
    std::vector<double> Times, Cpu;
    for (int R = 1; R <= Runs; ++R) {
        Probe.Start();
        const double CpuStart = CpuMs();
        const Clock::time_point T = Clock::now();
        Form->actRun->trigger();
        Times.push_back(Ms(Clock::now() - T));
        Cpu.push_back(CpuMs() - CpuStart);
        Probe.Stop();
        Settle(Form);
        std::printf("run=%d run_ms=%.1f cpu_ms=%.1f start_gap_ms=%.1f end_gap_ms=%.1f gap_max_ms=%.1f", R,
                    Times.back(), Cpu.back(), Probe.FirstMs(), Probe.LastMs(), Probe.MaxMs());
        PrintMemory("");
        std::printf(" units=%d messages=%d\n", gqlProject->GetUnits()->GetCount(),
                    gqlProject->GetMessages()->GetCount());
        std::fflush(stdout);
    }
    std::printf("last_vs_first=%.3f cpu_last_vs_first=%.3f\n", Times.back() / Times.front(), Cpu.back() / Cpu.front());

    // File > New; the answer to "save changes?" is No.
    Form->MarkModified();
    Probe.Start();
    const Clock::time_point T = Clock::now();
    Form->actNew->trigger();
    const double NewMs = Ms(Clock::now() - T);
    Settle(Form);
    const double FreedMs = Ms(Clock::now() - T);
    Probe.Stop();
    std::printf("new_ms=%.1f new_freed_ms=%.1f new_gap_max_ms=%.1f", NewMs, FreedMs, Probe.MaxMs());
    PrintMemory("_after_new");
    std::printf("\n");

    Form->Shutdown();
    delete Form;
    return 0;
}
