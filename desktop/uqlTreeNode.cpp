/*
 * Builds the items of the two explorer trees, the project tree and the inheritance tree, from the
 * loaded code model. Each node carries Unit, Symbol, CodeLocation and Kind. Most nodes are created
 * with only an expand arrow, and their children are built when they are first expanded:
 * ExpandTreeNode dispatches on Kind to FillProjectNode or FillInheritanceNode, working under a
 * detached scratch node. The tree icons are drawn once and looked up by kind through a table.
 * qlSearchTree walks a tree and builds children as it goes, so that a match can be found in parts
 * not yet expanded.
 */
#include "desktop/uqlTreeNode.h"

#include "base/uqlPathUtils.h"
#include "desktop/uqlText.h"
#include "lexer/lxPasLexTypes.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace {

// For example, Counted("Classes", 3) gives "Classes (3)".
std::string Counted(const char* Caption, int Count)
{
    return std::string(Caption) + " (" + std::to_string(Count) + ")";
}

// A null symbol counts as having no references. This count decides whether a node can expand to a
// Used By group.
int ReferenceCount(TqlSymbol* Symbol) { return Symbol ? Symbol->GetUsedBy()->GetCount() : 0; }

template <class T>
T* As(TqlSymbol* Symbol)
{
    // The result is null when the symbol is not a T, and the callers use that to choose a branch.
    return dynamic_cast<T*>(Symbol);
}

} // namespace

// ---------------------------------------------------------------------------
// TqlTreeNode
// ---------------------------------------------------------------------------

TqlTreeNode::TqlTreeNode() : QTreeWidgetItem(NodeType) { SetHasChildren(false); }

// Every constructor tags the item with NodeType, which lets the code test type() before casting a
// plain tree item to TqlTreeNode. Every new node starts without an expand arrow.
TqlTreeNode::TqlTreeNode(QTreeWidgetItem* Parent) : QTreeWidgetItem(Parent, NodeType)
{
    SetHasChildren(false);
}

TqlTreeNode::TqlTreeNode(QTreeWidget* Owner) : QTreeWidgetItem(Owner, NodeType)
{
    SetHasChildren(false);
}

// The trees have one column, so the caption is column 0.
void TqlTreeNode::SetCaption(const std::string& Caption) { setText(0, qlFromAnsi(Caption)); }

std::string TqlTreeNode::Caption() const { return qlToAnsi(text(0)); }

