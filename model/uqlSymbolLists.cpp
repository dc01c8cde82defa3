/*
 * Keeps the model's named lists of declarations. Each list holds its items in insertion order.
 * Once something is added, it also holds a hashed name index for Find. A name-sorted copy is built
 * on the first GetSortedItem and dropped on every add or Clear. Lists that know their container
 * also pass each new symbol to that container's symbol table. DoTypeAdded sends the symbol through
 * the container's Types list, whose DoSymbolAdded also binds forward pointer types waiting for
 * that name. The typed Add methods build a symbol with CreateAndAdd and return it once the list
 * has taken it.
 */
#include "model/uqlModelShared.h"

#include <algorithm>
#include <utility>

namespace {
// Builds a name-sorted view of a name index.
std::unique_ptr<std::vector<std::pair<std::string, TqlBase*>>>
BuildSortedView(TqlHashedObjectList* Index)
{
    // The copy holds (name, object) pairs taken from the index. With a null index it stays empty,
    // so any position then throws in SortedViewItem.
    auto View = std::make_unique<std::vector<std::pair<std::string, TqlBase*>>>();
    if (Index) {
        View->reserve(size_t(Index->Count()));
        for (int i = 0; i < Index->Count(); ++i)
            View->emplace_back(Index->GetString(i), Index->GetObject(i));
    }
    // stable_sort keeps entries that lxCompareText finds equal in their relative order from the
    // index.
    std::stable_sort(View->begin(), View->end(), [](const auto& A, const auto& B) {
        return lxCompareText(A.first, B.first) < 0;
    });
    return View;
}

// Builds the cached view on first use and reads from it until the owner resets the pointer.
// Position 0 is the first name in sorted order. Any position out of range throws EListError, and
// on an empty list every position does.
TqlBase* SortedViewItem(std::unique_ptr<std::vector<std::pair<std::string, TqlBase*>>>& View,
                        TqlHashedObjectList* Index, int Position)
{
    if (!View)
        View = BuildSortedView(Index);
    if (Position < 0 || size_t(Position) >= View->size())
        throw EListError(Position);
    return (*View)[size_t(Position)].second;
}
} // namespace

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

TqlListSorted::~TqlListSorted() = default;

void TqlListSorted::Clear()
{
    TqlList::Clear();
    if (FIndex)
        FIndex->Clear();
    // The sorted copy is dropped so that the next GetSortedItem rebuilds it from the now empty
    // index.
    FSorted.reset();
}

// Appends Object to the list and creates the index on the first add. Object is filed under Name as
// given, which need not be what the object calls itself. The sorted copy is dropped because it no
// longer matches.
void TqlListSorted::DoItemAdded(const std::string& Name, TqlBase* Object)
{
    Add(Object);
    if (!FIndex)
        FIndex = std::make_unique<TqlHashedObjectList>();
    FIndex->Add(Name, Object);
    FSorted.reset();
}

// Returns null before the first add, since the index does not exist yet, and when the name is not
// in it.
TqlBase* TqlListSorted::Find(const std::string& Name)
{
    int Index;
    if (!FIndex || !FIndex->Find(Name, Index))
        return nullptr;
    return FIndex->GetObject(Index);
}

TqlBase* TqlListSorted::GetSortedItem(int Index) { return SortedViewItem(FSorted, FIndex.get(), Index); }

TqlContainerListSorted::~TqlContainerListSorted() = default;

// Trims the list and, when it exists, the name index. The sorted copy is left as it is.
void TqlContainerListSorted::Trim()
{
    TqlList::Trim();
    if (FIndex)
        FIndex->Trim();
}

void TqlContainerListSorted::Clear()
{
    TqlList::Clear();
    if (FIndex)
        FIndex->Clear();
    FSorted.reset();
}

