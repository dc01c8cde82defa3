// The explorer trees: node kinds and images, the building blocks on a
// hand-made model, and both trees over the analysed sample project.
#include "TestFolder.h"
#include "base/uqlPathUtils.h"
#include "analysis/uqlProject.h"
#include "desktop/uqlTreeNode.h"

#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// A failed comparison of captions prints them.
namespace QTest {
// QTest prints both sides of a failing QCOMPARE through toString, so this specialization makes
// caption lists readable: {"A", "B"} prints as {"A", "B"} and an empty list as {}. The buffer
// comes from qstrdup, which QTest frees after printing.
template <>
inline char* toString(const Strings& List)
{
    std::string Text;
    // The first caption opens with a bare quote and each later one with a comma first, so no
    // separator leads or trails: "X" then "Y" gives "X", "Y".
    for (const std::string& S : List)
        Text += (Text.empty() ? "\"" : ", \"") + S + "\"";
    return qstrdup(("{" + Text + "}").c_str());
}
}  // namespace QTest

namespace {

// Reads the children as they stand and fills nothing, so a node that was never expanded gives an
// empty list. Every child is cast to TqlTreeNode, so this only suits trees built from TqlTreeNode
// items.
Strings Captions(QTreeWidgetItem* Node)
{
    Strings R;
    for (int I = 0; I < Node->childCount(); ++I)
        R.push_back(static_cast<TqlTreeNode*>(Node->child(I))->Caption());
    return R;
}

// The invisible root's children are the tree's top-level items, so this answers the top row of
// captions.
Strings TopCaptions(QTreeWidget* Tree) { return Captions(Tree->invisibleRootItem()); }

// The child whose caption is Caption; fails the test when there is none.
TqlTreeNode* Child(QTreeWidgetItem* Node, const std::string& Caption)
{
    // Linear search in child order; the first child with a matching caption wins, and nullptr
    // comes back when none matches.
    for (int I = 0; I < Node->childCount(); ++I) {
        auto* C = static_cast<TqlTreeNode*>(Node->child(I));
        if (C->Caption() == Caption)
            return C;
    }
    return nullptr;
}

// Expands (fills) the node in the project tree and answers it.
TqlTreeNode* Open(TqlTreeNode* Node, bool InProjectTree = true)
{
    // A null node is passed through unexpanded. InProjectTree picks which tree's rules
    // ExpandTreeNode follows, and the inheritance tree expands some kinds to nothing.
    if (Node)
        ExpandTreeNode(Node, InProjectTree);
    return Node;
}

// Walks a caption path from a tree's top level, filling on the way.
TqlTreeNode* Path(QTreeWidget* Tree, const Strings& Captions, bool InProjectTree = true)
{
    // The invisible root is a plain QTreeWidgetItem, not a TqlTreeNode, so it is never opened.
    // Each later step opens the current node before it looks for the next caption. The last node
    // is found but not opened: for {"Inventory", "Used Units (6)", "StockItems"}, Inventory and
    // its group are filled, while StockItems stays unfilled until a caller opens it.
    QTreeWidgetItem* At = Tree->invisibleRootItem();
    for (const std::string& C : Captions) {
        if (At != Tree->invisibleRootItem())
            Open(static_cast<TqlTreeNode*>(At), InProjectTree);
        At = Child(At, C);
        // A missing caption ends the walk with nullptr, so later captions are never looked up
        // under a null node.
        if (!At)
            return nullptr;
    }
    return static_cast<TqlTreeNode*>(At);
}

// Makes a project gqlProject for its life, then gives the place back.
class TCurrentProject {
public:
    // The previous global is copied before it is replaced, so the destructor can put it back. The
    // new Ref wraps the same project object through its IqlProject side.
    explicit TCurrentProject(const Ref<TqlProject>& Project) : FPrevious(gqlProject)
    {
        gqlProject = Ref<IqlProject>(Project.get());
    }
    ~TCurrentProject() { gqlProject = FPrevious; }
    // Copying is deleted so that only one object restores FPrevious, and it does so once.
    TCurrentProject(const TCurrentProject&) = delete;
    TCurrentProject& operator=(const TCurrentProject&) = delete;

private:
    // Holding the earlier project in a Ref keeps it alive while another one is current.
    Ref<IqlProject> FPrevious;
};

// A unit that declares everything in no order at all, in mixed letter case.
const char* const ShelvesUnit = R"(unit Shelves;

interface

uses zRack, Hooks, aisleSigns, Crates;

type
  IPriced = interface
    function Price: Double;
  end;
  ITaxed = interface(IPriced)
    function Tax: Double;
  end;
  IDutyFree = interface(ITaxed)
  end;
  IForeign = interface(IMissingAncestor)
  end;
  ISolo = interface
  end;

  TPoint3 = record
    z: Integer;
    X: Integer;
    y_: Integer;
    A: Integer;
  end;
  tBox = record
    W: Integer;
  end;

  TColour = (clRed, clBlue);
  TShade = Integer;
  aliasType = Double;

  TShelf = class(TInterfacedObject, ITaxed, IPriced)
  private
    fWidth: Integer;
    FDepth: Integer;
    F_Note: string;
    FAisle: Integer;
    fbins: Integer;
    FCount: Integer;
    function GetCount: Integer;
    procedure SetCount(Value: Integer);
    function getWidth: Integer;
  protected
    procedure doLayout; virtual;
    procedure Arrange;
    function Capacity: Integer; overload;
    function Capacity(Level: Integer): Integer; overload;
    procedure zap;
  public
    constructor Create;
    destructor Destroy; override;
    function Price: Double;
    function Tax: Double;
    property Count: Integer read GetCount write SetCount;
    property width: Integer read getWidth;
    property Depth: Integer read FDepth;
    procedure Add(const Name: string);
    function Describe: string;
  published
    property Bins: Integer read fbins;
    property Aisle: Integer read FAisle;
  end;

