/*
 * Implements the model's symbols and the containers that hold them. Each symbol records its name,
 * visibility, location and a creation serial. Rarely used type names live in an extras block that
 * is allocated lazily, and uses go into a used-by list made on demand. Containers keep a hashed
 * symbol table plus declaration lists that their getters create on first call; records, classes,
 * routines and units build on them. Classes chain to ancestors through FInheritsFromClass, which
 * SetInheritsFromClass keeps free of circles. Units resolve names in their own table before their
 * used units, with the last listed searched first.
 */
#include "model/uqlModelShared.h"
#include "model/uqlNameLookup.h"
#include "model/uqlReach.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <type_traits>
#include <utility>

namespace {
// Serials start at 1, since fetch_add returns the old value. Relaxed order is enough because only
// distinct values matter, not their ordering against other memory.
uint32_t NextSerial()
{
    // Atomic so that models built on several threads (corpus runs) stay sound.
    static std::atomic<uint32_t> Serial{0};
    return Serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// ---------------------------------------------------------------------------
// TqlSymbol
// ---------------------------------------------------------------------------

TqlSymbol::TqlSymbol(const std::string& Name, TVisibilityKind Visibility, TqlTypeKind TypeKind,
                     int FileIndex, int X, int Y)
    : TqlCodeLocation(FileIndex, X, Y), FTypeKind(TypeKind), FVisibility(Visibility), FName(Name),
      FSerial(NextSerial()), FEndX(X), FEndY(Y)
{
}

// Moving the start also moves the end to the same column, which collapses the extent.
void TqlSymbol::SetX(int Value)
{
    TqlCodeLocation::SetX(Value);
    FEndX = Value;
}

// As with SetX, the end row follows the new start row.
void TqlSymbol::SetY(int Value)
{
    TqlCodeLocation::SetY(Value);
    FEndY = Value;
}

TqlSymbol::~TqlSymbol() = default;

// Allocates the extras block on first write. The getters below only read and never allocate.
TqlSymbol::TExtras& TqlSymbol::Extras()
{
    if (!FExtras)
        FExtras = std::make_unique<TExtras>();
    return *FExtras;
}

// Without extras the name reads as a function-local empty string, so the returned reference stays
// valid.
const std::string& TqlSymbol::GetPointerTypeName() const
{
    static const std::string None;
    return FExtras ? FExtras->PointerTypeName : None;
}

const std::string& TqlSymbol::GetWrittenTypeName() const
{
    static const std::string None;
    return FExtras ? FExtras->WrittenTypeName : None;
}

// An empty value on a symbol without extras changes nothing and allocates nothing. Once extras
// exist, any value is stored, the empty one included, so a name can be cleared.
void TqlSymbol::SetWrittenTypeName(const std::string& Value)
{
    if (FExtras || !Value.empty())
        Extras().WrittenTypeName = Value;
}

void TqlSymbol::SetPointerTypeName(const std::string& Value)
{
    if (FExtras || !Value.empty())
        Extras().PointerTypeName = Value;
}

void TqlSymbol::SetPredefinedArrayType(TqlSymbol* Value)
{
    if (FExtras || Value)
        Extras().PredefinedArrayType = Value;
}

// A symbol with no separate type stands for its own type. FindContainer uses this to spot the end
// of a chain.
TqlSymbol* TqlSymbol::GetTypeIntf() { return FType ? FType : this; }
void TqlSymbol::SetTypeIntf(TqlSymbol* Symbol) { FType = Symbol; }
TqlTypeKind TqlSymbol::GetTypeKind() { return FTypeKind; }

TqlSymbol* TqlSymbol::FindSymbol(TqlUnit*, TqlClass*, const std::string&, bool,
                                 const TqlUsedByInfo&)
{
    return nullptr;
}

// Convenience lookup that records no use. It passes AddReference false and a used-by record of -1,
// false, -1, -1.
TqlSymbol* TqlSymbol::FindSymbol(TqlUnit* Unit, TqlClass* Class, const std::string& Name)
{
    return FindSymbol(Unit, Class, Name, false, UsedByInfo(-1, false, -1, -1));
}

bool TqlSymbol::TypeRequired() { return true; }

// dynamic_cast rejects records and classes before the kind changes.
void TqlSymbol::SetTypeKind(TqlTypeKind Value)
{
    QL_ASSERT(!dynamic_cast<TqlRecord*>(this) && !dynamic_cast<TqlClass*>(this),
              "A record or class has a fixed type kind");
    FTypeKind = Value;
}

TqlUsedByList* TqlSymbol::GetUsedBy()
{
    if (!FUsedBy)
        FUsedBy = std::make_unique<TqlUsedByList>(this);
    return FUsedBy.get();
}

void TqlSymbol::SetUsedBy(TqlUsedByList*)
{
    QL_ASSERT(false, "The uses list of a symbol cannot be replaced");
}

// Names compare with ==, so case matters, and the location must also match. A null Other never
// compares equal.
bool TqlSymbol::ComparesTo(const TqlSymbol* Other) const
{
    return Other && FName == Other->FName && TqlCodeLocation::ComparesTo(Other);
}

// Nothing is recorded when the lookup failed or the caller asked for no reference. A use is marked
// wrong case when the spelling differs from the declaration. Example: looking up count finds Count
// and records IsWrongCase true.
void TqlSymbol::RecordUse(TqlSymbol* Found, const std::string& Name, bool AddReference,
                          const TqlUsedByInfo& Info)
{
    if (!Found || !AddReference)
        return;
    TqlUsedByInfo Place = Info;
    Place.IsWrongCase = Name != Found->GetName();
    Found->GetUsedBy()->AddUsedBy(Place);
}

// Reports at most once per symbol. The flag is set before the project check, so a finding raised
// with no project is not reported later. Findings on vkInterface symbols pass true as the last
// argument.
void TqlSymbol::ReportFinding(const std::string& Text)
{
    if (FFindingReported)
        return;
    FFindingReported = true;
    if (!gqlProject)
        return;
    if (Ref<IqlMessageList> Messages = gqlProject->GetMessages())
        Messages->Add(Text, GetFileIndex(), GetX(), GetY(), GetVisibility() == vkInterface);
}

// Only the case may change; a different name fails the assertion.
void TqlSymbol::SetNameCase(const std::string& Name)
{
    QL_ASSERT(lxSameText(Name, FName), "uqlClasses");
    FName = Name;
}

TqlSymbol* TqlSymbol::FindContainer()
{
    // Every symbol the walk has passed; meeting one again means the type
    // declarations form a cycle (A = B; B = A, or a pointer or array chain
    // that comes back), which ends the walk with a finding.
    // Most walks are a step or two: those stay in the first few places.
    TqlSymbol* FirstSeen[8];
    size_t SeenCount = 0;
    std::vector<TqlSymbol*> MoreSeen;
    auto Visit = [&](TqlSymbol* S) {
        // InFirst caps the search at the inline array, whose slots from SeenCount on hold nothing
        // written until SeenCount reaches 8.
        const size_t InFirst = std::min(SeenCount, std::size(FirstSeen));
        if (std::find(FirstSeen, FirstSeen + InFirst, S) != FirstSeen + InFirst ||
            std::find(MoreSeen.begin(), MoreSeen.end(), S) != MoreSeen.end()) {
            S->ReportFinding("Type, " + S->GetName() + ", refers to itself through a cycle.");
            return false;
        }
        if (SeenCount < std::size(FirstSeen))
            FirstSeen[SeenCount] = S;
        else
            MoreSeen.push_back(S);
        ++SeenCount;
        return true;
    };

    // The walk starts at a predefined array type when one is set, and at the symbol's type
    // otherwise.
    TqlSymbol* Current = GetPredefinedArrayType();
    if (!Current)
        Current = GetTypeIntf();
    while (Current) {
        // Reduce: pointer targets, then array element types, until neither.
        for (;;) {
            // Moved tells whether this pass took any step. The pass repeats because an array
            // element can be a pointer and a pointer's target can be an array.
            bool Moved = false;
            while (Current && Current->GetPointerType()) {
                TqlSymbol* Target = Current->GetTypeIntf();
                // A pointer whose type is itself ends the walk with no container.
                if (Target == Current) {
                    Current = nullptr;
                    break;
                }
                // A null target stops the pointer steps here; a routine without a return type
                // gives one.
                if (!Target)
                    break;
                // Visit records the symbol stepped from, so a cycle is reported on the first
                // symbol met twice.
                if (!Visit(Current))
                    return nullptr;
                Current = Target;
                Moved = true;
            }
            while (Current) {
                auto* Array = qlAsArray(Current);
                if (!Array)
                    break;
                TqlSymbol* Element = Array->GetArrayType();
                if (Element == Current) {
                    Current = nullptr;
                    break;
                }
                if (!Visit(Current))
                    return nullptr;
                Current = Element;
                Moved = true;
            }
            if (!Moved || !Current)
                break;
        }
        if (!Current)
            return nullptr;
        // Once neither reduction applies, the type is checked, and a container type is the answer.
        // Example: a variable typed P, a pointer to record R, is reduced to R. R's type is R
        // itself, and R is returned when qlAsContainer accepts it.
        TqlSymbol* Type = Current->GetTypeIntf();
        if (qlAsContainer(Type))
            return Type;
        // A symbol that is its own type and not a container ends the walk without a result.
        if (Type == Current)
            return nullptr;
        if (!Visit(Current))
            return nullptr;
        Current = Type;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Containers
// ---------------------------------------------------------------------------

TqlSymbolContainer::TqlSymbolContainer(const std::string& Name, TVisibilityKind Visibility,
                                       int FileIndex, int X, int Y)
    : TqlSymbol(Name, Visibility, tkNone, FileIndex, X, Y),
      FSymbols(std::make_unique<TqlHashedObjectList>(qlSymbolName))
{
    // Every container gets the kmContainer mark; subclasses add their own marks as well.
    AddKindMark(kmContainer);
}

TqlSymbolContainer::~TqlSymbolContainer() = default;

// Unit and class are ignored here, so a plain container finds only its own direct members.
TqlSymbol* TqlSymbolContainer::FindSymbol(TqlUnit*, TqlClass*, const std::string& Name,
                                          bool AddReference, const TqlUsedByInfo& Info)
{
    int Index;
    TqlSymbol* Found = nullptr;
    if (FSymbols->Find(Name, Index))
        Found = static_cast<TqlSymbol*>(FSymbols->GetObject(Index));
    RecordUse(Found, Name, AddReference, Info);
    return Found;
}

// After the symbol enters the table, SymbolAdded lets subclasses react. The unit uses it to tell
// its name index.
void TqlSymbolContainer::AddSymbol(TqlSymbol* Symbol)
{
    QL_ASSERT(Symbol != nullptr);
    FSymbols->Add(Symbol->GetName(), Symbol);
    SymbolAdded(Symbol);
}

TqlSymbol* TqlSymbolContainer::GetSymbol(int Index) const
{
    return static_cast<TqlSymbol*>(FSymbols->GetObject(Index));
}

int TqlSymbolContainer::GetSymbolCount() const { return FSymbols->Count(); }

// The enumeration owns its items through a list created with ownership true.
TqlEnumeration::TqlEnumeration(const std::string& Name, TVisibilityKind Visibility, int FileIndex,
                               int X, int Y)
    : TqlEnumerationMemberContainer(Name, Visibility, FileIndex, X, Y),
      FItems(std::make_unique<TqlSymbolList>(true))
{
}

TqlEnumeration::~TqlEnumeration() = default;
TqlSymbolList* TqlEnumeration::GetItems() { return FItems.get(); }

TqlSet::TqlSet(const std::string& Name, TVisibilityKind Visibility, int FileIndex, int X, int Y)
    : TqlEnumerationMemberContainer(Name, Visibility, FileIndex, X, Y)
{
}

TqlSet::~TqlSet() = default;

// A set tied to an enumeration shares that enumeration's items. Otherwise it creates and owns a
// list of its own on the first call.
TqlSymbolList* TqlSet::GetItems()
{
    if (FEnumeration)
        return FEnumeration->GetItems();
    if (!FItems)
        FItems = std::make_unique<TqlSymbolList>(true);
    return FItems.get();
}

// Must be called before anything asks the set for its items. GetItems on an untied set creates the
// list of its own that this assertion rejects.
void TqlSet::SetEnumeration(TqlEnumeration* Value)
{
    QL_ASSERT(!FItems, "The set already has members of its own");
    FEnumeration = Value;
}

TqlVarContainer::TqlVarContainer(const std::string& Name, TVisibilityKind Visibility,
                                 int FileIndex, int X, int Y)
    : TqlSymbolContainer(Name, Visibility, FileIndex, X, Y)
{
}

TqlVarContainer::~TqlVarContainer() = default;

TqlVarContainer::TLists::~TLists() = default;

TqlVarContainer::TLists& TqlVarContainer::Lists()
{
    if (!FLists)
        FLists = std::make_unique<TLists>();
    return *FLists;
}

// The symbol table is always trimmed, but only lists that were ever created are. With no lists
// block nothing else is touched.
void TqlVarContainer::TrimLists()
{
    FSymbols->Trim();
    if (!FLists)
        return;
    const TLists& L = *FLists;
    for (TqlList* List : std::initializer_list<TqlList*>{
             L.Enumerations.get(), L.Arrays.get(), L.Constants.get(), L.Labels.get(), L.Records.get(),
             L.Sets.get(), L.Variables.get(), L.Classes.get(), L.Objects.get(), L.Interfaces.get(),
             L.Routines.get(), L.Types.get()})
        if (List)
            List->Trim();
    if (L.ForwardPointerTypes)
        L.ForwardPointerTypes->Trim();
}

// Reads a TLists member through a member pointer and creates it on first access, allocating the
// TLists block too when needed. Every getter below therefore allocates on its first call, even a
// call that only reads.
template <class L>
L* TqlVarContainer::Lazy(std::unique_ptr<L> TLists::*List)
{
    std::unique_ptr<L>& Held = Lists().*List;
    if (!Held) {
        // The declaration lists know their container; labels and forward
        // pointer types need not.
        if constexpr (std::is_same_v<L, TqlLabelsList> || std::is_same_v<L, TqlHashedObjectList>)
            Held = std::make_unique<L>();
        else
            Held = std::make_unique<L>(this);
    }
    return Held.get();
}

TqlEnumerationList* TqlVarContainer::GetEnumerations() { return Lazy(&TLists::Enumerations); }
TqlArrayList* TqlVarContainer::GetArrays() { return Lazy(&TLists::Arrays); }
TqlVariablesList* TqlVarContainer::GetConstants() { return Lazy(&TLists::Constants); }
TqlRecordsList* TqlVarContainer::GetRecords() { return Lazy(&TLists::Records); }
TqlSetList* TqlVarContainer::GetSets() { return Lazy(&TLists::Sets); }
TqlTypesList* TqlVarContainer::GetTypes() { return Lazy(&TLists::Types); }
TqlVariablesList* TqlVarContainer::GetVariables() { return Lazy(&TLists::Variables); }
TqlOwnedClassList* TqlVarContainer::GetClasses() { return Lazy(&TLists::Classes); }
TqlOwnedObjectList* TqlVarContainer::GetObjects() { return Lazy(&TLists::Objects); }
TqlOwnedInterfaceList* TqlVarContainer::GetInterfaces() { return Lazy(&TLists::Interfaces); }
TqlRoutineList* TqlVarContainer::GetRoutines() { return Lazy(&TLists::Routines); }

TqlLabelsList* TqlVarContainer::GetLabels() { return Lazy(&TLists::Labels); }

// The entry is filed under the name the pointer points to, not the pointer's own name. That way
// the Types list finds it when a type of that name is added.
void TqlVarContainer::AddForwardPointerType(TqlSymbol* PointerType)
{
    QL_ASSERT(PointerType != nullptr);
    Lazy(&TLists::ForwardPointerTypes)->Add(PointerType->GetPointerTypeName(), PointerType);
}

// Reads without creating lists, unlike Lazy. A container that never registered a forward pointer
// allocates nothing here.
TqlSymbol* TqlVarContainer::FindForwardPointerType(const std::string& Name)
{
    int Index;
    TqlHashedObjectList* Types = FLists ? FLists->ForwardPointerTypes.get() : nullptr;
    if (!Types || !Types->Find(Name, Index))
        return nullptr;
    return static_cast<TqlSymbol*>(Types->GetObject(Index));
}

// ---------------------------------------------------------------------------
// Records and classes
// ---------------------------------------------------------------------------

TqlRecord::TqlRecord(const std::string& Name, TVisibilityKind Visibility, int FileIndex, int X,
                     int Y)
    : TqlVarContainer(Name, Visibility, FileIndex, X, Y),
      FFieldList(std::make_unique<TqlVariablesList>(this))
{
}

TqlRecord::~TqlRecord() = default;

// A record is its own type, so setting a separate one is an assertion failure.
void TqlRecord::SetTypeIntf(TqlSymbol*)
{
    QL_ASSERT(false, "A record has no separate type");
}

TqlClass::TqlClass(const std::string& Name, TVisibilityKind Visibility, int FileIndex, int X, int Y)
    : TqlVarContainer(Name, Visibility, FileIndex, X, Y), FDescendants(std::make_unique<TqlList>(false)),
      FProperties(std::make_unique<TqlPropertyList>(this))
{
    // The descendants list does not own its classes. The properties list gets this class as its
    // container.
    AddKindMark(kmClass);
}

TqlClass::~TqlClass() = default;

void TqlClass::SetTypeIntf(TqlSymbol*)
{
    QL_ASSERT(false, "A class has no separate type");
}

void TqlClass::SetInheritsFromClass(TqlClass* Value)
{
    QL_ASSERT(!FInheritsFromClass, "The class already has an ancestor");
    // Ancestors are set only here and only once, and never in a circle, so
    // every chain ends at a class without an ancestor. This class has none
    // yet: the new ancestry would be circular exactly when the new ancestor's
    // chain ends here.
    TqlClass* Top = Value ? Value->ChainTop() : nullptr;
    // Example: A inherits from B, which has no ancestor, so A's chain top is B. A later
    // B->SetInheritsFromClass(A) finds that A's chain top is B itself. It refuses, reports the
    // finding and leaves B without an ancestor.
    if (Top == this) {
        ReportFinding("Class, " + GetName() + ", is its own ancestor.");
        return;
    }
    // FChainTop points at the top found now. If that top gains an ancestor later, ChainTop carries
    // on past it.
    FInheritsFromClass = Value;
    FChainTop = Top;
}

// Follows FChainTop links to a class without one, then points every class it passed straight at
// that top. Example: C was linked to B before B gained ancestor A. ChainTop on C returns A and
// leaves C pointing at A.
TqlClass* TqlClass::ChainTop()
{
    TqlClass* Top = this;
    while (Top->FChainTop)
        Top = Top->FChainTop;
    // Shorten the path for the next walk.
    for (TqlClass* C = this; C != Top;) {
        TqlClass* Next = C->FChainTop;
        C->FChainTop = Top;
        C = Next;
    }
    return Top;
}

TqlSymbol* TqlClass::FindSymbol(TqlUnit* Unit, TqlClass* Class, const std::string& Name,
                                bool AddReference, const TqlUsedByInfo& Info)
{
    // The name's hash is computed once here and reused for each class on the chain.
    return FindMember(Unit, Class, Name, TqlNameHash::HashOf(Name), AddReference, Info);
}

TqlSymbol* TqlClass::FindMember(TqlUnit* Unit, TqlClass* Class, const std::string& Name,
                                uint32_t Hash, bool AddReference, const TqlUsedByInfo& Info)
{
    // Up the chain to the first class whose own member of the name the code
    // (in Unit, in a method of Class, nil outside methods) can reach. One it
    // cannot reach hides nothing: an ancestor's member of the name may be in
    // reach. A chain of ancestors never comes round (SetInheritsFromClass
    // refuses that), and a loop, not a call per ancestor, walks it: a chain
    // may be tens of thousands of classes long.
    TqlSymbol* Found = nullptr;
    TqlClass* Declaring = nullptr;
    for (TqlClass* C = this; C && !Found; C = C->FInheritsFromClass) {
        int Index;
        if (!C->FSymbols->Find(Name, Hash, Index))
            continue;
        Found = static_cast<TqlSymbol*>(C->FSymbols->GetObject(Index));
        // A member out of reach does not stop the search; the loop goes on to the ancestor.
        if (qlMemberOutOfReach(Found, C, Unit, Class))
            Found = nullptr;
        else
            Declaring = C;
    }
    // The member found must be in reach through each descendant the lookup
    // came up as well. Through which of them matters only for a protected
    // member, which is in reach exactly where the method's class is that
    // class or descends from it; then it descends from every class above
    // too, so this class, the lowest, answers for all of them.
    if (Found && Declaring != this && qlMemberOutOfReach(Found, this, Unit, Class))
        Found = nullptr;
    RecordUse(Found, Name, AddReference, Info);
    return Found;
}

namespace {

// The chain of ancestors from C comes round to a class met before.
bool AncestryLoops(TqlClass* C)
{
    // Brent's walk: a second pointer waits at ever longer distances.
    TqlClass* Waiting = C;
    TqlClass* Walker = C->GetInheritsFromClass();
    // Example: in the chain C, D, C, D and so on, the walker meets D, which becomes the waiting
    // class. It then meets C, then D again, where it finds the waiting class and returns true.
    // Without a loop the walker runs off the end of the chain.
    for (size_t Power = 1, Steps = 1; Walker; ++Steps, Walker = Walker->GetInheritsFromClass()) {
        if (Walker == Waiting)
            return true;
        if (Steps == Power) {
            Waiting = Walker;
            Power *= 2;
            Steps = 0;
        }
    }
    return false;
}

} // namespace

// Returns the default property of the nearest class on the chain, starting with this one. The
// plain walk is used when no loop is found. Otherwise a list of classes already met finds the
// class met twice, reports it and gives null.
TqlProperty* TqlClass::GetDefaultProperty()
{
    if (!AncestryLoops(this)) {
        for (TqlClass* C = this; C; C = C->FInheritsFromClass)
            if (C->FDefaultProperty)
                return C->FDefaultProperty;
        return nullptr;
    }
    std::vector<TqlClass*> Seen;
    for (TqlClass* C = this; C; C = C->FInheritsFromClass) {
        if (std::find(Seen.begin(), Seen.end(), C) != Seen.end()) {
            C->ReportFinding("Class, " + C->GetName() + ", is its own ancestor.");
            return nullptr;
        }
        Seen.push_back(C);
        if (C->FDefaultProperty)
            return C->FDefaultProperty;
    }
    return nullptr;
}

// Specifiers are kept in the order added, with no check on the line or on repeats.
void TqlClass::AddVisibilitySpecifier(int Line, TVisibilityKind Visibility)
{
    FVisibilitySpecifiers.push_back({Line, Visibility});
}

// Indexes outside 0 to count minus one throw EListError, and the visibility getter below does the
// same.
int TqlClass::GetVisibilitySpecifierLine(int Index) const
{
    if (Index < 0 || Index >= GetVisibilitySpecifierCount())
        throw EListError(Index);
    return FVisibilitySpecifiers[size_t(Index)].Line;
}

TVisibilityKind TqlClass::GetVisibilitySpecifierVisibility(int Index) const
{
    if (Index < 0 || Index >= GetVisibilitySpecifierCount())
        throw EListError(Index);
    return FVisibilitySpecifiers[size_t(Index)].Visibility;
}

// Replaces whatever List held with a new list that does not own its symbols. It holds this class's
// own fields, routines and properties, in that order, whose visibility is in the set; ancestors
// are not searched. Reading the fields and routines creates those lists when they are missing.
void TqlClass::GetMembersWithVisibility(std::unique_ptr<TqlSymbolList>& List,
                                        TVisibilityKindSet Visibilities)
{
    List = std::make_unique<TqlSymbolList>(false);
    TqlVariablesList* Fields = GetVariables();
    for (int i = 0; i < Fields->GetCount(); ++i)
        if (Visibilities.Contains(Fields->GetVariables(i)->GetVisibility()))
            List->AddSymbol(Fields->GetVariables(i));
    TqlRoutineList* Routines = GetRoutines();
    for (int i = 0; i < Routines->GetCount(); ++i)
        if (Visibilities.Contains(Routines->GetRoutine(i)->GetVisibility()))
            List->AddSymbol(Routines->GetRoutine(i));
    for (int i = 0; i < FProperties->GetCount(); ++i)
        if (Visibilities.Contains(FProperties->GetProperties(i)->GetVisibility()))
            List->AddSymbol(FProperties->GetProperties(i));
}

// The classes a walk has met: a short list, hashed once it grows long.
struct TqlClass::TSeenClasses {
    std::vector<const TqlClass*> List;
    std::unordered_set<const TqlClass*> Set;
    // False when C was met before.
    bool Add(const TqlClass* C)
    {
        // Once the set is filled, it alone answers and the list no longer grows.
        if (!Set.empty())
            return Set.insert(C).second;
        if (std::find(List.begin(), List.end(), C) != List.end())
            return false;
        List.push_back(C);
        // At the 33rd class every class so far moves into the set, so later checks hash instead of
        // scanning.
        if (List.size() > 32)
            Set.insert(List.begin(), List.end());
        return true;
    }
};

// The stack holds each class with the next position to read in its descendants list. Matching uses
// ComparesTo, so an equal name and location count as a match, not only the same object. A class
// reached a second time is reported and not entered again, so a list that loops does not stall the
// walk.
bool TqlClass::IsDescendant(TqlClass* Class)
{
    if (!Class)
        return false;
    // Depth first down the descendant lists, with a stack of our own: a chain
    // may be tens of thousands of classes deep. A list that leads back to a
    // class met before is a loop, reported on that class.
    TSeenClasses Seen;
    Seen.Add(this);
    std::vector<std::pair<TqlClass*, int>> Stack{{this, 0}};
    while (!Stack.empty()) {
        TqlClass* C = Stack.back().first;
        // The post-increment moves this class's cursor before a child is pushed, so coming back to
        // it resumes at the next descendant.
        const int Next = Stack.back().second++;
        if (Next >= C->FDescendants->GetCount()) {
            Stack.pop_back();
            continue;
        }
        auto* D = static_cast<TqlClass*>(C->FDescendants->GetItem(Next));
        // Null entries in a descendants list are skipped.
        if (!D)
            continue;
        if (D->ComparesTo(Class))
            return true;
        if (!Seen.Add(D)) {
            D->ReportFinding("Class, " + D->GetName() + ", is its own ancestor.");
            continue;
        }
        Stack.push_back({D, 0});
    }
    return false;
}

// False when this class or any of its ancestors has FAncestorUnknown set.
bool TqlClass::HasKnownAncestry() const
{
    // A chain of ancestors never comes round (SetInheritsFromClass refuses
    // that).
    for (const TqlClass* C = this; C; C = C->FInheritsFromClass)
        if (C->FAncestorUnknown)
            return false;
    return true;
}

// The walk starts at the ancestor, so a class does not descend from itself.
bool TqlClass::DescendsFrom(const TqlClass* Ancestor) const
{
    // A chain of ancestors never comes round (SetInheritsFromClass refuses
    // that), and a class is its ancestor's descendant exactly when the class
    // parser has entered it in the ancestor's list: the answer is
    // IsDescendant's, read from the other end.
    for (const TqlClass* C = FInheritsFromClass; C; C = C->FInheritsFromClass)
        if (C->ComparesTo(Ancestor))
            return true;
    return false;
}

// Looks Name up in each interface the class lists, as seen from the interface's own unit with the
// interface as class, and records no use. Reading the interfaces creates that list when it is
// missing.
bool TqlClass::IsSymbolFromInterface(const std::string& Name)
{
    TqlOwnedInterfaceList* Interfaces = GetInterfaces();
    for (int i = 0; i < Interfaces->GetCount(); ++i) {
        TqlInterface* Intf = Interfaces->GetInterfaces(i);
        if (Intf && Intf->FindSymbol(Intf->GetUnitIntf(), Intf, Name))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Routines and units
// ---------------------------------------------------------------------------

TqlRoutine::TqlRoutine(TqlRoutineList* RoutineList, const std::string& Name,
                       TVisibilityKind Visibility, TRoutineKind RoutineKind, int FileIndex, int X,
                       int Y)
    : TqlVarContainer(Name, Visibility, FileIndex, X, Y),
      FParameters(std::make_unique<TqlParameterList>(this)), FRoutineKind(RoutineKind),
      FRoutineList(RoutineList)
{
    // The routine remembers its list; the signatures built by the unit pass null instead.
    AddKindMark(kmRoutine);
}

TqlRoutine::~TqlRoutine() = default;

// Unlike the base, a routine with no return type gives null rather than itself. With a return
// type, the return variable's own type is returned.
TqlSymbol* TqlRoutine::GetTypeIntf() { return FReturnType ? FReturnType->GetTypeIntf() : nullptr; }

// The routine owns the return variable. Passing the pointer it already holds is ignored, since
// reset with that same pointer would delete the object being kept. A different value deletes the
// previous one.
void TqlRoutine::SetReturnType(TqlVariable* Value)
{
    if (FReturnType.get() != Value)
        FReturnType.reset(Value);
}

// Same ownership rule as the return type.
void TqlRoutine::SetRoutineType(TqlVariable* Value)
{
    if (FRoutineType.get() != Value)
        FRoutineType.reset(Value);
}

// True when any form of the routine's unit has a property whose identifier is the routine's name.
// The main form is at index 0 and the further ones follow. A routine with no unit gives false.
bool TqlRoutine::GetIsUsedFromDFM()
{
    TqlUnit* Unit = GetUnitIntf();
    for (int I = 0; Unit && I < Unit->GetFormCount(); ++I)
        if (Unit->GetForms(I)->HasPropertyWithIdentifier(GetName()))
            return true;
    return false;
}

// A unit is declared at visibility vkInterface and at position 0, 0 of its file. It owns its error
// list, main form resource, string literals and used units. Its list of used-by locations does not
// own them.
TqlUnit::TqlUnit(int FileIndex, const std::string& Name)
    : TqlVarContainer(Name, vkInterface, FileIndex, 0, 0),
      FCodingErrorsList(std::make_unique<TqlCodingErrorsList>()),
      FDFMResource(std::make_unique<TqlDFMResource>()),
      FStringLiterals(std::make_unique<TqlSymbolList>(true)),
      FUsedUnits(std::make_unique<TqlUsedUnitList>()),
      FUsedByLocations(std::make_unique<TqlList>(false))
{
}

TqlUnit::~TqlUnit() = default;

// The first name becomes FormResource. A later name equal to it ignoring case is dropped, and any
// other name is appended once to FurtherFormResources. Example: A.dfm is stored, a.DFM is ignored,
// B.dfm is appended, and then b.dfm is ignored.
void TqlUnit::LoadFormResource(const std::string& FileName)
{
    if (FormResource.empty() || lxSameText(FormResource, FileName)) {
        FormResource = FileName;
        return;
    }
    for (const std::string& Known : FurtherFormResources)
        if (lxSameText(Known, FileName))
            return;
    FurtherFormResources.push_back(FileName);
}

// Index 0 is the main form. Indexes 1 to the number of further forms map to FFurtherForms at Index
// minus 1, and anything else throws EListError.
TqlDFMResource* TqlUnit::GetForms(int Index) const
{
    if (Index == 0)
        return FDFMResource.get();
    if (Index < 0 || Index > static_cast<int>(FFurtherForms.size()))
        throw EListError(Index);
    return FFurtherForms[size_t(Index - 1)].get();
}

TqlDFMResource* TqlUnit::AddFurtherForm()
{
    FFurtherForms.push_back(std::make_unique<TqlDFMResource>());
    return FFurtherForms.back().get();
}

// Only the case of the unit's name is taken from the heading; a heading with a different name is
// ignored.
void TqlUnit::SetHeadingName(const std::string& Name)
{
    if (lxSameText(Name, GetName()))
        SetNameCase(Name);
}

// Handler variables, procedural parameters and signatures each live in an owning list created on
// demand. They never enter the unit's symbol table, so FindSymbol on the unit does not see them.
TqlVariable* TqlUnit::AddHandlerVariable(const std::string& Name, int FileIndex, int X, int Y)
{
    if (!FHandlerVariables)
        FHandlerVariables = std::make_unique<TqlSymbolList>(true);
    auto* V = new TqlVariable(Name, vkNone, false, FileIndex, X, Y);
    FHandlerVariables->AddSymbol(V);
    return V;
}

TqlParameter* TqlUnit::AddProceduralParameter(const std::string& Name, int FileIndex, int X, int Y)
{
    if (!FProceduralParameters)
        FProceduralParameters = std::make_unique<TqlSymbolList>(true);
    auto* P = new TqlParameter(Name, pkNone, FileIndex, X, Y);
    FProceduralParameters->AddSymbol(P);
    return P;
}

TqlRoutine* TqlUnit::AddProceduralSignature(TRoutineKind Kind, int FileIndex, int X, int Y)
{
    if (!FProceduralSignatures)
        FProceduralSignatures = std::make_unique<TqlSymbolList>(true);
    // Signatures have no name and no routine list.
    auto* R = new TqlRoutine(nullptr, std::string(), vkNone, Kind, FileIndex, X, Y);
    FProceduralSignatures->AddSymbol(R);
    return R;
}

// Appends the uses the store gained since the last call, starting at FListedUses, then moves that
// mark to the store's count. Each stored use is therefore listed once.
TqlList* TqlUnit::GetUsedByLocations()
{
    FUseStore.ForEachFrom(FListedUses, [this](TqlUsedByLocation* Use) { FUsedByLocations->Add(Use); });
    FListedUses = FUseStore.GetCount();
    return FUsedByLocations.get();
}

// Bringing the list up to date first keeps this location after the stored uses that came before
// it.
void TqlUnit::AddUsedByLocation(TqlUsedByLocation* Location)
{
    GetUsedByLocations()->Add(Location);
}

TqlSymbol* TqlUnit::FindSymbol(TqlUnit* Unit, TqlClass*, const std::string& Name, bool AddReference,
                               const TqlUsedByInfo& Info)
{
    // Of several declarations of the name that count, the one declared last
    // wins (overloads, a forward declaration and its body).
    TqlSymbol* Found = nullptr;
    // Looked up for every unit in scope on most identifiers: the positions go
    // into a buffer kept between calls (the loop below does not come back
    // here).
    __attribute__((tls_model("initial-exec"))) thread_local std::vector<int> Positions;
    FSymbols->FindAll(Name, Positions);
    for (int Index : Positions) {
        auto* S = static_cast<TqlSymbol*>(FSymbols->GetObject(Index));
        QL_ASSERT(S != nullptr, "Empty entry in the name index of unit " + GetName());
        // vkNone symbols never count. vkImplementation symbols count only for lookups made from
        // this unit itself. Example: a routine has an interface declaration and an implementation
        // body. From another unit only the interface one is seen; from this unit both are.
        if (S->GetVisibility() == vkNone)
            continue;
        if (S->GetVisibility() == vkImplementation && Unit != this)
            continue;
        if (!Found || S->CreatedAfter(Found))
            Found = S;
    }
    RecordUse(Found, Name, AddReference, Info);
    return Found;
}

// This unit's own symbols come first, then used units from the last listed to the first, so a
// later used unit hides the same name in an earlier one. Used units are searched as seen from this
// unit without recording, and the use is recorded once on the result. A missing unit, or a unit
// listing itself, is skipped.
TqlSymbol* TqlUnit::FindReferencedSymbol(TqlClass* Class, const std::string& Name,
                                         bool AddReference, const TqlUsedByInfo& Info)
{
    if (TqlSymbol* Own = FindSymbol(this, Class, Name, AddReference, Info))
        return Own;
    for (int i = FUsedUnits->GetCount() - 1; i >= 0; --i) {
        TqlUnit* Used = FUsedUnits->GetUsedUnit(i)->GetUnit();
        if (!Used || Used == this)
            continue;
        if (TqlSymbol* Found = Used->FindSymbol(this, Class, Name, false, Info)) {
            RecordUse(Found, Name, AddReference, Info);
            return Found;
        }
    }
    return nullptr;
}

// The index is told of the unit once, when it is set. After that, SymbolAdded passes it each new
// symbol, and a null index stops the forwarding.
void TqlUnit::SetNameIndex(TqlUnitNameIndex* Index)
{
    FNameIndex = Index;
    if (Index)
        Index->AddUnit(this);
}

void TqlUnit::SymbolAdded(TqlSymbol* Symbol)
{
    if (FNameIndex)
        FNameIndex->SymbolAdded(this, Symbol);
}

// Only ASCII letters change: fooBar becomes FOOBAR, and other bytes stay as they are.
std::string TqlUnit::UnresolvedKey(const std::string& Name)
{
    std::string Upper = Name;
    for (char& C : Upper)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return Upper;
}

bool TqlUnit::IsUnresolvedName(const std::string& Name) const
{
    // The empty check skips building the key for units with no unresolved names.
    return !FUnresolvedNames.empty() && FUnresolvedNames.count(UnresolvedKey(Name)) > 0;
}

void TqlUnit::AddUnresolvedName(const std::string& Name, bool MemberOnly)
{
    // Every name goes into the unresolved set. Only names not limited to members also go into the
    // bare set.
    std::string Upper = UnresolvedKey(Name);
    if (!MemberOnly)
        FBareUnresolvedNames.insert(Upper);
    FUnresolvedNames.insert(std::move(Upper));
}

// A unit counts as library when its type is dtLibrary or it was not fully parsed.
bool TqlUnit::IsLibraryUnit() const { return FUnitType == dtLibrary || ParserState != psrFull; }

// Matches by name, ignoring case; a null unit does not match.
bool qlStandsForRunTimeLibrary(const TqlUnit* Unit) { return Unit && lxSameText(Unit->GetName(), "QuilletSystem"); }

std::string TqlUnit::GetFullFileName() const
{
    TqlFileNameList* Files = ProjectFiles();
    // Empty when the unit has no file index or the project has no file list.
    if (GetFileIndex() < 0 || !Files)
        return std::string();
    return Files->GetItems(GetFileIndex())->GetFullFileName();
}

// ---------------------------------------------------------------------------
// Types, variables and the rest
// ---------------------------------------------------------------------------

TqlType::TqlType(const std::string& Name, TqlTypeKind TypeKind, TVisibilityKind Visibility,
                 int FileIndex, int X, int Y, bool TypeRequired)
    : TqlSymbol(Name, Visibility, TypeKind, FileIndex, X, Y), FTypeRequired(TypeRequired)
{
}

TqlArray::TqlArray(const std::string& Name, TVisibilityKind Visibility, int FileIndex, int X, int Y)
    : TqlType(Name, tkArray, Visibility, FileIndex, X, Y, true)
{
    // Arrays are built with kind tkArray and TypeRequired true.
    AddKindMark(kmArray);
}

TqlArray::~TqlArray() = default;

// The element type is set once; a second set fails the assertion.
void TqlArray::SetArrayType(TqlSymbol* Value)
{
    QL_ASSERT(!FArrayType, "The array already has an element type");
    FArrayType = Value;
}

// Dimension symbols are held without ownership in a list made on the first add.
void TqlArray::AddDimension(TqlSymbol* Symbol)
{
    if (!FDimensions)
        FDimensions = std::make_unique<TqlList>(false);
    FDimensions->Add(Symbol);
}

int TqlArray::GetDimensionCount() const { return FDimensions ? FDimensions->GetCount() : 0; }

// With no dimensions, every index throws EListError.
TqlSymbol* TqlArray::GetDimensions(int Index) const
{
    if (!FDimensions)
        throw EListError(Index);
    return static_cast<TqlSymbol*>(FDimensions->GetItem(Index));
}

TqlVariable::TqlVariable(const std::string& Name, TVisibilityKind Visibility, bool IsConst,
                         int FileIndex, int X, int Y)
    : TqlSymbol(Name, Visibility, tkNone, FileIndex, X, Y), FIsConst(IsConst)
{
}

// The variable is named after its routine and is public.
TqlRoutineNameVariable::TqlRoutineNameVariable(TqlRoutine* Routine, int FileIndex, int X, int Y)
    : TqlVariable(Routine->GetName(), vkPublic, false, FileIndex, X, Y), FRoutine(Routine)
{
}

TqlProperty::TqlProperty(const std::string& Name, TVisibilityKind Visibility, TqlClass* OwnerClass,
                         int FileIndex, int X, int Y)
    : TqlVariable(Name, Visibility, false, FileIndex, X, Y), FOwnerClass(OwnerClass)
{
    AddKindMark(kmProperty);
}

// Setting true also makes this the owner's default property. Setting false leaves the owner's
// default as it is.
void TqlProperty::SetDefaultProperty(bool Value)
{
    FDefaultProperty = Value;
    if (Value && FOwnerClass)
        FOwnerClass->SetDefaultProperty(this);
}

TqlLabel::TqlLabel(const std::string& Name, bool IsIntLabel, int FileIndex, int X, int Y)
    : TqlSymbol(Name, vkPublic, tkNone, FileIndex, X, Y), FIsIntLabel(IsIntLabel)
{
}

TqlParameter::TqlParameter(const std::string& Name, TParamKind ParamKind, int FileIndex, int X,
                           int Y)
    : TqlSymbol(Name, vkNone, tkNone, FileIndex, X, Y), FParamKind(ParamKind)
{
    // Parameters are built with visibility vkNone, which a unit's FindSymbol skips, and get the
    // kmParameter mark.
    AddKindMark(kmParameter);
}
