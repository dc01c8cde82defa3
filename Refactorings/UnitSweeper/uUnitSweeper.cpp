/*
 * Removes, or moves to the implementation section, the uses entries of a unit that nothing in the
 * unit needs, working on the unit's parsed tree. Run first gathers what the untouched tree and the
 * analysis say (words in inactive code, the names the analysis bound to used units, the names it
 * could not resolve) and then calls ProcessUsesList for the interface clause and afterwards for
 * the implementation clause. ProcessUsesList weighs each entry against the recorded uses, and
 * KeepFormUnits, KeepDeclaringUnits and KeepBindings then drop the candidates that must stay
 * before the tree is edited. The refactoring classes ask for the options, wrap each unit's sweep
 * in BeginRefactoring and EndRefactoring or CancelRefactoring, and register the commands with the
 * host.
 */
#include "Refactorings/UnitSweeper/uUnitSweeper.h"

#include "base/uqlPathUtils.h"

#include <cctype>
#include <set>
#include <tuple>

namespace {

// Message texts filled in through qlFormat; the %s placeholders take the names passed at each
// call.
const char* const UnitHasErrors = "Unit, %s, has errors.";
const char* const UnreadAfter =
    "Used unit, %s, kept where it is: %s, which the analysis could not read, comes after it and may declare "
    "the names used of it.";
const char* const DeclaresUnresolvedName =
    "Used unit, %s, declares %s, a name the analysis could not resolve here; kept.";
const char* const UnitNotFound = "Unit, %s, not found in project.";
const char* const UsedUnitNotFound = "Used unit, %s, not found in project.";
const char* const UsedUnitErrors =
    "Refactoring cancelled since used unit, %s, has errors in its interface.";
const char* const NoImplementation = "Implementation section not found.";
const char* const NoUsesToken = "Uses token not found.";
const char* const NotParsed = "Used unit, %s, was not parsed; kept.";
const char* const UsesDirectives = "Uses clause holds compiler directives; not changed.";
const char* const MaybeInactive = "Used unit, %s, may be used in inactive code; kept.";
const char* const MaybeInDirective = "Used unit, %s, may be named in a compiler directive; kept.";
const char* const HasInitializationSection = "Removed unit, %s, has an initialization section.";

// The units a uses list names, in order; those the project does not know
// are left out.
std::vector<TqlUnit*> ListedUnits(const TqlUsesListNode* List)
{
    // A null List yields no units; an identifier the project cannot find is skipped, not reported.
    std::vector<TqlUnit*> Units;
    for (int I = 0; List && I < List->Count(); ++I)
        if (qlIsToken(List->GetNode(I), ptIdentifier))
            if (TqlUnit* U = gqlProject->GetUnits()->FindUnit(
                    static_cast<const TqlTokenNode*>(List->GetNode(I))->GetCode(false)))
                Units.push_back(U);
    return Units;
}

// The unit of Order, searched first to last, whose own declarations hold
// Name as Unit sees them; nil when none does.
TqlUnit* FirstDeclaring(const std::vector<TqlUnit*>& Order, TqlUnit* Unit, const std::string& Name)
{
    // Unit itself is skipped, so a unit never counts as declaring a name for itself; the first
    // match in Order wins, which is why callers build Order in lookup order.
    for (TqlUnit* U : Order)
        if (U != Unit && U->FindSymbol(Unit, nullptr, Name))
            return U;
    return nullptr;
}

// Text that conditional compilation left out lies in the directive node
// before it (after the directive's own closing bracket) or in a junk node
// that holds more than blanks and line breaks. A directive's own words after
// its name may name symbols too ({$IF Declared(X)}, a macro's text), but
// not those of a file it names.
void CollectInactiveWords(const TqlNode* Node, std::unordered_set<std::string>& Words,
                          std::unordered_set<std::string>& DirectiveWords)
{
    // A junk node is a leaf for this walk: its words are taken whole and its children are not
    // visited.
    if (auto* Junk = dynamic_cast<const TqlJunkNode*>(Node)) {
        if (!Junk->IsWhiteSpaceOnly())
            qlAddWords(Junk->Code(), Words);
        return;
    }
    if (auto* Directive = dynamic_cast<const TqlDirectiveNode*>(Node)) {
        const std::string& Text = Directive->Code();
        // A directive is written either as "{$...}" or as "(*$...*)"; Round selects which closing
        // mark to look for and how many opening characters to skip.
        const bool Round = Text.rfind("(*", 0) == 0;
        const size_t Close = Round ? Text.find("*)") : Text.find('}');
        if (Close == std::string::npos)
            return;
        qlAddWords(Text.substr(Close + (Round ? 2 : 1)), Words);
        // Starts just past "{$" (2) or "(*$" (3) and advances over letters, so for "{$IFDEF Foo}"
        // the name is "ifdef" and " Foo" goes to DirectiveWords.
        size_t End = Round ? 3 : 2;
        while (End < Close && std::isalpha(static_cast<unsigned char>(Text[End])))
            ++End;
        const std::string Name = qlLowerCase(Text.substr(Round ? 3 : 2, End - (Round ? 3 : 2)));
        // Include, resource and link directives (long or short form) name files, whose words are
        // not symbol names and are left out.
        if (Name != "i" && Name != "include" && Name != "r" && Name != "resource" && Name != "l" && Name != "link")
            qlAddWords(Text.substr(End, Close - End), DirectiveWords);
        return;
    }
    for (int I = 0; I < Node->Count(); ++I)
        CollectInactiveWords(Node->GetNode(I), Words, DirectiveWords);
}

TqlNode* JunkAfter(const TqlNode* Node)
{
    // Only the immediate next sibling is examined; Node must have a parent.
    const TqlNode* Parent = Node->Parent();
    const int Index = Node->GetIndex();
    if (Index + 1 < Parent->Count() && qlIsJunk(Parent->GetNode(Index + 1)))
        return Parent->GetNode(Index + 1);
    return nullptr;
}

// Mirror of JunkAfter: only the immediate previous sibling, and Node must have a parent.
TqlNode* JunkBefore(const TqlNode* Node)
{
    const TqlNode* Parent = Node->Parent();
    const int Index = Node->GetIndex();
    if (Index >= 1 && qlIsJunk(Parent->GetNode(Index - 1)))
        return Parent->GetNode(Index - 1);
    return nullptr;
}

void FreeIfAny(TqlNode* Node)
{
    if (Node)
        Node->Free();
}

} // namespace

