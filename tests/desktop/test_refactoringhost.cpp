// The main window as refactoring host: loading the plug-ins of the system
// options, the commands and group submenus they register, the selection
// they are told, the messages and progress they report, and the rules that
// keep a running or finishing refactoring safe.
#include "DesktopTestSupport.h"
#include "Refactorings/uqlRefactoring.h"
#include "desktop/frmqlMain.h"
#include "desktop/uqlDocument.h"
#include "desktop/uqlPluginLoader.h"
#include "desktop/uqlRefactoringMenu.h"
#include "desktop/uqlTreeNode.h"
#include "model/uqlMessage.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Both the plug-in lists and the dlopen probes build their paths here. The probes then use the
// same string the loader was given for each stub module.
std::string Stub(const std::string& Name) { return std::string(QUILLET_DESKTOP_STUBS) + "/" + Name; }

// options.ql in Folder listing Entries as the refactoring packages.
void WritePluginList(const TTestFolder& Folder, const std::vector<std::string>& Entries)
{
    // Writes a section header and a Count line, then one numbered entry per element, with CRLF
    // line ends. For example, {"a.so", "b.so"} gives
    // "[Refactorings]\r\nCount=2\r\n0=a.so\r\n1=b.so\r\n". An empty string stays in the list as an
    // entry of its own, which LoadList relies on.
    std::string Text = "[Refactorings]\r\nCount=" + std::to_string(Entries.size()) + "\r\n";
    for (size_t I = 0; I < Entries.size(); ++I)
        Text += std::to_string(I) + "=" + Entries[I] + "\r\n";
    // The file lands in the same folder that THostForm hands to TMainForm as its second argument,
    // so a window built over Folder reads this list.
    Folder.Write("options.ql", Text);
}

// A main window over Folder; at the end the program's order: the window
// goes (host withdrawn, commands released), then the plug-ins finalise.
struct THostForm {
    // Args reach the window as its command line. The tests pass a copied sample project or
    // "-noplugins". The window is heap-allocated and owned here until Close.
    explicit THostForm(const TTestFolder& Folder, const QStringList& Args = {})
        : Form(new TMainForm(Args, QString::fromStdString(Folder.Path())))
    {
    }
    ~THostForm() { Close(); }
    // Close is idempotent. After the first call Form is null, so the destructor's call after an
    // explicit Close does nothing. Shutdown runs before delete, and FinalizeAll runs only once the
    // window is gone. UnregisterAndDestructors counts destructions on exactly this order.
    void Close()
    {
        if (!Form)
            return;
        Form->Shutdown();
        delete Form;
        Form = nullptr;
        qlDesktopPluginLoader().FinalizeAll();
    }
    // Copying is forbidden because two holders of one Form would both shut it down and delete it.
    THostForm(const THostForm&) = delete;
    THostForm& operator=(const THostForm&) = delete;
    // Lets tests write F->Run() or F->tvProjectTree as if F were the window itself.
    TMainForm* operator->() const { return Form; }
    // The menu pointer is dereferenced unchecked. HostLifetime shows it is null after Shutdown, so
    // this may be called only while the window is up.
    TqlRefactoringMenu& Menu() const { return *Form->RefactoringMenu(); }
    TMainForm* Form;
};

