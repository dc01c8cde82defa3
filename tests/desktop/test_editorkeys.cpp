// The keys of the source view and of the lists beside it, sent as key events
// through the application as a keyboard would: Alt with a printable key
// types nothing into a source, the clipboard keys act where the focus is,
// and a jump from a message, a report row or a use leaves the caret in the
// editor, in sight. Also the message list's Unit column, cut from the left.
#include "DesktopTestSupport.h"
#include "LongUnitSupport.h"
#include "desktop/frmqlMain.h"
#include "desktop/uqlReportView.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace {

// The main window over Main.dpr and Long.pas in a scratch folder, analysed,
// shown and active; prompts answered by script.
struct TLongProject {
    TLongProject() : Form(Folder, {QString::fromStdString(WriteLongUnitProject(Folder, Unit))})
    {
        Form->resize(900, 700);
        Shown = Form.Show();
        Form->activateWindow();
        Active = QTest::qWaitForWindowActive(Form.Form);
        Form->Run();
    }
    TTestFolder Folder;
    TScriptedPrompts Prompts;
    std::string Unit;
    TForm Form;
    bool Shown = false;
    bool Active = false;
};

long Send(TMainForm* F, unsigned int Message, unsigned long W = 0, long L = 0)
{
    return F->seEditor->SendScintilla(Message, W, L);
}

// Whether the caret's line lies on the editor's screen with a line of the
// text above and below it in sight.
bool CaretInSight(TMainForm* F)
{
    const long Line = F->EditorLine() - 1;
    const long First = Send(F, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long OnScreen = Send(F, QsciScintillaBase::SCI_LINESONSCREEN);
    return OnScreen > 2 && Line > First && Line < First + OnScreen - 1;
}

// Runs a report as its Reports menu item does and answers its grid.
TVirtualStringTreeEx* ReportGrid(TMainForm* F, const char* Name)
{
    F->ReportPages()->ReportMenuItemClick(gqlProject->GetReports()->FindByName(Name).get());
    TVTReportViewer* Viewer = F->ReportPages()->ViewerOf(F->pgcReports->currentWidget());
    return Viewer ? Viewer->Grid.data() : nullptr;
}

// Double-clicks the row's first cell as a mouse would.
void DoubleClickRow(QAbstractItemView* View, const QModelIndex& Index)
{
    View->scrollTo(Index);
    const QPoint At = View->visualRect(Index).center();
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, At);
    QCoreApplication::processEvents();
}

// Records the options the Unit column of the message list is painted with.
class TRecordingStyle : public QProxyStyle {
public:
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        if (Element == CE_ItemViewItem)
            if (const auto* Item = qstyleoption_cast<const QStyleOptionViewItem*>(Option))
                if (Item->index.column() == 1 && !Item->text.isEmpty())
                    Modes.push_back(Item->textElideMode);
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }
    mutable std::vector<Qt::TextElideMode> Modes;
};

}  // namespace

class TEditorKeysTest : public QObject {
    Q_OBJECT
    // Each test's window, made afresh.
    std::unique_ptr<TLongProject> P;

private slots:
    void init()
    {
        P = std::make_unique<TLongProject>();
        QVERIFY(P->Shown && P->Active);
    }
    void cleanup()
    {
        QVERIFY(P->Prompts.Texts.isEmpty());
        P.reset();
    }

