// The project options, coding conventions, component prefix, open-address
// and system options dialogs.
#include "ReportTestSupport.h"
#include "desktop/frmqlCodeOptions.h"
#include "desktop/frmqlOpenURL.h"
#include "desktop/frmqlOptions.h"
#include "desktop/frmqlPrefixDlg.h"
#include "desktop/frmqlSystemOptions.h"
#include "settings/uqlCodingConventions.h"
#include "settings/uqlOptions.h"
#include "settings/uqlStringList.h"
#include "settings/uqlSystemOptions.h"

#include <QApplication>
#include <QClipboard>
#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs Act on the next modal dialog as soon as it shows.
void WhenModal(std::function<void(QDialog*)> Act)
{
    // A parentless timer polls every 5 ms because the modal dialog only appears inside the exec()
    // that the caller starts after this returns, so the timeout fires from within that dialog's
    // own event loop. It must therefore be registered before the call that opens the dialog.
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Act] {
        if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped and queued for deletion before Act runs, so one registration acts on one
            // dialog even if Act spins the event loop or opens another modal dialog. If no modal
            // dialog ever shows, the timer goes on polling.
            Timer->stop();
            Timer->deleteLater();
            Act(D);
        }
    });
    Timer->start();
}

// Turns a string list into its lines so that QCOMPARE can check it against a std::vector literal.
std::vector<std::string> Lines(const Ref<IqlStringList>& L) { return qlListLines(L); }

// A project whose settings folder is gone by the time the dialog saves.
struct TLostSettings {
    // Builds a project on a fresh settings folder, makes it the global project, registers the
    // reports and then deletes the folder. Loading therefore succeeds, and only a later save from
    // the dialog under test meets the missing folder.
    TLostSettings() : Ini(Folder)
    {
        Settings = Folder.Path() + "/settings";
        fs::create_directory(Settings);
        Project = Ref<TqlProject>(new TqlProject(Settings));
        gqlProject = Ref<IqlProject>(Project.get());
        RegisterBuiltInReports();
        // Removed last, after the project and the reports have used the folder.
        fs::remove_all(Settings);
    }
    // Clears the global project that the constructor set.
    ~TLostSettings() { gqlProject = nullptr; }
    // Declared before Ini because members are built in declaration order, and Ini is constructed
    // from Folder.
    TTestFolder Folder;
    TDesktopIni Ini;
    std::string Settings;
    Ref<TqlProject> Project;
};

} // namespace

// QTEST_MAIN runs initTestCase once and then each private slot as a test case. FWine holds the
// Wine prefix for the whole run.
class TDialogsTest : public QObject {
    Q_OBJECT
    TTestFolder FWine;

private slots:
    // The WINEPREFIX set here stays for the whole process. The Delphi versions counted in
    // OptionsFilledFromTheProject and the path set used by DefaultsAndBrowse therefore come from
    // the copied user.reg.
    void initTestCase()
    {
        // The library-path sets are read once a run: from the fixture.
        fs::copy_file(QUILLET_SOURCE_DIR "/tests/desktop/data/user.reg", FWine.Path() + "/user.reg");
        setenv("WINEPREFIX", FWine.Path().c_str(), 1);
    }

    // The project options are filled first and the dialog is built afterwards, so it reads them at
    // construction. CRLF lists come back split on plain newlines, with no trailing empty line.
    void OptionsFilledFromTheProject()
    {
        TProjectFixture P;
        const Ref<IqlOptions> O = gqlProject->GetOptions();
        O->SetFileToAnalyze("/src/Main.dpr");
        O->GetProjectSearchPath()->SetText("Src\r\n..\\Lib\r\n");
        O->GetDefines()->SetText("DEBUG\r\n");
        O->GetAliases()->SetText("WinTypes=Windows\r\n");
        gqlProject->GetSystemOptions()->GetLibrarySearchPath()->SetText("/usr/lib/x\r\n");
        TfrmOptions D;
        QCOMPARE(D.windowTitle(), QString("Options"));
        // The size is compared exactly, so any change to the dialog's layout must update this
        // pair.
        QCOMPARE(D.size(), QSize(577, 541));
        QCOMPARE(D.pgcOptions->currentIndex(), 0);
        QCOMPARE(D.edtFileToAnalyze->text(), QString("/src/Main.dpr"));
        QCOMPARE(D.memProjectDirs->toPlainText(), QString("Src\n..\\Lib"));
        QCOMPARE(D.memLibDirs->toPlainText(), QString("/usr/lib/x"));
        QCOMPARE(D.memProjectDefines->toPlainText(), QString("DEBUG\nQuillet"));  // always defined
        QCOMPARE(D.AliasesMemo->toPlainText(), QString("WinTypes=Windows"));
        QCOMPARE(D.cbReports->count(), gqlProject->GetReports()->GetCount());
        // No report is chosen at open, which leaves the settings tree empty.
        QCOMPARE(D.cbReports->currentIndex(), -1);
        QCOMPARE(D.vsTReportOptions->topLevelItemCount(), 0);
        // The fixture registry holds Delphi 5 and 7.
        QCOMPARE(D.pmGetDefaults->actions().size(), 2);
        QCOMPARE(D.pmGetDefaults->actions()[1]->text(), QString("Delphi 7.0"));
        QVERIFY(D.btnLibDefaults->isEnabled());
        QVERIFY(D.btnProjectDefaults->isHidden());
    }

