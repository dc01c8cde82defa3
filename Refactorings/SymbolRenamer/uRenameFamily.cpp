#include "Refactorings/SymbolRenamer/uRenameFamily.h"

#include "Refactorings/SymbolRenamer/uRenameChecks.h"
#include "Refactorings/SymbolRenamer/uRenameSupport.h"
#include "Refactorings/SymbolRenamer/uSymbolRenamer.h"
#include "Refactorings/uqlRefactoring.h"
#include "base/uqlPathUtils.h"

#include <cctype>
#include <unordered_set>

using namespace SymbolRenamer;

namespace {

const char* const OverrideChain = "Symbol, %s, is part of an override chain; not renamed";
const char* const BareInherited = "Method %s calls the renamed %s through a bare inherited here; not renamed";
const char* const InheritedKeeps = "Method %s calls %s through a bare inherited here, which keeps its name; not renamed";
const char* const InheritedUnknown = "Method %s calls a method of an ancestor the analysis did not find through a bare inherited here; not renamed";
const char* const OutsideSelected = "Method %s lies in unit %s, no source of the project; not renamed";
const char* const OutsideMember = "Method %s must keep the name of %s, which lies in unit %s, no source of the project; not renamed";
const char* const UnknownOverridden = "Method %s overrides a method of an ancestor the analysis did not find; not renamed";
const char* const UnknownImplementer = "Class %s implements %s through a method the analysis did not find; not renamed";
const char* const UnknownInterface = "Method %s may implement a method of %s, an interface the analysis did not find; not renamed";

} // namespace

namespace {

bool IsReservedFollower(std::string_view Word)
{
    static const char* const Words[] = {"end", "else", "until", "except", "finally", "do", "then", "of"};
    for (const char* W : Words)
        if (qlSameName(std::string(Word), W))
            return true;
    return false;
}

} // namespace