int TUnitsToBeRemovedList::Add(std::unique_ptr<TUnitToBeRemoved> Item)
{
    FItems.push_back(std::move(Item));
    // The index of the new item, which is always the last one.
    return Count() - 1;
}

void TUnitsToBeRemovedList::Delete(int Index)
{
    // Later items shift down by one, so callers that delete while walking go from the last index
    // to the first.
    FItems.erase(FItems.begin() + Index);
}

int TUnitsToBeRemovedList::IndexOf(const TqlCodeLocation* Location) const
{
    // Matches by file only: the first item whose unit lives in Location's file, -1 when none; the
    // column and line of Location are ignored.
    for (int I = 0; I < Count(); ++I)
        if (FItems[size_t(I)]->Unit->GetFileIndex() == Location->GetFileIndex())
            return I;
    return -1;
}

// FLeaves is built from the untouched tree and the places of Unit's recorded uses, so later
// lookups by column and line can reach the tree's leaves.
TqlUnitSweeper::TqlUnitSweeper(TqlUnit* Unit, TqlModuleNode* Tree, TqlMessageSink Sink,
                               bool RemoveAllUnusedUnits, bool MoveUsedUnitsToImplementation)
    : FUnit(Unit), FTree(Tree), FSink(std::move(Sink)), FRemoveAll(RemoveAllUnusedUnits),
      FMoveUsed(MoveUsedUnitsToImplementation), FLeaves(Tree, TqlUseIndex(Unit).Points())
{
}

bool TqlUnitSweeper::Run()
{
    FChanged = false;
    FCancelled = false;
    // Only a unit of type dtProject is swept; any other answers false with no message.
    if (FUnit->GetUnitType() != dtProject)
        return false;
    // A unit analysed to its end whose findings are names the analysis
    // could not resolve (a used unit not on the paths declares them) is
    // swept: such a name keeps the used units that declare it.
    if (!FUnit->Warnings.IsEmpty() && (!FUnit->AnalysedToEnd || FUnit->GetUnresolvedNames().empty())) {
        Post(qlFormat(UnitHasErrors, FUnit->GetName()), FUnit->GetX(), FUnit->GetY());
        return false;
    }
    if (!FTree) {
        Post(qlFormat(UnitNotFound, FUnit->GetName()), FUnit->GetX(), FUnit->GetY());
        return false;
    }
    // These reads must happen before any edit, since ReadBindings looks up leaves in the tree as
    // the analysis saw it.
    CollectInactiveWords(FTree, FInactiveWords, FDirectiveWords);
    ReadBindings();
    ReadUnresolvedNames();
    // The interface clause goes first; a cancellation there leaves the implementation clause
    // untouched.
    if (auto* Interface = FTree->GetFirstNodeClass<TqlInterfaceSectionNode>()) {
        ProcessUsesList(Interface->GetFirstNodeClass<TqlUsesListNode>(), true);
        if (FCancelled)
            return false;
        if (auto* Implementation = FTree->GetFirstNodeClass<TqlImplementationSectionNode>())
            ProcessUsesList(Implementation->GetFirstNodeClass<TqlUsesListNode>(), false);
    } else {
        // Without an interface section the first uses clause of the tree is treated as an
        // implementation clause, where any use keeps an entry.
        ProcessUsesList(FTree->GetFirstNodeClass<TqlUsesListNode>(), false);
    }
    // True only when some entry was deleted or moved and no used unit caused a cancellation.
    return FChanged && !FCancelled;
}