    // cbReportsChange is called directly with the index that findText returns. The tree lists the
    // categories first, each holding its settings, followed by the settings that have no category.
    void ReportSettingsTree()
    {
        TProjectFixture P;
        TfrmOptions D;
        D.cbReportsChange(D.cbReports->findText("Stand-in"));
        const Ref<IqlSettings> S = P.StandIn->GetSettings();
        QCOMPARE(D.vsTReportOptions->topLevelItemCount(), S->GetCategoryCount() + S->GetSettingCount());
        QVERIFY(S->GetCategoryCount() > 0);
        QTreeWidgetItem* Cat = D.vsTReportOptions->topLevelItem(0);
        QVERIFY(Cat->font(0).bold());
        QCOMPARE(Cat->text(0), QString::fromStdString(S->GetCategory(0)->GetName()));
        QCOMPARE(D.vsTReportOptions->topLevelItem(1)->text(0), QString("Outer"));  // categories first
        QTreeWidgetItem* Item = Cat->child(0);
        const Ref<IqlSetting> Setting = S->GetCategory(0)->GetSetting(0);
        QCOMPARE(Item->text(0), QString::fromStdString(Setting->GetName()));
        QVERIFY(!Item->font(0).bold());
        const bool Project = Setting->GetProject(), Library = Setting->GetLibrary();
        D.SettingClicked(Item, 1);
        QCOMPARE(Setting->GetProject(), !Project);
        QCOMPARE(Setting->GetLibrary(), Library);
        D.SettingClicked(Item, 2);
        QCOMPARE(Setting->GetLibrary(), !Library);
        // Column 0 changes nothing, and neither does any click on a category row. The project flag
        // is still flipped exactly once from the start.
        D.SettingClicked(Item, 0);
        D.SettingClicked(Cat, 1);  // a category has no flags
        QCOMPARE(Setting->GetProject(), !Project);
        // Another report replaces the tree.
        D.cbReportsChange(D.cbReports->findText("Ridizo Dedu"));
        QCOMPARE(D.vsTReportOptions->topLevelItemCount(), P.Report("Ridizo Dedu")->GetSettings()->GetSettingCount());
    }