namespace SymbolRenamer {

// The methods named Name that Class declares itself.
std::vector<TqlRoutine*> MethodsNamed(TqlClass* Class, const std::string& Name)
{
    std::vector<TqlRoutine*> Found;
    TqlRoutineList* List = Class ? Class->GetRoutines() : nullptr;
    for (int I = 0; List && I < List->GetCount(); ++I)
        if (qlSameName(List->GetRoutine(I)->GetName(), Name))
            Found.push_back(List->GetRoutine(I));
    return Found;
}

// The parameters of A and B are passed alike and are of the same types.
bool SameParameters(TqlRoutine* A, TqlRoutine* B)
{
    TqlParameterList* Pa = A->GetParameters();
    TqlParameterList* Pb = B->GetParameters();
    if (Pa->GetCount() != Pb->GetCount())
        return false;
    for (int I = 0; I < Pa->GetCount(); ++I) {
        TqlParameter* X = Pa->GetParameters(I);
        TqlParameter* Y = Pb->GetParameters(I);
        if (X->GetParamKind() != Y->GetParamKind() || X->GetUntypedParameter() != Y->GetUntypedParameter() ||
            X->GetParamType() != Y->GetParamType() ||
            (!X->GetParamType() && !qlSameName(X->GetWrittenTypeName(), Y->GetWrittenTypeName())))
            return false;
    }
    return true;
}

const std::vector<TqlRoutine*>& TOverrides::Named(TqlClass* Class)
{
    auto [It, New] = FNamed.try_emplace(Class);
    if (New)
        It->second = MethodsNamed(Class, FName);
    return It->second;
}

void TOverrides::Decide(TqlClass* Class)
{
    std::vector<TqlClass*> Above;
    for (TqlClass* C = Class; C && !FDecided.count(C); C = C->GetInheritsFromClass())
        Above.push_back(C);
    // Every question of a method (what it overrides, whether it is an
    // override) asks only of the classes above its own, decided by then.
    for (auto It = Above.rbegin(); It != Above.rend(); ++It) {
        for (TqlRoutine* Method : Named(*It)) {
            bool Overloads = false;
            if (IsOverride(Method)) {
                bool Undecided = false;
                TqlRoutine* Up = Overridden(Method, Undecided);
                Overloads = Up ? Up->GetDirectives().Contains(rdOverload) || OverridesOverload(Up) : Undecided;
            }
            FOverridesOverload[Method] = Overloads;
        }
        FDecided.insert(*It);
    }
}

bool TOverrides::OverridesOverload(TqlRoutine* Method)
{
    if (const auto It = FOverridesOverload.find(Method); It != FOverridesOverload.end())
        return It->second;
    Decide(MethodClass(Method));
    return FOverridesOverload[Method];
}

TqlRoutine* TOverrides::MethodAbove(TqlClass* From, TqlRoutine* Like, bool& Undecided)
{
    Decide(From);
    Undecided = false;
    for (int Depth = 0; From && Depth < 10000; ++Depth, From = From->GetInheritsFromClass()) {
        const std::vector<TqlRoutine*>& Same = Named(From);
        TqlRoutine* Found = nullptr;
        int Count = 0;
        for (TqlRoutine* R : Same)
            if (SameParameters(R, Like)) {
                Found = R;
                ++Count;
            }
        if (Count > 1) {
            Undecided = true;
            return nullptr;
        }
        if (Found)
            return Found;
        // One of overloads, though declared without the directive, is the
        // method only for a method of its parameters.
        if (Stops(From))
            return Same[0];
        Undecided = Undecided || !Same.empty();
    }
    return nullptr;
}

TqlRoutine* TOverrides::Overridden(TqlRoutine* Method, bool& Undecided)
{
    if (const auto It = FOverridden.find(Method); It != FOverridden.end()) {
        Undecided = It->second.second;
        return It->second.first;
    }
    TqlRoutine* Up = MethodAbove(MethodClass(Method)->GetInheritsFromClass(), Method, Undecided);
    FOverridden[Method] = {Up, Undecided};
    return Up;
}

bool TOverrides::IsOverride(TqlRoutine* Method)
{
    const TRoutineDirectives D = Method->GetDirectives();
    if (D.Contains(rdOverride))
        return true;
    if (!D.Contains(rdVirtual) || !dynamic_cast<TqlObject*>(MethodClass(Method)))
        return false;
    bool Undecided = false;
    TqlRoutine* Up = Overridden(Method, Undecided);
    return Up && SameParameters(Up, Method) &&
           (Up->GetDirectives().Contains(rdVirtual) || Up->GetDirectives().Contains(rdOverride));
}

bool TOverrides::Stops(TqlClass* Class)
{
    const std::vector<TqlRoutine*>& Same = Named(Class);
    return Same.size() == 1 && !Same[0]->GetDirectives().Contains(rdOverload) && !OverridesOverload(Same[0]);
}

bool TOverrides::EndsAt(TqlClass* Class, TqlRoutine* Like)
{
    const std::vector<TqlRoutine*>& Same = Named(Class);
    return Stops(Class) ||
           std::any_of(Same.begin(), Same.end(), [&](TqlRoutine* R) { return SameParameters(R, Like); });
}

const std::vector<TqlInterface*>& TOverrides::Implemented(TqlClass* Class)
{
    auto [It, New] = FImplemented.try_emplace(Class);
    if (New)
        It->second = ImplementedBy(Class);
    return It->second;
}

const std::vector<TqlRoutine*>& TOverrides::LikesBelow(TqlClass* Class)
{
    // Each class after the classes below it.
    WalkBelow(Class, [&](TqlClass* D) { return D != Class && !FLikesBelow.count(D); }, [&](TqlClass* At) {
        TqlList* List = At->GetDescendants();
        std::vector<TqlRoutine*> Likes;
        auto Add = [&](TqlRoutine* R) {
            if (std::none_of(Likes.begin(), Likes.end(), [&](TqlRoutine* L) { return SameParameters(L, R); }))
                Likes.push_back(R);
        };
        for (int I = 0; List && I < List->GetCount(); ++I) {
            auto* D = static_cast<TqlClass*>(List->GetItem(I));
            if (D == Class)
                continue;
            for (TqlRoutine* R : Named(D))
                Add(R);
            for (TqlInterface* Intf : Implemented(D))
                for (TqlRoutine* R : Named(Intf))
                    Add(R);
            for (TqlRoutine* R : FLikesBelow[D])
                Add(R);
        }
        FLikesBelow[At] = std::move(Likes);
    });
    return FLikesBelow[Class];
}

std::vector<TqlClass*> TOverrides::Below(TqlClass* Class, TqlRoutine* Member)
{
    // A search from a class below one where it ends never reaches Class:
    // the classes below that one need not be asked.
    std::unordered_set<TqlClass*> Met;
    return DescendantsOf(Class, Met, [&](TqlClass* D) {
        if (Stops(D))
            return true;
        const std::vector<TqlRoutine*>& Likes = LikesBelow(D);
        return EndsAt(D, Member) &&
               std::all_of(Likes.begin(), Likes.end(), [&](TqlRoutine* Like) { return EndsAt(D, Like); });
    });
}

bool TOverrides::KnownAncestry(TqlClass* Class)
{
    return !FUnknownAncestor.From(Class);
}

TInheritedCalls::TInheritedCalls(std::string_view Text)
{
    // What follows an inherited is known when the next word is met.
    bool Open = false;
    size_t After = 0;
    ScanWords(Text, [&](const TWord& W) {
        if (Open) {
            FCalls.back().Named = W.Offset == After && !IsReservedFollower(W.Text);
            FCalls.back().NextX = W.X;
            FCalls.back().NextY = W.Y;
            Open = false;
        }
        if (!qlSameName(std::string(W.Text), "inherited"))
            return;
        FCalls.push_back({W.X, W.Y, false, 0, 0});
        Open = true;
        After = W.Offset + W.Text.size();
        while (After < Text.size() && std::isspace(static_cast<unsigned char>(Text[After])))
            ++After;
    });
}

bool TInheritedCalls::FirstBare(int FromX, int FromY, int ToX, int ToY, int& X, int& Y) const
{
    auto It = std::lower_bound(FCalls.begin(), FCalls.end(), TPoint{FromX, FromY}, [](const TCall& C, const TPoint& P) {
        return Before(C.X, C.Y, P.X, P.Y);
    });
    // A word after the stretch names no method of an inherited in it.
    for (; It != FCalls.end() && !Before(ToX, ToY, It->X, It->Y); ++It)
        if (!It->Named || Before(ToX, ToY, It->NextX, It->NextY)) {
            X = It->X;
            Y = It->Y;
            return true;
        }
    return false;
}

std::vector<std::string> HeritageNames(std::string_view Text, size_t At)
{
    std::vector<std::string> Names;
    const size_t N = Text.size();
    if (At == std::string_view::npos)
        return Names;
    auto Blanks = [&] {
        for (;;) {
            while (At < N && std::isspace(static_cast<unsigned char>(Text[At])))
                ++At;
            size_t End = At;
            if (At < N && Text[At] == '{')
                End = Text.find('}', At);
            else if (Text.substr(At, 2) == "(*")
                End = Text.find("*)", At);
            else if (Text.substr(At, 2) == "//")
                End = Text.find_first_of("\r\n", At);
            else
                return;
            At = End == std::string_view::npos ? N : End + 1;
        }
    };
    auto Word = [&] {
        const size_t Start = At;
        while (At < N && (std::isalnum(static_cast<unsigned char>(Text[At])) || Text[At] == '_'))
            ++At;
        return std::string(Text.substr(Start, At - Start));
    };
    Word();
    Blanks();
    if (At >= N || Text[At] != '=')
        return Names;
    ++At;
    Blanks();
    std::string Kind = qlLowerCase(Word());
    if (Kind == "packed") {
        Blanks();
        Kind = qlLowerCase(Word());
    }
    Blanks();
    if ((Kind != "class" && Kind != "object") || At >= N || Text[At] != '(')
        return Names;
    ++At;
    for (;;) {
        Blanks();
        std::string Name = Word();
        Blanks();
        while (!Name.empty() && At < N && Text[At] == '.') {
            ++At;
            Blanks();
            Name = Word();
            Blanks();
        }
        if (Name.empty())
            break;
        Names.push_back(Name);
        if (At >= N || Text[At] != ',')
            break;
        ++At;
    }
    return Names;
}

// A method by its class's name and its own, "TFoo.Run".
std::string MemberName(TqlRoutine* Routine)
{
    TqlClass* Class = MethodClass(Routine);
    return (Class ? Class->GetName() + "." : std::string()) + Routine->GetName();
}

// The interfaces Class lists, each with the interfaces it descends from.
std::vector<TqlInterface*> ImplementedBy(TqlClass* Class)
{
    std::vector<TqlInterface*> Found;
    TqlOwnedInterfaceList* Listed = Class->GetInterfaces();
    for (int I = 0; I < Listed->GetCount(); ++I)
        for (TqlClass* Up = Listed->GetInterfaces(I); Up && Found.size() < 10000; Up = Up->GetInheritsFromClass())
            if (auto* Intf = dynamic_cast<TqlInterface*>(Up);
                Intf && std::find(Found.begin(), Found.end(), Intf) == Found.end())
                Found.push_back(Intf);
    return Found;
}

} // namespace SymbolRenamer

