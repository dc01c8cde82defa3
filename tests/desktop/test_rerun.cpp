// Runs again in one session, and New: the old model and the explorer's items
// are freed a slice at a time with the window processing events in between,
// the trees are empty before any of the model goes, and what a re-run or a
// new document shows does not depend on what came before.
#include "DesktopTestSupport.h"
#include "analysis/uqlProject.h"
#include "base/qlObjectPool.h"
#include "desktop/uqlModelDisposal.h"
#include "desktop/uqlText.h"
#include "reports/uqlBuiltInReports.h"
#include "settings/uqlStringList.h"

#include <QAction>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

TqlProject* Project()
{
    return dynamic_cast<TqlProject*>(gqlProject.get());
}

// The captions of a tree's nodes two levels down, indented.
QStringList Captions(QTreeWidget* Tree)
{
    QStringList Lines;
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) {
        QTreeWidgetItem* Top = Tree->topLevelItem(I);
        Lines << Top->text(0);
        for (int J = 0; J < Top->childCount(); ++J)
            Lines << "  " + Top->child(J)->text(0);
    }
    return Lines;
}

// What the window shows of a model: the trees, the messages and every
// report's rows.
QStringList Shown(TMainForm* Form)
{
    QStringList Lines = Captions(Form->tvProjectTree) + Captions(Form->tvInheritance);
    Ref<IqlMessageList> Messages = gqlProject->GetMessages();
    for (int I = 0; I < Messages->GetCount(); ++I)
        Lines << QString::fromStdString(Messages->GetItems(I)->GetMessageText());
    Ref<IqlReports> Reports = gqlProject->GetReports();
    for (int I = 0; I < Reports->GetCount(); ++I) {
        Ref<IqlReport> R = Reports->GetItem(I);
        R->Run();
        for (const std::string& Line : qlListLines(R->AsCSV(true, false)))
            Lines << QString::fromStdString(R->GetName() + ": " + Line);
    }
    return Lines;
}

// An item that notes, when it is freed, how many units of the old model are
// still waiting.
class TWatchedItem : public QTreeWidgetItem {
public:
    explicit TWatchedItem(int* Seen) : FSeen(Seen) {}
    ~TWatchedItem() override { *FSeen = Project()->RetiredUnitCount(); }

private:
    int* FSeen;
};

}  // namespace

class TRerunTest : public QObject {
    Q_OBJECT
private slots:
    void ReRunShowsWhatTheFirstRunShowed()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->actRun->trigger();
        const QStringList First = Shown(F.Form);
        QVERIFY(First.size() > 100);
        QVERIFY(First.contains("  StockItems"));
        for (int Run = 2; Run <= 3; ++Run) {
            F->actRun->trigger();
            QVERIFY(!F->FreeingOldModel());
            QCOMPARE(Shown(F.Form), First);
        }
        QVERIFY(Prompts.Texts.isEmpty());
    }

    void TheTreesAreEmptyBeforeAnyOfTheOldModelGoes()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->actRun->trigger();
        const int Units = gqlProject->GetUnits()->GetCount();
        QVERIFY(Units >= 5);
        // Freed one at a time, events processed after each.
        F->Disposal()->SetSlice(std::chrono::nanoseconds(0));
        int SeenByItem = -1;
        F->tvInheritance->addTopLevelItem(new TWatchedItem(&SeenByItem));
        // Samples taken while the old model is being freed.
        int Samples = 0;
        int Fewest = Units;
        bool TreesEmpty = true;
        bool Running = true;
        QTimer Probe;
        Probe.setInterval(0);
        QObject::connect(&Probe, &QTimer::timeout, [&] {
            const int Left = Project()->RetiredUnitCount();
            if (Left == 0)
                return;
            ++Samples;
            Fewest = std::min(Fewest, Left);
            TreesEmpty = TreesEmpty && F->tvProjectTree->topLevelItemCount() == 0 &&
                         F->tvInheritance->topLevelItemCount() == 0;
            Running = Running && F->Running() && !F->actRun->isEnabled() && !F->actNew->isEnabled();
        });
        Probe.start();
        F->actRun->trigger();
        Probe.stop();
        // Every item went while all the units were still there.
        QCOMPARE(SeenByItem, Units);
        // The window went on processing events while the units went.
        QVERIFY(Samples >= Units - 1);
        QVERIFY(Fewest <= 2);
        QVERIFY(TreesEmpty);
        QVERIFY(Running);
        QCOMPARE(Project()->RetiredUnitCount(), 0);
        QCOMPARE(gqlProject->GetUnits()->GetCount(), Units);
        QVERIFY(F->tvProjectTree->topLevelItemCount() > 0);
    }

    void NewLeavesNoOldUnitAndFreesThemFromTheEventLoop()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->actRun->trigger();
        const int Units = gqlProject->GetUnits()->GetCount();
        const TqlPoolFigures Before = qlPoolFigures();
        F->Disposal()->SetSlice(std::chrono::nanoseconds(0));
        F->actNew->trigger();
        // Nothing of the old model is reachable, and nothing was freed yet.
        QCOMPARE(gqlProject->GetUnits()->GetCount(), 0);
        QCOMPARE(gqlProject->GetFileNames()->GetCount(), 0);
        QCOMPARE(gqlProject->GetMessages()->GetCount(), 0);
        QCOMPARE(gqlProject->GetMainUnit()->GetUsedUnits()->GetCount(), 0);
        QCOMPARE(F->tvProjectTree->topLevelItemCount(), 0);
        QCOMPARE(F->tvInheritance->topLevelItemCount(), 1);  // "Units", empty
        QCOMPARE(Project()->RetiredUnitCount(), Units);
        QVERIFY(F->FreeingOldModel());
        QVERIFY(F->actRun->isEnabled());
        QTRY_VERIFY(!F->FreeingOldModel());
        QCOMPARE(Project()->RetiredUnitCount(), 0);