void TqlUnitSweeper::ProcessUsesList(TqlUsesListNode* List, bool InterfaceMode)
{
    if (!List)
        return;
    // The clause from "uses" to its ";".
    bool Directives = qlHoldsDirective(List);
    // Sibling nodes are scanned backwards from the list to the "uses" token and forwards to the
    // ";", stopping at the first directive found.
    const TqlNode* Parent = List->Parent();
    const int ListIndex = List->GetIndex();
    for (int I = ListIndex - 1; I >= 0 && !Directives && !qlIsToken(Parent->GetNode(I), ptUses); --I)
        Directives = qlHoldsDirective(Parent->GetNode(I));
    for (int I = ListIndex + 1;
         I < Parent->Count() && !Directives && !qlIsToken(Parent->GetNode(I), ptSemiColon); ++I)
        Directives = qlHoldsDirective(Parent->GetNode(I));
    if (Directives) {
        Post(UsesDirectives, List->GetPoint().X, List->GetPoint().Y);
        return;
    }
    // Identifiers of the list, token identifiers included.
    std::vector<TqlTokenNode*> Entries;
    // Commas and junk in the list are not entries; only identifier tokens are weighed.
    for (int I = 0; I < List->Count(); ++I)
        if (qlIsToken(List->GetNode(I), ptIdentifier))
            Entries.push_back(static_cast<TqlTokenNode*>(List->GetNode(I)));

    TUnitsToBeRemovedList Candidates;
    // The last unit of the list that the analysis did not read, once met.
    std::string Unread;
    // Entries are weighed from last to first, so Unread holds the last unread entry of the list
    // and every entry met after it in this walk stands before it in the source.
    for (auto It = Entries.rbegin(); It != Entries.rend(); ++It) {
        TqlTokenNode* Entry = *It;
        const std::string Name = Entry->GetCode(false);
        TqlUnit* Used = gqlProject->GetUnits()->FindUnit(Name);
        if (!Used) {
            Post(qlFormat(UsedUnitNotFound, Name), Entry->GetPoint().X, Entry->GetPoint().Y);
            // An unknown unit stops the walk: the entries before it are not weighed, while the
            // candidates already collected after it are still handled.
            break;
        }
        // Findings in the interface of a unit analysed to its end are no
        // syntax problems: names it could not resolve.
        if (Used->Warnings.Contains(uwInterface) && !Used->AnalysedToEnd) {
            Post(qlFormat(UsedUnitErrors, Used->GetName()), Used->GetX(), Used->GetY());
            FCancelled = true;
            return;
        }
        // A unit that was not parsed (its file is not on the paths) has no
        // symbols and only looks unused: it stays, and the entries before
        // it are still weighed.
        if (!TqlRefactoring::SourceFileOf(Used) || Used->ParserState == psrNone) {
            Post(qlFormat(NotParsed, Name), Entry->GetPoint().X, Entry->GetPoint().Y);
            // Only the first unread entry met, which is the last one in the list, is kept in
            // Unread.
            if (Unread.empty())
                Unread = Name;
            continue;
        }
        // Usage is a bit set filled in by GetUnitUsage: 2 for a use in the interface, 4 for a use
        // after it; a unit found used never has 0.
        int Usage = 0;
        const bool IsUsed = GetUnitUsage(Used, InterfaceMode, Usage);
        // In the implementation clause any use keeps the entry; in the interface clause only a
        // unit used solely after the interface (Usage 4) goes on as a candidate for moving.
        if (IsUsed && !(InterfaceMode && (Usage == 0 || Usage == 4)))
            continue;
        // Moved into the implementation, the unit would be searched before
        // the unread one, which comes after it here and may declare the
        // names the analysis bound to it.
        if (IsUsed && Usage == 4 && FMoveUsed && !Unread.empty()) {
            Post(qlFormat(qlFormat(UnreadAfter, Name), Unread), Entry->GetPoint().X, Entry->GetPoint().Y);
            continue;
        }
        // A name that text left out by conditional compilation may use.
        auto Names = [&](const std::unordered_set<std::string>& Words) {
            if (Words.empty())
                return false;
            bool Found = Words.count(qlLowerCase(Name)) > 0;
            for (int I = 0; I < Used->GetSymbolCount() && !Found; ++I)
                Found = Words.count(qlLowerCase(Used->GetSymbol(I)->GetName())) > 0;
            return Found;
        };
        // Inactive text is tested first, so a name found in both sets is reported as possibly used
        // in inactive code.
        if (const bool Inactive = Names(FInactiveWords); Inactive || Names(FDirectiveWords)) {
            Post(qlFormat(Inactive ? MaybeInactive : MaybeInDirective, Name), Entry->GetPoint().X,
                 Entry->GetPoint().Y);
            continue;
        }
        auto Candidate = std::make_unique<TUnitToBeRemoved>();
        // Usage stays 0 for an unused unit, which marks the candidate for deletion rather than for
        // moving.
        Candidate->Usage = IsUsed ? Usage : 0;
        Candidate->Unit = Used;
        Candidate->Node = Entry;
        Candidates.Add(std::move(Candidate));
    }
    // Units that the form's classes need are kept only when the interface clause is swept and not
    // every unused unit is to go.
    if (InterfaceMode && !FRemoveAll)
        KeepFormUnits(Candidates);
    // The keep passes run in this order, and KeepBindings, the last one, sees the clauses as the
    // remaining candidates would leave them.
    KeepDeclaringUnits(Candidates);
    KeepBindings(Candidates, InterfaceMode);
    // Candidates stand in reverse list order, so entries are edited from the last one in the
    // source to the first.
    for (int I = 0; I < Candidates.Count(); ++I) {
        TUnitToBeRemoved* C = Candidates.Item(I);
        // The initialization finding is only a warning: the entry is deleted either way; a used
        // interface candidate without FMoveUsed is left in place.
        if (!InterfaceMode || C->Usage == 0) {
            if (HasInitialization(C->Unit))
                Post(qlFormat(HasInitializationSection, C->Unit->GetName()), C->Node->GetPoint().X,
                     C->Node->GetPoint().Y);
            DeleteUsesEntry(C->Node);
        } else if (FMoveUsed) {
            const std::string Name = C->Node->GetCode(false);
            // FChanged is cleared so that it tells whether MoveToImplementationUses actually
            // inserted the entry; the earlier state is restored by the OR below.
            const bool WasChanged = FChanged;
            FChanged = false;
            MoveToImplementationUses(Name);
            // Only an entry that arrived in the implementation leaves.
            if (FChanged)
                DeleteUsesEntry(C->Node);
            FChanged = FChanged || WasChanged;
        }
    }
}