    // TScriptedPrompts records every message text. accept() is called directly, so no event loop
    // is needed.
    void OptionsOkStepsAndWarnings()
    {
        TProjectFixture P;
        TTestFolder Work;
        fs::create_directories(fs::path(Work.Path()) / "Src/A");
        fs::create_directories(fs::path(Work.Path()) / "Env/Lib");
        const std::string Main = Work.Write("Src/Main.dpr", "program Main; begin end.");
        // The entries $(QLTEST_ENV)\lib and $(QLTEST_ENV)\Gone are expanded against this value to
        // test whether they exist. The warning still quotes the entry as typed.
        setenv("QLTEST_ENV", (Work.Path() + "/Env/").c_str(), 1);
        TScriptedPrompts Prompts;
        {
            TfrmOptions D;
            D.edtFileToAnalyze->setText(QString::fromStdString(Work.Path() + "/Src/Nope.dpr"));
            D.memProjectDirs->setPlainText(QString::fromStdString(Work.Path()) + "/Src\nMissing1\n../Missing2");
            D.memLibDirs->setPlainText("$(QLTEST_ENV)\\lib\n$(QLTEST_ENV)\\Gone");
            D.memProjectDefines->setPlainText("RELEASE\nWIN32");
            D.AliasesMemo->setPlainText("A=B");
            D.accept();
            // Missing files and paths only warn: three prompts in the order file, project paths,
            // library paths, and the dialog still closes Accepted. The existing project folder is
            // not listed.
            QCOMPARE(D.result(), int(QDialog::Accepted));  // warnings only
        }
        const QStringList Expected = {
            QString("\"File To Analyze\", %1/Src/Nope.dpr, does not exist.").arg(QString::fromStdString(Work.Path())),
            "The following Project paths do not exist:\n\nMissing1\n../Missing2",
            "The following Library paths do not exist:\n\n$(QLTEST_ENV)\\Gone",
        };
        QCOMPARE(Prompts.Texts, Expected);
        // Relative folders are taken from the folder of the file to analyse.
        Prompts.Texts.clear();
        {
            TfrmOptions D;
            D.edtFileToAnalyze->setText(QString::fromStdString(Main));
            // A blank line, a trailing backslash and letter case different from the Src/A folder
            // on disk raise no warning here. The entries are stored exactly as typed, blank line
            // included.
            D.memProjectDirs->setPlainText("a\n\n..\\src\\A\\");
            D.memLibDirs->setPlainText("");
            D.accept();
        }
        QCOMPARE(Prompts.Texts, QStringList());
        // Everything reached the project and its settings file.
        TqlOptions Saved;
        Saved.Load(gqlProject->GetProjectSettingsFile());
        QCOMPARE(Saved.GetFileToAnalyze(), Main);
        QCOMPARE(Lines(Saved.GetDefines()), (std::vector<std::string>{"RELEASE", "WIN32", "Quillet"}));
        QCOMPARE(Lines(Saved.GetAliases()), (std::vector<std::string>{"A=B"}));
        // The search path is read from the live project options and keeps the blank middle entry.
        QCOMPARE(Lines(gqlProject->GetOptions()->GetProjectSearchPath()),
                 (std::vector<std::string>{"a", "", "..\\src\\A\\"}));
        // Unset here so that later path expansion in this process does not see it.
        unsetenv("QLTEST_ENV");
    }

    // With the settings folder gone, saving fails. The dialog stays Rejected, the last prompt
    // names projectoptions.ini, and the typed defines remain so the user can try again.
    void OptionsSaveFailureKeepsTheDialog()
    {
        TLostSettings L;
        TScriptedPrompts Prompts;
        TfrmOptions D;
        D.memProjectDefines->setPlainText("KEPT");
        D.accept();
        QCOMPARE(D.result(), int(QDialog::Rejected));
        QVERIFY(Prompts.Texts.last().contains("projectoptions.ini"));
        QCOMPARE(D.memProjectDefines->toPlainText(), QString("KEPT"));
    }

    void DefaultsAndBrowse()
    {
        TProjectFixture P;
        TScriptedPrompts Prompts;
        TfrmOptions D;
        const TqlLibraryPathSet& Set = GetDelphiLibraryPaths()[1];
        // TargetMemo selects which memo the defaults are written into. It is set by hand because
        // no defaults button is pressed here.
        D.TargetMemo = D.memLibDirs;
        D.memLibDirs->setPlainText("Old");
        Prompts.Answers = {TqlAnswer::No};
        D.FillFromDefaultsItem(Set);
        QCOMPARE(Prompts.Texts, QStringList{"Do you want to clear the current search dirs ?"});
        QStringList Lines = D.memLibDirs->toPlainText().split('\n');
        QCOMPARE(Lines.first(), QString("Old"));
        // With N folders in the set, No keeps the old text and appends one line per folder, giving
        // N + 1 lines that end with the QuilletSystem entry.
        QCOMPARE(Lines.size(), int(Set.Folders.size()) + 1);
        QVERIFY(Lines.last().endsWith("/QuilletSystem"));
        Prompts.Answers = {TqlAnswer::Yes};
        D.FillFromDefaultsItem(Set);
        // Yes clears the memo first, so exactly one line per folder remains.
        QCOMPARE(D.memLibDirs->toPlainText().split('\n').size(), int(Set.Folders.size()));

        // Browse: the folder, then its subfolders on Yes.
        TTestFolder Tree;
        fs::create_directories(fs::path(Tree.Path()) / "b/c");
        fs::create_directories(fs::path(Tree.Path()) / "a");
        Prompts.Texts.clear();
        // The scripted file name answers the folder picker. Its caption is recorded as the first
        // prompt, and the subfolder question is recorded as the second.
        Prompts.FileNames = {QString::fromStdString(Tree.Path())};
        Prompts.Answers = {TqlAnswer::Yes};
        D.memProjectDirs->clear();
        D.BrowseFolder(D.memProjectDirs);
        const QString T = QString::fromStdString(Tree.Path());
        // The chosen folder gets a trailing slash and is followed by its subfolders in the order
        // a, b, b/c, even though b/c was created before a.
        QCOMPARE(D.memProjectDirs->toPlainText(),
                 QStringList({T + "/", T + "/a", T + "/b", T + "/b/c"}).join('\n'));
        QCOMPARE(Prompts.Texts, (QStringList{"Select Search Directory", "Do you want to add all subfolders?"}));
    }