// Shared by both add paths. It appends the symbol, files it under its own name in an index keyed
// by qlSymbolName and drops the sorted copy. A null symbol fails the assertion.
void TqlContainerListSorted::InternalSymbolAdded(TqlSymbol* Symbol)
{
    QL_ASSERT(Symbol != nullptr);
    Add(Symbol);
    if (!FIndex)
        FIndex = std::make_unique<TqlHashedObjectList>(qlSymbolName);
    FIndex->Add(Symbol->GetName(), Symbol);
    FSorted.reset();
}

// Also enters the symbol in the owning container's symbol table, so the container's FindSymbol
// sees it. A list with no container only indexes it here.
void TqlContainerListSorted::DoSymbolAdded(TqlSymbol* Symbol)
{
    InternalSymbolAdded(Symbol);
    if (GetContainer())
        GetContainer()->AddSymbol(Symbol);
}

// The symbol goes to the container's Types list, which is created on demand, rather than straight
// to the container's table. That list's DoSymbolAdded enters it in the container's table and
// resolves forward pointers. The symbol therefore ends up in the indexes of two lists.
void TqlContainerListSorted::DoTypeAdded(TqlSymbol* Symbol)
{
    InternalSymbolAdded(Symbol);
    if (GetContainer())
        GetContainer()->GetTypes()->AddType(Symbol);
}

TqlSymbol* TqlContainerListSorted::Find(const std::string& Name)
{
    int Index;
    if (!FIndex || !FIndex->Find(Name, Index))
        return nullptr;
    return static_cast<TqlSymbol*>(FIndex->GetObject(Index));
}

TqlSymbol* TqlContainerListSorted::GetSortedItem(int Index)
{
    return static_cast<TqlSymbol*>(SortedViewItem(FSorted, FIndex.get(), Index));
}

TqlSymbolList::TqlSymbolList(bool OwnsObjects) : TqlList(OwnsObjects) {}
TqlSymbolList::~TqlSymbolList() = default;

// No sorted copy exists in this list, so there is nothing else to drop.
void TqlSymbolList::Clear()
{
    TqlList::Clear();
    if (FIndex)
        FIndex->Clear();
}

// Returns the symbol's position in insertion order, as Add gives it. The index is created on first
// use.
int TqlSymbolList::AddSymbol(TqlSymbol* Symbol)
{
    QL_ASSERT(Symbol != nullptr);
    const int Index = Add(Symbol);
    if (!FIndex)
        FIndex = std::make_unique<TqlHashedObjectList>(qlSymbolName);
    FIndex->Add(Symbol->GetName(), Symbol);
    return Index;
}

// Builds a symbol of kind tkNone and gives up the unique_ptr only after AddSymbol returns, so a
// throw while adding frees the symbol.
TqlSymbol* TqlSymbolList::AddSymbol(const std::string& Name, TVisibilityKind Visibility,
                                    int FileIndex, int X, int Y)
{
    auto Symbol = std::make_unique<TqlSymbol>(Name, Visibility, tkNone, FileIndex, X, Y);
    AddSymbol(Symbol.get());
    return Symbol.release();
}

TqlSymbol* TqlSymbolList::Find(const std::string& Name)
{
    int Index;
    if (!FIndex || !FIndex->Find(Name, Index))
        return nullptr;
    return static_cast<TqlSymbol*>(FIndex->GetObject(Index));
}

// Sorts the name index itself in place instead of building a copy, then reads position Index from
// it. With no index yet, any position throws EListError.
TqlSymbol* TqlSymbolList::GetSortedSymbols(int Index)
{
    if (!FIndex)
        throw EListError(Index);
    FIndex->Sort();
    return static_cast<TqlSymbol*>(FIndex->GetObject(Index));
}

// Each used unit carries its own used-by list, created for the unit it names.
TqlUsedUnit::TqlUsedUnit(TqlUnit* Unit) : FUnit(Unit), FUsedBy(std::make_unique<TqlUsedByList>(Unit))
{
}

TqlUsedUnit::~TqlUsedUnit() = default;