void TqlUnitSweeper::ReadUnresolvedNames()
{
    // Cleared first so the keys hold only this run's names; with no unresolved names
    // KeepDeclaringUnits has nothing to do.
    FUnresolvedNames.clear();
    const auto& Unresolved = FUnit->GetUnresolvedNames();
    if (Unresolved.empty())
        return;
    // Where the unit's text writes an unresolved name with no recorded use,
    // it is bare or written after a dot (a member, reached through what
    // stands before it); a name the text never writes so (one of an include
    // or form file) counts as bare.
    const TqlUseIndex Uses(FUnit);
    std::unordered_set<std::string> Dotted;
    qlForEachSourceLeaf(FTree, [&](TqlCodeNode* Leaf) {
        // Only identifiers that the analysis recorded no use for, and that the unit lists as
        // unresolved, are classified here.
        if (!qlIsToken(Leaf, ptIdentifier) || Uses.Find(Leaf) || !FUnit->IsUnresolvedName(Leaf->Code()))
            return;
        // A name is dotted when the token before it, skipping junk, is a "."; the leaf is then put
        // into Dotted, otherwise into FUnresolvedNames under its key.
        TqlTokenNode* Prior = Leaf->Parent() ? Leaf->GetPriorPeerTokenNode(ptUnknown, true) : nullptr;
        (Prior && Prior->TokenKind() == ptPoint ? Dotted : FUnresolvedNames).insert(TqlUnit::UnresolvedKey(Leaf->Code()));
    });
    // A name written both bare and dotted was already added bare by the walk; only a name the text
    // writes solely after a dot stays out.
    for (const std::string& Name : Unresolved)
        if (!Dotted.count(Name))
            FUnresolvedNames.insert(Name);
}

void TqlUnitSweeper::KeepDeclaringUnits(TUnitsToBeRemovedList& Candidates)
{
    if (FUnresolvedNames.empty())
        return;
    // Walks from the last candidate so that Delete does not shift the indices still to be visited.
    for (int I = Candidates.Count() - 1; I >= 0; --I) {
        TUnitToBeRemoved* C = Candidates.Item(I);
        // The unit's own name, read bare, names the unit.
        std::string Declared = FUnresolvedNames.count(TqlUnit::UnresolvedKey(C->Unit->GetName())) ? C->Unit->GetName() : "";
        // Stops at the first unresolved name the candidate declares as FUnit would see it; that
        // name is the one reported.
        for (auto It = FUnresolvedNames.begin(); Declared.empty() && It != FUnresolvedNames.end(); ++It)
            if (TqlSymbol* S = C->Unit->FindSymbol(FUnit, nullptr, *It))
                Declared = S->GetName();
        if (Declared.empty())
            continue;
        Post(qlFormat(qlFormat(DeclaresUnresolvedName, C->Unit->GetName()), Declared), C->Node->GetPoint().X,
             C->Node->GetPoint().Y);
        Candidates.Delete(I);
    }
}

bool TqlUnitSweeper::GetUnitUsage(TqlUnit* Used, bool InterfaceMode, int& Usage)
{
    // Usage starts at 0 and gains bit 2 or bit 4 for each relevant use of any of Used's symbols.
    Usage = 0;
    bool Found = false;
    const int OwnFile = FUnit->GetFileIndex();
    TqlDFMResource* Form = FUnit->GetDFMResource();
    // Without a form, -2 matches no file index, so no use is taken for the form's.
    const int FormFile = Form ? Form->GetFileIndex() : -2;
    for (int S = 0; S < Used->GetSymbolCount(); ++S) {
        TqlUsedByList* UsedBy = Used->GetSymbol(S)->GetUsedBy();
        for (int L = 0; L < UsedBy->GetCount(); ++L) {
            TqlUsedByLocation* Use = UsedBy->GetLocations(L);
            int Flag = 0;
            // A use in the unit's own file; in the implementation clause a single such use settles
            // the answer as used, with Usage 4.
            if (Use->GetFileIndex() == OwnFile) {
                if (!InterfaceMode)
                    return Usage = 4, true;
                TqlCodeNode* Node = FLeaves.Find(Use->GetX(), Use->GetY());
                // A place the tree does not know is taken as the interface's.
                Flag = !Node || Node->ParentedBy(typeid(TqlInterfaceSectionNode)) ? 2 : 4;
            } else if (Use->GetFileIndex() >= 0 && Use->GetFileIndex() != FormFile &&
                       Use->GetUnitIntf() == FUnit) {
                // A use in one of the unit's include files.
                if (!InterfaceMode)
                    return Usage = 4, true;
                Flag = 2;
            } else {
                continue;
            }
            Found = true;
            Usage |= Flag;
            // Both bits set (2 | 4 = 6) cannot grow any further, so the search stops early.
            if (Usage == 6)
                return true;
        }
    }
    // False only when no symbol of Used has a use in the unit's file or its include files; uses in
    // the form file and in other units are ignored.
    return Found;
}