    // The help line beside the buttons shows its whole text when the dialog
    // opens at its size.
    void ConventionsHelpLineShownWhole()
    {
        TProjectFixture P;
        TCodeOptions D(gqlProject->GetCodingConventions());
        D.show();
        QVERIFY(QTest::qWaitForWindowExposed(&D));
        const QLineEdit* Help = D.edtRegExprHelp;
        // The pixel width of the help text in the line edit's own font. contentsRect leaves out
        // the frame, and the comparison is strict.
        const int Needed = Help->fontMetrics().horizontalAdvance(Help->text());
        QVERIFY2(Help->contentsRect().width() > Needed,
                 qPrintable(QString("%1 for %2").arg(Help->contentsRect().width()).arg(Needed)));
        // And the dialog cannot be made narrower than that.
        D.resize(300, D.height());
        // processEvents lets the resize and layout run before the width is measured again. The
        // check passes only if the dialog keeps a width at which the text still fits.
        QCoreApplication::processEvents();
        QVERIFY(Help->contentsRect().width() > Needed);
    }

    void ConventionsLoadOkCancel()
    {
        TProjectFixture P;
        const Ref<IqlCodingConventions> C = gqlProject->GetCodingConventions();
        C->GetNamingConventions()->SetLocalVariables("L[A-Z].*");
        C->GetIndentationConventions()->SetSpacesPerIndent(3);
        C->GetIndentationConventions()->SetIndentComments(true);
        {
            TCodeOptions D(C);
            QCOMPARE(D.windowTitle(), QString("Coding Conventions"));
            // NamingFields[0] is read back as the local-variables pattern set just above. Changes
            // made before reject() must not reach the conventions, as the two checks after the
            // block confirm.
            QCOMPARE(D.pgcCodingConventions->currentIndex(), 0);
            QCOMPARE(D.cbSpacesPerIndent->currentText(), QString("3"));
            QVERIFY(D.chkIndentComments->isChecked());
            QCOMPARE(D.NamingFields[0].Edit->text(), QString("L[A-Z].*"));
            QCOMPARE(D.ListView1->topLevelItemCount(), 0);
            QVERIFY(D.edtRegExprHelp->text().startsWith("For help on regular expressions : "));
            D.NamingFields[0].Edit->setText("Changed");
            D.cbSpacesPerIndent->setCurrentIndex(5);
            D.reject();
        }
        QCOMPARE(C->GetNamingConventions()->GetLocalVariables(), std::string("L[A-Z].*"));
        QCOMPARE(C->GetIndentationConventions()->GetSpacesPerIndent(), 3);
        {
            TCodeOptions D(C);
            D.NamingFields[15].Edit->setText("Set.*");
            D.cbSpacesPerIndent->setCurrentIndex(4);
            // Checking "only if used" is saved inverted, as enforce-on-unreferenced false.
            D.chkEnforceOnlyIfComponentUsed->setChecked(true);
            D.accept();
            QCOMPARE(D.result(), int(QDialog::Accepted));
        }
        // Loaded from codeconventions.ql in the fixture folder, which shows that accept wrote the
        // file and not just the model.
        TqlCodingConventions Saved(P.Folder.Path() + "/codeconventions.ql");
        Saved.Load();
        QCOMPARE(Saved.GetNamingConventions()->GetSetRoutines(), std::string("Set.*"));
        QCOMPARE(Saved.GetIndentationConventions()->GetSpacesPerIndent(), 4);
        QVERIFY(!Saved.GetComponentPrefixes()->GetEnforcePrefixOnUnreferenced());

        // A value the list does not hold is shown as it is and kept.
        C->GetIndentationConventions()->SetSpacesPerIndent(9);
        {
            TCodeOptions D(C);
            // 9 is not one of the listed values, yet it is shown as the current text. Accepting
            // without a change keeps 9 instead of replacing it with a listed value.
            QCOMPARE(D.cbSpacesPerIndent->currentText(), QString("9"));
            D.accept();
        }
        QCOMPARE(C->GetIndentationConventions()->GetSpacesPerIndent(), 9);
    }