// A probe a stub exports.
template <class F>
F StubProbe(const std::string& Module, const char* Name)
{
    // RTLD_NOLOAD never maps the module. The handle is non-null only if the loader has already
    // opened that stub, so a probe tells whether a plug-in is resident.
    void* Handle = ::dlopen(Stub(Module).c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The result is null when the module is not loaded or does not export Name. Otherwise the raw
    // symbol is cast to the caller's function type F, which must match the stub's real signature.
    return Handle ? reinterpret_cast<F>(::dlsym(Handle, Name)) : nullptr;
}

// Returns the action texts in menu order, submenu entries included (for example "&Good"), so a
// whole menu layout can be compared as one list.
QStringList Captions(const QMenu* Menu)
{
    QStringList Out;
    for (QAction* A : Menu->actions())
        Out << A->text();
    return Out;
}

// Returns the refactoring names in list order, which is the order the host registered them.
std::vector<std::string> Names(const std::vector<Ref<IqlRefactoring>>& List)
{
    std::vector<std::string> Out;
    for (const Ref<IqlRefactoring>& R : List)
        Out.push_back(R->GetName());
    return Out;
}

// Returns what() of a std::exception thrown by Body, or an empty string when Body returns
// normally. The tests compare the host's exact error texts through it. Other exception types are
// not caught.
std::string ErrorText(const std::function<void()>& Body)
{
    try {
        Body();
    } catch (const std::exception& E) {
        return E.what();
    }
    return {};
}

// Counts destructions of TTestRefactoring objects across all tests. Each test that reads it resets
// it to 0 first.
int Destroyed = 0;

// A refactoring of the test's own, doing what the test says.
class TTestRefactoring : public TqlRefactoring {
public:
    // Body and Can are optional. With no Can the refactoring is always executable. With no Body,
    // Execute only counts the run.
    explicit TTestRefactoring(std::string Name, std::function<void()> Body = {},
                              std::function<bool()> Can = {})
        : FName(std::move(Name)), FBody(std::move(Body)), FCan(std::move(Can))
    {
    }
    ~TTestRefactoring() override { ++Destroyed; }
    std::string GetMenuCaption() override { return FName; }
    std::string GetName() override { return FName; }
    // Any exception thrown by Can escapes from GetCanExecute; PluginExceptions uses this to test
    // how the host treats a throwing GetCanExecute.
    bool GetCanExecute() override { return FCan ? FCan() : true; }
    void Execute() override
    {
        // Runs is counted before Body is called, so a run whose Body throws is still counted.
        ++Runs;
        if (FBody)
            FBody();
    }
    int Runs = 0;

private:
    std::string FName;
    std::function<void()> FBody;
    std::function<bool()> FCan;
};

// The current folder and PATH for one test: refactorings write below the
// current folder, and an empty PATH holds no viewer program.
class TRunFolder {
public:
    // The old folder and PATH are saved before anything changes, so the destructor can restore
    // them. An unset PATH is saved as the empty string.
    explicit TRunFolder(const TTestFolder& Folder)
        : FOldFolder(fs::current_path()), FOldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        // Creates run/nobin as an empty folder and makes run the current folder. PATH then points
        // only at nobin, so no program can be found through PATH while the test runs.
        Path = Folder.Path() + "/run";
        fs::create_directories(Path + "/nobin");
        fs::current_path(Path);
        ::setenv("PATH", (Path + "/nobin").c_str(), 1);
    }
    // Restores PATH and then the current folder, the reverse of the constructor's order.
    ~TRunFolder()
    {
        ::setenv("PATH", FOldPath.c_str(), 1);
        fs::current_path(FOldFolder);
    }
    TRunFolder(const TRunFolder&) = delete;
    TRunFolder& operator=(const TRunFolder&) = delete;
    // Every file written below Generated/.
    std::vector<std::string> Generated() const
    {
        // Collects regular files only, searching recursively. When Generated does not exist the
        // result is empty, which is how a cancelled run is recognised.
        std::vector<std::string> Out;
        if (fs::exists(Path + "/Generated"))
            for (const auto& E : fs::recursive_directory_iterator(Path + "/Generated"))
                if (E.is_regular_file())
                    Out.push_back(E.path().string());
        return Out;
    }
    std::string Path;

private:
    fs::path FOldFolder;
    std::string FOldPath;
};

// Answers the next input dialog: records what it showed, then types Answer
// and presses OK (or Cancel when Answer is empty).
struct TInputAnswer {
    // These fields are filled by the poll once it finds the dialog, and stay empty if no dialog is
    // ever answered.
    QString Caption, Prompt, Selected;
    QWidget* Parent = nullptr;
    bool Seen = false;
    // qlInputQuery blocks inside a modal dialog, so the answer has to come from a timer that runs
    // within that dialog's event loop. Arm must therefore be called before the query. The poll
    // acts only once the dialog's line edit has text selected, so the query must offer a non-empty
    // starting value.
    void Arm(const QString& Answer)
    {
        QTimer* Poll = new QTimer;
        QObject::connect(Poll, &QTimer::timeout, [this, Poll, Answer] {
            auto* Dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            auto* Edit = Dialog ? Dialog->findChild<QLineEdit*>() : nullptr;
            if (!Edit || !Edit->hasSelectedText())
                return;
            // Each Arm answers exactly one dialog. The timer has no parent, so deleteLater is what
            // frees it.
            Poll->stop();
            Poll->deleteLater();
            Seen = true;
            Parent = Dialog->parentWidget();
            Caption = Dialog->windowTitle();
            Prompt = Dialog->labelText();
            Selected = Edit->selectedText();
            // An empty Answer rejects the dialog, which is the same as pressing Cancel.
            if (Answer.isEmpty()) {
                Dialog->reject();
                return;
            }
            // The starting text is selected, so typing replaces it. For example, a preselected
            // "TStockItem" followed by "TWareItem" leaves "TWareItem", and Return then accepts the
            // dialog.
            QTest::keyClicks(Edit, Answer);
            QTest::keyClick(Edit, Qt::Key_Return);
        });
        Poll->start(20);
    }
};

}  // namespace