int TqlUsedUnitList::AddUsedUnit(TqlUsedUnit* UsedUnit)
{
    QL_ASSERT(UsedUnit != nullptr);
    // A used unit whose unit is null is filed under the empty name. The result is the new item's
    // position, since DoItemAdded appends it last.
    DoItemAdded(UsedUnit->GetUnit() ? UsedUnit->GetUnit()->GetName() : std::string(), UsedUnit);
    return GetCount() - 1;
}

TqlUsedUnit* TqlUsedUnitList::FindUsedUnit(const std::string& Name)
{
    return static_cast<TqlUsedUnit*>(Find(Name));
}

TqlUsedUnit* TqlUsedUnitList::GetSortedUsedUnit(int Index)
{
    return static_cast<TqlUsedUnit*>(GetSortedItem(Index));
}

int TqlUnitList::AddUnit(TqlUnit* Unit)
{
    QL_ASSERT(Unit != nullptr);
    DoItemAdded(Unit->GetName(), Unit);
    return GetCount() - 1;
}

TqlUnit* TqlUnitList::FindUnit(const std::string& Name) { return static_cast<TqlUnit*>(Find(Name)); }
TqlUnit* TqlUnitList::GetSortedUnits(int Index) { return static_cast<TqlUnit*>(GetSortedItem(Index)); }

// Tells whether the system scope declares Name. It checks the project's system symbols first, then
// the units named System and QuilletSystem. Those units are searched with a null unit, so their
// vkNone and implementation-only declarations do not count, and no use is recorded. Without a
// project the answer is false.
bool qlSystemDeclares(const std::string& Name)
{
    if (!gqlProject)
        return false;
    if (gqlProject->FindSystemSymbol(Name))
        return true;
    if (TqlUnitList* Units = gqlProject->GetUnits())
        for (const char* System : {"System", "QuilletSystem"})
            if (TqlUnit* U = Units->FindUnit(System); U && U->FindSymbol(nullptr, nullptr, Name))
                return true;
    return false;
}

namespace {
// Creates a symbol, hands it to Add (which takes ownership one way or
// another) and returns it; the symbol is freed when Add fails.
template <class T, class AddFn, class... Args>
T* CreateAndAdd(AddFn&& AddIt, Args&&... A)
{
    auto Symbol = std::make_unique<T>(std::forward<Args>(A)...);
    AddIt(Symbol.get());
    return Symbol.release();
}
} // namespace

// Variables and constants both come through here. DoSymbolAdded indexes the new variable and
// enters it in the container's symbol table.
TqlVariable* TqlVariablesList::AddVariable(const std::string& Name, TVisibilityKind Visibility,
                                           bool IsConst, int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlVariable>([this](TqlSymbol* S) { DoSymbolAdded(S); }, Name, Visibility,
                                     IsConst, FileIndex, X, Y);
}

TqlVariable* TqlVariablesList::Find(const std::string& Name)
{
    return static_cast<TqlVariable*>(TqlContainerListSorted::Find(Name));
}

TqlVariable* TqlVariablesList::GetSortedVariables(int Index)
{
    return static_cast<TqlVariable*>(GetSortedItem(Index));
}

// Builds a type symbol of kind tkNone and adds it through this list's DoSymbolAdded, which also
// binds any forward pointer waiting for the name.
TqlType* TqlTypesList::AddType(const std::string& Name, TVisibilityKind Visibility, int FileIndex,
                               int X, int Y, bool TypeRequired)
{
    return CreateAndAdd<TqlType>([this](TqlSymbol* S) { DoSymbolAdded(S); }, Name, tkNone,
                                 Visibility, FileIndex, X, Y, TypeRequired);
}

void TqlTypesList::AddType(TqlSymbol* Symbol) { DoSymbolAdded(Symbol); }