    void ConventionsBadPatternAndFailedSave()
    {
        TProjectFixture P;
        TScriptedPrompts Prompts;
        const Ref<IqlCodingConventions> C = gqlProject->GetCodingConventions();
        const std::string Before = C->GetNamingConventions()->GetClassTypes();
        {
            TCodeOptions D(C);
            // An unbalanced bracket makes the pattern invalid. accept refuses with one prompt
            // naming the Classes field, switches to page 1 and focuses that field, and the model
            // keeps its previous value.
            D.NamingFields[8].Edit->setText("T[A-Z");
            D.accept();
            QCOMPARE(D.result(), int(QDialog::Rejected));
            QCOMPARE(Prompts.Texts.size(), 1);
            QVERIFY(Prompts.Texts[0].contains("Classes"));
            QCOMPARE(D.pgcCodingConventions->currentIndex(), 1);
            QCOMPARE(D.focusWidget(), D.NamingFields[8].Edit);
        }
        QCOMPARE(C->GetNamingConventions()->GetClassTypes(), Before);

        // From here the global project is the TLostSettings one, so this dialog's save goes into
        // the deleted folder. The prompt names codeconventions.ql, and the typed text stays in the
        // field.
        TLostSettings L;
        Prompts.Texts.clear();
        TCodeOptions D(gqlProject->GetCodingConventions());
        D.NamingFields[0].Edit->setText("Kept");
        D.accept();
        QCOMPARE(D.result(), int(QDialog::Rejected));
        QVERIFY(Prompts.Texts.last().contains("codeconventions.ql"));
        QCOMPARE(D.NamingFields[0].Edit->text(), QString("Kept"));
    }

    void PrefixCommands()
    {
        TProjectFixture P;
        TScriptedPrompts Prompts;
        const Ref<IqlPrefixList> List = gqlProject->GetCodingConventions()->GetComponentPrefixes();
        List->LoadDefaults();
        const int Defaults = List->GetCount();
        QVERIFY(Defaults > 2);
        TCodeOptions D(gqlProject->GetCodingConventions());
        QTreeWidget* V = D.lvCmpPrefixes;
        QCOMPARE(V->topLevelItemCount(), Defaults);
        // Rows are sorted by their first column, as QString's <= compares them.
        for (int I = 1; I < V->topLevelItemCount(); ++I)
            QVERIFY(V->topLevelItem(I - 1)->text(0) <= V->topLevelItem(I)->text(0));

        // Nothing selected: nothing asked, nothing removed.
        V->clearSelection();
        V->setCurrentItem(nullptr);
        D.btnDeleteComponentPrefixClick();
        QVERIFY(Prompts.Texts.isEmpty());

        V->setCurrentItem(V->topLevelItem(0));
        const QString First = V->topLevelItem(0)->text(0);
        Prompts.Answers = {TqlAnswer::No};
        // The Delete key goes through the same confirmation as the button, and No leaves the count
        // at Defaults.
        QTest::keyClick(V, Qt::Key_Delete);
        QCOMPARE(Prompts.Texts, QStringList{"Are you sure you want to delete the selected prefix?"});
        QCOMPARE(List->GetCount(), Defaults);
        Prompts.Answers = {TqlAnswer::Yes};
        D.btnDeleteComponentPrefixClick();
        QCOMPARE(List->GetCount(), Defaults - 1);
        QCOMPARE(V->topLevelItemCount(), Defaults - 1);
        QVERIFY(V->findItems(First, Qt::MatchExactly).isEmpty());

        // Add through the prefix dialog: a blank prefix is refused first.
        WhenModal([](QDialog* Dlg) {
            auto* Prefix = static_cast<TPrefixDlg*>(Dlg);
            Prefix->edtComponentClass->setText("TZebra");
            Prefix->btnOK->click();  // refused: no prefix yet
            Prefix->edtPrefix->setText(" zb ");
            Prefix->btnOK->click();
        });
        D.tbnAddComponentPrefixClick();
        QVERIFY(Prompts.Texts.contains("Please enter a prefix"));
        // One prefix removed and one added bring the count back to Defaults. The prefix is stored
        // untrimmed, with its spaces kept.
        QCOMPARE(List->GetCount(), Defaults);
        QCOMPARE(List->Find("TZebra")->GetPrefix(), std::string(" zb "));
        QCOMPARE(V->findItems(" zb ", Qt::MatchExactly).size(), 1);

        // Edit by double-click.
        V->setCurrentItem(V->findItems(" zb ", Qt::MatchExactly).first());
        WhenModal([](QDialog* Dlg) {
            auto* Prefix = static_cast<TPrefixDlg*>(Dlg);
            QCOMPARE(Prefix->edtComponentClass->text(), QString("TZebra"));
            Prefix->edtPrefix->setText("zeb");
            Prefix->btnOK->click();
        });
        // Double-click opens the dialog on the current item with its class filled in, and it
        // replaces that item's prefix instead of adding a new entry.
        D.lvCmpPrefixesDblClick();
        QCOMPARE(List->Find("TZebra")->GetPrefix(), std::string("zeb"));
        QCOMPARE(V->findItems("zeb", Qt::MatchExactly).size(), 1);

        // Defaults: No keeps the list, Yes resets it.
        Prompts.Answers = {TqlAnswer::No};
        // No keeps the edited list, so TZebra is still present.
        D.btnGetDefaultPrefixesClick();
        QCOMPARE(List->GetCount(), Defaults);
        QVERIFY(List->Find("TZebra"));
        Prompts.Answers = {TqlAnswer::Yes};
        // Yes restores the defaults: the added class is gone and the view again holds exactly
        // Defaults rows.
        D.btnGetDefaultPrefixesClick();
        QCOMPARE(Prompts.Texts.last(), QString("Are you sure you want to reset the default prefixes?"));
        QVERIFY(!List->Find("TZebra"));
        QCOMPARE(V->topLevelItemCount(), Defaults);
    }