void TqlUnitSweeper::ReadBindings()
{
    FBindings.clear();
    const int OwnFile = FUnit->GetFileIndex();
    TqlDFMResource* Form = FUnit->GetDFMResource();
    const int FormFile = Form ? Form->GetFileIndex() : -2;
    // The key is the lower-cased name, the declaring unit and both section flags, so each distinct
    // binding is checked once by KeepBindings.
    std::set<std::tuple<std::string, TqlUnit*, bool, bool>> Seen;
    TqlList* Uses = FUnit->GetUsedByLocations();
    for (int I = 0; I < Uses->GetCount(); ++I) {
        auto* Use = static_cast<TqlUsedByLocation*>(Uses->GetItem(I));
        // Uses without a file and uses in the form file bind no name through the uses clauses.
        if (Use->GetFileIndex() < 0 || Use->GetFileIndex() == FormFile)
            continue;
        TqlSymbol* Symbol = Use->GetUsedByList()->GetSymbol();
        TqlUnit* Declaring = Symbol ? Symbol->GetUnitIntf() : nullptr;
        // Names declared in the unit itself, and uses of a unit's own name, depend on no uses
        // entry.
        if (!Declaring || Declaring == FUnit || Symbol == Declaring)
            continue;
        TBinding B;
        B.Name = Symbol->GetName();
        B.Declaring = Declaring;
        B.FileIndex = Use->GetFileIndex();
        B.X = Use->GetX();
        B.Y = Use->GetY();
        // Both flags stay true for a use in an include file, or one whose leaf is not found, so
        // either section's lookup order is checked for it.
        B.InInterface = B.AfterInterface = true;
        if (B.FileIndex == OwnFile) {
            // The tree has not changed yet.
            TqlCodeNode* Node = FLeaves.FindUnchanged(B.X, B.Y);
            // A name after a "." is found through what stands before it.
            if (Node && Node->Parent())
                if (TqlTokenNode* Prior = Node->GetPriorPeerTokenNode(ptUnknown, true);
                    Prior && Prior->TokenKind() == ptPoint)
                    continue;
            if (Node) {
                B.InInterface = Node->ParentedBy(typeid(TqlInterfaceSectionNode));
                B.AfterInterface = !B.InInterface;
            }
        }
        // The first binding of each key is kept; later duplicates are dropped.
        if (Seen.insert({qlLowerCase(B.Name), Declaring, B.InInterface, B.AfterInterface}).second)
            FBindings.push_back(std::move(B));
    }
}

void TqlUnitSweeper::KeepBindings(TUnitsToBeRemovedList& Candidates, bool InterfaceMode)
{
    // With no candidate or no binding there is nothing that a change of clause order could rebind.
    if (Candidates.Count() == 0 || FBindings.empty())
        return;
    // The current interface and implementation clauses are read from the tree, which the edits
    // have not changed yet.
    TqlUsesListNode* InterfaceList = nullptr;
    if (auto* Interface = FTree->GetFirstNodeClass<TqlInterfaceSectionNode>())
        InterfaceList = Interface->GetFirstNodeClass<TqlUsesListNode>();
    TqlUsesListNode* ImplementationList = nullptr;
    if (auto* Implementation = FTree->GetFirstNodeClass<TqlImplementationSectionNode>())
        ImplementationList = Implementation->GetFirstNodeClass<TqlUsesListNode>();
    else if (!InterfaceList)
        ImplementationList = FTree->GetFirstNodeClass<TqlUsesListNode>();
    const std::vector<TqlUnit*> Interface = ListedUnits(InterfaceList);
    const std::vector<TqlUnit*> Implementation = ListedUnits(ImplementationList);
    // The names after the interface see the implementation's uses first,
    // and of each clause its last unit first.
    auto Order = [](const std::vector<TqlUnit*>& Intf, const std::vector<TqlUnit*>& Impl, bool After) {
        std::vector<TqlUnit*> Result;
        if (After)
            Result.assign(Impl.rbegin(), Impl.rend());
        Result.insert(Result.end(), Intf.rbegin(), Intf.rend());
        return Result;
    };
    // Each pass keeps at most one more unit and then starts over on the changed candidate list; it
    // ends when a whole pass keeps nothing, which must happen since every restart deletes a
    // candidate.
    for (bool Again = true; Again;) {
        Again = false;
        // The clauses as the candidates would leave them: moved units go
        // ahead of the implementation's own, in their order.
        std::set<TqlUnit*> Moved, Removed;
        // Removed holds the candidates to be deleted, Moved those to be moved to the
        // implementation (interface clause only, with FMoveUsed).
        for (int I = 0; I < Candidates.Count(); ++I) {
            TUnitToBeRemoved* C = Candidates.Item(I);
            if (!InterfaceMode || C->Usage == 0)
                Removed.insert(C->Unit);
            else if (FMoveUsed)
                Moved.insert(C->Unit);
        }
        // Only the clause being swept changes: moved interface units are pushed first so they
        // stand ahead of the implementation's own entries.
        std::vector<TqlUnit*> NewInterface, NewImplementation;
        for (TqlUnit* U : Interface)
            if (InterfaceMode && Moved.count(U))
                NewImplementation.push_back(U);
            else if (!InterfaceMode || !Removed.count(U))
                NewInterface.push_back(U);
        for (TqlUnit* U : Implementation)
            if (InterfaceMode || !Removed.count(U))
                NewImplementation.push_back(U);
        for (const TBinding& B : FBindings) {
            for (const bool After : {false, true}) {
                if (!(After ? B.AfterInterface : B.InInterface))
                    continue;
                // Example: interface uses A and B, both declaring X, with X bound to B; if B is to
                // move, the interface lookup would find A, so Was is B and Would is A.
                TqlUnit* Was = FirstDeclaring(Order(Interface, Implementation, After), FUnit, B.Name);
                // Only a name that the uses lookup finds is bound by the
                // order of the clauses.
                if (Was != B.Declaring)
                    continue;
                // The same lookup against the clauses as the candidates would leave them; nil when
                // no remaining unit declares the name.
                TqlUnit* Would = FirstDeclaring(Order(NewInterface, NewImplementation, After), FUnit, B.Name);
                if (Would == Was)
                    continue;
                // A moved unit that would now be found first is the one kept; otherwise the unit
                // that was found (being removed or moved) is kept, as B in the example above.
                TqlUnit* Holds = Moved.count(Would) ? Would : Was;
                int Index = -1;
                for (int I = 0; I < Candidates.Count() && Index < 0; ++I)
                    if (Candidates.Item(I)->Unit == Holds)
                        Index = I;
                // The unit to keep may be no candidate at all, and then nothing can be done for
                // this binding.
                if (Index < 0)
                    continue;
                TUnitToBeRemoved* C = Candidates.Item(Index);
                // The file name is added only when the binding lies in an include file, not in the
                // unit's own file.
                const std::string Where =
                    B.FileIndex == FUnit->GetFileIndex()
                        ? std::string()
                        : " of " + qlExtractFileName(gqlProject->GetFileNames()->GetItems(B.FileIndex)->GetFullFileName());
                Post("Used unit, " + Holds->GetName() + ", kept where it is: " + B.Name + " at line " +
                         std::to_string(B.Y) + ", column " + std::to_string(B.X) + Where +
                         " would then name " + (Would ? Would->GetName() + "." + B.Name : "nothing") +
                         " instead of " + Was->GetName() + "." + B.Name + ".",
                     C->Node->GetPoint().X, C->Node->GetPoint().Y);
                // Restarts from the first binding with a fresh Moved and Removed, because the
                // clauses changed.
                Candidates.Delete(Index);
                Again = true;
                break;
            }
            if (Again)
                break;
        }
    }
}