// After the usual add, the container may hold a pointer type registered under this name. If its
// target name matches and it is not the symbol itself, it gets the new symbol as its type.
// Example: a pointer to Node declared before Node exists is registered under Node; adding Node
// here sets the pointer's type to Node.
void TqlTypesList::DoSymbolAdded(TqlSymbol* Symbol)
{
    TqlContainerListSorted::DoSymbolAdded(Symbol);
    TqlVarContainer* Container = GetContainer();
    if (!Container)
        return;
    TqlSymbol* Pointer = Container->FindForwardPointerType(Symbol->GetName());
    if (Pointer && Pointer != Symbol && Pointer->GetPointerType() &&
        lxSameText(Pointer->GetPointerTypeName(), Symbol->GetName()))
        Pointer->SetTypeIntf(Symbol);
}

// Records go through DoTypeAdded, so they also land in the container's Types list.
TqlRecord* TqlRecordsList::AddRecord(const std::string& Name, TVisibilityKind Visibility,
                                     int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlRecord>([this](TqlSymbol* S) { DoTypeAdded(S); }, Name, Visibility,
                                   FileIndex, X, Y);
}

TqlRecord* TqlRecordsList::Find(const std::string& Name)
{
    return static_cast<TqlRecord*>(TqlContainerListSorted::Find(Name));
}

TqlRecord* TqlRecordsList::GetSortedRecords(int Index)
{
    return static_cast<TqlRecord*>(GetSortedItem(Index));
}

TqlProperty* TqlPropertyList::AddProperty(const std::string& Name, TVisibilityKind Visibility,
                                          TqlClass* OwnerClass, int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlProperty>([this](TqlSymbol* S) { DoSymbolAdded(S); }, Name, Visibility,
                                     OwnerClass, FileIndex, X, Y);
}

TqlProperty* TqlPropertyList::Find(const std::string& Name)
{
    return static_cast<TqlProperty*>(TqlContainerListSorted::Find(Name));
}

TqlProperty* TqlPropertyList::GetSortedProperties(int Index)
{
    return static_cast<TqlProperty*>(GetSortedItem(Index));
}

TqlClass* TqlClassList::AddClass(const std::string& Name, TVisibilityKind Visibility, int FileIndex,
                                 int X, int Y)
{
    // The lambda calls the AddClass overload that takes a class, and that overload adds through
    // DoSymbolAdded.
    return CreateAndAdd<TqlClass>([this](TqlClass* C) { AddClass(C); }, Name, Visibility, FileIndex,
                                  X, Y);
}

void TqlClassList::AddClass(TqlClass* Class) { DoSymbolAdded(Class); }

TqlClass* TqlClassList::Find(const std::string& Name)
{
    return static_cast<TqlClass*>(TqlContainerListSorted::Find(Name));
}

TqlClass* TqlClassList::GetSortedClasses(int Index)
{
    return static_cast<TqlClass*>(GetSortedItem(Index));
}

// A class owned by a container is also one of its types, hence DoTypeAdded.
void TqlOwnedClassList::AddClass(TqlClass* Class) { DoTypeAdded(Class); }

// Creates a TqlObject and passes it to this list's AddClass overload that takes a class.
TqlClass* TqlObjectList::AddClass(const std::string& Name, TVisibilityKind Visibility, int FileIndex,
                                  int X, int Y)
{
    return CreateAndAdd<TqlObject>([this](TqlClass* C) { AddClass(C); }, Name, Visibility,
                                   FileIndex, X, Y);
}

// Same as the object list: a TqlObject is built and handed to this list's AddClass overload that
// takes a class.
TqlClass* TqlOwnedObjectList::AddClass(const std::string& Name, TVisibilityKind Visibility,
                                       int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlObject>([this](TqlClass* C) { AddClass(C); }, Name, Visibility,
                                   FileIndex, X, Y);
}

TqlInterface* TqlInterfaceList::AddInterface(const std::string& Name, TVisibilityKind Visibility,
                                             int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlInterface>([this](TqlInterface* I) { AddInterface(I); }, Name,
                                      Visibility, FileIndex, X, Y);
}

// Interfaces in this list only reach the container's symbol table; the owned variant below also
// sends them to the Types list.
void TqlInterfaceList::AddInterface(TqlInterface* Interface) { DoSymbolAdded(Interface); }