  tCart = class
  end;
  TAisleMap = class
  end;

var
  zLast: Integer;
  CurrentShelf: TShelf;
  anyCount: Integer;
  Beta_Total: Double;

const
  MaxShelves = 10;
  minShelves = 1;
  DefaultName = 'Shelf';

procedure resetAll;
function CountAll: Integer;
procedure Arrange(S: TShelf);

implementation

function TShelf.GetCount: Integer; begin Result := FCount; end;
procedure TShelf.SetCount(Value: Integer); begin FCount := Value; end;
function TShelf.getWidth: Integer; begin Result := fWidth; end;
procedure TShelf.doLayout; begin end;
procedure TShelf.Arrange; begin end;
function TShelf.Capacity: Integer; begin Result := 0; end;
function TShelf.Capacity(Level: Integer): Integer; begin Result := Level; end;
procedure TShelf.zap; begin end;
constructor TShelf.Create; begin inherited Create; end;
destructor TShelf.Destroy; begin inherited; end;
function TShelf.Price: Double; begin Result := 0; end;
function TShelf.Tax: Double; begin Result := 0; end;
procedure TShelf.Add(const Name: string); begin F_Note := Name; end;
function TShelf.Describe: string; begin Result := F_Note; end;

procedure resetAll; begin zLast := 0; anyCount := 0; Beta_Total := 0; CurrentShelf := nil; end;
function CountAll: Integer; begin Result := MaxShelves - minShelves; end;
procedure Arrange(S: TShelf); begin S.Arrange; end;

end.
)";

// The project of the Shop program over ShelvesUnit, analysed with the
// shipped QuilletSystem, in Folder.
Ref<TqlProject> AnalyseShop(const TTestFolder& Folder)
{
    // Each unit named in ShelvesUnit's uses clause gets an empty unit of its own in the folder, so
    // the uses can resolve; these are the aisleSigns, Crates, Hooks and zRack entries of "Used
    // Units (7)".
    for (const char* Name : {"zRack", "Hooks", "aisleSigns", "Crates"})
        Folder.Write(std::string(Name) + ".pas", std::string("unit ") + Name + ";\ninterface\nimplementation\nend.\n");
    Folder.Write("Shelves.pas", ShelvesUnit);
    // The program uses Shelves and calls resetAll, so Shelves is analysed as a unit the program
    // depends on.
    const std::string Main = Folder.Write("Shop.dpr", "program Shop;\nuses Shelves;\nbegin\n  resetAll;\nend.\n");
    Ref<TqlProject> Project(new TqlProject(Folder.Path() + "/"));
    Project->GetOptions()->SetFileToAnalyze(Main);
    // Adding the shipped system folder lets System, SysInit and QuilletSystem resolve. They make
    // up the other three entries of the seven used units.
    qlAddShippedSystemFolder(Project->GetSystemOptions()->GetLibrarySearchPath());
    // The project stays the global only while Analyze runs; the caller installs it again with its
    // own TCurrentProject.
    TCurrentProject Current(Project);
    Project->Analyze(true);
    return Project;
}

// Walks a caption path below Node, filling on the way.
TqlTreeNode* Below(TqlTreeNode* Node, const Strings& Captions, bool InProjectTree = true)
{
    // Unlike Path, this starts at a real node and opens it before each lookup, so Below(Unit,
    // {"Classes (3)", X}) fills Unit, then fills the classes group, then finds X. The last node
    // found is left unopened. A missed caption yields nullptr for the rest of the path.
    for (const std::string& C : Captions) {
        if (!Node)
            return nullptr;
        Node = Child(Open(Node, InProjectTree), C);
    }
    return Node;
}

// The captions of the node's children without its references group.
Strings OwnCaptions(TqlTreeNode* Node)
{
    Strings R = Captions(Node);
    // rfind with position 0 only matches at the start, so this is a prefix test: "Used By (7)" is
    // dropped and "Private (9)" stays.
    std::erase_if(R, [](const std::string& C) { return C.rfind("Used By (", 0) == 0; });
    return R;
}

// Records what the code viewers are asked to show.
class TRecordingViewer : public TInterfacedObject, public IqlCodeViewer {
public:
    // One entry per ShowCode call, in call order, holding file name, X and Y, so a test can
    // compare the whole sequence at once.
    std::vector<std::tuple<std::string, int, int>> Calls;
    void ShowCode(const std::string& FileName, int X, int Y) override
    {
        Calls.emplace_back(FileName, X, Y);
    }
};

} // namespace

// initTestCase analyses the Inventory sample once, and every test shares FProject as gqlProject. A
// test that analyses a project of its own must make that project current, through TCurrentProject
// or by hand, and give the shared one back before it ends.
class TExplorerTest : public QObject {
    Q_OBJECT

private:
    // Scratch folder used as the shared project's base path; the sample's sources are read from
    // the source tree instead.
    TTestFolder FSettings;
    Ref<TqlProject> FProject;

    // Looks a unit up by name in the shared project; it answers null when the analysis did not
    // find that unit.
    TqlUnit* Unit(const char* Name) { return FProject->GetUnits()->FindUnit(Name); }

private slots:
    void initTestCase()
    {
        FProject = Ref<TqlProject>(new TqlProject(FSettings.Path() + "/"));
        // The project is made global before Analyze, so the analysis and the tree builders all see
        // the same project.
        gqlProject = Ref<IqlProject>(FProject.get());
        FProject->GetOptions()->SetFileToAnalyze(std::string(QUILLET_SOURCE_DIR) +
                                                 "/samples/Inventory/Inventory.dpr");
        // With the shipped system folder on the library path, units such as QuilletSystem resolve,
        // and later paths depend on them.
        qlAddShippedSystemFolder(FProject->GetSystemOptions()->GetLibrarySearchPath());
        FProject->Analyze(true);
        QVERIFY(Unit("StockItems") != nullptr);
    }

