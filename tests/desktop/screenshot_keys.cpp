// Under a real X server with a window manager, with real X input (xdotool):
// the keys of the source view and the jumps into it, as a user meets them.
//   jump-message.png, jump-report.png, jump-use.png
//                      after a double-click on a message, on a report row
//                      and on a use in the explorer: the editor has the
//                      focus and the caret's line is on its screen
//   jump-message-editor.png
//                      the editor's part after the first, twice the size
//   messages-unit.png  the message list with a narrow Unit column: the file
//                      name stays, the folders are cut
//   alt-keys.png       the source view made writable after Alt+H, Alt+Shift+H
//                      and Alt+1 (nothing typed) and AltGr+Q on a German
//                      keyboard (an "@" typed)
//   grid-copy.png      Ctrl+C in a report grid: the grid's cell on the
//                      clipboard, not the editor's selection
// into the folder given as the first argument. Fails (skips, without
// xdotool) when a key reached the wrong place.
#include "DesktopTestSupport.h"
#include "LongUnitSupport.h"
#include "ScreenshotSupport.h"
#include "desktop/frmqlMain.h"
#include "desktop/uqlReportView.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <string>

namespace {

QString Out;

void Save(const QString& Name) { SaveScreen(Out + "/" + Name); }

// The editor's part of the screen, twice the size, so the caret can be seen.
void SaveEditor(TMainForm* F, const QString& Name)
{
    const QPoint At = F->seEditor->mapToGlobal(QPoint(0, 0));
    const QPixmap Part = QGuiApplication::primaryScreen()->grabWindow(0, At.x(), At.y(), 480, F->seEditor->height());
    Part.scaled(Part.size() * 2).save(Out + "/" + Name);
    std::printf("%s\n", qPrintable(Out + "/" + Name));
}

void ClickAt(QWidget* Widget, const QPoint& At, int Clicks = 1) { XClick(Widget, At, 1, Clicks, 300); }

long Send(TMainForm* F, unsigned int Message)
{
    return F->seEditor->SendScintilla(Message);
}

// Whether the editor has the focus, Scintilla knows it (the caret shows),
// the caret is on Line and that line is on the editor's screen.
void CheckCaret(TMainForm* F, int Line, const QString& What)
{
    QTest::qWait(300);
    const long First = Send(F, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long OnScreen = Send(F, QsciScintillaBase::SCI_LINESONSCREEN);
    QWidget* Focus = QApplication::focusWidget();
    std::printf("  %s: focus %s, caret line %d, lines %ld to %ld on screen\n", qPrintable(What),
                Focus ? qPrintable(Focus->objectName()) : "none", F->EditorLine(), First + 1, First + OnScreen);
    Check(Focus == F->seEditor && Send(F, QsciScintillaBase::SCI_GETFOCUS) != 0,
          "after a double-click on a " + What + " the editor has the focus");
    Check(F->EditorLine() == Line && Line - 1 > First && Line - 1 < First + OnScreen - 1,
          "and the caret shows on its line, with the lines around it");
}

// The editor goes behind the message list, and the window and the bottom
// panel change size meanwhile.
void HideEditorAndResize(TMainForm* F, const std::string& Unit, int Step)
{
    if (Step > 1)  // the first jump loads the file
        F->ShowCode(Unit, 1, 1);
    ClickAt(F->pgcBottom->tabBar(), F->pgcBottom->tabBar()->tabRect(1).center());
    F->SetBottomPanelHeight(Step % 2 ? 330 : 150);
    F->resize(1000 + 30 * Step, 760 - 20 * Step);
    QTest::qWait(300);
}

}  // namespace

int main(int argc, char** argv)
{
    const TScreenshotProgram Program(argc, argv);
    if (const int Code = RealInputUnavailable(Program))
        return Code;
    Out = Program.Out;
    // A caret that does not blink shows in every picture where it is.
    QApplication::setCursorFlashTime(0);
    TTestFolder Folder;
    std::string Unit;
    const std::string Project = WriteLongUnitProject(Folder, Unit);
    auto* F = new TMainForm({QString::fromStdString(Project)}, QString::fromStdString(Folder.Path()));
    F->move(0, 0);
    F->resize(1000, 760);
    F->show();
    Check(QTest::qWaitForWindowExposed(F, 10000), "main window shown");
    F->activateWindow();
    Check(QTest::qWaitForWindowActive(F, 5000), "main window active");
    F->tvProjectTree->setFocus();
    XKey("ctrl+r");
    for (int I = 0; I < 200 && (F->Running() || F->tvProjectTree->topLevelItemCount() == 0); ++I)
        QTest::qWait(50);
    Check(F->tvProjectTree->topLevelItemCount() > 0, "Ctrl+R ran the analysis");

    // A double-click on a message.
    HideEditorAndResize(F, Unit, 1);
    QAbstractItemModel* Messages = F->lvMessages->model();
    int MessageRow = -1;
    for (int R = 0; R < Messages->rowCount(); ++R)
        if (Messages->index(R, 0).data().toString().contains("NoSuchThing"))
            MessageRow = R;
    Check(MessageRow >= 0, "the unknown name is among the messages");
    // Another window has the focus: the double-click activates this one.
    QWidget Other;
    Other.setWindowTitle("Other");
    Other.setGeometry(1050, 100, 200, 150);
    Other.show();
    if (QTest::qWaitForWindowExposed(&Other)) {
        ClickAt(&Other, QPoint(100, 75));
        Check(QTest::qWaitForWindowActive(&Other, 3000), "another window active");
    }
    if (MessageRow >= 0) {
        const QModelIndex Index = Messages->index(MessageRow, 0);
        F->lvMessages->scrollTo(Index);
        ClickAt(F->lvMessages->viewport(), F->lvMessages->visualRect(Index).center(), 2);
        CheckCaret(F, LongUnitMessageLine, "message");
        Save("jump-message.png");
        SaveEditor(F, "jump-message-editor.png");
    }

    // A Unit column too narrow for the unit's folder keeps its file name.
    F->pgcBottom->setCurrentWidget(F->lvMessages);
    F->lvMessages->header()->resizeSection(1, 110);
    Save("messages-unit.png");
    F->lvMessages->header()->resizeSection(1, 250);

    // A double-click on a report row.
    HideEditorAndResize(F, Unit, 2);
    F->ReportPages()->ReportMenuItemClick(gqlProject->GetReports()->FindByName("Global variables").get());
    TVTReportViewer* Viewer = F->ReportPages()->ViewerOf(F->pgcReports->currentWidget());
    TVirtualStringTreeEx* Grid = Viewer ? Viewer->Grid.data() : nullptr;
    QModelIndex Row;
    for (int R = 0; Grid && R < Grid->model()->rowCount(); ++R)
        for (int C = 0; C < Grid->model()->columnCount(); ++C)
            if (Grid->model()->index(R, C).data().toString() == "gDeepCounter")
                Row = Grid->model()->index(R, C);
    Check(Row.isValid(), "the variable is a row of the report");
    if (Row.isValid()) {
        QTest::qWait(300);  // the new tab laid out
        Grid->scrollTo(Row);
        QTest::qWait(300);
        ClickAt(Grid->viewport(), Grid->visualRect(Row).center(), 2);
        CheckCaret(F, LongUnitVariableLine, "report row");
        Save("jump-report.png");
    }

    // A double-click on a use in the explorer.
    HideEditorAndResize(F, Unit, 3);
    TqlTreeNode* Variable = FindTreeNode(F->tvProjectTree, [](TqlTreeNode* N) {
        return N->Kind == nkVariable && N->Symbol && N->Symbol->GetName() == "gDeepCounter";
    });
    TqlTreeNode* Use = nullptr;
    if (Variable) {
        F->tvProjectTree->expandItem(Variable);
        if (TqlTreeNode* Uses = Variable->ChildNode(0)) {
            F->tvProjectTree->expandItem(Uses);
            for (int I = 0; I < Uses->childCount(); ++I)
                if (Uses->ChildNode(I)->CodeLocation->GetY() == LongUnitUseLine)
                    Use = Uses->ChildNode(I);
        }
    }
    Check(Use != nullptr, "the explorer lists the use");
    if (Use) {
        F->tvProjectTree->scrollToItem(Use);
        QTest::qWait(300);
        ClickAt(F->tvProjectTree->viewport(), F->tvProjectTree->visualItemRect(Use).center(), 2);
        CheckCaret(F, LongUnitUseLine, "use");
        Save("jump-use.png");
    }

    // Alt with printable keys in the source view made writable.
    F->ShowCode(Unit, 1, 1);
    F->actReadOnly->trigger();
    Check(!F->seEditor->isReadOnly(), "the source view is writable");
    ClickAt(F->seEditor->viewport(), QPoint(60, 8));
    XKey("Home");
    const QString Before = F->seEditor->text();
    for (const char* Keys : {"alt+h", "alt+shift+h", "alt+1"}) {
        XKey(Keys);
        Check(F->seEditor->text() == Before && !F->seEditor->isModified(), QString("%1 typed nothing").arg(Keys));
    }
    // AltGr types what it stands for.
    const bool German = QProcess::execute("setxkbmap", {"de"}) == 0;
    if (German) {
        QTest::qWait(300);
        XKey("ISO_Level3_Shift+q");
        Check(F->seEditor->text() == "@" + Before, "AltGr+Q typed \"@\" on a German keyboard");
        QProcess::execute("setxkbmap", {"us"});
    } else {
        std::printf("setxkbmap failed: AltGr not tried\n");
    }
    Save("alt-keys.png");
    F->seEditor->setText(Before);
    F->seEditor->setModified(false);

    // Ctrl+C in a report grid copies the grid's cell.
    F->seEditor->setSelection(0, 0, 0, 9);
    const QString Selected = F->seEditor->selectedText();
    if (Row.isValid()) {
        Grid->scrollTo(Row);
        QTest::qWait(300);
        ClickAt(Grid->viewport(), Grid->visualRect(Row).center());
        QApplication::clipboard()->setText("before");
        XKey("ctrl+c");
        QTest::qWait(300);
        std::printf("  clipboard after Ctrl+C in the grid: \"%s\"\n", qPrintable(QApplication::clipboard()->text()));
        Check(QApplication::clipboard()->text() == "gDeepCounter", "Ctrl+C in the grid copied its cell");
        XKey("ctrl+x");
        XKey("ctrl+v");
        Check(F->seEditor->text() == Before && F->seEditor->selectedText() == Selected,
              "Ctrl+X and Ctrl+V in the grid left the source alone");
        Save("grid-copy.png");
    }
    F->seEditor->setModified(false);

    F->Shutdown();
    delete F;
    return gScreenshotFailures == 0 ? 0 : 1;
}
