// Under a real X server with a window manager, as a first start of a fresh
// build: the settings are the "options.ql" the build wrote beside the
// programs, so the four shipped plug-ins load. Runs a project of a unit with
// an interface family and the Inventory sample's units with Ctrl+R, then
// with real X input (xdotool):
//   explorer-popup.png     a right-click on a unit in the explorer: the
//                          refactoring commands of the shipped plug-ins
//   explorer-class.png     a class expanded, its members by name in each
//                          visibility section
//   inheritance.png        the inheritance tree: each interface once, under
//                          its ancestor
//   system-options-note.png File > Options with the plug-in list and the
//                          note on when changes take effect
// into the folder given as the first argument. Fails (skips, without
// xdotool) when the popup lacks a plug-in's command or a tree reads wrong.
#include "ScreenshotSupport.h"
#include "desktop/frmqlMain.h"
#include "desktop/frmqlSystemOptions.h"
#include "desktop/uqlPluginLoader.h"
#include "desktop/uqlRefactoringMenu.h"
#include "desktop/uqlTreeNode.h"
#include "settings/uqlFileSettings.h"
#include "settings/uqlSystemOptions.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

QString Out;

void Save(const QString& Name) { SaveScreen(Out + "/" + Name); }

// The child of Node captioned Caption (or, for a caption ending in "(", the
// first whose caption starts so), expanded as a click on its arrow would;
// nil when there is none.
QTreeWidgetItem* Expand(QTreeWidget* Tree, QTreeWidgetItem* Node, const QString& Caption)
{
    for (int I = 0; Node && I < Node->childCount(); ++I)
        if (Node->child(I)->text(0) == Caption ||
            (Caption.endsWith('(') && Node->child(I)->text(0).startsWith(Caption))) {
            Tree->expandItem(Node->child(I));
            return Node->child(I);
        }
    return nullptr;
}

QStringList Children(QTreeWidgetItem* Node)
{
    QStringList R;
    for (int I = 0; Node && I < Node->childCount(); ++I)
        R << Node->child(I)->text(0);
    return R;
}

// The texts of a menu's entries, separators left out.
QStringList Entries(QMenu* Menu)
{
    QStringList R;
    for (QAction* A : Menu->actions())
        if (!A->isSeparator())
            R << A->text().remove('&');
    return R;
}

const char* const PricingUnit = R"(unit Pricing;

interface

uses StockItems;

type
  IPriced = interface
    ['{0C1B5A3E-2D4F-4E6A-9B8C-1A2B3C4D5E60}']
    function GetPrice: Double;
  end;

  ITaxed = interface(IPriced)
    ['{0C1B5A3E-2D4F-4E6A-9B8C-1A2B3C4D5E61}']
    function GetTax: Double;
  end;

  TTaxedItem = class(TInterfacedObject, IPriced, ITaxed)
  private
    FItem: TStockItem;
    FRate: Double;
  public
    constructor Create(AItem: TStockItem; ARate: Double);
    function GetTax: Double;
    function GetPrice: Double;
    property Rate: Double read FRate;
  end;

implementation

constructor TTaxedItem.Create(AItem: TStockItem; ARate: Double);
begin
  inherited Create;
  FItem := AItem;
  FRate := ARate;
end;

function TTaxedItem.GetPrice: Double;
begin
  Result := FItem.Price;
end;

function TTaxedItem.GetTax: Double;
begin
  Result := GetPrice * FRate;
end;

end.
)";

}  // namespace