    void cleanupTestCase()
    {
        // The global is dropped before the member, so the project is no longer reachable through
        // gqlProject once it is released.
        gqlProject = nullptr;
        FProject = nullptr;
    }

    void kindsSetTheirImages()
    {
        // One expected image index for each kind from 0 to 29, in kind order.
        const int Images[30] = {0, 1, 1, 11, 10, 13, 9, 12, 8, 15, 14, 2, 2, 3, 3,
                                3, 3, 4, 5,  5,  6, 7, 3, 3,  3, 3,  3, 3, 3, 3};
        // The kinds that count as groups; qlIsGroupNodeKind must answer true for exactly these and
        // false for every other kind below 30.
        const std::vector<int> Groups = {1, 2, 3, 5, 7, 9, 11, 13, 16, 18, 24, 26, 28};
        for (int Kind = 0; Kind < 30; ++Kind) {
            // A fresh node for each kind, so no image or kind carries over from the previous pass.
            TqlTreeNode Node;
            SetNodeKind(&Node, uint8_t(Kind));
            QCOMPARE(Node.Kind, Kind);
            QCOMPARE(Node.ImageIndex(), Images[Kind]);
            QVERIFY(!Node.icon(0).isNull());
            QCOMPARE(qlIsGroupNodeKind(uint8_t(Kind)),
                     std::find(Groups.begin(), Groups.end(), Kind) != Groups.end());
        }
        // Every index in the table lies between 0 and 15, which matches the 16 pictures the image
        // list holds.
        QCOMPARE(int(qlTreeImages().size()), 16);
        // A node without a kind (a visibility section) has no picture.
        TqlTreeNode Section;
        QCOMPARE(Section.ImageIndex(), -1);
        QVERIFY(Section.icon(0).isNull());
        // Kinds past the table fill nothing.
        TqlTreeNode Odd;
        // Kind 30 is the first value past the table. Even with a unit attached, expanding such a
        // node adds no children.
        Odd.Kind = 30;
        Odd.Unit = Unit("StockItems");
        ExpandTreeNode(&Odd, true);
        QCOMPARE(Odd.childCount(), 0);
    }