void TqlUnitSweeper::KeepFormUnits(TUnitsToBeRemovedList& Candidates)
{
    std::set<TqlUnit*> Seen;
    TqlUnit* Unit = FUnit;
    // Follows the forms of inherited forms from unit to unit; Seen stops the walk when a unit
    // comes round again.
    while (Unit && Seen.insert(Unit).second) {
        TqlDFMResource* Form = Unit->GetDFMResource();
        if (!Form || Form->GetComponents()->GetCount() == 0)
            return;
        TqlComponent* Top = Form->GetComponents()->GetComponents(0);
        // The form's class is the class of the form's first top component, looked up among the
        // unit's classes; without it nothing is kept.
        TqlClass* FormClass = Unit->GetClasses()->Find(Top->GetCClassName());
        if (!FormClass)
            return;
        auto KeepClass = [&](TqlClass* Class) {
            std::set<TqlClass*> Chain;
            // Each class and its ancestors keep every candidate whose unit lives in the class's
            // file; Chain stops at a class already visited.
            for (; Class && Chain.insert(Class).second; Class = Class->GetInheritsFromClass()) {
                // A location carrying only the file index, since IndexOf compares nothing else.
                TqlCodeLocation Where(Class->GetFileIndex(), 0, 0);
                for (int I = Candidates.IndexOf(&Where); I >= 0; I = Candidates.IndexOf(&Where))
                    Candidates.Delete(I);
            }
        };
        // Each component, at any depth, that is a field of the form class with a class type keeps
        // that type's units and those of its ancestors.
        std::function<void(TqlComponent*)> KeepChildren = [&](TqlComponent* Component) {
            TqlComponentList* Children = Component->GetChildComponents();
            for (int I = 0; I < Children->GetCount(); ++I) {
                TqlComponent* Child = Children->GetComponents(I);
                if (TqlSymbol* Member = FormClass->FindSymbol(Unit, FormClass, Child->GetName()))
                    if (auto* Type = dynamic_cast<TqlClass*>(Member->GetTypeIntf()))
                        KeepClass(Type);
                KeepChildren(Child);
            }
        };
        KeepClass(FormClass);
        KeepChildren(Top);
        TqlClass* Ancestor = FormClass->GetInheritsFromClass();
        // The walk goes on only for an inherited form whose ancestor class lies in another file.
        if (!Top->GetIsInherited() || !Ancestor || Ancestor->GetFileIndex() == Unit->GetFileIndex())
            return;
        TqlSourceFile* File = gqlProject->GetFileNames()->GetItems(Ancestor->GetFileIndex());
        // The next unit is the one whose file holds the ancestor class; a file that is not found
        // ends the walk.
        Unit = File ? File->GetUnitIntf() : nullptr;
    }
}

bool TqlUnitSweeper::HasInitialization(TqlUnit* Used)
{
    if (!TqlRefactoring::SourceFileOf(Used))
        return false;
    // The used unit is parsed afresh into a tree of its own; a parse that throws counts as no
    // initialization.
    TqlModuleNode Tree;
    try {
        TqlNodeBuilder Builder(&Tree, "", GlobalKeyHashTable, GlobalDirectiveHash);
        Builder.Run(Used->GetFullFileName(), nullptr);
    } catch (const std::exception&) {
        return false;
    }
    // The section opens with "initialization" or "begin" after the
    // implementation section.
    bool AfterImplementation = false;
    // An "initialization" or "begin" token after the implementation node at top level opens the
    // section.
    for (int I = 0; I < Tree.Count(); ++I) {
        TqlNode* Child = Tree.GetNode(I);
        if (dynamic_cast<TqlImplementationSectionNode*>(Child))
            AfterImplementation = true;
        else if (AfterImplementation &&
                 (qlIsToken(Child, ptInitialization) || qlIsToken(Child, ptBegin)))
            return true;
    }
    // The builder may keep the section inside the implementation node.
    if (auto* Impl = Tree.GetFirstNodeClass<TqlImplementationSectionNode>())
        for (int I = 0; I < Impl->Count(); ++I)
            if (qlIsToken(Impl->GetNode(I), ptInitialization) || qlIsToken(Impl->GetNode(I), ptBegin))
                return true;
    return false;
}