    void OpenAddress()
    {
        // Recent holds the stored addresses, Offered how many of them the combo box keeps, and
        // Text the entry preselected. In the second case only the http and ftp entries remain, and
        // the first of them is selected.
        const struct {
            std::vector<std::string> Recent;
            int Offered;
            const char* Text;
        } Cases[] = {
            {{"/a/b.xml", "c.qlp"}, 0, ""},
            {{"/a/b.xml", "http://host/p.xml", "x.xml", "ftp://h/q"}, 2, "http://host/p.xml"},
        };
        for (const auto& C : Cases) {
            TfrmOpenURL D;
            D.LoadRecentAddresses(C.Recent);
            QCOMPARE(D.cbURL->count(), C.Offered);
            QCOMPARE(D.cbURL->currentText(), QString(C.Text));
            QVERIFY(!D.btnOK->isEnabled());
            D.cbURL->setEditText("host/p.xml");
            QVERIFY(!D.btnOK->isEnabled());
            D.cbURL->setEditText("see https://x");
            QVERIFY(D.btnOK->isEnabled());
        }
        // The answer is read before the dialog is released.
        std::string Address = "stale";
        WhenModal([](QDialog* Dlg) {
            auto* D = static_cast<TfrmOpenURL*>(Dlg);
            D->cbURL->setEditText("http://example.invalid/p.xml");
            D->btnOK->click();
        });
        // On OK the function returns true and has copied the typed address into Address before the
        // dialog goes away.
        QVERIFY(ExecuteOpenURL(nullptr, {"http://old/x"}, Address));
        QCOMPARE(Address, std::string("http://example.invalid/p.xml"));
        WhenModal([](QDialog* Dlg) { Dlg->reject(); });
        // On reject it returns false and empties Address instead of leaving the previous value
        // there.
        QVERIFY(!ExecuteOpenURL(nullptr, {"http://old/x"}, Address));
        QCOMPARE(Address, std::string());
        // Runs the deleteLater queued by the WhenModal timers, and any deletions the dialogs
        // queued, before the slot ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // In every multi-line field of the dialogs Tab and Shift+Tab move the
    // focus on and type nothing; from the project folders Tab reaches the
    // library folders, OK and Cancel. A path list takes no tab from pasted
    // text (nor from Ctrl+Tab): a tab parts two entries.
    void TabMovesOnInMultiLineFields()
    {
        TProjectFixture P;
        TScriptedPrompts Prompts;
        TfrmOptions Options;
        TSystemOptionsForm System;
        // Both dialogs run through the same checks, reached through their common base class.
        for (TBaseDialogForm* D : {static_cast<TBaseDialogForm*>(&Options), static_cast<TBaseDialogForm*>(&System)}) {
            D->show();
            D->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(D));
            const QList<QPlainTextEdit*> Memos = D->findChildren<QPlainTextEdit*>();
            QVERIFY(!Memos.isEmpty());
            for (QPlainTextEdit* Memo : Memos) {
                const QString Name = D->windowTitle() + ": " + Memo->objectName();
                // Bring its page to the front.
                for (QTabWidget* Pages : D->findChildren<QTabWidget*>())
                    for (int I = 0; I < Pages->count(); ++I)
                        if (Pages->widget(I)->isAncestorOf(Memo))
                            Pages->setCurrentIndex(I);
                Memo->setPlainText("/usr/lib");
                // Shift+Tab is sent as Key_Backtab with the Shift modifier, in the form Qt
                // delivers it from a keyboard.
                for (const Qt::KeyboardModifiers Mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                          Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
                    Memo->setFocus();
                    QTRY_VERIFY2(Memo->hasFocus(), qPrintable(Name));
                    QTest::keyClick(Memo, Mods ? Qt::Key_Backtab : Qt::Key_Tab, Mods);
                    QVERIFY2(!Memo->hasFocus(), qPrintable(Name));
                    QCOMPARE(Memo->toPlainText(), QString("/usr/lib"));
                }
                // The paste and Ctrl+Tab checks apply only to the three path lists. The other
                // memos are tested for Tab and Shift+Tab alone.
                if (Memo != Options.memProjectDirs && Memo != Options.memLibDirs && Memo != System.RefactoringsMemo)
                    continue;
                Memo->setFocus();
                QTest::keyClick(Memo, Qt::Key_Tab, Qt::ControlModifier);
                QCOMPARE(Memo->toPlainText(), QString("/usr/lib"));
                Memo->clear();
                // Leading tabs vanish, a tab between two entries becomes a line break, a tab just
                // before a line break adds nothing, and a line holding only a tab stays as an
                // empty line. The result is four lines, one of them empty.
                QApplication::clipboard()->setText("\t\t/usr/lib\tC:\\Lib\t\n\t\n/opt/x");
                Memo->paste();
                QCOMPARE(Memo->toPlainText(), QString("/usr/lib\nC:\\Lib\n\n/opt/x"));
            }
            D->hide();
        }
        // Round the options dialog from the project folders.
        Options.show();
        Options.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Options));
        Options.pgcOptions->setCurrentIndex(0);
        Options.memProjectDirs->setFocus();
        QTRY_VERIFY(Options.memProjectDirs->hasFocus());
        QSet<QWidget*> Reached;
        // Thirty presses is a bound for the focus round and records every widget reached. The
        // later checks need only that the library list, OK and Cancel are among them.
        for (int I = 0; I < 30; ++I) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Reached << QApplication::focusWidget();
        }
        QVERIFY(Reached.contains(Options.memLibDirs));
        QVERIFY(Reached.contains(Options.btnOK));
        QVERIFY(Reached.contains(Options.btnCancel));
        // The round must not type any tab into either path list.
        QVERIFY(!Options.memProjectDirs->toPlainText().contains('\t'));
        QVERIFY(!Options.memLibDirs->toPlainText().contains('\t'));
        Options.hide();
    }

    // The system options the build ships beside the programs: the plug-ins
    // listed, written where there is no such file, and a file the user has
    // there left alone.
    void ShippedOptionsAreWrittenOnce()
    {
        TTestFolder Folder;
        const std::string File = Folder.Path() + "/options.ql";
        // Single quotes keep each path whole for the shell that std::system runs. PLUGINS is
        // comma-separated, and the file lists the plug-ins in that order.
        const std::string Command = std::string("'") + QUILLET_CMAKE + "' -DOUT='" + File +
                                    "' -DPLUGINS=WithUnwinder.so,NodeInspector.so -P '" + QUILLET_SOURCE_DIR +
                                    "/desktop/ShippedOptions.cmake'";
        QCOMPARE(std::system(Command.c_str()), 0);
        TqlSystemOptions Shipped;
        Shipped.Load(Ref<IqlFileSettings>(new TqlFileSettings(File)));
        QCOMPARE(Shipped.GetRefactorOptions()->GetRefactorings(),
                 (std::vector<std::string>{"WithUnwinder.so", "NodeInspector.so"}));
        // Apart from the plug-ins, the written file leaves the library path and the comparison
        // program empty.
        QVERIFY(Shipped.GetLibrarySearchPath()->GetText().empty());
        QVERIFY(Shipped.GetRefactorOptions()->GetFolderComparisonExe().empty());

        // A user's file with no plug-ins and one library folder. The second run must leave it byte
        // for byte, CRLF included.
        const std::string Users = "[Refactorings]\r\nCount=0\r\n[librarysearchpath]\r\n/opt/lib=\r\n";
        Folder.Write("options.ql", Users);
        QCOMPARE(std::system(Command.c_str()), 0);
        QCOMPARE(ReadFile(File), Users);
    }

    void SystemOptions()
    {
        TProjectFixture P;
        TScriptedPrompts Prompts;
        const Ref<IqlRefactorOptions> R = gqlProject->GetSystemOptions()->GetRefactorOptions();
        R->SetFolderComparisonExe("/usr/bin/meld");
        R->SetFolderComparisonExeParams("%1 %2");
        R->SetRefactorings({"libWithUnwinder.so"});
        TSystemOptionsForm D;
        QCOMPARE(D.windowTitle(), QString("System Options"));
        QCOMPARE(D.pgcSystemOptions->tabText(0), QString("Refactoring"));
        // The plug-ins load as the program starts, and the dialog says so,
        // whole, below their list.
        D.show();
        QVERIFY(QTest::qWaitForWindowExposed(&D));
        QLabel* Note = D.PluginsNoteLabel;
        QVERIFY(Note && Note->isVisible());
        QCOMPARE(Note->text(), QString("Changes to the plug-in list take effect the next time Quillet starts."));
        QVERIFY(Note->geometry().top() >= D.RefactoringsMemo->geometry().bottom());
        // heightForWidth gives the height the wrapped text needs at the label's width, so a
        // shorter label would cut lines off.
        QVERIFY(Note->height() >= Note->heightForWidth(Note->width()));
        QVERIFY(D.pgcSystemOptions->currentWidget()->rect().contains(Note->geometry()));
        D.hide();
        // FormShow fills the fields from the refactor options. Calling it again later discards
        // edits that were not saved.
        D.FormShow();
        QCOMPARE(D.ApplicationEdit->text(), QString("/usr/bin/meld"));
        QCOMPARE(D.RefactoringsMemo->toPlainText(), QString("libWithUnwinder.so"));
        // Browsing appends, duplicates too.
        Prompts.FileNames = {"libWithUnwinder.so", "libWithUnwinder.so"};
        D.BrowseRefactoringButtonClick();
        D.BrowseRefactoringButtonClick();
        // One loaded entry plus two browsed ones gives three lines, the duplicate included.
        QCOMPARE(D.RefactoringsMemo->toPlainText().split('\n').size(), 3);
        D.ApplicationEdit->setText("/bin/other");
        D.reject();
        QCOMPARE(R->GetFolderComparisonExe(), std::string("/usr/bin/meld"));
        // After reject the model still holds the old values, so FormShow brings back the first
        // application and drops the browsed plug-ins.
        D.FormShow();
        QCOMPARE(D.ApplicationEdit->text(), QString("/usr/bin/meld"));
        QCOMPARE(D.RefactoringsMemo->toPlainText(), QString("libWithUnwinder.so"));

        D.ParamsEdit->setText("-a %1 -b %2");
        D.RefactoringsMemo->setPlainText("one.so\ntwo.so");
        // accept writes to the system settings file, which is then read back into a fresh
        // TqlSystemOptions.
        D.accept();
        QCOMPARE(D.result(), int(QDialog::Accepted));
        TqlSystemOptions Saved;
        Saved.Load(gqlProject->GetSystemSettingsFile());
        QCOMPARE(Saved.GetRefactorOptions()->GetFolderComparisonExeParams(), std::string("-a %1 -b %2"));
        QCOMPARE(Saved.GetRefactorOptions()->GetRefactorings(), (std::vector<std::string>{"one.so", "two.so"}));

        // The lost-settings project replaces the global one. The form built after it saves into a
        // folder that no longer exists, so it stays Rejected and keeps the typed parameters.
        TLostSettings L;
        TSystemOptionsForm Lost;
        Lost.FormShow();
        Lost.ParamsEdit->setText("kept");
        Lost.accept();
        QCOMPARE(Lost.result(), int(QDialog::Rejected));
        QVERIFY(Prompts.Texts.last().contains("options.ql"));
        QCOMPARE(Lost.ParamsEdit->text(), QString("kept"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs the slots. The moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TDialogsTest)
#include "test_dialogs.moc"