    void buildingBlocksOnAHandMadeModel()
    {
        TqlUnit U(-1, "Hand");
        TqlType IntegerType("Integer", tkInteger, vkInterface, -1, 0, 0, false);
        TqlInterface Only("IOnly", vkInterface, -1, 0, 0);
        TqlClass Base("TBase", vkInterface, -1, 0, 0);
        TqlClass Plain("TPlain", vkInterface, -1, 0, 0);
        TqlClass WithIntf("TWithIntf", vkInterface, -1, 0, 0);
        TqlClass Both("TBoth", vkInterface, -1, 0, 0);
        // The interface is added straight into the class's list, with no analysis run, so only
        // these hand-set links shape the captions.
        WithIntf.GetInterfaces()->InternalSymbolAdded(&Only);
        Both.SetInheritsFromClass(&Base);
        Both.GetInterfaces()->InternalSymbolAdded(&Only);

        TqlTreeNode Root;
        Root.Unit = &U;
        // A class with no ancestor or interfaces shows its bare name. Interfaces follow in
        // parentheses, and an ancestor comes before them, as in "TBoth (TBase, IOnly)".
        QCOMPARE(AddClassNode(&Root, &Plain, &U, nkClass)->Caption(), std::string("TPlain"));
        QCOMPARE(AddClassNode(&Root, &WithIntf, &U, nkClass)->Caption(),
                 std::string("TWithIntf (IOnly)"));
        TqlTreeNode* BothNode = AddClassNode(&Root, &Both, &U, nkObject);
        QCOMPARE(BothNode->Caption(), std::string("TBoth (TBase, IOnly)"));
        QCOMPARE(BothNode->Kind, uint8_t(nkObject));
        QCOMPARE(BothNode->Unit, &U);
        // A class with no members and no references reports no children, so the view draws no
        // expand arrow for it.
        QVERIFY(!BothNode->HasChildren());

        // Members that are all strict private or strict protected show no
        // section, only the references group.
        TqlClass Strict("TStrict", vkInterface, -1, 0, 0);
        Strict.GetVariables()->AddVariable("FHidden", vkStrictPrivate, false, -1, 0, 0);
        Strict.GetRoutines()->AddRoutine("Guarded", vkStrictProtected, rkProcedure, -1, 0, 0);
        // A single UsedBy entry gives the references group its count of 1.
        Strict.GetUsedBy()->AddUsedBy(UsedByInfo(-1, false, 4, 5));
        TqlTreeNode* StrictNode = Open(AddClassNode(&Root, &Strict, &U, nkClass));
        // Only strict members are present, so no visibility section appears; the references group
        // is the node's only child.
        QCOMPARE(Captions(StrictNode), (Strings{"Used By (1)"}));

        // Captions of members: procedure, function with its result's type
        // (or none when the type is unknown), constructor, typed and untyped
        // field, property with and without a type; in name order within
        // each section.
        TqlClass Members("TMembers", vkInterface, -1, 0, 0);
        Members.GetRoutines()->AddRoutine("Run", vkPublic, rkProcedure, -1, 0, 0);
        TqlRoutine* Get = Members.GetRoutines()->AddRoutine("Get", vkPublic, rkFunction, -1, 0, 0);
        // Each function needs a Result variable before its caption can show a type. Get's result
        // is given Integer, while Peek's is left without a type, so Peek reads "Function Peek".
        Get->SetReturnType(new TqlVariable("Result", vkPublic, false, -1, 0, 0));
        Get->GetReturnType()->SetTypeIntf(&IntegerType);
        TqlRoutine* Peek = Members.GetRoutines()->AddRoutine("Peek", vkPublic, rkFunction, -1, 0, 0);
        Peek->SetReturnType(new TqlVariable("Result", vkPublic, false, -1, 0, 0));
        TqlRoutine* Make = Members.GetRoutines()->AddRoutine("Make", vkPublic, rkConstructor, -1, 0, 0);
        Make->SetReturnType(new TqlVariable("Result", vkNone, false, -1, 0, 0));
        Make->GetReturnType()->SetTypeIntf(&Members);
        Members.GetVariables()->AddVariable("FRaw", vkPrivate, false, -1, 0, 0);
        Members.GetVariables()->AddVariable("FCount", vkPrivate, false, -1, 0, 0)
            ->SetTypeIntf(&IntegerType);
        Members.GetProperties()->AddProperty("Size", vkPublished, &Members, -1, 0, 0)
            ->SetTypeIntf(&IntegerType);
        Members.GetProperties()->AddProperty("Bare", vkPublished, &Members, -1, 0, 0);
        TqlTreeNode* MembersNode = Open(AddClassNode(&Root, &Members, &U, nkClass));
        // Sections come out Private, Published, Public, which is neither alphabetical nor the
        // order members were added. Each caption counts its members: two fields, two properties
        // and four routines.
        QCOMPARE(Captions(MembersNode), (Strings{"Private (2)", "Published (2)", "Public (4)"}));
        QCOMPARE(Captions(Child(MembersNode, "Private (2)")), (Strings{"FCount : Integer", "FRaw"}));
        QCOMPARE(Captions(Child(MembersNode, "Published (2)")),
                 (Strings{"Property Bare", "Property Size : Integer"}));
        // Sorting goes by member name and ignores the kind word: Get, Make, Peek, Run.
        QCOMPARE(Captions(Child(MembersNode, "Public (4)")),
                 (Strings{"Function Get : Integer", "Constructor Make", "Function Peek", "Procedure Run"}));
        TqlTreeNode* Section = Child(MembersNode, "Public (4)");
        // A section node has kind 0 and no unit or symbol, which is why it has no picture. The
        // members under it do carry both.
        QCOMPARE(Section->Kind, uint8_t(0));
        QVERIFY(!Section->Unit && !Section->Symbol);
        for (int I = 0; I < Section->childCount(); ++I) {
            auto* Member = static_cast<TqlTreeNode*>(Section->child(I));
            QCOMPARE(Member->Kind, uint8_t(nkRoutine));
            QCOMPARE(Member->Unit, &U);
            QVERIFY(Member->Symbol != nullptr);
        }

        // An empty member list adds no section.
        TqlTreeNode Bare;
        // An empty list and a null list both add nothing, so the node keeps no children.
        AddMembersSection(&Bare, "Private", std::make_unique<TqlSymbolList>(false));
        AddMembersSection(&Bare, "Public", nullptr);
        QCOMPARE(Bare.childCount(), 0);

        // Symbol nodes: a type shows its name once; a typed variable its type.
        TqlTreeNode* TypeNode = AddSymbolNode(&Root, &IntegerType, nkType);
        QCOMPARE(TypeNode->Caption(), std::string("Integer"));
        TqlVariable Typed("Total", vkPublic, false, -1, 0, 0);
        Typed.SetTypeIntf(&IntegerType);
        QCOMPARE(AddSymbolNode(&Root, &Typed, nkVariable)->Caption(), std::string("Total : Integer"));
        TqlVariable Untyped("Loose", vkPublic, false, -1, 0, 0);
        QCOMPARE(AddSymbolNode(&Root, &Untyped, nkVariable)->Caption(), std::string("Loose"));

        // A procedure in a routines group reads just its name; an array with
        // dimensions but no references expands to nothing.
        U.GetRoutines()->AddRoutine("Tick", vkInterface, rkProcedure, -1, 0, 0);
        TqlArray* Grid = U.GetArrays()->AddArray("TGrid", vkInterface, -1, 0, 0);
        Grid->AddDimension(&IntegerType);
        TqlTreeNode UnitNode;
        UnitNode.Unit = &U;
        UnitNode.Symbol = &U;
        Open(&UnitNode);
        // Three groups with one entry each; only groups that have entries appear.
        QCOMPARE(Captions(&UnitNode), (Strings{"Types (1)", "Arrays (1)", "Routines (1)"}));
        QCOMPARE(Captions(Open(Child(&UnitNode, "Routines (1)"))), (Strings{"Tick"}));
        TqlTreeNode* GridNode = Child(Open(Child(&UnitNode, "Arrays (1)")), "TGrid");
        // The array reports children before it is opened, but opening it adds none, since it has
        // no references to list.
        QVERIFY(GridNode->HasChildren());
        QCOMPARE(Open(GridNode)->childCount(), 0);
    }

