/*
 * Builds the system options dialog, which has one Refactoring page, and moves its fields to and
 * from the current project's refactor options. Each time the dialog is shown, the fields are
 * refilled from the stored options. accept writes the fields back and saves them to the system
 * settings file, and keeps the dialog open when saving throws. Only one dialog exists at a time;
 * it is held in GForm between CreateSystemOptionsForm and FreeSystemOptionsForm, and the free
 * functions do nothing while it is absent.
 */
#include "desktop/frmqlSystemOptions.h"

#include "desktop/uqlMemo.h"
#include "desktop/uqlPrompts.h"
#include "desktop/uqlText.h"
#include "model/uqlClasses.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The single dialog. It is null before CreateSystemOptionsForm and after FreeSystemOptionsForm,
// and ShowSystemOptionsForm does nothing while it is null.
TSystemOptionsForm* GForm = nullptr;

// Null when no project is loaded. In that case FormShow leaves the fields as they stand, and
// accept closes the dialog without storing anything.
Ref<IqlRefactorOptions> RefactorOptions()
{
    return gqlProject ? gqlProject->GetSystemOptions()->GetRefactorOptions() : Ref<IqlRefactorOptions>();
}

} // namespace

TSystemOptionsForm::TSystemOptionsForm(QWidget* Parent)
    : TBaseDialogForm("TSystemOptionsForm", true, fsRestoreOnCreate | fsStoreOnDestroy, Parent)
{
    setWindowTitle("System Options");
    resize(491, 418);
    auto* Outer = new QVBoxLayout(ClientArea());
    Outer->setContentsMargins(7, 7, 7, 0);
    pgcSystemOptions = new QTabWidget(ClientArea());
    Outer->addWidget(pgcSystemOptions);
    auto* Page = new QWidget;
    // A three-column grid of caption, field and Browse button; the headings and the plug-in note
    // span all three columns.
    auto* G = new QGridLayout(Page);
    auto* Heading = new QLabel("Folder Comparison...", Page);
    QFont Bold = Heading->font();
    Bold.setBold(true);
    Heading->setFont(Bold);
    G->addWidget(Heading, 0, 0, 1, 3);
    G->addWidget(new QLabel("Application", Page), 1, 0);
    ApplicationEdit = new QLineEdit(Page);
    G->addWidget(ApplicationEdit, 1, 1);
    BrowseApplicationButton = new QPushButton("Browse...", Page);
    G->addWidget(BrowseApplicationButton, 1, 2);
    G->addWidget(new QLabel("Parameters", Page), 2, 0);
    ParamsEdit = new QLineEdit(Page);
    G->addWidget(ParamsEdit, 2, 1);
    G->addWidget(new QLabel("e.g. %1 %2", Page), 3, 1);
    auto* Plugins = new QLabel("Refactoring Plugins", Page);
    Plugins->setFont(Bold);
    G->addWidget(Plugins, 4, 0, 1, 3);
    // The memo holds one plug-in file per line, and accept splits it on newlines to get the list
    // back.
    RefactoringsMemo = new TqlMemo(Page, true);  // the plug-ins' files
    RefactoringsMemo->setObjectName("RefactoringsMemo");
    G->addWidget(RefactoringsMemo, 5, 0, 1, 2);
    BrowseRefactoringButton = new QPushButton("Browse...", Page);
    G->addWidget(BrowseRefactoringButton, 5, 2, Qt::AlignTop);
    // Only the memo's row stretches, so any extra height the dialog is given goes to the plug-in
    // list.
    G->setRowStretch(5, 1);
    // The plug-ins are loaded once, as the program starts.
    PluginsNoteLabel = new QLabel("Changes to the plug-in list take effect the next time Quillet starts.", Page);
    PluginsNoteLabel->setObjectName("PluginsNoteLabel");
    PluginsNoteLabel->setWordWrap(true);
    G->addWidget(PluginsNoteLabel, 6, 0, 1, 3);
    pgcSystemOptions->addTab(Page, "Refactoring");

    connect(BrowseApplicationButton, &QPushButton::clicked, this,
            &TSystemOptionsForm::BrowseApplicationButtonClick);
    connect(BrowseRefactoringButton, &QPushButton::clicked, this,
            &TSystemOptionsForm::BrowseRefactoringButtonClick);
    // Runs after every widget exists and both buttons are connected.
    FormCreate();
}