int main(int argc, char** argv)
{
    const TScreenshotProgram Program(argc, argv);
    if (const int Code = RealInputUnavailable(Program))
        return Code;
    Out = Program.Out;
    QApplication::setCursorFlashTime(0);

    // The settings of a first start are what the build left beside the
    // programs (this program lies there too, beside the plug-ins).
    TTestFolder Folder;
    const fs::path Shipped = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "options.ql";
    Check(fs::is_regular_file(Shipped), "the build wrote " + QString::fromStdString(Shipped.string()));
    fs::copy_file(Shipped, fs::path(Folder.Path()) / "options.ql");
    {
        TqlSystemOptions Options;
        Options.Load(Ref<IqlFileSettings>(new TqlFileSettings(Shipped.string())));
        const std::vector<std::string> Expected = {"WithUnwinder.so", "UnitSweeper.so", "SymbolRenamer.so",
                                                   "NodeInspector.so"};
        Check(Options.GetRefactorOptions()->GetRefactorings() == Expected, "it lists the four shipped plug-ins");
    }
    const fs::path Sample = fs::path(QUILLET_SOURCE_DIR) / "samples/Inventory/Src";
    Folder.Write("Pricing.pas", PricingUnit);
    const std::string Main =
        Folder.Write("Shop.dpr", "program Shop;\r\n\r\nuses\r\n  StockItems in '" + (Sample / "StockItems.pas").string() +
                                     "',\r\n  Pricing;\r\n\r\nbegin\r\nend.\r\n");
    const std::string Project = Folder.Write("shop.xml", "[general]\r\nfiletoanalyze=" + Main + "\r\n");

    auto* Form = new TMainForm({QString::fromStdString(Project)}, QString::fromStdString(Folder.Path()));
    Form->move(0, 0);
    Form->resize(1000, 760);
    Form->show();
    Check(QTest::qWaitForWindowExposed(Form, 10000), "main window shown");
    Form->activateWindow();
    Check(QTest::qWaitForWindowActive(Form, 5000), "main window active");
    Form->SetExplorerWidth(420);
    Check(Form->RefactoringMenu() && Form->RefactoringMenu()->Refactorings().size() >= 4,
          QString("the plug-ins registered their commands (%1)")
              .arg(Form->RefactoringMenu() ? Form->RefactoringMenu()->Refactorings().size() : 0));

    // Run with the keyboard.
    Form->tvProjectTree->setFocus();
    XKey("ctrl+r");
    for (int I = 0; I < 200 && (Form->Running() || Form->tvProjectTree->topLevelItemCount() == 0); ++I)
        QTest::qWait(50);
    Check(Form->tvProjectTree->topLevelItemCount() > 0, "Ctrl+R ran the analysis");

    // A right-click on a unit of the explorer.
    QTreeWidget* Tree = Form->tvProjectTree;
    QTreeWidgetItem* Shop = Tree->topLevelItem(0);
    Tree->expandItem(Shop);
    QTreeWidgetItem* Units = Expand(Tree, Shop, "Used Units (");
    QTreeWidgetItem* Items = Units ? Expand(Tree, Units, "StockItems") : nullptr;
    Check(Items != nullptr, "StockItems is among the used units: " + Children(Units).join(", "));
    if (Items) {
        Tree->scrollToItem(Items);
        QTest::qWait(200);
        XClick(Tree->viewport(), Tree->visualItemRect(Items).center(), 3, 1, 0);
        for (int I = 0; I < 100 && !Form->ProjectPopupMenu->isVisible(); ++I)
            QTest::qWait(50);
        Check(Form->ProjectPopupMenu->isVisible(), "the right-click opened the refactoring menu");
        Check(Tree->currentItem() == Items, "on the unit clicked");
        const QStringList Menu = Entries(Form->ProjectPopupMenu);
        std::printf("  popup: %s\n", qPrintable(Menu.join(" | ")));
        for (const char* Wanted : {"With Statement", "Remove Unused Unit", "Rename...", "Parse Tree..."})
            Check(Menu.contains(Wanted), QString("the menu offers %1").arg(Wanted));
        Save("explorer-popup.png");
        XKey("Escape");
    }

    // A class expanded: its members by name in each section.
    QTreeWidgetItem* Classes = Items ? Expand(Tree, Items, "Classes (1)") : nullptr;
    QTreeWidgetItem* Item = Classes ? Expand(Tree, Classes, "TStockItem (TObject)") : nullptr;
    QTreeWidgetItem* Pricing = Expand(Tree, Units, "Pricing");
    QTreeWidgetItem* Taxed = Pricing ? Expand(Tree, Expand(Tree, Pricing, "Classes (1)"),
                                              "TTaxedItem (TInterfacedObject, IPriced, ITaxed)")
                                     : nullptr;
    const QStringList Private = Children(Expand(Tree, Item, "Private (4)"));
    const QStringList Public = Children(Expand(Tree, Item, "Public (5)"));
    const QStringList TaxedPublic = Children(Expand(Tree, Taxed, "Public (4)"));
    std::printf("  TStockItem private: %s\n  TStockItem public: %s\n  TTaxedItem public: %s\n",
                qPrintable(Private.join(" | ")), qPrintable(Public.join(" | ")), qPrintable(TaxedPublic.join(" | ")));
    Check(Private == QStringList{"FCount : Integer", "FName : String", "FPrice : Double", "Function GetValue : Double"},
          "TStockItem's private members by name, the function with its result's type");
    Check(Public == QStringList{"Property Count : Integer", "Constructor Create", "Property Name : String",
                                "Property Price : Double", "Property Value : Double"},
          "its public members by name, the constructor without a result");
    Check(TaxedPublic == QStringList{"Constructor Create", "Function GetPrice : Double", "Function GetTax : Double",
                                     "Property Rate : Double"},
          "TTaxedItem's public members by name");
    Tree->collapseItem(Pricing);
    if (Item) {
        Tree->setCurrentItem(Item);
        Tree->scrollToItem(Item, QAbstractItemView::PositionAtTop);
    }
    Tree->setFocus();
    Save("explorer-class.png");

    // The inheritance tree.
    Form->pgcExplorer->setCurrentWidget(Form->tvInheritance);
    QTreeWidget* Heirs = Form->tvInheritance;
    QTreeWidgetItem* Interfaces = nullptr;
    for (int I = 0; I < Heirs->topLevelItemCount(); ++I) {
        Heirs->expandItem(Heirs->topLevelItem(I));
        if (Heirs->topLevelItem(I)->text(0) == "Interfaces")
            Interfaces = Heirs->topLevelItem(I);
    }
    Heirs->collapseItem(Heirs->topLevelItem(Heirs->topLevelItemCount() - 1));  // the units
    const QStringList Roots = Children(Interfaces);
    QTreeWidgetItem* Priced = Expand(Heirs, Interfaces, "IPriced");
    QTreeWidgetItem* Root = Expand(Heirs, Interfaces, "IInterface");
    Expand(Heirs, Priced, "ITaxed");
    QTreeWidgetItem* Object = Heirs->topLevelItem(0) ? Expand(Heirs, Heirs->topLevelItem(0), "TObject") : nullptr;
    Expand(Heirs, Object, "TInterfacedObject");
    std::printf("  interface roots: %s\n  under IInterface: %s\n  under IPriced: %s\n", qPrintable(Roots.join(" | ")),
                qPrintable(Children(Root).join(" | ")), qPrintable(Children(Priced).join(" | ")));
    Check(Roots == QStringList{"IInterface", "IPriced"}, "only the interfaces without an ancestor are roots");
    Check(Children(Root).mid(0, 2) == QStringList{"IInvokable", "IDispatch"}, "IInvokable and IDispatch under IInterface");
    Check(Children(Priced).first() == "ITaxed", "ITaxed under IPriced");
    Heirs->setCurrentItem(Priced);
    Heirs->setFocus();
    Save("inheritance.png");

    // File > Options: the plug-in list and when it takes effect.
    bool Seen = false;
    WhenShown<TSystemOptionsForm>([&](TSystemOptionsForm* D) {
        Seen = true;
        Check(D->RefactoringsMemo->toPlainText() ==
                  "WithUnwinder.so\nUnitSweeper.so\nSymbolRenamer.so\nNodeInspector.so",
              "the dialog lists the shipped plug-ins");
        Check(D->PluginsNoteLabel->isVisible() && D->PluginsNoteLabel->visibleRegion().boundingRect() ==
                                                      D->PluginsNoteLabel->rect(),
              "the note shows whole: " + D->PluginsNoteLabel->text());
        Save("system-options-note.png");
        XKey("Escape");
    });
    Form->SystemOptionsAction->trigger();
    Check(Seen, "File > Options shown");

    Form->Shutdown();
    delete Form;
    qlDesktopPluginLoader().FinalizeAll();
    return gScreenshotFailures == 0 ? 0 : 1;
}