// QTEST_MAIN runs each private slot as one test function, in declaration order.
class TRefactoringHostTest : public QObject {
    Q_OBJECT
private slots:
    // A refactoring's question comes over the window that asks it: over a
    // plug-in's own modal window (the node viewer's Generate...), not over
    // the main window, which would come in front of that window.
    void InputBoxOverTheWindowThatAsks()
    {
        // The tests read Prompts.Texts as the list of boxes shown during the test.
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        THostForm F(Folder);
        QVERIFY(ShowStarted(F.Form));
        TInputAnswer Plain;
        // The poll types "a" over the preselected "x". With no other modal window open, the
        // dialog's parent should be the main window.
        Plain.Arm("a");
        std::string Value = "x";
        QVERIFY(qlInputQuery("Rename", "New name:", Value));
        QCOMPARE(Plain.Parent, static_cast<QWidget*>(F.Form));
        QDialog Viewer(F.Form);
        TInputAnswer Nested;
        bool Answered = false;
        // The single shot takes Viewer as its context and runs inside Viewer.exec(), so the query
        // is asked while Viewer is the active modal window. Viewer.accept() then ends exec.
        QTimer::singleShot(0, &Viewer, [&] {
            Nested.Arm("b");
            std::string File = "tree.pas";
            Answered = qlInputQuery("Generate", "File name:", File);
            Viewer.accept();
        });
        Viewer.exec();
        QVERIFY(Answered);
        QCOMPARE(Nested.Parent, static_cast<QWidget*>(&Viewer));
    }