    void projectTreeOverTheSample()
    {
        QTreeWidget Tree;
        FillProjectTree(&Tree);
        // The tree has a single top-level node, named after the program.
        QCOMPARE(TopCaptions(&Tree), (Strings{"Inventory"}));
        auto* Top = static_cast<TqlTreeNode*>(Tree.topLevelItem(0));
        QCOMPARE(Top->Kind, uint8_t(nkUnit));
        // The top node carries a unit but no symbol. It reports children while holding none until
        // it is opened.
        QCOMPARE(Top->Unit, FProject->GetMainUnit()->GetUsedUnits()->GetUsedUnit(0)->GetUnit());
        QVERIFY(Top->Symbol == nullptr);
        QVERIFY(Top->HasChildren());
        QCOMPARE(Top->childCount(), 0);

        QCOMPARE(Captions(Open(Top)), (Strings{"Variables (1)", "Used Units (6)"}));
        QCOMPARE(Captions(Open(Child(Top, "Variables (1)"))), (Strings{"Store : TStockStore"}));
        TqlTreeNode* UsedUnits = Child(Top, "Used Units (6)");
        QCOMPARE(UsedUnits->Kind, uint8_t(nkUsedUnits));
        // Unlike other groups, the used-units group is filled as it is made, so its six children
        // are already there before any Open.
        QCOMPARE(UsedUnits->childCount(), 6);  // filled at once

        TqlTreeNode* Items = Path(&Tree, {"Inventory", "Used Units (6)", "StockItems"});
        QVERIFY(Items);
        QCOMPARE(Items->Symbol, static_cast<TqlSymbol*>(Unit("StockItems")));
        QCOMPARE(Captions(Open(Items)),
                 (Strings{"Classes (1)", "Types (1)", "Used Units (3)", "Used By (2)"}));
        TqlTreeNode* Class =
            Path(&Tree, {"Inventory", "Used Units (6)", "StockItems", "Classes (1)", "TStockItem (TObject)"});
        QVERIFY(Class);
        QCOMPARE(Class->Kind, uint8_t(nkClass));
        // A class node shows the same picture that kindsSetTheirImages expects for its kind.
        QCOMPARE(Class->ImageIndex(), 10);
        QCOMPARE(Captions(Open(Class)), (Strings{"Private (4)", "Public (5)", "Used By (7)"}));
        QCOMPARE(Captions(Child(Class, "Private (4)")),
                 (Strings{"FCount : Integer", "FName : String", "FPrice : Double", "Function GetValue : Double"}));
        QCOMPARE(Captions(Child(Class, "Public (5)")),
                 (Strings{"Property Count : Integer", "Constructor Create", "Property Name : String",
                          "Property Price : Double", "Property Value : Double"}));
        // Each member carries its references group at once.
        TqlTreeNode* Count = Child(Child(Class, "Private (4)"), "FCount : Integer");
        QCOMPARE(Count->Kind, uint8_t(nkVariable));
        // Before its own references group is opened, a member's only child is that group, made
        // together with the member's node.
        QCOMPARE(Captions(Count).size(), size_t(1));
        TqlTreeNode* CountRefs = Count->ChildNode(0);
        QCOMPARE(CountRefs->Kind, uint8_t(nkUsedBy));
        QCOMPARE(CountRefs->Symbol, Count->Symbol);
        QCOMPARE(CountRefs->childCount(), 0);
        const int CountUses = Count->Symbol->GetUsedBy()->GetCount();
        // The group's caption carries the symbol's reference count but holds no children until it
        // is opened; opening it adds one node per reference.
        QCOMPARE(CountRefs->Caption(), "Used By (" + std::to_string(CountUses) + ")");
        QCOMPARE(Open(CountRefs)->childCount(), CountUses);
        for (int I = 0; I < CountUses; ++I) {
            TqlTreeNode* Ref = CountRefs->ChildNode(I);
            TqlUsedByLocation* Loc = Count->Symbol->GetUsedBy()->GetLocations(I);
            // Each reference node points at the very location object the symbol holds at the same
            // index, and its caption is "file (X,Y)". For example, a location at X 12, Y 5 in
            // StockItems.pas reads "StockItems.pas (12,5)".
            QCOMPARE(Ref->CodeLocation, static_cast<TqlCodeLocation*>(Loc));
            QCOMPARE(Ref->Caption(), "StockItems.pas (" + std::to_string(Loc->GetX()) + "," +
                                         std::to_string(Loc->GetY()) + ")");
            QVERIFY(!Ref->Unit && !Ref->Symbol && !Ref->HasChildren());
        }

        // The unit's references, under a unit node made by AddUnitNode, are
        // reference nodes. The unit listed with an in-path in lower case is
        // named as its heading writes it, so neither reference is in
        // another letter case.
        TqlTreeNode* StoreRefs =
            Path(&Tree, {"Inventory", "Used Units (6)", "StockStore", "Used By (2)"});
        QVERIFY(StoreRefs);
        // The references come out in this order, with the file names in the letter case shown, and
        // both are reference nodes.
        QCOMPARE(Captions(Open(StoreRefs)), (Strings{"Inventory.dpr (3,7)", "MainForm.pas (3,6)"}));
        QCOMPARE(StoreRefs->ChildNode(0)->Kind, uint8_t(nkReference));
        QCOMPARE(StoreRefs->ChildNode(1)->Kind, uint8_t(nkReference));

        // A references group without a symbol (under a top-level unit node)
        // lists the units that hold the references.
        TqlTreeNode UnitRefs;
        // A hand-made group with a unit but no symbol lists the referring units by name, not by
        // location, and each of those entries is a unit node.
        UnitRefs.Unit = Unit("StockStore");
        SetNodeKind(&UnitRefs, nkUsedBy);
        Open(&UnitRefs);
        QCOMPARE(Captions(&UnitRefs), (Strings{"Inventory", "MainForm"}));
        // Child 1 carries StockStore's second reference location, so a double-click can still lead
        // to the place of the use.
        QCOMPARE(UnitRefs.ChildNode(1)->CodeLocation,
                 static_cast<TqlCodeLocation*>(Unit("StockStore")->GetUsedBy()->GetLocations(1)));
        QCOMPARE(UnitRefs.ChildNode(1)->Kind, uint8_t(nkUnit));

        // Routine with parameters and a record-free unit's constants.
        TqlTreeNode* Assert = Path(&Tree, {"Inventory", "Used Units (6)", "QuilletSystem",
                                           "Routines (145)", "Assert"});
        QVERIFY(Assert);
        // Assert's node holds its parameters group and its references group; parameters read "name
        // : type" in the order shown.
        QCOMPARE(Captions(Open(Assert)), (Strings{"Parameters (2)", "Used By (1)"}));
        QCOMPARE(Captions(Open(Child(Assert, "Parameters (2)"))), (Strings{"Expr : Boolean", "Msg : String"}));
        QCOMPARE(Child(Assert, "Parameters (2)")->ChildNode(0)->Kind, uint8_t(nkParameter));
        QCOMPARE(Captions(Open(Path(&Tree, {"Inventory", "Used Units (6)", "StockStore",
                                            "Constants (1)"}))),
                 (Strings{"MaxItems"}));
        Tree.clear();
    }