    void AltWithAPrintableKeyTypesNothing()
    {
        TMainForm* F = P->Form.Form;
        F->ShowCode(P->Unit, 1, 1);
        F->actReadOnly->trigger();  // made writable
        QVERIFY(!F->seEditor->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(F->seEditor));
        const QString Before = F->seEditor->text();
        struct TRow {
            const char* What;
            Qt::Key Key;
            const char* Text;
            Qt::KeyboardModifiers Modifiers;
            const char* Typed;  // what reaches the text, nothing when null
        } const Rows[] = {
            {"Alt+H", Qt::Key_H, "h", Qt::AltModifier, nullptr},
            {"Alt+Shift+H", Qt::Key_H, "H", Qt::AltModifier | Qt::ShiftModifier, nullptr},
            {"Alt+1", Qt::Key_1, "1", Qt::AltModifier, nullptr},
            {"Alt+space", Qt::Key_Space, " ", Qt::AltModifier, nullptr},
            {"AltGr+E (X11)", Qt::Key_E, "\u20ac", Qt::GroupSwitchModifier, "\u20ac"},
            {"AltGr+Q (Ctrl+Alt)", Qt::Key_Q, "@", Qt::ControlModifier | Qt::AltModifier, "@"},
            {"H", Qt::Key_H, "h", Qt::NoModifier, "h"},
        };
        for (const TRow& Row : Rows) {
            F->seEditor->setText(Before);
            F->seEditor->setModified(false);
            F->seEditor->setCursorPosition(0, 0);
            QTest::sendKeyEvent(QTest::Click, F->seEditor, Row.Key, QString::fromUtf8(Row.Text), Row.Modifiers);
            const QString Expected = Row.Typed ? QString::fromUtf8(Row.Typed) + Before : Before;
            QVERIFY2(F->seEditor->text() == Expected, Row.What);
            QVERIFY2(F->seEditor->isModified() == (Row.Typed != nullptr), Row.What);
        }
        // A menu's Alt key still opens its menu, and types nothing.
        F->seEditor->setText(Before);
        F->seEditor->setModified(false);
        QTest::keyClick(F->seEditor, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(F->mnuFile->isVisible());
        F->mnuFile->close();
        QCOMPARE(F->seEditor->text(), Before);
        QVERIFY(!F->seEditor->isModified());
    }

    void ClipboardKeysActWhereTheFocusIs()
    {
        TMainForm* F = P->Form.Form;
        F->ShowCode(P->Unit, 1, 1);
        F->actReadOnly->trigger();  // made writable: a stray cut would cost text
        const QString Text = F->seEditor->text();
        F->seEditor->setSelection(0, 0, 0, 9);  // "unit Long"
        QCOMPARE(F->seEditor->selectedText(), QString("unit Long"));
        QClipboard* Clipboard = QApplication::clipboard();

        // A report grid: its own cell.
        TVirtualStringTreeEx* Grid = ReportGrid(F, "Global variables");
        QVERIFY(Grid && Grid->model()->rowCount() > 0);
        Grid->setFocus();
        Grid->setCurrentIndex(Grid->model()->index(0, 0));
        const QString Cell = Grid->model()->index(0, 0).data().toString();
        QVERIFY(!Cell.isEmpty() && Cell != "unit Long");
        struct TView {
            const char* What;
            QAbstractItemView* View;
            QModelIndex Index;
        };
        F->pgcBottom->setCurrentWidget(F->lvMessages);
        QVERIFY(F->lvMessages->model()->rowCount() > 0);
        F->pgcExplorer->setCurrentWidget(F->tvProjectTree);
        const TView Views[] = {
            {"report grid", Grid, Grid->model()->index(0, 0)},
            {"message list", F->lvMessages, F->lvMessages->model()->index(0, 0)},
            {"explorer", F->tvProjectTree, F->tvProjectTree->model()->index(0, 0)},
        };
        for (const TView& V : Views) {
            V.View->setFocus();
            V.View->setCurrentIndex(V.Index);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(V.View));
            Clipboard->setText("before");
            QTest::keyClick(V.View, Qt::Key_C, Qt::ControlModifier);
            QVERIFY2(Clipboard->text() == V.Index.data().toString(), V.What);
            // Cut, paste and delete keys there leave the source alone.
            for (Qt::Key Key : {Qt::Key_X, Qt::Key_V, Qt::Key_Delete})
                QTest::keyClick(V.View, Key, Qt::ControlModifier);
            QVERIFY2(F->seEditor->text() == Text, V.What);
            QVERIFY2(F->seEditor->selectedText() == "unit Long", V.What);
        }
        // The Edit menu's commands still act on the editor from anywhere.
        Clipboard->setText("before");
        F->actCopy->trigger();
        QCOMPARE(Clipboard->text(), QString("unit Long"));
        // In the editor the keys are the editor's.
        F->pgcBottom->setCurrentWidget(F->seEditor);
        F->seEditor->setFocus();
        Clipboard->setText("before");
        QTest::keyClick(F->seEditor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard->text(), QString("unit Long"));
        QTest::keyClick(F->seEditor, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(!F->seEditor->text().startsWith("unit Long"));
        F->seEditor->setModified(false);
    }

    void MessagesUnitColumnKeepsTheFileName()
    {
        TMainForm* F = P->Form.Form;
        TRecordingStyle Style;
        F->lvMessages->setStyle(&Style);
        F->pgcBottom->setCurrentWidget(F->lvMessages);
        F->lvMessages->header()->resizeSection(1, 60);  // narrower than any folder
        F->lvMessages->viewport()->repaint();
        QVERIFY(!Style.Modes.empty());
        for (Qt::TextElideMode Mode : Style.Modes)
            QCOMPARE(Mode, Qt::ElideLeft);
        F->lvMessages->setStyle(nullptr);
    }

    // After a jump from a message, a report row or a use, the editor has the
    // focus and the caret's line is on its screen, also when the editor was
    // hidden behind the message list while the window changed size.
    void JumpsLeaveTheCaretInTheEditorInSight()
    {
        TMainForm* F = P->Form.Form;
        // The message about the unknown name, near the unit's end.
        int MessageRow = -1;
        for (int R = 0; R < F->lvMessages->model()->rowCount(); ++R)
            if (F->lvMessages->model()->index(R, 0).data().toString().contains("NoSuchThing"))
                MessageRow = R;
        QVERIFY(MessageRow >= 0);
        TVirtualStringTreeEx* Grid = ReportGrid(F, "Global variables");
        QVERIFY(Grid);
        int ReportRow = -1;
        for (int R = 0; R < Grid->model()->rowCount(); ++R)
            for (int C = 0; C < Grid->model()->columnCount(); ++C)
                if (Grid->model()->index(R, C).data().toString() == "gDeepCounter")
                    ReportRow = R;
        QVERIFY(ReportRow >= 0);
        // A use of the variable, in the explorer under its references group.
        TqlTreeNode* Variable = FindTreeNode(F->tvProjectTree, [](TqlTreeNode* N) {
            return N->Kind == nkVariable && N->Symbol && N->Symbol->GetName() == "gDeepCounter";
        });
        QVERIFY(Variable);
        F->tvProjectTree->expandItem(Variable);
        TqlTreeNode* Uses = Variable->ChildNode(0);
        QVERIFY(Uses && Uses->Kind == nkUsedBy);
        F->tvProjectTree->expandItem(Uses);
        TqlTreeNode* Use = Uses->ChildNode(Uses->childCount() - 1);
        QVERIFY(Use && Use->Kind == nkReference && Use->CodeLocation->GetY() == LongUnitUseLine);

        struct TJump {
            const char* What;
            std::function<void()> Click;
            int Line;
        } const Jumps[] = {
            {"message",
             [&] {
                 F->pgcBottom->setCurrentWidget(F->lvMessages);
                 DoubleClickRow(F->lvMessages, F->lvMessages->model()->index(MessageRow, 0));
             },
             LongUnitMessageLine},
            {"report row", [&] { DoubleClickRow(Grid, Grid->model()->index(ReportRow, 0)); }, LongUnitVariableLine},
            {"use",
             [&] {
                 F->pgcExplorer->setCurrentWidget(F->tvProjectTree);
                 F->tvProjectTree->scrollToItem(Use);
                 DoubleClickRow(F->tvProjectTree, F->tvProjectTree->indexFromItem(Use));
             },
             Use->CodeLocation->GetY()},
        };
        int Size = 0;
        for (const TJump& J : Jumps) {
            // The editor goes behind the message list and the window changes
            // size meanwhile, so the editor's last size is no longer its own.
            F->ShowCode(P->Unit, 1, 1);
            F->pgcBottom->setCurrentWidget(F->lvMessages);
            F->SetBottomPanelHeight(++Size % 2 ? 320 : 140);
            F->resize(900 + 40 * Size, 700);
            QCoreApplication::processEvents();
            J.Click();
            QCoreApplication::processEvents();
            QVERIFY2(QApplication::focusWidget() == F->seEditor, J.What);
            QVERIFY2(Send(F, QsciScintillaBase::SCI_GETFOCUS) != 0, J.What);
            QVERIFY2(F->EditorLine() == J.Line, J.What);
            QVERIFY2(CaretInSight(F), J.What);
        }
    }
};

QTEST_MAIN(TEditorKeysTest)
#include "test_editorkeys.moc"