// ShowIndicator draws the expand arrow before any child exists, so the user can expand the node
// and trigger the lazy fill. The other policy hides the arrow until children are actually added.
void TqlTreeNode::SetHasChildren(bool Value)
{
    setChildIndicatorPolicy(Value ? QTreeWidgetItem::ShowIndicator
                                  : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// True both for a node that only promises children and for one that already holds some.
bool TqlTreeNode::HasChildren() const
{
    return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || childCount() > 0;
}

// A negative or out-of-range index gives an empty icon, but FImageIndex still keeps the index that
// was asked for.
void TqlTreeNode::SetImageIndex(int Index)
{
    FImageIndex = Index;
    const std::vector<QIcon>& Images = qlTreeImages();
    setIcon(0, Index >= 0 && Index < int(Images.size()) ? Images[size_t(Index)] : QIcon());
}

// Null for a top-level item, whose parent() is null, and for a parent that is a plain item rather
// than a TqlTreeNode.
TqlTreeNode* TqlTreeNode::ParentNode() const
{
    QTreeWidgetItem* P = parent();
    return P && P->type() == NodeType ? static_cast<TqlTreeNode*>(P) : nullptr;
}

// Null both for an index out of range and for a child that is a plain item.
TqlTreeNode* TqlTreeNode::ChildNode(int Index) const
{
    QTreeWidgetItem* C = child(Index);
    return C && C->type() == NodeType ? static_cast<TqlTreeNode*>(C) : nullptr;
}

// ---------------------------------------------------------------------------
// Kinds and images
// ---------------------------------------------------------------------------

namespace {

// Indexed by node kind, giving an index into qlTreeImages.
constexpr std::array<uint8_t, 30> KindImage = {0,  1, 1,  11, 10, 13, 9, 12, 8, 15,
                                               14, 2, 2,  3,  3,  3,  3, 4,  5, 5,
                                               6,  7, 3,  3,  3,  3,  3, 3,  3, 3};

} // namespace

// Group nodes only list other nodes. The search never matches them, even when they carry a
// container symbol.
bool qlIsGroupNodeKind(uint8_t Kind)
{
    switch (Kind) {
    case nkUsedUnits: case nkUsedBy: case nkClasses: case nkObjects: case nkInterfaces:
    case nkRecords: case nkRoutines: case nkVariables: case nkConstants: case nkTypes:
    case nkEnumerations: case nkSets: case nkArrays:
        return true;
    default:
        return false;
    }
}

const std::vector<QIcon>& qlTreeImages()
{
    // A letter on a coloured tile per picture; groups get a darker frame.
    struct TPicture {
        const char* Letter;
        QRgb Fill;
        bool Group;
    };
    // An entry's position is its image index, so reordering the entries changes which picture
    // every kind in KindImage gets.
    static constexpr std::array<TPicture, qlTreeImageCount> Pictures = {{
        {"U", 0x6a8fc7, false}, // unit
        {"\u2192", 0x9aa3ad, true}, // uses and references groups
        {"R", 0x7fb069, false}, // routine
        {"v", 0xd8b25a, false}, // variable and the rest
        {"P", 0xb07fc7, false}, // property
        {"T", 0x5fb3b3, false}, // type
        {"\u00b7", 0xb8bec4, false}, // reference
        {"!", 0xe07a5f, false}, // reference in the wrong letter case
        {"I", 0x4fa3d1, false}, // interface
        {"O", 0xc7956a, false}, // object
        {"C", 0x3f7cbf, false}, // class
        {"C", 0x3f7cbf, true}, // classes group
        {"I", 0x4fa3d1, true}, // interfaces group
        {"O", 0xc7956a, true}, // objects group
        {"r", 0x8c9f5a, false}, // record
        {"r", 0x8c9f5a, true}, // records group
    }};
    // Made once and kept to the end: pixmaps must not outlive the
    // application object, which static destruction would risk.
    static const std::vector<QIcon>* Images = [] {
        auto* R = new std::vector<QIcon>;
        for (const TPicture& P : Pictures) {
            // Each picture starts as a transparent 16 by 16 pixmap, so only the tile is opaque.
            QPixmap Pix(16, 16);
            Pix.fill(Qt::transparent);
            QPainter Painter(&Pix);
            Painter.setRenderHint(QPainter::Antialiasing);
            const QColor Fill(P.Fill);
            // A group tile also gets a frame 2 pixels wide instead of 1.
            Painter.setPen(P.Group ? QPen(Fill.darker(170), 2) : QPen(Fill.darker(130), 1));
            Painter.setBrush(Fill);
            // The 13 by 13 tile is inset from the pixmap's edge so that its frame stays inside the
            // 16 pixels.
            Painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
            QFont Font = Painter.font();
            Font.setPixelSize(10);
            Font.setBold(true);
            Painter.setFont(Font);
            Painter.setPen(Qt::white);
            // The letter is centred on the whole pixmap and read as UTF-8, so the arrow and the
            // dot given as escapes come out as single characters.
            Painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(P.Letter));
            // The painter is ended before the pixmap is copied into an icon, since the icon should
            // get the finished picture.
            Painter.end();
            R->emplace_back(Pix);
        }
        return R;
    }();
    return *Images;
}

// Kind is always stored. The image changes only for kinds the table covers; any other kind keeps
// its current image.
void SetNodeKind(TqlTreeNode* Node, uint8_t Kind)
{
    Node->Kind = Kind;
    if (Kind < KindImage.size())
        Node->SetImageIndex(KindImage[Kind]);
}

// ---------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------

namespace {

// Adds under Parent when one is given, and otherwise as a top-level item of Owner.
TqlTreeNode* NewNode(QTreeWidget* Owner, TqlTreeNode* Parent)
{
    return Parent ? new TqlTreeNode(Parent) : new TqlTreeNode(Owner);
}

// A child of Parent that takes its unit.
TqlTreeNode* NewChild(TqlTreeNode* Parent, const std::string& Caption)
{
    // The child takes its parent's Unit. Every node under a unit node therefore knows its unit,
    // which FillUsedBy and most fill cases require before they build anything.
    auto* Child = new TqlTreeNode(Parent);
    Child->SetCaption(Caption);
    Child->Unit = Parent->Unit;
    return Child;
}

// A child captioned with the symbol's name.
TqlTreeNode* AddNamedNode(TqlTreeNode* Parent, TqlSymbol* Symbol, uint8_t Kind, bool HasChildren)
{
    // The caption is the bare symbol name, with no type shown.
    TqlTreeNode* Child = NewChild(Parent, Symbol->GetName());
    Child->Symbol = Symbol;
    SetNodeKind(Child, Kind);
    Child->SetHasChildren(HasChildren);
    return Child;
}

// The group's Symbol is the container itself, so that expanding the group reads the matching list
// back from the container. Both callers add a group only for a count above zero, so the arrow it
// gets always leads somewhere.
TqlTreeNode* AddGroup(TqlTreeNode* Node, const char* Caption, int Count, TqlSymbol* Container,
                      uint8_t Kind)
{
    TqlTreeNode* Group = NewChild(Node, Counted(Caption, Count));
    Group->Symbol = Container;
    SetNodeKind(Group, Kind);
    Group->SetHasChildren(true);
    return Group;
}

// Empty when the symbol has no type interface; AppendTypeName then adds nothing.
std::string TypeName(TqlSymbol* Symbol)
{
    TqlSymbol* Type = Symbol->GetTypeIntf();
    return Type ? Type->GetName() : std::string();
}

} // namespace

// True when any one of the listed lists of the container is non-empty.
bool HasContainerContent(TqlVarContainer* Container)
{
    return Container->GetClasses()->GetCount() > 0 || Container->GetRoutines()->GetCount() > 0 ||
           Container->GetVariables()->GetCount() > 0 ||
           Container->GetInterfaces()->GetCount() > 0 ||
           Container->GetConstants()->GetCount() > 0 ||
           Container->GetEnumerations()->GetCount() > 0 || Container->GetSets()->GetCount() > 0 ||
           Container->GetArrays()->GetCount() > 0;
}

// Symbol is the unit itself, so the unit's own references and source location belong to this node.
// The node can expand when the unit uses other units, is referenced, or has content.
TqlTreeNode* AddUnitNode(QTreeWidget* Owner, TqlTreeNode* Parent, TqlUnit* Unit)
{
    TqlTreeNode* Node = NewNode(Owner, Parent);
    Node->SetCaption(Unit->GetName());
    Node->Unit = Unit;
    Node->Symbol = Unit;
    SetNodeKind(Node, nkUnit);
    Node->SetHasChildren(Unit->GetUsedUnits()->GetCount() > 0 || ReferenceCount(Unit) > 0 ||
                         HasContainerContent(Unit));
    return Node;
}

// Groups come in a fixed order, and empty lists get no group. For example, a container holding 2
// classes and 5 routines gets "Classes (2)" followed by "Routines (5)", and nothing else.
void AddContainerGroups(TqlTreeNode* Node, TqlVarContainer* Container)
{
    struct TGroup {
        const char* Caption;
        int Count;
        uint8_t Kind;
    };
    const TGroup Groups[] = {
        {"Classes", Container->GetClasses()->GetCount(), nkClasses},
        {"Objects", Container->GetObjects()->GetCount(), nkObjects},
        {"Interfaces", Container->GetInterfaces()->GetCount(), nkInterfaces},
        {"Records", Container->GetRecords()->GetCount(), nkRecords},
        {"Types", Container->GetTypes()->GetCount(), nkTypes},
        {"Variables", Container->GetVariables()->GetCount(), nkVariables},
        {"Constants", Container->GetConstants()->GetCount(), nkConstants},
        {"Enumerations", Container->GetEnumerations()->GetCount(), nkEnumerations},
        {"Sets", Container->GetSets()->GetCount(), nkSets},
        {"Arrays", Container->GetArrays()->GetCount(), nkArrays},
        {"Routines", Container->GetRoutines()->GetCount(), nkRoutines},
    };
    for (const TGroup& G : Groups)
        if (G.Count > 0)
            AddGroup(Node, G.Caption, G.Count, Container, G.Kind);
}

// The caption lists the ancestor first, then the interfaces in sorted order, for example "TFoo
// (TBar, IBaz)". A class with interfaces but no known ancestor gives "TFoo (IBaz)", and one with
// neither gives "TFoo". Unit is passed in explicitly rather than taken from Parent.
TqlTreeNode* AddClassNode(TqlTreeNode* Parent, TqlClass* Class, TqlUnit* Unit, uint8_t Kind)
{
    std::string Heritage;
    if (TqlClass* Ancestor = Class->GetInheritsFromClass())
        Heritage = Ancestor->GetName();
    TqlOwnedInterfaceList* Interfaces = Class->GetInterfaces();
    for (int I = 0; I < Interfaces->GetCount(); ++I) {
        if (!Heritage.empty())
            Heritage += ", ";
        Heritage += Interfaces->GetSortedInterfaces(I)->GetName();
    }
    auto* Node = new TqlTreeNode(Parent);
    Node->SetCaption(Heritage.empty() ? Class->GetName() : Class->GetName() + " (" + Heritage + ")");
    Node->Unit = Unit;
    Node->Symbol = Class;
    SetNodeKind(Node, Kind);
    // The node can expand when it has fields, properties or routines to show in its visibility
    // sections, or references for a Used By group.
    Node->SetHasChildren(Class->GetFieldList()->GetCount() > 0 ||
                         Class->GetProperties()->GetCount() > 0 ||
                         Class->GetRoutines()->GetCount() > 0 || ReferenceCount(Class) > 0);
    return Node;
}

// "Name : Type"; a type written inline has no name, and then no colon shows.
static void AppendTypeName(std::string& Text, const std::string& Type)
{
    if (!Type.empty())
        Text += " : " + Type;
}

// The list's symbols by name, without regard to case, as the model's sorted
// views order theirs; symbols of one name (overloads) keep the list's order.
static std::vector<TqlSymbol*> ByName(const TqlSymbolList& List)
{
    std::vector<TqlSymbol*> Symbols;
    Symbols.reserve(size_t(List.GetCount()));
    for (int I = 0; I < List.GetCount(); ++I)
        Symbols.push_back(List.GetSymbol(I));
    std::stable_sort(Symbols.begin(), Symbols.end(),
                     [](TqlSymbol* A, TqlSymbol* B) { return lxCompareText(A->GetName(), B->GetName()) < 0; });
    return Symbols;
}

// A null or empty member list adds nothing. Unlike most nodes, the section is filled at once, and
// each member also gets its Used By group at once; that group itself is still filled lazily.
void AddMembersSection(TqlTreeNode* Node, const std::string& Caption,
                       std::unique_ptr<TqlSymbolList> Members)
{
    if (!Members || Members->GetCount() == 0)
        return;
    auto* Section = new TqlTreeNode(Node);
    Section->SetCaption(Counted(Caption.c_str(), Members->GetCount()));
    Section->SetHasChildren(true);
    for (TqlSymbol* Member : ByName(*Members)) {
        auto* Child = new TqlTreeNode(Section);
        Child->Unit = Node->Unit;
        Child->Symbol = Member;
        std::string Text;
        // Properties are tested first, then routines, and every other member is shown as a
        // variable.
        if (auto* Property = As<TqlProperty>(Member)) {
            SetNodeKind(Child, nkProperty);
            Text = "Property " + Property->GetName();
            if (Property->GetTypeIntf())
                AppendTypeName(Text, TypeName(Property));
        } else if (auto* Routine = As<TqlRoutine>(Member)) {
            SetNodeKind(Child, nkRoutine);
            // Only the low two bits of the routine kind pick the word from RoutineKindName.
            Text = std::string(RoutineKindName[Routine->GetRoutineKind() & 3]) + " " +
                   Routine->GetName();
            // A function shows what it returns; a constructor's result is
            // the new instance of its own class, which goes without saying.
            TqlVariable* Result = Routine->GetReturnType();
            if (Result && Routine->GetRoutineKind() == rkFunction)
                AppendTypeName(Text, TypeName(Result));
        } else {
            SetNodeKind(Child, nkVariable);
            Text = Member->GetName();
            if (Member->GetTypeIntf())
                AppendTypeName(Text, TypeName(Member));
        }
        Child->SetCaption(Text);
        AddUsedByGroup(Node->treeWidget(), Child, Member->GetUsedBy());
    }
}

// Used units whose unit is not resolved get no node, but they still count in the caption. For
// example, 3 used units with one of them unresolved show as "Used Units (3)" with 2 children. The
// group is filled at once, so it needs no promised arrow.
void AddUsedUnitsGroup(TqlTreeNode* Node, TqlUsedUnitList* UsedUnits)
{
    if (!UsedUnits || UsedUnits->GetCount() == 0)
        return;
    TqlTreeNode* Group = NewChild(Node, Counted("Used Units", UsedUnits->GetCount()));
    SetNodeKind(Group, nkUsedUnits);
    for (int I = 0; I < UsedUnits->GetCount(); ++I)
        if (TqlUnit* Unit = UsedUnits->GetSortedUsedUnit(I)->GetUnit())
            AddUnitNode(Node->treeWidget(), Group, Unit);
}

// The group's Symbol is Parent's symbol, so FillUsedBy lists that symbol's references. When Parent
// has no symbol, FillUsedBy instead lists the units that refer to the node's unit.
void AddUsedByGroup(QTreeWidget*, TqlTreeNode* Parent, TqlUsedByList* UsedBy)
{
    if (!UsedBy || UsedBy->GetCount() == 0)
        return;
    TqlTreeNode* Group = NewChild(Parent, Counted("Used By", UsedBy->GetCount()));
    Group->Symbol = Parent->Symbol;
    SetNodeKind(Group, nkUsedBy);
    Group->SetHasChildren(true);
}

// For example, a reference at X 5 and Y 12 in a file Main.pas is captioned "Main.pas (5,12)".
// CodeLocation makes a double-click go to this use rather than to a declaration. A reference in
// the wrong letter case gets its own kind and picture.
void AddReferenceNode(TqlTreeNode* Node, TqlUsedByLocation* Reference)
{
    auto* Child = new TqlTreeNode(Node);
    Child->SetCaption(qlExtractFileName(Reference->GetFileName()) + " (" +
                      std::to_string(Reference->GetX()) + "," + std::to_string(Reference->GetY()) +
                      ")");
    Child->CodeLocation = Reference;
    SetNodeKind(Child, Reference->GetIsWrongCase() ? nkWrongCaseReference : nkReference);
}

// A type node has its own name as its type text, which equals the caption, so no suffix appears. A
// variable Count of type Integer shows as "Count : Integer". The node can expand only when the
// symbol is referenced.
TqlTreeNode* AddSymbolNode(TqlTreeNode* Parent, TqlSymbol* Symbol, uint8_t Kind)
{
    std::string Caption = Symbol->GetName();
    std::string TypeText;
    if (As<TqlType>(Symbol))
        TypeText = Symbol->GetName();
    else if (Symbol->GetTypeIntf())
        TypeText = TypeName(Symbol);
    if (!TypeText.empty() && TypeText != Caption)
        Caption += " : " + TypeText;
    TqlTreeNode* Node = NewChild(Parent, Caption);
    Node->Symbol = Symbol;
    SetNodeKind(Node, Kind);
    Node->SetHasChildren(ReferenceCount(Symbol) > 0);
    return Node;
}

// ---------------------------------------------------------------------------
// Filling on expansion
// ---------------------------------------------------------------------------

namespace {

// Does nothing for a null symbol.
void AddUsedByOf(TqlTreeNode* Node, TqlSymbol* Symbol)
{
    if (Symbol)
        AddUsedByGroup(Node->treeWidget(), Node, Symbol->GetUsedBy());
}

// Builds nothing unless the node has a unit. With a symbol, each reference location becomes a
// node. Without one, each referring unit gets a unit node per reference, carrying that reference
// so a double-click opens the use.
void FillUsedBy(TqlTreeNode* Node)
{
    if (!Node->Unit)
        return;
    if (Node->Symbol) {
        TqlUsedByList* UsedBy = Node->Symbol->GetUsedBy();
        for (int I = 0; I < UsedBy->GetCount(); ++I)
            AddReferenceNode(Node, UsedBy->GetLocations(I));
        return;
    }
    TqlUsedByList* UsedBy = Node->Unit->GetUsedBy();
    for (int I = 0; I < UsedBy->GetCount(); ++I) {
        TqlUsedByLocation* Reference = UsedBy->GetLocations(I);
        if (TqlUnit* Holder = Reference->GetUnitIntf())
            AddUnitNode(Node->treeWidget(), Node, Holder)->CodeLocation = Reference;
    }
}

// Items are walked in sorted order, and any item that is not a TqlClass is skipped.
void FillClassGroup(TqlTreeNode* Node, TqlContainerListSorted* List, uint8_t ChildKind)
{
    for (int I = 0; I < List->GetCount(); ++I)
        if (auto* Class = As<TqlClass>(List->GetSortedItem(I)))
            AddClassNode(Node, Class, Node->Unit, ChildKind);
}

void FillClassMembers(TqlTreeNode* Node)
{
    auto* Class = As<TqlClass>(Node->Symbol);
    if (!Node->Unit || !Class)
        return;
    // The sections appear in this order. Visibilities with no members get no section.
    static const std::pair<const char*, TVisibilityKind> Sections[] = {
        {"Private", vkPrivate},     {"Protected", vkProtected}, {"Published", vkPublished},
        {"Automated", vkAutomated}, {"Public", vkPublic},
    };
    for (const auto& [Caption, Visibility] : Sections) {
        std::unique_ptr<TqlSymbolList> Members;
        Class->GetMembersWithVisibility(Members, {Visibility});
        AddMembersSection(Node, Caption, std::move(Members));
    }
    AddUsedByOf(Node, Class);
}

// Enumerations or sets of a container: one node per item-holder.
template <class TList, class TGet>
void FillItemHolders(TqlTreeNode* Node, TList* List, TGet Get, uint8_t ChildKind)
{
    for (int I = 0; I < List->GetCount(); ++I) {
        // Get is a member-function pointer, which lets enumerations and sets share this loop.
        TqlEnumerationMemberContainer* Holder = (List->*Get)(I);
        AddNamedNode(Node, Holder, ChildKind, Holder->GetItems()->GetCount() > 0);
    }
}

// Enumeration or set items are shown as type nodes, followed by the holder's Used By group.
void FillItems(TqlTreeNode* Node)
{
    auto* Holder = As<TqlEnumerationMemberContainer>(Node->Symbol);
    if (!Holder)
        return;
    TqlSymbolList* Items = Holder->GetItems();
    for (int I = 0; I < Items->GetCount(); ++I)
        AddSymbolNode(Node, Items->GetSymbol(I), nkType);
    AddUsedByOf(Node, Holder);
}

// The return value comes first, then a Parameters group when there are parameters, then the
// routine's own declarations as container groups, and finally its Used By group.
void FillRoutine(TqlTreeNode* Node)
{
    auto* Routine = As<TqlRoutine>(Node->Symbol);
    if (!Node->Unit || !Routine)
        return;
    if (TqlVariable* Result = Routine->GetReturnType())
        AddSymbolNode(Node, Result, nkParameter);
    if (TqlParameterList* Parameters = Routine->GetParameters(); Parameters && Parameters->GetCount() > 0)
        AddGroup(Node, "Parameters", Parameters->GetCount(), Routine, nkParameters);
    AddContainerGroups(Node, Routine);
    AddUsedByOf(Node, Routine);
}

void FillProjectNode(TqlTreeNode* Node)
{
    // Group nodes carry their container as Symbol (see AddGroup), so the group cases read their
    // lists from it. The cast gives null for a node whose symbol is not a container.
    auto* Container = As<TqlVarContainer>(Node->Symbol);
    switch (Node->Kind) {
    case nkUnit:
        // Uses Unit rather than Symbol, because the project tree's top-level unit nodes have no
        // symbol.
        if (TqlUnit* Unit = Node->Unit) {
            AddContainerGroups(Node, Unit);
            AddUsedUnitsGroup(Node, Unit->GetUsedUnits());
            AddUsedByGroup(Node->treeWidget(), Node, Unit->GetUsedBy());
        }
        break;
    case nkUsedBy:
        FillUsedBy(Node);
        break;
    case nkClasses:
        if (Container)
            FillClassGroup(Node, Container->GetClasses(), nkClass);
        break;
    case nkObjects:
        if (Container)
            FillClassGroup(Node, Container->GetObjects(), nkObject);
        break;
    case nkInterfaces:
        if (Container)
            FillClassGroup(Node, Container->GetInterfaces(), nkInterface);
        break;
    // Classes, objects and interfaces all show their members by visibility.
    case nkClass: case nkObject: case nkInterface:
        FillClassMembers(Node);
        break;
    case nkRecords:
        if (Container) {
            TqlRecordsList* Records = Container->GetRecords();
            for (int I = 0; I < Records->GetCount(); ++I) {
                TqlRecord* Record = Records->GetSortedRecords(I);
                // A record can expand when it has fields or references.
                AddNamedNode(Node, Record, nkRecord,
                             Record->GetFieldList()->GetCount() > 0 || ReferenceCount(Record) > 0);
            }
        }
        break;
    case nkRecord:
        if (auto* Record = As<TqlRecord>(Node->Symbol); Record && Node->Unit) {
            TqlVariablesList* Fields = Record->GetFieldList();
            for (int I = 0; I < Fields->GetCount(); ++I)
                AddSymbolNode(Node, Fields->GetSortedVariables(I), nkVariable);
            AddUsedByOf(Node, Record);
        }
        break;
    case nkRoutines:
        if (Container) {
            TqlRoutineList* Routines = Container->GetRoutines();
            for (int I = 0; I < Routines->GetCount(); ++I) {
                TqlRoutine* Routine = Routines->GetSortedRoutines(I);
                // A routine can expand when it has local declarations or references.
                AddSymbolNode(Node, Routine, nkRoutine)
                    ->SetHasChildren(HasContainerContent(Routine) || ReferenceCount(Routine) > 0);
            }
        }
        break;
    case nkRoutine:
        FillRoutine(Node);
        break;
    // Variables and constants share this branch; the group's kind picks both the list and the kind
    // of the child nodes.
    case nkVariables: case nkConstants:
        if (Container) {
            TqlVariablesList* List =
                Node->Kind == nkVariables ? Container->GetVariables() : Container->GetConstants();
            for (int I = 0; I < List->GetCount(); ++I)
                AddSymbolNode(Node, List->GetSortedVariables(I),
                              Node->Kind == nkVariables ? nkVariable : nkConstant);
        }
        break;
    // These leaves only get a Used By group.
    case nkVariable: case nkConstant: case nkType: case nkParameter:
        if (Node->Unit)
            AddUsedByOf(Node, Node->Symbol);
        break;
    case nkTypes:
        if (Container) {
            TqlTypesList* Types = Container->GetTypes();
            for (int I = 0; I < Types->GetCount(); ++I)
                AddSymbolNode(Node, Types->GetSortedTypes(I), nkType);
        }
        break;
    case nkParameters:
        // The Parameters group's Symbol is its routine, as FillRoutine passes it to AddGroup.
        if (auto* Routine = As<TqlRoutine>(Node->Symbol)) {
            TqlParameterList* Parameters = Routine->GetParameters();
            for (int I = 0; Parameters && I < Parameters->GetCount(); ++I)
                AddSymbolNode(Node, Parameters->GetParameters(I), nkParameter);
        }
        break;
    case nkEnumerations:
        // Enumerations, sets and arrays are listed only under a node that knows its unit.
        if (Container && Node->Unit)
            FillItemHolders(Node, Container->GetEnumerations(), &TqlEnumerationList::GetEnumeration,
                            nkEnumeration);
        break;
    case nkSets:
        if (Container && Node->Unit)
            FillItemHolders(Node, Container->GetSets(), &TqlSetList::GetSet, nkSet);
        break;
    case nkEnumeration: case nkSet:
        FillItems(Node);
        break;
    case nkArrays:
        if (Container && Node->Unit) {
            TqlArrayList* Arrays = Container->GetArrays();
            for (int I = 0; I < Arrays->GetCount(); ++I) {
                TqlArray* Array = Arrays->GetArray(I);
                // An array can expand when it has dimensions; expanding it adds only a Used By
                // group.
                AddNamedNode(Node, Array, nkArray, Array->GetDimensionCount() > 0);
            }
        }
        break;
    case nkArray:
        AddUsedByOf(Node, Node->Symbol);
        break;
    default: // used units, properties and references got theirs at creation
        break;
    }
}

// One root-level node of the inheritance tree.
TqlTreeNode* AddHeirNode(TqlTreeNode* Parent, TqlClass* Class, TqlUnit* Unit, uint8_t Kind)
{
    // The node can expand when the class has descendants. Unit then replaces the unit taken from
    // the parent, since an heir may live in another unit.
    TqlTreeNode* Child = AddNamedNode(Parent, Class, Kind, Class->GetDescendants()->GetCount() > 0);
    Child->Unit = Unit;
    return Child;
}

// A class, object or interface without a known ancestor starts a tree of
// its own; one that has an ancestor stands under it only.
bool IsRoot(TqlClass* Class) { return Class->GetInheritsFromClass() == nullptr; }

// The list of a container (or of the project itself, Container null) that
// holds the classes, objects or interfaces.
TqlList* HeirList(TqlVarContainer* Container, uint8_t Kind)
{
    // Any kind other than class or object selects the interface lists.
    switch (Kind) {
    case nkClass:
        return Container ? Container->GetClasses() : gqlProject->GetClasses();
    case nkObject:
        return Container ? Container->GetObjects() : gqlProject->GetObjects();
    default:
        return Container ? Container->GetInterfaces() : gqlProject->GetInterfaces();
    }
}

bool HasRoots(TqlList* List)
{
    // Every item of the list is taken to be a TqlClass.
    for (int I = 0; I < List->GetCount(); ++I)
        if (IsRoot(static_cast<TqlClass*>(List->GetItem(I))))
            return true;
    return false;
}

void AddRootsOf(TqlTreeNode* Node, TqlList* List, TqlUnit* Unit, uint8_t Kind)
{
    for (int I = 0; I < List->GetCount(); ++I)
        if (auto* Class = static_cast<TqlClass*>(List->GetItem(I)); IsRoot(Class))
            AddHeirNode(Node, Class, Unit, Kind);
}

// Whether any unit of the project, or the project's own list, has a root of
// the kind.
bool ProjectHasRoots(uint8_t Kind)
{
    // Stops at the first unit that has a root of the kind.
    TqlUnitList* Units = gqlProject->GetUnits();
    for (int U = 0; U < Units->GetCount(); ++U)
        if (HasRoots(HeirList(Units->GetUnits(U), Kind)))
            return true;
    return HasRoots(HeirList(nullptr, Kind));
}

// Roots are added unit by unit in list order, and then those in the project's own list, with the
// main unit as their unit.
void FillRoots(TqlTreeNode* Node, uint8_t Kind)
{
    if (!gqlProject)
        return;
    TqlUnitList* Units = gqlProject->GetUnits();
    for (int U = 0; U < Units->GetCount(); ++U)
        AddRootsOf(Node, HeirList(Units->GetUnits(U), Kind), Units->GetUnits(U), Kind);
    AddRootsOf(Node, HeirList(nullptr, Kind), gqlProject->GetMainUnit(), Kind);
}

// Builds nothing without a unit or a class symbol. Each descendant is placed under its own unit,
// followed by the class's Used By group.
void FillHeirs(TqlTreeNode* Node, uint8_t ChildKind)
{
    auto* Class = As<TqlClass>(Node->Symbol);
    if (!Node->Unit || !Class)
        return;
    TqlList* Descendants = Class->GetDescendants();
    for (int I = 0; I < Descendants->GetCount(); ++I) {
        auto* Heir = static_cast<TqlClass*>(Descendants->GetItem(I));
        AddHeirNode(Node, Heir, Heir->GetUnitIntf(), ChildKind);
    }
    AddUsedByOf(Node, Class);
}

// Only these kinds get children in the inheritance tree; any other kind expands to nothing.
void FillInheritanceNode(TqlTreeNode* Node)
{
    switch (Node->Kind) {
    case nkUsedBy:
        FillUsedBy(Node);
        break;
    case nkClasses:
        FillRoots(Node, nkClass);
        break;
    case nkObjects:
        FillRoots(Node, nkObject);
        break;
    case nkInterfaces:
        FillRoots(Node, nkInterface);
        break;
    case nkClass: case nkObject:
        FillHeirs(Node, nkClass);
        break;
    case nkInterface:
        FillHeirs(Node, nkInterface);
        break;
    default:
        break;
    }
}

} // namespace

// A node that already has children returns at once, so expanding it again never adds a second
// copy. Kinds ordered after nkArray are never filled. The scratch node copies the four fields the
// fill code reads.
void ExpandTreeNode(TqlTreeNode* Node, bool InProjectTree)
{
    if (!Node || Node->Kind > nkArray || Node->childCount() > 0)
        return;
    // The children are built under a detached stand-in and then handed over
    // at once: one insertion for the view instead of one per node.
    TqlTreeNode Scratch;
    Scratch.Unit = Node->Unit;
    Scratch.Symbol = Node->Symbol;
    Scratch.CodeLocation = Node->CodeLocation;
    Scratch.Kind = Node->Kind;
    if (InProjectTree)
        FillProjectNode(&Scratch);
    else
        FillInheritanceNode(&Scratch);
    if (Scratch.childCount() > 0)
        Node->addChildren(Scratch.takeChildren());
}

// Prefers the node's CodeLocation, which is a use, over its symbol's declaration. Failing both, it
// opens the unit's file at position 0,0, and otherwise it notifies the viewers with an empty file
// name.
void ShowNodeSource(TqlTreeNode* Node)
{
    if (!Node || !gqlProject)
        return;
    TqlCodeLocation* Position = Node->CodeLocation ? Node->CodeLocation : Node->Symbol;
    if (Position)
        gqlProject->NotifyCodeViewers(Position->GetFileName(), Position->GetX(), Position->GetY());
    else if (Node->Unit)
        gqlProject->NotifyCodeViewers(Node->Unit->GetFullFileName(), 0, 0);
    else
        gqlProject->NotifyCodeViewers(std::string(), 0, 0);
}

// ---------------------------------------------------------------------------
// The two trees
// ---------------------------------------------------------------------------

void FillProjectTree(QTreeWidget* Tree)
{
    // Updates stay off while the tree is rebuilt, and clear() deletes the old items. The top level
    // lists the main unit's used units in their order of use, skipping unresolved ones. These
    // nodes get a Unit but no Symbol.
    Tree->setUpdatesEnabled(false);
    Tree->clear();
    TqlUnit* Main = gqlProject ? gqlProject->GetMainUnit() : nullptr;
    if (Main) {
        TqlTreeNode Scratch;
        TqlUsedUnitList* UsedUnits = Main->GetUsedUnits();
        for (int I = 0; I < UsedUnits->GetCount(); ++I) {
            TqlUnit* Unit = UsedUnits->GetUsedUnit(I)->GetUnit();
            if (!Unit)
                continue;
            TqlTreeNode* Node = NewChild(&Scratch, Unit->GetName());
            Node->Unit = Unit;
            SetNodeKind(Node, nkUnit);
            Node->SetHasChildren(
                Unit->GetUsedUnits()->GetCount() > 0 || ReferenceCount(Unit) > 0 ||
                Unit->GetClasses()->GetCount() > 0 || Unit->GetRoutines()->GetCount() > 0 ||
                Unit->GetVariables()->GetCount() > 0 || Unit->GetInterfaces()->GetCount() > 0 ||
                Unit->GetObjects()->GetCount() > 0 || Unit->GetRecords()->GetCount() > 0 ||
                Unit->GetConstants()->GetCount() > 0);
        }
        Tree->addTopLevelItems(Scratch.takeChildren());
    }
    Tree->setUpdatesEnabled(true);
}

// A group is added for each of classes, objects and interfaces only when some root of that kind
// exists. It is followed by a Units node that is filled at once, with every unit in sorted order
// and each unit's own groups already built.
void FillInheritanceTree(QTreeWidget* Tree)
{
    Tree->setUpdatesEnabled(false);
    Tree->clear();
    if (gqlProject) {
        TqlTreeNode Scratch;
        static const std::pair<const char*, std::pair<uint8_t, uint8_t>> Roots[] = {
            {"Classes", {nkClasses, nkClass}},
            {"Objects", {nkObjects, nkObject}},
            {"Interfaces", {nkInterfaces, nkInterface}},
        };
        for (const auto& [Caption, Kinds] : Roots)
            if (ProjectHasRoots(Kinds.second)) {
                TqlTreeNode* Group = NewChild(&Scratch, Caption);
                SetNodeKind(Group, Kinds.first);
                Group->SetHasChildren(true);
            }
        TqlTreeNode* UnitsNode = NewChild(&Scratch, "Units");
        SetNodeKind(UnitsNode, nkUnit);
        UnitsNode->SetHasChildren(true);
        TqlUnitList* Units = gqlProject->GetUnits();
        for (int I = 0; I < Units->GetCount(); ++I)
            ExpandTreeNode(AddUnitNode(nullptr, UnitsNode, Units->GetSortedUnits(I)), true);
        Tree->addTopLevelItems(Scratch.takeChildren());
    }
    Tree->setUpdatesEnabled(true);
}

// Makes a single-column tree without a header or editing. Expanding a still-empty node fills it
// with the fill code the flag selects, and a double-click shows the node's source. Plain items
// that are not nodes are ignored by both handlers.
QTreeWidget* CreateExplorerTree(QWidget* Parent, bool InProjectTree)
{
    auto* Tree = new QTreeWidget(Parent);
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tree->setAllColumnsShowFocus(true);
    Tree->setUniformRowHeights(true);
    QObject::connect(Tree, &QTreeWidget::itemExpanded, Tree, [InProjectTree](QTreeWidgetItem* Item) {
        if (Item->type() == TqlTreeNode::NodeType && Item->childCount() == 0)
            ExpandTreeNode(static_cast<TqlTreeNode*>(Item), InProjectTree);
    });
    QObject::connect(Tree, &QTreeWidget::itemDoubleClicked, Tree, [](QTreeWidgetItem* Item, int) {
        if (Item->type() == TqlTreeNode::NodeType)
            ShowNodeSource(static_cast<TqlTreeNode*>(Item));
    });
    return Tree;
}

// ---------------------------------------------------------------------------
// Find
// ---------------------------------------------------------------------------

namespace {

// Passed turns true once the walk reaches StartNode, and only nodes reached after that are tested.
// The start node itself is entered with Matching false, so Find Next resumes with its children and
// does not find it again.
struct TSearch {
    TqlTreeNode* StartNode;
    // Held by reference, so it must outlive the walk; qlSearchTree's argument does.
    const std::function<bool(const std::string&)>& Matches;
    bool Passed = false;

    TqlTreeNode* Search(TqlTreeNode* Node, bool Matching, bool InUnit)
    {
        if (!Passed)
            Passed = Node == StartNode;
        // Group nodes and nodes without a symbol never match.
        if (Matching && !qlIsGroupNodeKind(Node->Kind) && Node->Symbol &&
            Matches(Node->Symbol->GetName()))
            return Node;
        // Used By groups are never entered, so references are not searched.
        if (Node->Kind == nkUsedBy)
            return nullptr;
        // A Used Units group is entered only once along a path, which keeps the walk from
        // following chains of uses from unit to unit without end.
        if (Node->Kind == nkUsedUnits) {
            if (InUnit)
                return nullptr;
            InUnit = true;
        }
        const bool WasExpanded = Node->isExpanded();
        // Visiting a node builds its children, so searching a large model fills much of the tree.
        if (Node->childCount() == 0)
            ExpandTreeNode(Node, true);
        for (int I = 0; I < Node->childCount(); ++I)
            if (TqlTreeNode* Child = Node->ChildNode(I))
                if (TqlTreeNode* Found = Search(Child, !StartNode || Passed, InUnit))
                    return Found;
        // A node that was collapsed when reached but is expanded once its children have been
        // searched is collapsed again.
        if (!WasExpanded && Node->isExpanded())
            Node->setExpanded(false);
        return nullptr;
    }
};

} // namespace

// A null StartNode searches from the top. A match becomes the current item and is scrolled to the
// top of the view, and the result is null when nothing matches.
TqlTreeNode* qlSearchTree(QTreeWidget* Tree, TqlTreeNode* StartNode,
                          const std::function<bool(const std::string&)>& Matches)
{
    TSearch Walk{StartNode, Matches};
    TqlTreeNode* Found = nullptr;
    // Every top-level node is searched in turn; top-level nodes never match.
    for (int I = 0; !Found && I < Tree->topLevelItemCount(); ++I) {
        QTreeWidgetItem* Item = Tree->topLevelItem(I);
        if (Item->type() == TqlTreeNode::NodeType)
            Found = Walk.Search(static_cast<TqlTreeNode*>(Item), false, false);
    }
    if (Found) {
        Tree->setCurrentItem(Found);
        Tree->scrollToItem(Found, QAbstractItemView::PositionAtTop);
    }
    return Found;
}