    void inheritanceTreeOverTheSample()
    {
        QTreeWidget Tree;
        FillInheritanceTree(&Tree);
        QCOMPARE(TopCaptions(&Tree), (Strings{"Classes", "Interfaces", "Units"}));
        auto* Classes = static_cast<TqlTreeNode*>(Tree.topLevelItem(0));
        QCOMPARE(Classes->Kind, uint8_t(nkClasses));
        QVERIFY(Classes->HasChildren());
        // Passing false expands with the inheritance tree's rules. The classes group holds only
        // TObject, the root of all class chains.
        QCOMPARE(Captions(Open(Classes, false)), (Strings{"TObject"}));
        TqlTreeNode* Root = Classes->ChildNode(0);
        QCOMPARE(Root->Unit, Unit("QuilletSystem"));
        QCOMPARE(Root->Kind, uint8_t(nkClass));
        // Descendants come first and the references group comes last, under the root class.
        QCOMPARE(Captions(Open(Root, false)),
                 (Strings{"TInterfacedObject", "TAggregatedObject", "TStockItem", "TStockStore", "TfrmMain",
                          "Used By (16)"}));
        TqlTreeNode* Heir = Child(Root, "TStockItem");
        QCOMPARE(Heir->Unit, Unit("StockItems"));
        // HasChildren looks only at descendants, yet opening the node still adds its references
        // group.
        QVERIFY(!Heir->HasChildren());  // no descendants of its own
        QCOMPARE(Captions(Open(Heir, false)), (Strings{"Used By (7)"}));

        // The units, sorted, each filled at once as in the project tree.
        auto* Units = static_cast<TqlTreeNode*>(Tree.topLevelItem(2));
        QCOMPARE(Units->Kind, uint8_t(nkUnit));
        TqlUnitList* All = FProject->GetUnits();
        // The units group is filled as it is made, with one child per project unit in
        // GetSortedUnits order, each one already filled.
        QCOMPARE(Units->childCount(), All->GetCount());
        for (int I = 0; I < All->GetCount(); ++I) {
            TqlTreeNode* U = Units->ChildNode(I);
            QCOMPARE(U->Unit, All->GetSortedUnits(I));
            QCOMPARE(U->Symbol, static_cast<TqlSymbol*>(All->GetSortedUnits(I)));
            QVERIFY(U->childCount() > 0);  // every sample unit has something to show
        }
        // In the inheritance tree a unit or a routine node expands to nothing.
        TqlTreeNode Fresh;
        Fresh.Unit = Unit("StockItems");
        Fresh.Symbol = Fresh.Unit;
        // Under inheritance-tree rules, a unit node or a routine node stays empty even though the
        // same nodes fill in the project tree.
        ExpandTreeNode(&Fresh, false);
        QCOMPARE(Fresh.childCount(), 0);
        TqlTreeNode RoutineNode;
        RoutineNode.Unit = Unit("QuilletSystem");
        RoutineNode.Symbol = RoutineNode.Unit->GetRoutines()->Find("Assert");
        SetNodeKind(&RoutineNode, nkRoutine);
        ExpandTreeNode(&RoutineNode, false);
        QCOMPARE(RoutineNode.childCount(), 0);
        Tree.clear();
    }

    // A member whose type is written inline shows no colon after its name.
    void inlineTypesShowNoColon()
    {
        TTestFolder Folder;
        const std::string File = Folder.Write(
            "Shelf.pas",
            "unit Shelf;\ninterface\ntype\n  TItem = class\n  end;\n  TShelf = class\n  private\n"
            "    FItems: array[0..9] of TItem;\n    FFlags: set of (sfOpen, sfFull);\n    FCount: Integer;\n"
            "  end;\nimplementation\nend.\n");
        Ref<TqlProject> Project(new TqlProject(Folder.Path() + "/"));
        // The analysis runs against the global project, so this one is made current first; the
        // shared project is put back at the end.
        gqlProject = Ref<IqlProject>(Project.get());
        Project->GetOptions()->SetFileToAnalyze(File);
        Project->Analyze(true);
        TqlUnit* U = Project->GetUnits()->FindUnit("Shelf");
        QVERIFY(U);
        TqlClass* Shelf = U->GetClasses()->Find("TShelf");
        QVERIFY(Shelf);
        QTreeWidget Tree;
        // AddClassNode needs a TqlTreeNode parent; the root item hangs under the tree, so
        // Tree.clear deletes it.
        auto* Root = new TqlTreeNode(&Tree);
        TqlTreeNode* Node = AddClassNode(Root, Shelf, U, nkClass);
        Strings Private = Captions(Child(Open(Node), "Private (3)"));
        // Only the captions matter here, not their order, so they are sorted before they are
        // compared.
        std::sort(Private.begin(), Private.end());
        QCOMPARE(Private, (Strings{"FCount : Integer", "FFlags", "FItems"}));
        Tree.clear();
        gqlProject = Ref<IqlProject>(FProject.get());
    }