    void HostLifetime()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        THostForm F(Folder);
        // Shutdown both withdraws the global host and drops the menu. The destructor's Close later
        // calls Shutdown a second time on the same window.
        QVERIFY(gqlRefactoringHost);
        F->Shutdown();
        QVERIFY(!gqlRefactoringHost);
        QVERIFY(!F->RefactoringMenu());
    }

    // Each bad entry is one box naming it; the empty one is skipped; the
    // good ones load whatever failed before them.
    void LoadList()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // Ten entries are not empty. Only qlStubGood and qlStubTwo load, so eight boxes are
        // expected, in list order. The text of each box contains the matching Expected fragment.
        const std::string NotElf = Folder.Write("NotElf.so", "just text\n");
        const std::string Fifo = Folder.Path() + "/Fifo.so";
        // mkfifo returns 0 on success. The resulting named pipe gives the loader a path that
        // exists but is not a regular file.
        QCOMPARE(::mkfifo(Fifo.c_str(), 0600), 0);
        WritePluginList(Folder, {"", "/no/such/Missing.so", NotElf, Fifo, "C:\\Plugins\\Windows.bpl", QUILLET_BASE_LIBRARY,
                                 Stub("qlStubThrowing.so"), Stub("qlStubWrongAbi.so"), Stub("qlStubNoEntry.so"),
                                 Stub("qlStubGood.so"), Stub("qlStubTwo")});
        THostForm F(Folder);
        // The boxes collected during construction are shown only after ShowStarted.
        QVERIFY(Prompts.Texts.isEmpty());  // not before the window is up
        QVERIFY(ShowStarted(F.Form));
        const QStringList Expected = {"Missing.so", "NotElf.so", "Fifo.so: it is a FIFO", "Windows.so", "libQuilletBase.so",
                                      "could not start", "qlStubWrongAbi.so", "qlStubNoEntry.so"};
        QCOMPARE(Prompts.Texts.size(), Expected.size());
        for (int I = 0; I < Expected.size(); ++I)
            QVERIFY2(Prompts.Texts[I].contains(Expected[I]), qPrintable(Prompts.Texts[I]));
        // The two loaded modules are Good and Two. The throwing stub is not counted, even though
        // its group survives.
        QCOMPARE(qlDesktopPluginLoader().Loaded().size(), size_t(2));
        // The throwing stub's first registration went again; its groups
        // stay, as a plug-in's groups do.
        QCOMPARE(Names(F.Menu().Refactorings()),
                 (std::vector<std::string>{"Good.First", "Good.Second", "Good.Third", "Good.Top", "Two.A",
                                           "Two.B", "Two.C"}));
        // The Throwing group menu still exists but holds no "Throwing." command.
        QVERIFY(F.Menu().GroupMenu("Throwing"));
        QVERIFY(Captions(F.Menu().GroupMenu("Throwing")).filter("Throwing.").isEmpty());
    }

    // Groups nest under their parents, commands follow in registration
    // order, and the two-file stub registers as it declares.
    void RegistrationAndNesting()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        WritePluginList(Folder, {Stub("qlStubGood.so"), Stub("qlStubTwo.so")});
        THostForm F(Folder);
        QVERIFY(Prompts.Texts.isEmpty());
        // Group lookup ignores case: "GOODRENAME" and "gooddeep" both find the groups.
        QMenu* Good = F.Menu().GroupMenu("Good");
        QMenu* Rename = F.Menu().GroupMenu("GOODRENAME");
        QMenu* Deep = F.Menu().GroupMenu("gooddeep");
        QVERIFY(Good && Rename && Deep);
        // A group menu's object name is the group name followed by "MenuItem".
        QCOMPARE(Good->objectName(), QString("GoodMenuItem"));
        // Group submenus get a "&" accelerator. Good's commands show "..." while Two's do not.
        // Entries appear in registration order, with groups and commands interleaved.
        QCOMPARE(Captions(F->ProjectPopupMenu), (QStringList{"&Good", "Good.Top...", "&Two"}));
        QCOMPARE(Captions(Good), (QStringList{"Rename", "Good.First..."}));
        QCOMPARE(Captions(Rename), (QStringList{"Deep", "Good.Second..."}));
        QCOMPARE(Captions(Deep), (QStringList{"Good.Third..."}));
        QCOMPARE(Captions(F.Menu().GroupMenu("Two")), (QStringList{"Two.A", "Two.B", "Two.C"}));
        // Good.Second needs a selected unit; nothing is selected.
        emit F->ProjectPopupMenu->aboutToShow();
        QVERIFY(F.Menu().CommandAction(F.Menu().Refactorings()[0])->isEnabled());
        QVERIFY(!F.Menu().CommandAction(F.Menu().Refactorings()[1])->isEnabled());
    }

    void GroupFaults()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        WritePluginList(Folder, {Stub("qlStubGood.so")});
        THostForm F(Folder);
        IqlRefactoringHost& Host = *gqlRefactoringHost;
        // A name that differs only in case counts as a duplicate. The existing group keeps its
        // contents.
        QCOMPARE(ErrorText([&] { Host.AddGroup("goodrename", "Again", ""); }),
                 std::string("Group, goodrename, already added"));
        QCOMPARE(Captions(F.Menu().GroupMenu("GoodRename")), (QStringList{"Deep", "Good.Second..."}));
        // A missing parent group fails before anything is created.
        QCOMPARE(ErrorText([&] { Host.AddGroup("Child", "Child", "Nope"); }), std::string("Group, Nope, not found"));
        QVERIFY(!F.Menu().GroupMenu("Child"));
        // A refactoring into a missing group is not registered at all.
        Ref<IqlRefactoring> Lost = MakeRef<TTestRefactoring>("Lost");
        QCOMPARE(ErrorText([&] { Host.RegisterRefactoring(Lost, "Nope"); }), std::string("Group, Nope, not found"));
        // The size is still four, meaning only the stub's refactorings are registered.
        QCOMPARE(F.Menu().Refactorings().size(), size_t(4));
        QVERIFY(!F.Menu().CommandAction(Lost));
        // RemoveGroup takes the group with everything under it.
        Host.RemoveGroup("GoodRename");
        QVERIFY(!F.Menu().GroupMenu("GoodRename"));
        QVERIFY(!F.Menu().GroupMenu("GoodDeep"));
        QCOMPARE(Captions(F.Menu().GroupMenu("Good")), (QStringList{"Good.First..."}));
        // A second removal of the same group throws, as does unregistering something that was
        // never registered.
        QCOMPARE(ErrorText([&] { Host.RemoveGroup("GoodRename"); }), std::string("Group, GoodRename, not found"));
        QCOMPARE(ErrorText([&] { Host.UnregisterRefactoring(Lost); }), std::string("Refactoring not registered."));
    }

    // Commands hold their own refactoring: unregistering one leaves the
    // others running theirs, and its command goes.
    void UnregisterAndDestructors()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        WritePluginList(Folder, {Stub("qlStubGood.so")});
        Destroyed = 0;
        // The stub stays mapped from earlier tests: count from here.
        auto Probe = StubProbe<int (*)()>("qlStubGood.so", "qlStubDestroyed");
        const int StubBefore = Probe ? Probe() : 0;
        {
            THostForm F(Folder);
            QVERIFY(StubProbe<int (*)()>("qlStubGood.so", "qlStubDestroyed"));
            IqlRefactoringHost& Host = *gqlRefactoringHost;
            // The raw pointers are kept so Runs can be read after the Refs take ownership.
            auto* A = new TTestRefactoring("A");
            auto* B = new TTestRefactoring("B");
            auto* C = new TTestRefactoring("C");
            Ref<IqlRefactoring> RA(A), RB(B), RC(C);
            // An empty group name places the commands at the top of the project popup.
            for (const Ref<IqlRefactoring>& R : {RA, RB, RC})
                Host.RegisterRefactoring(R, "");
            // CommandB is taken before A is unregistered, so the test checks that B's own command
            // still runs B and nothing else.
            QAction* CommandB = F.Menu().CommandAction(RB);
            Host.UnregisterRefactoring(RA);
            QVERIFY(!F.Menu().CommandAction(RA));
            QVERIFY(!Captions(F->ProjectPopupMenu).contains("A"));
            CommandB->trigger();
            QCOMPARE(A->Runs, 0);
            QCOMPARE(B->Runs, 1);
            QCOMPARE(C->Runs, 0);
            // After unregistering, the window no longer holds A, so dropping RA destroys it. B and
            // C stay alive until Close releases the window's references, which takes the count
            // from 1 to 3.
            RA = nullptr;
            QCOMPARE(Destroyed, 1);
            RB = nullptr;
            RC = nullptr;
            QCOMPARE(Destroyed, 1);  // the window still holds them
            F.Close();
            QCOMPARE(Destroyed, 3);
        }
        // Each of the stub's four refactorings went exactly once.
        QCOMPARE(StubProbe<int (*)()>("qlStubGood.so", "qlStubDestroyed")() - StubBefore, 4);
        QVERIFY(qlDesktopPluginLoader().Loaded().empty());
    }

    // A refactoring that unregisters itself while it runs: its command
    // goes, the object lives until the command has returned.
    void UnregisterWhileRunning()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        THostForm F(Folder);
        Destroyed = 0;
        // Self is declared before the lambda so the lambda captures it by reference and can
        // unregister the very object that is running.
        Ref<IqlRefactoring> Self;
        Self = MakeRef<TTestRefactoring>("Self", [&] {
            // Even after the host and the test have both let go, nothing is destroyed yet. The
            // running command keeps the object alive until Execute returns.
            gqlRefactoringHost->UnregisterRefactoring(Self);
            Self = nullptr;
            QCOMPARE(Destroyed, 0);
        });
        gqlRefactoringHost->RegisterRefactoring(Self, "");
        // The QPointer becomes null when the QAction is deleted, so !Command shows the command was
        // removed once trigger returned.
        QPointer<QAction> Command = F.Menu().CommandAction(Self);
        Command->trigger();
        QVERIFY(!Command);
        QCOMPARE(Destroyed, 1);
        QVERIFY(F.Menu().Refactorings().empty());
        QVERIFY(Prompts.Texts.isEmpty());
        QVERIFY(!F->Running());
    }

    void NoPlugins()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // With -noplugins the list is ignored entirely: no stub loads, the missing entry raises no
        // box, and no document file is set.
        WritePluginList(Folder, {Stub("qlStubOther.so"), "/no/such/Missing.so"});
        THostForm F(Folder, {"-noplugins"});
        QVERIFY(F.Menu().Refactorings().empty());
        QVERIFY(qlDesktopPluginLoader().Loaded().empty());
        QVERIFY(Prompts.Texts.isEmpty());
        QVERIFY(F->Document().GetFileName().empty());
    }

    void SameHubs()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        WritePluginList(Folder, {Stub("qlStubGood.so")});
        THostForm F(Folder);
        // The stub reports the addresses of the globals it sees. Equality with this program's own
        // addresses shows that the plug-in and the host share one set of globals.
        auto Hubs = StubProbe<void (*)(const void**, const void**, const void**)>("qlStubGood.so", "qlStubHubs");
        QVERIFY(Hubs);
        const void* Project = nullptr;
        const void* Host = nullptr;
        const void* Options = nullptr;
        Hubs(&Project, &Host, &Options);
        QCOMPARE(Project, static_cast<const void*>(&gqlProject));
        QCOMPARE(Host, static_cast<const void*>(&gqlRefactoringHost));
        QCOMPARE(Options, static_cast<const void*>(&gqlQuilletOptions));
    }

    // Over the analysed sample: the project tree's node, or nil for none
    // and for groups, whatever the inheritance tree shows.
    void SelectedSymbolAndUnit()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // CopySample copies the sample project into Folder. Passing it as an argument makes the
        // window open it, and Run then analyses it.
        THostForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->Run();
        QVERIFY(F->tvProjectTree->topLevelItemCount() > 0);
        IqlRefactoringHost& Host = *gqlRefactoringHost;
        QVERIFY(!Host.GetSelectedSymbol());
        QVERIFY(!Host.GetSelectedUnit());
        // Real nodes, every level down to three.
        int Checked = 0;
        // Walks levels 0 to 3. Each node is expanded before its children are counted.
        std::function<void(QTreeWidgetItem*, int)> Walk = [&](QTreeWidgetItem* Item, int Depth) {
            auto* Node = static_cast<TqlTreeNode*>(Item);
            F->tvProjectTree->setCurrentItem(Node);
            const bool Group = qlIsGroupNodeKind(Node->Kind);
            // Group kinds must give null for both symbol and unit. Any other kind gives the node's
            // own Symbol and Unit.
            QCOMPARE(Host.GetSelectedSymbol(), Group ? nullptr : Node->Symbol);
            QCOMPARE(Host.GetSelectedUnit(), Group ? nullptr : Node->Unit);
            ++Checked;
            if (Depth == 3)
                return;
            ExpandTreeNode(Node, true);
            for (int I = 0; I < Node->childCount(); ++I)
                Walk(Node->child(I), Depth + 1);
        };
        for (int I = 0; I < F->tvProjectTree->topLevelItemCount(); ++I)
            Walk(F->tvProjectTree->topLevelItem(I), 0);
        QVERIFY(Checked > 20);
        // Every kind, on a node made for it.
        auto* Unit = static_cast<TqlTreeNode*>(F->tvProjectTree->topLevelItem(0));
        // These are the kinds for which the host must report no selection.
        const std::set<int> Groups = {1, 2, 3, 5, 7, 9, 11, 13, 16, 18, 24, 26, 28};
        // Each fresh node carries the first unit as both its Unit and its Symbol. A non-group kind
        // must therefore report that unit both ways, and a failure prints the kind.
        for (int Kind = nkUnit; Kind <= nkArray; ++Kind) {
            auto* Node = new TqlTreeNode(F->tvProjectTree);
            Node->Unit = Unit->Unit;
            Node->Symbol = Unit->Unit;
            SetNodeKind(Node, static_cast<uint8_t>(Kind));
            F->tvProjectTree->setCurrentItem(Node);
            const bool Group = Groups.count(Kind) > 0;
            QVERIFY2(Host.GetSelectedUnit() == (Group ? nullptr : Unit->Unit), qPrintable(QString::number(Kind)));
            QVERIFY(Host.GetSelectedSymbol() == (Group ? nullptr : static_cast<TqlSymbol*>(Unit->Unit)));
        }
        // No selection in the project tree; one in the inheritance tree.
        F->tvProjectTree->clearSelection();
        if (F->tvInheritance->topLevelItemCount() > 0)
            F->tvInheritance->setCurrentItem(F->tvInheritance->topLevelItem(0));
        QVERIFY(!Host.GetSelectedSymbol());
        QVERIFY(!Host.GetSelectedUnit());
    }

    // The message goes after the analysis messages, into the list only,
    // and a double-click shows its place.
    void AddMessageAndProgress()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        THostForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->Run();
        QAbstractItemModel* Model = F->lvMessages->model();
        // Before the refactoring speaks, the list shows exactly the project's analysis messages.
        const int Before = Model->rowCount();
        const int ProjectMessages = gqlProject->GetMessages()->GetCount();
        QCOMPARE(Before, ProjectMessages);
        TqlUnit* Unit = static_cast<TqlTreeNode*>(F->tvProjectTree->topLevelItem(0))->Unit;
        // A place in the source: the first symbol declared past column 1.
        TqlSymbol* At = nullptr;
        // Stops at the first non-group symbol with X greater than 1 within three levels. At being
        // set ends the rest of the search.
        std::function<void(TqlTreeNode*, int)> Find = [&](TqlTreeNode* Node, int Depth) {
            if (At || Depth > 3)
                return;
            if (!qlIsGroupNodeKind(Node->Kind) && Node->Symbol && Node->Symbol->GetX() > 1)
                At = Node->Symbol;
            ExpandTreeNode(Node, true);
            for (int I = 0; I < Node->childCount(); ++I)
                Find(Node->ChildNode(I), Depth + 1);
        };
        for (int I = 0; I < F->tvProjectTree->topLevelItemCount(); ++I)
            Find(static_cast<TqlTreeNode*>(F->tvProjectTree->topLevelItem(I)), 0);
        QVERIFY(At);
        Ref<IqlRefactoring> R = MakeRef<TTestRefactoring>("Stub");
        // The row count grows by one while the project's own message count stays the same. The row
        // reads the refactoring's name, then ": ", then the text. Column 2 holds "X,Y", and column
        // 3 reads "False".
        gqlRefactoringHost->AddMessage(R, Ref<IqlMessage>(new TqlMessage("hello", At->GetFileIndex(), At->GetX(), At->GetY(), true)));
        QCOMPARE(Model->rowCount(), Before + 1);
        QCOMPARE(gqlProject->GetMessages()->GetCount(), ProjectMessages);
        const QModelIndex Row = Model->index(Before, 0);
        QCOMPARE(Row.data().toString(), QString("Stub: hello"));
        QCOMPARE(Model->index(Before, 2).data().toString(), QString("%1,%2").arg(At->GetX()).arg(At->GetY()));
        QCOMPARE(Model->index(Before, 3).data().toString(), QString("False"));
        // The double-click opens the editor at the message's file, with Y as the line and X as the
        // column.
        emit F->lvMessages->doubleClicked(Row);
        QCOMPARE(F->EditorFileName(), At->GetFileName());
        QCOMPARE(F->EditorLine(), At->GetY());
        QCOMPARE(F->EditorColumn(), At->GetX());

        // The status bar names the unit just finished, 300 ms rule and all.
        F->SetProgressInterval(std::chrono::steady_clock::duration::zero());
        gqlRefactoringHost->UnitRefactored(Unit);
        QVERIFY2(F->StatusText(4).startsWith(QString::fromStdString(Unit->GetFullFileName())),
                 qPrintable(F->StatusText(4)));
        F->SetProgressInterval(std::chrono::hours(1));
        gqlRefactoringHost->UnitRefactored(nullptr);
        QVERIFY(F->StatusText(4).startsWith(QString::fromStdString(Unit->GetFullFileName())));
    }

    // While Execute runs (and pumps events through UnitRefactored) the
    // busy rule holds; a close waits for the end.
    void BusyDuringExecute()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        const std::string Project = CopySample(Folder);
        THostForm F(Folder, {QString::fromStdString(Project)});
        F->show();
        // A zero interval makes UnitRefactored reach its event processing. The single shot posted
        // in Execute therefore runs while the refactoring is still running.
        F->SetProgressInterval(std::chrono::steady_clock::duration::zero());
        QStringList Enabled;
        Ref<IqlRefactoring> Other = MakeRef<TTestRefactoring>("Other");
        Ref<IqlRefactoring> Busy = MakeRef<TTestRefactoring>("Busy", [&] {
            QTimer::singleShot(0, F.Form, [&] {
                // The list includes the command of a different refactoring. While one refactoring
                // runs, no command and none of these window actions may be enabled.
                for (QAction* A : {F->actNew, F->actOpen, F->actRun, F->SystemOptionsAction, F->actOptions,
                                   F->actCloseAllReports, F.Menu().CommandAction(Other)})
                    if (A->isEnabled())
                        Enabled << A->text();
                // New is disabled here, so triggering it does nothing; the unchanged document file
                // name checks this. The close request is held until Execute returns.
                F->actNew->trigger();
                F.Form->close();
            });
            gqlRefactoringHost->UnitRefactored(nullptr);
            QVERIFY(F->isVisible());
        });
        gqlRefactoringHost->RegisterRefactoring(Busy, "");
        gqlRefactoringHost->RegisterRefactoring(Other, "");
        F.Menu().CommandAction(Busy)->trigger();
        QVERIFY2(Enabled.isEmpty(), qPrintable(Enabled.join(", ")));
        QCOMPARE(static_cast<TTestRefactoring*>(Busy.get())->Runs, 1);
        QCOMPARE(F->Document().GetFileName(), Project);
        QVERIFY(!F->Running());
        // QTRY_VERIFY keeps processing events until the deferred close has hidden the window.
        QTRY_VERIFY(!F->isVisible());
        QVERIFY(Prompts.Texts.isEmpty());
    }

    // Rename through the window: the real input dialog asks for the name,
    // the output lands under Generated/, and without a viewer the message
    // list says where, with no error box.
    void RenameThroughTheWindow()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        // TRunFolder is created before the window, so the plug-in writes below run and finds no
        // viewer on PATH.
        TRunFolder Run(Folder);
        // Loads the real SymbolRenamer plug-in from the plug-in folder.
        WritePluginList(Folder, {std::string(QUILLET_PLUGIN_FOLDER) + "/SymbolRenamer.so"});
        THostForm F(Folder, {QString::fromStdString(CopySample(Folder))});
        F->Run();
        QAction* Rename = nullptr;
        // The command is found by its caption among the popup's actions.
        for (QAction* A : F->ProjectPopupMenu->actions())
            if (A->text() == "Rename...")
                Rename = A;
        QVERIFY(Rename);
        TqlTreeNode* Node = FindTreeNode(F->tvProjectTree, [](TqlTreeNode* N) {
            return N->Kind == nkClass && N->Symbol && N->Symbol->GetName() == "TStockItem";
        });
        QVERIFY(Node);
        F->tvProjectTree->setCurrentItem(Node);
        // UpdateActions after changing the selection lets the command recheck whether it can run.
        F->UpdateActions();
        QVERIFY(Rename->isEnabled());

        // Cancel writes nothing and says nothing.
        TInputAnswer Cancelled;
        // Cancelling must leave Generated absent or empty.
        Cancelled.Arm("");
        Rename->trigger();
        QVERIFY(Cancelled.Seen);
        QVERIFY(Run.Generated().empty());

        TInputAnswer Answer;
        Answer.Arm("TWareItem");
        // The row count taken before the run locates the single new row.
        const int Rows = F->lvMessages->model()->rowCount();
        Rename->trigger();
        QVERIFY(Answer.Seen);
        // The caption and the prompt are both "Rename", and the preselected text is the class's
        // current name.
        QCOMPARE(Answer.Caption, QString("Rename"));
        QCOMPARE(Answer.Prompt, QString("Rename"));
        QCOMPARE(Answer.Selected, QString("TStockItem"));
        const std::vector<std::string> Written = Run.Generated();
        QVERIFY(!Written.empty());
        bool Renamed = false;
        // At least one written file must contain the renamed class declaration.
        for (const std::string& Name : Written)
            Renamed = Renamed || ReadFile(Name).find("TWareItem = class") != std::string::npos;
        QVERIFY(Renamed);
        QVERIFY2(Prompts.Texts.isEmpty(), qPrintable(Prompts.Texts.join("\n")));
        QAbstractItemModel* Model = F->lvMessages->model();
        QCOMPARE(Model->rowCount(), Rows + 1);
        const QString Last = Model->index(Rows, 0).data().toString();
        // Both spellings of the folder are accepted, with and without "/./" before Generated.
        QVERIFY2(Last.startsWith("The refactored files are in " + QString::fromStdString(Run.Path) + "/./Generated/") ||
                     Last.startsWith("The refactored files are in " + QString::fromStdString(Run.Path) + "/Generated/"),
                 qPrintable(Last));
        // The bottom page control switches to the message list.
        QCOMPARE(F->pgcBottom->currentWidget(), F->lvMessages);
    }

    // A run that wrote nothing says so, without an error box.
    void NothingWrittenSaysSo()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        TRunFolder Run(Folder);
        THostForm F(Folder);
        // TViewOnly writes nothing and only asks to view the base folder. The host then ends the
        // message list with "Nothing was changed." instead of showing a box.
        struct TViewOnly : TTestRefactoring {
            TViewOnly() : TTestRefactoring("ViewOnly") {}
            void Execute() override { ViewRefactoring(GetBaseFolderName()); }
        };
        Ref<IqlRefactoring> R = MakeRef<TViewOnly>();
        gqlRefactoringHost->RegisterRefactoring(R, "");
        F.Menu().CommandAction(R)->trigger();
        QVERIFY2(Prompts.Texts.isEmpty(), qPrintable(Prompts.Texts.join("\n")));
        QAbstractItemModel* Model = F->lvMessages->model();
        const QString Last = Model->index(Model->rowCount() - 1, 0).data().toString();
        QVERIFY2(Last.endsWith("Nothing was changed."), qPrintable(Last));
    }

    // Exceptions: Execute's in one box, GetCanExecute's as a disabled
    // command.
    void PluginExceptions()
    {
        TTestFolder Folder;
        TScriptedPrompts Prompts;
        THostForm F(Folder);
        // The host catches the exception from Execute and shows its what() in exactly one box.
        // Afterwards nothing is running and New is enabled again.
        Ref<IqlRefactoring> Throws =
            MakeRef<TTestRefactoring>("Throws", [] { throw std::runtime_error("Refactoring broke."); });
        bool CanThrow = false;
        // Can throws only while CanThrow is set. Both aboutToShow and UpdateActions turn a
        // throwing GetCanExecute into a disabled command, and the command is enabled again once
        // Can stops throwing.
        Ref<IqlRefactoring> Unsure = MakeRef<TTestRefactoring>("Unsure", [] {}, [&]() -> bool {
            if (CanThrow)
                throw std::runtime_error("no idea");
            return true;
        });
        gqlRefactoringHost->RegisterRefactoring(Throws, "");
        gqlRefactoringHost->RegisterRefactoring(Unsure, "");
        F.Menu().CommandAction(Throws)->trigger();
        QCOMPARE(Prompts.Texts, QStringList{"Refactoring broke."});
        QVERIFY(!F->Running());
        QVERIFY(F->actNew->isEnabled());
        F->UpdateActions();
        QVERIFY(F.Menu().CommandAction(Unsure)->isEnabled());
        CanThrow = true;
        emit F->ProjectPopupMenu->aboutToShow();
        QVERIFY(!F.Menu().CommandAction(Unsure)->isEnabled());
        CanThrow = false;
        F->UpdateActions();
        QVERIFY(F.Menu().CommandAction(Unsure)->isEnabled());
        CanThrow = true;
        F->UpdateActions();
        QVERIFY(!F.Menu().CommandAction(Unsure)->isEnabled());
    }
};

// QTEST_MAIN builds the application and runs every slot. The moc include is needed because
// TRefactoringHostTest declares Q_OBJECT inside a .cpp file.
QTEST_MAIN(TRefactoringHostTest)
#include "test_refactoringhost.moc"