void TqlUnitSweeper::DeleteUsesEntry(TqlTokenNode* Identifier)
{
    // Marked before the edit, so a caller that reset FChanged can tell that an entry left.
    FChanged = true;
    TqlNode* List = Identifier->Parent();
    // The comma is taken only when it is the very next token after the identifier; its trailing
    // junk goes with it, so "A, B" loses "A, " when A goes.
    if (TqlTokenNode* Comma = Identifier->GetNextPeerTokenNode(ptComma, true);
        Comma && Identifier->GetNextPeerTokenNode(ptUnknown, true) == Comma) {
        FreeIfAny(JunkAfter(Comma));
        Comma->Free();
    } else {
        FreeIfAny(JunkAfter(Identifier));
    }
    // The identifier is still in the list here, so a count of 1 means it is the clause's only
    // entry.
    int Entries = 0;
    for (int I = 0; I < List->Count(); ++I)
        if (qlIsToken(List->GetNode(I), ptIdentifier))
            ++Entries;
    // The whole clause goes: junk before the list, the "uses" token with the junk before it, the
    // ";" and the list itself.
    if (Entries == 1) {
        FreeIfAny(JunkBefore(List));
        TqlNode* Parent = List->Parent();
        const int Index = List->GetIndex();
        if (Index >= 1 && qlIsToken(Parent->GetNode(Index - 1), ptUses)) {
            TqlNode* Uses = Parent->GetNode(Index - 1);
            FreeIfAny(JunkBefore(Uses));
            Uses->Free();
        }
        // The list's index is read again because freeing the nodes before it shifted it.
        const int After = List->GetIndex() + 1;
        if (After < Parent->Count() && qlIsToken(Parent->GetNode(After), ptSemiColon))
            Parent->GetNode(After)->Free();
        List->Free();
        return;
    }
    // For the last entry the comma before it goes instead, so "uses A, B;" becomes "uses A;" when
    // B is deleted.
    if (!Identifier->GetNextPeerTokenNode(ptIdentifier, true))
        if (TqlTokenNode* Comma = Identifier->GetPriorPeerTokenNode(ptComma, true)) {
            FreeIfAny(JunkAfter(Comma));
            Comma->Free();
        }
    Identifier->Free();
}

void TqlUnitSweeper::MoveToImplementationUses(const std::string& UnitName)
{
    auto* Section = FTree->GetFirstNodeClass<TqlImplementationSectionNode>();
    if (!Section) {
        Post(NoImplementation, FUnit->GetX(), FUnit->GetY());
        return;
    }
    if (auto* List = Section->GetFirstNodeClass<TqlUsesListNode>()) {
        TqlTokenNode* Uses = List->GetPriorPeerTokenNode(ptUses, true);
        if (!Uses) {
            Post(NoUsesToken, List->GetPoint().X, List->GetPoint().Y);
            return;
        }
        TqlNode* Junk = JunkAfter(Uses);
        // The spacing after "uses" is reused after the new comma, so "uses\r\n  Foo;" becomes
        // "uses\r\n  Bar,\r\n  Foo;".
        const std::string Gap = Junk ? static_cast<TqlCodeNode*>(Junk)->DoGetCode() : "";
        int First = 0;
        while (First < List->Count() && !qlIsToken(List->GetNode(First), ptIdentifier))
            ++First;
        // The new entry goes before the first identifier, with its comma and gap after it.
        TqlIdentifierNode::Create(List, UnitName, ptIdentifier, First);
        TqlTokenNode::Create(List, ",", ptComma, First + 1);
        TqlJunkNode::Create(List, Gap, First + 2);
        FChanged = true;
        return;
    }
    // Only the first directive of the section is looked at; a clause goes after it only when it is
    // the form's resource directive.
    int Position = -1;
    for (int I = 0; I < Section->Count(); ++I)
        if (auto* Directive = dynamic_cast<TqlDirectiveNode*>(Section->GetNode(I))) {
            if (qlSameName(Directive->Code(), "{$R *.DFM}"))
                Position = I;
            break;
        }
    // Otherwise the clause goes after the "implementation" token.
    if (Position < 0)
        if (TqlTokenNode* Word = Section->GetFirstTokenNode(ptImplementation))
            Position = Word->GetIndex();
    // One junk node after that position is skipped, so the new clause follows the existing line
    // break.
    if (Position + 1 < Section->Count() && qlIsJunk(Section->GetNode(Position + 1)))
        ++Position;
    // Builds "uses Name;" followed by a blank line, with an empty list node into which the entry
    // is put.
    int At = Position + 1;
    TqlTokenNode::Create(Section, "uses", ptUses, At++);
    TqlJunkNode::Create(Section, " ", At++);
    auto* List = TqlUsesListNode::Create(Section, TPoint{-1, -1}, -1, At++);
    TqlTokenNode::Create(Section, ";", ptSemiColon, At++);
    TqlJunkNode::Create(Section, "\r\n\r\n", At++);
    TqlIdentifierNode::Create(List, UnitName, ptIdentifier, 0);
    FChanged = true;
}

// ---------------------------------------------------------------------------
// The refactorings