    // Every list the explorer fills in name order (members within their
    // visibility section, and each group the trees call sorted) reads by
    // name without regard to case, over a unit declared in no order at all.
    // Names of one spelling keep the order of their declaration.
    void listsReadInNameOrder()
    {
        TTestFolder Folder;
        Ref<TqlProject> Project = AnalyseShop(Folder);
        // Keeps the Shop project as the global until the test returns, after which the shared
        // project is current again.
        TCurrentProject Current(Project);
        QTreeWidget Tree;
        TqlTreeNode* Unit = AddUnitNode(&Tree, nullptr, Project->GetUnits()->FindUnit("Shelves"));
        // The interfaces were declared ITaxed, IPriced but show in name order as IPriced, ITaxed.
        const std::string ShelfCaption = "TShelf (TInterfacedObject, IPriced, ITaxed)";
        TqlTreeNode* Shelf = Below(Unit, {"Classes (3)", ShelfCaption});
        QVERIFY(Shelf);
        // The section order matches the one buildingBlocksOnAHandMadeModel shows, now with
        // Protected placed after Private.
        QCOMPARE(OwnCaptions(Open(Shelf)), (Strings{"Private (9)", "Protected (5)", "Published (2)", "Public (9)"}));
        struct TRow {
            Strings Path;
            Strings Expected;  // captions
        };
        // The two Capacity overloads share a caption and keep their declaration order. Mixed case
        // such as fbins between FAisle and FCount shows that case is ignored.
        const TRow Rows[] = {
            {{"Classes (3)", ShelfCaption, "Private (9)"},
             {"FAisle : Integer", "fbins : Integer", "FCount : Integer", "FDepth : Integer", "fWidth : Integer",
              "F_Note : String", "Function GetCount : Integer", "Function getWidth : Integer", "Procedure SetCount"}},
            {{"Classes (3)", ShelfCaption, "Protected (5)"},
             {"Procedure Arrange", "Function Capacity : Integer", "Function Capacity : Integer", "Procedure doLayout",
              "Procedure zap"}},
            {{"Classes (3)", ShelfCaption, "Published (2)"},
             {"Property Aisle : Integer", "Property Bins : Integer"}},
            {{"Classes (3)", ShelfCaption, "Public (9)"},
             {"Procedure Add", "Property Count : Integer", "Constructor Create", "Property Depth : Integer",
              "Function Describe : String", "Destructor Destroy", "Function Price : Double", "Function Tax : Double",
              "Property width : Integer"}},
            {{"Classes (3)"},
             {"TAisleMap (TObject)", "tCart (TObject)", "TShelf (TInterfacedObject, IPriced, ITaxed)"}},
            {{"Interfaces (5)"},
             {"IDutyFree (ITaxed)", "IForeign", "IPriced", "ISolo", "ITaxed (IPriced)"}},
            {{"Records (2)"}, {"tBox", "TPoint3"}},
            {{"Records (2)", "TPoint3"}, {"A : Integer", "X : Integer", "y_ : Integer", "z : Integer"}},
            {{"Variables (4)"},
             {"anyCount : Integer", "Beta_Total : Double", "CurrentShelf : TShelf", "zLast : Integer"}},
            {{"Constants (3)"}, {"DefaultName", "MaxShelves", "minShelves"}},
            {{"Routines (3)"}, {"Arrange", "CountAll : Integer", "resetAll"}},
            {{"Used Units (7)"}, {"aisleSigns", "Crates", "Hooks", "QuilletSystem", "SysInit", "System", "zRack"}},
        };
        for (const TRow& Row : Rows) {
            TqlTreeNode* Node = Below(Unit, Row.Path);
            // On failure, the message names the missing caption and lists what the unit node does
            // hold.
            QVERIFY2(Node, (Row.Path.back() + " among " + QTest::toString(Captions(Open(Unit)))).c_str());
            QCOMPARE(OwnCaptions(Open(Node)), Row.Expected);
        }
        // The types group holds every type of the unit, classes and records
        // among them.
        TqlTreeNode* Types = Below(Unit, {"Types (13)"});
        QVERIFY(Types);
        Strings TypeNames;
        for (int I = 0; I < Open(Types)->childCount(); ++I)
            TypeNames.push_back(Types->ChildNode(I)->Symbol->GetName());
        QCOMPARE(TypeNames, (Strings{"aliasType", "IDutyFree", "IForeign", "IPriced", "ISolo", "ITaxed", "TAisleMap",
                                     "tBox", "tCart", "TColour", "TPoint3", "TShade", "TShelf"}));
        Tree.clear();
    }