TqlInterface* TqlInterfaceList::Find(const std::string& Name)
{
    return static_cast<TqlInterface*>(TqlContainerListSorted::Find(Name));
}

TqlInterface* TqlInterfaceList::GetSortedInterfaces(int Index)
{
    return static_cast<TqlInterface*>(GetSortedItem(Index));
}

void TqlOwnedInterfaceList::AddInterface(TqlInterface* Interface) { DoTypeAdded(Interface); }

TqlParameter* TqlParameterList::AddParameter(const std::string& Name, TParamKind ParamKind,
                                             int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlParameter>([this](TqlSymbol* S) { DoSymbolAdded(S); }, Name, ParamKind,
                                      FileIndex, X, Y);
}

TqlParameter* TqlParameterList::Find(const std::string& Name)
{
    return static_cast<TqlParameter*>(TqlContainerListSorted::Find(Name));
}

// The this passed as the first constructor argument tells the routine which list holds it.
TqlRoutine* TqlRoutineList::AddRoutine(const std::string& Name, TVisibilityKind Visibility,
                                       TRoutineKind RoutineKind, int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlRoutine>([this](TqlSymbol* S) { DoSymbolAdded(S); }, this, Name,
                                    Visibility, RoutineKind, FileIndex, X, Y);
}

TqlRoutine* TqlRoutineList::Find(const std::string& Name)
{
    return static_cast<TqlRoutine*>(TqlContainerListSorted::Find(Name));
}

TqlRoutine* TqlRoutineList::GetSortedRoutines(int Index)
{
    return static_cast<TqlRoutine*>(GetSortedItem(Index));
}

namespace {
// Hands a type-like symbol to the container's Types list, which owns it.
void AddToTypes(TqlVarContainer* Container, TqlSymbol* Symbol)
{
    // Without a container there is no Types list to hold the item, so this fails the assertion.
    QL_ASSERT(Container != nullptr, "A type list without a container cannot own its items");
    Container->GetTypes()->AddType(Symbol);
}
} // namespace

TqlEnumeration* TqlEnumerationList::AddItem(const std::string& Name, TVisibilityKind Visibility,
                                            int FileIndex, int X, int Y)
{
    return CreateAndAdd<TqlEnumeration>([this](TqlEnumeration* E) { AddItem(E); }, Name,
                                        Visibility, FileIndex, X, Y);
}

// The item enters the container's Types list first, which indexes it by name there. It is then
// appended here with Add alone, without InternalSymbolAdded's indexing.
void TqlEnumerationList::AddItem(TqlEnumeration* Enumeration)
{
    QL_ASSERT(Enumeration != nullptr);
    AddToTypes(GetContainer(), Enumeration);
    Add(Enumeration);
}

TqlSet* TqlSetList::AddItem(const std::string& Name, TVisibilityKind Visibility, int FileIndex,
                            int X, int Y)
{
    return CreateAndAdd<TqlSet>([this](TqlSet* S) { AddItem(S); }, Name, Visibility, FileIndex, X, Y);
}

void TqlSetList::AddItem(TqlSet* Set)
{
    QL_ASSERT(Set != nullptr);
    AddToTypes(GetContainer(), Set);
    Add(Set);
}

// Same path as enumerations and sets, written inline in the lambda.
TqlArray* TqlArrayList::AddArray(const std::string& Name, TVisibilityKind Visibility, int FileIndex,
                                 int X, int Y)
{
    return CreateAndAdd<TqlArray>(
        [this](TqlArray* A) {
            AddToTypes(GetContainer(), A);
            Add(A);
        },
        Name, Visibility, FileIndex, X, Y);
}

// Labels are only appended here. No index, container or Types list is involved.
TqlLabel* TqlLabelsList::AddLabel(const std::string& Name, bool IsIntLabel, int FileIndex, int X,
                                  int Y)
{
    return CreateAndAdd<TqlLabel>([this](TqlLabel* L) { Add(L); }, Name, IsIntLabel, FileIndex, X, Y);
}