#include "Refactorings/uqlPlugin.h"

// Null unless set elsewhere; while it is null, the options are asked for through a text prompt.
TUnitSweeperFormFactory gqlUnitSweeperFormFactory = nullptr;

TAbstractUnitSweeper::TAbstractUnitSweeper() = default;
TAbstractUnitSweeper::~TAbstractUnitSweeper() = default;

void TAbstractUnitSweeper::DoBeforeExecute(bool& Abort)
{
    // A form is made once and kept; its Execute answer decides whether the run goes on.
    if (!FForm && gqlUnitSweeperFormFactory)
        FForm = gqlUnitSweeperFormFactory();
    if (FForm) {
        Abort = !FForm->Execute(FOptions);
        return;
    }
    // The prompt shows the current options as two letters, the removal option first.
    std::string Value = std::string(FOptions.RemoveAllUnusedUnits ? "T" : "F") + " " +
                        (FOptions.MoveUsedUnitsToImplementation ? "T" : "F");
    if (!qlInputQuery("Options",
                      "Remove all un-used units, Move used units to implementation section where "
                      "appropriate (T or F each)",
                      Value)) {
        Abort = true;
        return;
    }
    // Only the letters T and F, in either case, count; anything else in the answer is ignored.
    std::vector<bool> Letters;
    for (char C : Value)
        if (C == 'T' || C == 't' || C == 'F' || C == 'f')
            Letters.push_back(C == 'T' || C == 't');
    // Exactly two letters are needed: "t, f" gives true and false, while "TFT" or "T" aborts.
    if (Letters.size() != 2) {
        Abort = true;
        return;
    }
    FOptions.RemoveAllUnusedUnits = Letters[0];
    FOptions.MoveUsedUnitsToImplementation = Letters[1];
    Abort = false;
}

void TAbstractUnitSweeper::DoRemoveUnusedUnits(TqlUnit* Unit, const std::string& BaseFolder)
{
    QL_ASSERT(Unit != nullptr, "uUnitSweeper: no unit to sweep");
    if (Unit->GetUnitType() != dtProject)
        return;
    // FChanged is reset for each unit, so it reflects the last unit swept.
    FUnit = Unit;
    FChanged = false;
    // Each unit's sweep is bracketed by BeginRefactoring and then EndRefactoring or
    // CancelRefactoring.
    BeginRefactoring(BaseFolder, Unit);
    bool Cancelled = false;
    try {
        const int FileIndex = Unit->GetFileIndex();
        TqlUnitSweeper Sweeper(
            Unit, GetModuleNode(Unit),
            qlUnitMessageSink(this, FileIndex),
            FOptions.RemoveAllUnusedUnits, FOptions.MoveUsedUnitsToImplementation);
        FChanged = Sweeper.Run();
        Cancelled = Sweeper.Cancelled();
    } catch (...) {
        if (GetLocked(Unit))
            CancelRefactoring(Unit);
        throw;
    }
    // Output is ended, and so written, only when the sweep changed the tree without a
    // cancellation; otherwise the refactoring is cancelled.
    if (FChanged && !Cancelled)
        EndRefactoring(BaseFolder, Unit);
    else
        CancelRefactoring(Unit);
}

bool TSingleUnitSweeper::GetCanExecute()
{
    // Possible only with a host and a selected unit.
    return gqlRefactoringHost && gqlRefactoringHost->GetSelectedUnit() != nullptr;
}

void TSingleUnitSweeper::Execute()
{
    bool Abort = false;
    DoBeforeExecute(Abort);
    if (Abort)
        return;
    // The selection is read again after the options dialog, and nothing happens without one.
    TqlUnit* Unit = gqlRefactoringHost ? gqlRefactoringHost->GetSelectedUnit() : nullptr;
    if (!Unit)
        return;
    const std::string Base = GetBaseFolderName();
    DoRemoveUnusedUnits(Unit, Base);
    CheckWrittenOutput();
    ViewRefactoring(Base);
}

void TMultiUnitSweeper::Execute()
{
    bool Abort = false;
    DoBeforeExecute(Abort);
    if (Abort)
        return;
    const std::string Base = GetBaseFolderName();
    TqlUnitList* Units = gqlProject->GetUnits();
    // The first unit, the main file, is left as it is; so are the units
    // without a source file of their own (System, units the search paths do
    // not reach), which have nothing to sweep, and the unit that stands for
    // the run-time library.
    for (int I = 1; I < Units->GetCount(); ++I)
        if (SourceFileOf(Units->GetUnits(I)) && !qlStandsForRunTimeLibrary(Units->GetUnits(I)))
            DoRemoveUnusedUnits(Units->GetUnits(I), Base);
    CheckWrittenOutput();
    ViewRefactoring(Base);
}

// ---------------------------------------------------------------------------
// The plug-in's entry points

namespace {

// Adds the command group, then registers both the single-unit and the whole-project sweeper under
// it.
void Initialize()
{
    IqlRefactoringHost* Host = qlRequireHost();
    auto* Single = new TSingleUnitSweeper;
    Host->AddGroup("RemoveUnUsedUnit", "Remove Unused Unit", "");
    qlPluginRegistrations().Register(Single, "RemoveUnUsedUnit");
    qlPluginRegistrations().Register(new TMultiUnitSweeper, "RemoveUnUsedUnit");
}

} // namespace

// Binds Initialize and qlFinalizePlugin as the plug-in's entry points.
QL_PLUGIN_ENTRY_POINTS(Initialize, qlFinalizePlugin)