bool TqlSymbolRename::BareInheritedIn(TqlRoutine* Routine, int& X, int& Y)
{
    TqlUnit* Unit = Routine->GetUnitIntf();
    if (!Unit || Routine->GetImplStartY() <= 0)
        return false;
    const std::string& FileName = Unit->GetFullFileName();
    auto It = FInheritedCalls.find(FileName);
    if (It == FInheritedCalls.end())
        It = FInheritedCalls.emplace(FileName, TInheritedCalls(Source(FileName))).first;
    return It->second.FirstBare(Routine->GetImplStartX(), Routine->GetImplStartY(), Routine->GetImplEndX(),
                                Routine->GetImplEndY(), X, Y);
}

bool TqlSymbolRename::HasResolutionClause(TqlClass* Class, TqlRoutine* Method)
{
    if (Class->GetEndY() <= 0)
        return false;
    // The clause ("procedure IFoo.Run = DoRun;") is a use of the interface's
    // method inside the class's declaration, followed by "=". The uses are
    // sorted by place once, for all the classes asked about them.
    auto [Sorted, New] = FUsesByPlace.try_emplace(Method);
    TqlUsedByList* Uses = Method->GetUsedBy();
    for (int I = 0; New && I < Uses->GetCount(); ++I) {
        TqlUsedByLocation* Use = Uses->GetLocations(I);
        Sorted->second.push_back({Use->GetFileIndex(), Use->GetY(), Use->GetX()});
    }
    if (New)
        std::sort(Sorted->second.begin(), Sorted->second.end());
    const std::string FileName = Class->GetFileName();
    const auto Last = std::make_tuple(Class->GetFileIndex(), Class->GetEndY(), Class->GetEndX());
    for (auto It = std::lower_bound(Sorted->second.begin(), Sorted->second.end(),
                                    std::make_tuple(Class->GetFileIndex(), Class->GetY(), Class->GetX()));
         It != Sorted->second.end() && *It <= Last; ++It)
        if (CharAfterWord(Source(FileName), Offset(FileName, std::get<2>(*It), std::get<1>(*It))) == '=')
            return true;
    return false;
}