// The fields are filled before the base class handles the show. Each showing therefore starts from
// the stored options, and edits left behind by a cancelled session are dropped.
void TSystemOptionsForm::showEvent(QShowEvent* Event)
{
    FormShow();
    TBaseDialogForm::showEvent(Event);
}

void TSystemOptionsForm::FormShow()
{
    const Ref<IqlRefactorOptions> Options = RefactorOptions();
    if (!Options)
        return;
    // The program path goes through the file-name conversion, while its parameters go through the
    // ANSI conversion.
    ApplicationEdit->setText(qlFromFileName(Options->GetFolderComparisonExe()));
    ParamsEdit->setText(qlFromAnsi(Options->GetFolderComparisonExeParams()));
    QStringList Lines;
    for (const std::string& Line : Options->GetRefactorings())
        Lines << qlFromFileName(Line);
    RefactoringsMemo->setPlainText(Lines.join('\n'));
}

void TSystemOptionsForm::accept()
{
    if (const Ref<IqlRefactorOptions> Options = RefactorOptions()) {
        Options->SetFolderComparisonExe(qlToFileName(ApplicationEdit->text()));
        Options->SetFolderComparisonExeParams(qlToAnsi(ParamsEdit->text()));
        std::vector<std::string> Lines;
        const QString Text = RefactoringsMemo->toPlainText();
        // An empty memo gives an empty list rather than one empty name. Otherwise every line,
        // blank ones included, becomes an entry.
        if (!Text.isEmpty())
            for (const QString& Line : Text.split('\n'))
                Lines.push_back(qlToFileName(Line));
        Options->SetRefactorings(Lines);
        const Ref<IqlFileSettings> File = gqlProject->GetSystemSettingsFile();
        try {
            // By this point the options in memory already hold the new values, and only writing
            // them out can fail. Returning here skips the base accept, so the dialog stays open
            // for another try or a cancel.
            Options->Save(File);
        } catch (const std::exception& E) {
            qlShowError(this, QString("The system options could not be saved to %1:\n%2")
                                  .arg(qlFromFileName(File->GetFileName()),
                                       QString::fromLocal8Bit(E.what())));
            return;
        }
    }
    // Reached after a successful save, or when there is no project.
    TBaseDialogForm::accept();
}

void TSystemOptionsForm::BrowseApplicationButtonClick()
{
    // An empty result, as when nothing is chosen, leaves the field unchanged.
    const QString Name = qlOpenFileName(this, "Open", "All Files (*)|*", QString());
    if (!Name.isEmpty())
        ApplicationEdit->setText(Name);
}

void TSystemOptionsForm::BrowseRefactoringButtonClick()
{
    const QString Name =
        qlOpenFileName(this, "Open", "Refactoring (*.so)|*.so|All Files (*)|*", "so");
    if (!Name.isEmpty())
        RefactoringsMemo->appendPlainText(Name);
}

TSystemOptionsForm* SystemOptionsForm() { return GForm; }

void CreateSystemOptionsForm(QWidget* Parent)
{
    // A second call keeps the existing dialog and ignores the new parent.
    if (!GForm)
        GForm = new TSystemOptionsForm(Parent);
}

void FreeSystemOptionsForm()
{
    delete GForm;
    GForm = nullptr;
}

void ShowSystemOptionsForm()
{
    // Runs the dialog modally and returns once it closes.
    if (GForm)
        GForm->exec();
}