    // An interface that names an ancestor interface stands under it only;
    // one without an ancestor the analysis knows is a root.
    void interfacesStandUnderTheirAncestor()
    {
        TTestFolder Folder;
        Ref<TqlProject> Project = AnalyseShop(Folder);
        TCurrentProject Current(Project);
        QTreeWidget Tree;
        FillInheritanceTree(&Tree);
        QCOMPARE(TopCaptions(&Tree), (Strings{"Classes", "Interfaces", "Units"}));
        auto* Interfaces = static_cast<TqlTreeNode*>(Tree.topLevelItem(1));
        // The roots are IInterface from the system units plus IPriced, IForeign and ISolo.
        // IForeign counts as a root because the analysis does not know its ancestor
        // IMissingAncestor.
        QCOMPARE(Captions(Open(Interfaces, false)), (Strings{"IInterface", "IPriced", "IForeign", "ISolo"}));
        QCOMPARE(OwnCaptions(Open(Child(Interfaces, "IInterface"), false)), (Strings{"IInvokable", "IDispatch"}));
        TqlTreeNode* Priced = Open(Child(Interfaces, "IPriced"), false);
        QCOMPARE(OwnCaptions(Priced), (Strings{"ITaxed"}));
        QCOMPARE(OwnCaptions(Open(Child(Priced, "ITaxed"), false)), (Strings{"IDutyFree"}));
        // Expanded all the way down, each interface stands exactly once.
        std::map<std::string, int> Seen;
        // Stops at any node that is not an interface, such as a references group. Each interface
        // is opened before its children are visited, so the walk reaches every depth.
        std::function<void(TqlTreeNode*)> Walk = [&](TqlTreeNode* Node) {
            if (Node->Kind != nkInterface)
                return;
            ++Seen[Node->Caption()];
            for (int I = 0; I < Open(Node, false)->childCount(); ++I)
                Walk(Node->ChildNode(I));
        };
        for (int I = 0; I < Interfaces->childCount(); ++I)
            Walk(Interfaces->ChildNode(I));
        // Every interface appears exactly once: ITaxed stands only under IPriced, and IDutyFree
        // only under ITaxed.
        const std::map<std::string, int> Once = {{"IDispatch", 1}, {"IDutyFree", 1}, {"IForeign", 1},
                                                 {"IInterface", 1}, {"IInvokable", 1}, {"IPriced", 1},
                                                 {"ISolo", 1},      {"ITaxed", 1}};
        QCOMPARE(Seen, Once);
        Tree.clear();
    }

    void doubleClickShowsTheSource()
    {
        Ref<TRecordingViewer> Viewer(new TRecordingViewer);
        // The viewer is registered with the shared project and removed again at the end, so later
        // tests see no stray calls.
        FProject->AddCodeViewer(Viewer);
        // Made with no parent, so the test deletes it itself. The double-click handling it wires
        // up is driven here by emitting the signal directly.
        QTreeWidget* Tree = CreateExplorerTree(nullptr, true);
        FillProjectTree(Tree);
        TqlTreeNode* Items = Path(Tree, {"Inventory", "Used Units (6)", "StockItems"});
        TqlTreeNode* Class = Path(Tree, {"Inventory", "Used Units (6)", "StockItems", "Classes (1)",
                                         "TStockItem (TObject)"});
        TqlTreeNode* Refs = Open(Child(Open(Class), "Used By (7)"));
        TqlTreeNode* Section = Child(Class, "Private (4)");
        TqlTreeNode* UsedUnits = Child(Items, "Used Units (3)");
        TqlTreeNode* ClassesGroup = Child(Items, "Classes (1)");
        // One signal per node, in the same order as Expected below: a reference, a class, a
        // used-units group, a section and a classes group.
        for (TqlTreeNode* N : {Refs->ChildNode(0), Class, UsedUnits, Section, ClassesGroup})
            emit Tree->itemDoubleClicked(N, 0);
        TqlSymbol* C = Class->Symbol;
        TqlCodeLocation* R = Refs->ChildNode(0)->CodeLocation;
        const std::string ItemsFile = Unit("StockItems")->GetFullFileName();
        using TCall = std::tuple<std::string, int, int>;
        const std::vector<TCall> Expected = {
            {R->GetFileName(), R->GetX(), R->GetY()},
            {C->GetFileName(), C->GetX(), C->GetY()},
            {ItemsFile, 0, 0},  // a used-units group: its unit's file
            {"", 0, 0},         // a visibility section
            {ItemsFile, Unit("StockItems")->GetX(), Unit("StockItems")->GetY()},  // the container
        };
        // Equal sizes mean each of the five double-clicks produced exactly one ShowCode call.
        QCOMPARE(Viewer->Calls.size(), Expected.size());
        for (size_t I = 0; I < Expected.size(); ++I)
            QVERIFY2(Viewer->Calls[I] == Expected[I], std::to_string(I).c_str());
        // The reference's caption uses only the file name, with the folders stripped, from the
        // full path passed to the viewer.
        QCOMPARE(Refs->ChildNode(0)->Caption(),
                 qlExtractFileName(std::get<0>(Viewer->Calls[0])) + " (" + std::to_string(R->GetX()) +
                     "," + std::to_string(R->GetY()) + ")");

        // Expanding through the view fills lazily, once.
        auto* Top = static_cast<TqlTreeNode*>(Tree->topLevelItem(0));
        // Path opened the top node earlier, so its two groups are already in place.
        QCOMPARE(Top->childCount(), 2);  // filled by Path above
        TqlTreeNode* Variables = Child(Top, "Variables (1)");
        // takeChildren detaches the children and qDeleteAll frees them, which leaves the group
        // empty. Only an expansion through the view can fill it again.
        qDeleteAll(Variables->takeChildren());
        Tree->expandItem(Variables);
        QCOMPARE(Captions(Variables), (Strings{"Store : TStockStore"}));
        Tree->collapseItem(Variables);
        // A second expansion after a collapse adds no duplicates; the group still holds its one
        // variable.
        Tree->expandItem(Variables);
        QCOMPARE(Variables->childCount(), 1);
        FProject->RemoveCodeViewer(Viewer);
        delete Tree;
    }
};

// QTEST_MAIN builds the application object that the QTreeWidget instances in these tests need.
QTEST_MAIN(TExplorerTest)
#include "test_explorer.moc"