#ifndef QUILLET_ASAN_BUILD
        // The chunks the model emptied went back to the system.
        const TqlPoolFigures After = qlPoolFigures();
        QVERIFY(After.GivenBackBytes > Before.GivenBackBytes);
        QVERIFY(After.MappedBytes - After.GivenBackBytes < Before.MappedBytes - Before.GivenBackBytes);
#else
        Q_UNUSED(Before);
#endif
    }

    void TheOldUnitsAreFreedWhileAnotherProjectStandsIn()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->actRun->trigger();
        F->Disposal()->SetSlice(std::chrono::nanoseconds(0));
        F->NewDocument("");
        Ref<TqlProject> Main(Project());
        QVERIFY(Main->RetiredUnitCount() > 0);
        // As during a refactoring's last check, whose trial project is
        // gqlProject while it analyses.
        Ref<IqlProject> Window = gqlProject;
        gqlProject = Main->CreateTrialProject();
        QTRY_VERIFY(!F->FreeingOldModel());
        QCOMPARE(Main->RetiredUnitCount(), 0);
        gqlProject = Window;
    }

    void RunRightAfterOpenFreesTheOldModelFirst()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const QString Sample = QString::fromStdString(CopySample(Folder));
        TForm F(Folder, {Sample});
        F->actRun->trigger();
        const QStringList First = Shown(F.Form);
        F->Disposal()->SetSlice(std::chrono::nanoseconds(0));
        // Open leaves the old model to the event loop; Run comes before it
        // got there.
        QVERIFY(F->OpenDocument(qlToFileName(Sample)));
        QVERIFY(F->FreeingOldModel());
        F->actRun->trigger();
        QVERIFY(!F->FreeingOldModel());
        QCOMPARE(Shown(F.Form), First);
    }

    void ClosingWhileTheOldModelIsFreedLeavesNothing()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        auto* Form = new TMainForm({QString::fromStdString(CopySample(Folder))}, QString::fromStdString(Folder.Path()));
        Form->actRun->trigger();
        Form->Disposal()->SetSlice(std::chrono::nanoseconds(0));
        Form->NewDocument("");
        QVERIFY(Form->FreeingOldModel());
        // The sanitizer build tells what was left behind or freed twice.
        Form->Shutdown();
        delete Form;
        QVERIFY(!gqlProject);
    }
};

QTEST_MAIN(TRerunTest)
#include "test_rerun.moc"