bool TqlSymbolRename::CheckFamily()
{
    auto* Selected = qlAsRoutine(FSymbol);
    if (!Selected || !MethodClass(Selected))
        return true;
    auto Refuse = [&](const std::string& Text, TqlSymbol* At) {
        Post(Text, At->GetFileIndex(), At->GetX(), At->GetY());
        return false;
    };
    // A virtual method, its overrides, the interface methods they implement
    // and the methods that implement those: one name, found by walking from
    // each member to the others until no more join.
    TOverrides Family(FOldName);
    std::vector<TqlRoutine*> Members{Selected};
    std::unordered_set<TqlRoutine*> Joined{Selected};
    auto IsMember = [&](TqlRoutine* R) { return Joined.count(R) > 0; };
    auto Join = [&](TqlRoutine* R) {
        if (Joined.insert(R).second)
            Members.push_back(R);
    };
    // The classes (in the order of the units) that implement each interface.
    std::unordered_map<TqlInterface*, std::vector<TqlClass*>> Implementers;
    bool Listed = false;
    bool Undecided = false;
    TqlFileNameList* Files = gqlProject->GetFileNames();
    for (size_t I = 0; I < Members.size(); ++I) {
        TqlRoutine* M = Members[I];
        TqlClass* Class = MethodClass(M);
        const TRoutineDirectives D = M->GetDirectives();
        // Each member is renamed in a source of the project; the walk goes
        // no further than one that is not (TObject's descendants are many).
        TqlUnit* Unit = M->GetUnitIntf();
        const int File = Unit ? Unit->GetFileIndex() : -1;
        if (!Unit || Unit->IsLibraryUnit() || qlStandsForRunTimeLibrary(Unit) || File < 0 ||
            File >= Files->GetCount() || !Files->GetItems(File)->Exists) {
            const std::string Where = Unit ? Unit->GetName() : std::string("?");
            return Refuse(M == Selected ? Format2(OutsideSelected, MemberName(M), Where)
                                        : Format3(OutsideMember, MemberName(Selected), MemberName(M), Where),
                          FSymbol);
        }
        // A message handler is found by its message, its inherited call too.
        if (D.Contains(rdMessage))
            return Refuse(qlFormat(OverrideChain, FOldName), FSymbol);
        if (auto* Intf = dynamic_cast<TqlInterface*>(Class)) {
            if (!Listed) {
                TqlUnitList* Units = gqlProject->GetUnits();
                std::unordered_set<TqlClass*> Seen;
                for (int U = 0; U < Units->GetCount(); ++U)
                    ForEachDeclared(Units->GetUnits(U), [&](TqlSymbolContainer*, TqlSymbol* S) {
                        if (auto* C = AsClass(S); C && !dynamic_cast<TqlInterface*>(C) && Seen.insert(C).second)
                            for (TqlInterface* Listing : Family.Implemented(C))
                                Implementers[Listing].push_back(C);
                    });
                Listed = true;
            }
            // A class that lists the interface (or one descending from it)
            // implements the method by the method of that name it finds.
            for (TqlClass* K : Implementers[Intf]) {
                // A method resolution clause names the method that
                // implements M, whatever its name.
                if (HasResolutionClause(K, M))
                    continue;
                TqlRoutine* By = Family.MethodAbove(K, M, Undecided);
                if (!By)
                    return Refuse(Format2(UnknownImplementer, K->GetName(), MemberName(M)), K);
                Join(By);
            }
            continue;
        }
        // An old-style object overrides by declaring the method virtual
        // again; over an ancestor the analysis did not find, it may.
        if (dynamic_cast<TqlObject*>(Class) && D.Contains(rdVirtual) && !Family.KnownAncestry(Class))
            return Refuse(qlFormat(UnknownOverridden, MemberName(M)), M);
        if (Family.IsOverride(M)) {
            TqlRoutine* Up = Family.Overridden(M, Undecided);
            if (!Up)
                return Refuse(qlFormat(UnknownOverridden, MemberName(M)), M);
            Join(Up);
        }
        // No method below a class where every search from below ends
        // overrides M or implements an interface's method by it.
        std::vector<TqlClass*> Below = Family.Below(Class, M);
        if (D.Contains(rdVirtual) || D.Contains(rdDynamic) || D.Contains(rdAbstract) || D.Contains(rdOverride))
            for (TqlClass* K : Below)
                for (TqlRoutine* R : Family.Named(K))
                    if (Family.IsOverride(R) && Family.Overridden(R, Undecided) == M)
                        Join(R);
        // The interfaces that this class, or one below it, implements by M.
        Below.insert(Below.begin(), Class);
        for (TqlClass* K : Below) {
            bool Uses = false;
            for (TqlInterface* Intf : Family.Implemented(K))
                for (TqlRoutine* R : Family.Named(Intf))
                    if (!HasResolutionClause(K, R) && Family.MethodAbove(K, R, Undecided) == M) {
                        Join(R);
                        Uses = true;
                    }
            // A name of its heritage list that the analysis did not find
            // may be an interface with a method of this name.
            if (!Uses && Family.MethodAbove(K, M, Undecided) != M)
                continue;
            const std::vector<std::string> Heritage =
                HeritageNames(Source(K->GetFileName()), Offset(K->GetFileName(), K->GetX(), K->GetY()));
            for (size_t H = 1; H < Heritage.size(); ++H)
                if (!K->GetInterfaces()->Find(Heritage[H]))
                    return Refuse(Format2(UnknownInterface, MemberName(M), Heritage[H]), M);
        }
    }
    // A bare inherited calls the method of the caller's name above it: a
    // member's must stay within the family, and one of another method must
    // not reach a member. What a class below a member holds is asked once,
    // for the first member above it: it gives the same answer for each.
    std::unordered_set<TqlClass*> Asked;
    for (TqlRoutine* M : Members) {
        TqlClass* Class = MethodClass(M);
        if (dynamic_cast<TqlInterface*>(Class))
            continue;
        int X = 0, Y = 0;
        if (BareInheritedIn(M, X, Y)) {
            TqlRoutine* Up = Family.Overridden(M, Undecided);
            const int File = M->GetUnitIntf()->GetFileIndex();
            if (Up && !IsMember(Up)) {
                Post(Format2(InheritedKeeps, MemberName(M), MemberName(Up)), File, X, Y);
                return false;
            }
            if (!Up && (Undecided || !Family.KnownAncestry(Class))) {
                Post(qlFormat(InheritedUnknown, MemberName(M)), File, X, Y);
                return false;
            }
        }
        for (TqlClass* K : DescendantsOf(Class, Asked))
            for (TqlRoutine* R : Family.Named(K)) {
                if (IsMember(R) || !BareInheritedIn(R, X, Y))
                    continue;
                TqlRoutine* Up = Family.Overridden(R, Undecided);
                if ((Up && IsMember(Up)) || (!Up && Undecided)) {
                    Post(Format2(BareInherited, MemberName(R), FOldName), R->GetUnitIntf()->GetFileIndex(), X, Y);
                    return false;
                }
            }
    }
    FFamily.assign(Members.begin(), Members.end());
    FHomes.clear();
    for (TqlRoutine* M : Members)
        FHomes.push_back(MethodClass(M));
    return true;
}

bool TqlSymbolRename::ForEachMember(const std::function<bool(bool Selected)>& Check)
{
    TqlSymbol* const Symbol = FSymbol;
    TqlSymbol* const Home = FHome;
    bool Ok = true;
    for (TqlSymbol* Member : std::vector<TqlSymbol*>(FFamily)) {
        if (Member != Symbol && !qlAsRoutine(Member))
            continue;
        FSymbol = Member;
        FHome = Member == Symbol ? Home : MethodClass(qlAsRoutine(Member));
        Ok = Check(Member == Symbol);
        if (!Ok)
            break;
    }
    FSymbol = Symbol;
    FHome = Home;
    return Ok;
}
