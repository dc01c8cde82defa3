/*
 * Holds the renamer's shared helpers: a scan of Pascal words, walks of the code model, and cached
 * lookups up and down class chains. ScanWords tracks line and column while it skips comments,
 * strings and numbers, and HoldsWord is built on it. ForEachDeclared feeds DeclaredPlaces and
 * THomeIndex, which walks each unit once and reads labels only when a symbol is not found among
 * the members. WalkBelow keeps its own stack instead of recursing, and DescendantsOf and
 * TClassTour are built on it. TNearestUp caches one answer for every class on a path up, and
 * TMemberLookup steps from one declaring class to the next with it.
 */
#include "Refactorings/SymbolRenamer/uRenameSupport.h"

#include "model/uqlReach.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_set>

namespace SymbolRenamer {

std::string Format2(const std::string& Pattern, const std::string& A, const std::string& B)
{
    // A is filled into Pattern first, then B into that result.
    return qlFormat(qlFormat(Pattern, A), B);
}

TqlClass* AsClass(TqlSymbol* Symbol)
{
    return dynamic_cast<TqlClass*>(Symbol);
}

std::string Format3(const std::string& Pattern, const std::string& A, const std::string& B, const std::string& C)
{
    return qlFormat(Format2(Pattern, A, B), C);
}

void ScanWords(std::string_view Text, const std::function<void(const TWord&)>& Visit,
               const std::function<void(std::string_view)>& Directive)
{
    // The column of a word is its offset minus LineStart, plus one, so LineStart must move past
    // every line break, including breaks inside comments.
    const size_t N = Text.size();
    int Line = 1;
    size_t LineStart = 0;
    // The last two significant tokens, with a word kept as 'a', a number as '0' and a string as a
    // quote: "Rec.Field" sees '.' after 'a' and is qualified, while "Low..High" sees '.' after '.'
    // and is not.
    char Last = 0, BeforeLast = 0;
    auto Lines = [&](size_t From, size_t To) {
        for (size_t K = From; K < To && K < N; ++K)
            if (Text[K] == '\n' || (Text[K] == '\r' && (K + 1 >= N || Text[K + 1] != '\n'))) {
                ++Line;
                LineStart = K + 1;
            }
    };
    auto IsWordChar = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; };
    size_t I = 0;
    while (I < N) {
        const char C = Text[I];
        // A brace comment or a (* *) comment runs to its closer, or to the end of the text when
        // there is none; it is a directive only when '$' follows the opener directly.
        if (C == '{' || (C == '(' && I + 1 < N && Text[I + 1] == '*')) {
            const bool Brace = C == '{';
            size_t End = Brace ? Text.find('}', I + 1) : Text.find("*)", I + 2);
            End = End == std::string_view::npos ? N : End + (Brace ? 1 : 2);
            if (Directive && I + (Brace ? 1 : 2) < N && Text[I + (Brace ? 1 : 2)] == '$')
                Directive(Text.substr(I, End - I));
            Lines(I, End);
            I = End;
        } else if (C == '/' && I + 1 < N && Text[I + 1] == '/') {
            // This stops before the line break, so the last branch below still counts that line.
            while (I < N && Text[I] != '\n' && Text[I] != '\r')
                ++I;
        } else if (C == '\'') {
            size_t End = I + 1;
            // A string also ends at a line break; a doubled quote reads as two strings back to
            // back, and neither yields a word.
            while (End < N && Text[End] != '\'' && Text[End] != '\n' && Text[End] != '\r')
                ++End;
            I = End < N && Text[End] == '\'' ? End + 1 : End;
            BeforeLast = Last;
            Last = '\'';
        } else if (std::isalpha(static_cast<unsigned char>(C)) || C == '_') {
            size_t End = I;
            while (End < N && IsWordChar(Text[End]))
                ++End;
            Visit(TWord{Text.substr(I, End - I), int(I - LineStart) + 1, Line, I,
                        Last == '.' && BeforeLast != '.'});
            BeforeLast = Last;
            Last = 'a';
            I = End;
        } else if (std::isdigit(static_cast<unsigned char>(C)) || C == '$' || C == '#') {
            size_t End = I + 1;
            while (End < N && (IsWordChar(Text[End]) || (C == '#' && Text[End] == '$')))
                ++End;
            BeforeLast = Last;
            Last = '0';
            I = End;
        } else {
            if (C == '\n' || C == '\r')
                Lines(I, I + 1);
            else if (C != ' ' && C != '\t' && C != '&') {
                BeforeLast = Last;
                Last = C;
            }
            ++I;
        }
    }
}

bool HoldsWord(const std::string& Text, const std::string& Name)
{
    bool Holds = false;
    // The scan runs to the end of the text even after a match.
    ScanWords(Text, [&](const TWord& W) { Holds = Holds || qlSameName(std::string(W.Text), Name); });
    return Holds;
}

namespace {

// Visits every symbol that Container and the containers inside it declare,
// with the container that declares it.
void ForEachDeclared(TqlSymbolContainer* Container,
                     const std::function<void(TqlSymbolContainer*, TqlSymbol*)>& Visit,
                     std::unordered_set<TqlSymbol*>& Seen, bool Labels)
{
    for (int I = 0; I < Container->GetSymbolCount(); ++I) {
        TqlSymbol* S = Container->GetSymbol(I);
        Visit(Container, S);
        // Seen keeps a container reached twice from being walked twice.
        if (auto* Inner = qlAsContainer(S); Inner && Seen.insert(Inner).second)
            ForEachDeclared(Inner, Visit, Seen, Labels);
    }
    // Labels, and a routine's exception handler variables, are not among
    // the members; asking for them makes the lists of a container that has
    // none.
    if (auto* Vars = Labels ? dynamic_cast<TqlVarContainer*>(Container) : nullptr) {
        for (int I = 0; I < Vars->GetLabels()->GetCount(); ++I)
            Visit(Container, Vars->GetLabels()->GetLabels(I));
        if (qlAsRoutine(Container))
            for (int I = 0; I < Vars->GetVariables()->GetCount(); ++I)
                Visit(Container, Vars->GetVariables()->GetVariables(I));
    }
}

} // namespace

void ForEachDeclared(TqlUnit* Unit, const std::function<void(TqlSymbolContainer*, TqlSymbol*)>& Visit,
                     bool Labels)
{
    // The unit is seeded in Seen, so nothing that leads back to it starts a second walk.
    std::unordered_set<TqlSymbol*> Seen{Unit};
    ForEachDeclared(Unit, Visit, Seen, Labels);
}

std::unordered_set<uint64_t> DeclaredPlaces(TqlUnit* Unit, int FileIndex, const std::string& Name)
{
    std::unordered_set<uint64_t> Places;
    ForEachDeclared(
        Unit,
        [&](TqlSymbolContainer*, TqlSymbol* S) {
            if (S->GetFileIndex() == FileIndex && qlSameName(S->GetName(), Name))
                Places.insert(qlPointKey(S->GetX(), S->GetY()));
        },
        true);
    return Places;
}

TqlSymbol* THomeIndex::Of(TqlSymbol* Symbol)
{
    TqlUnit* Unit = Symbol->GetUnitIntf();
    if (!Unit || dynamic_cast<TqlUnit*>(Symbol))
        return nullptr;
    // The first scope met that declares it, unless that is an enumeration.
    auto Record = [](std::unordered_map<TqlSymbol*, TqlSymbol*>& Homes) {
        // Owner is kept for the first container that lists S, but one that is an enumeration gives
        // way to a later owner, so items listed both by their enumeration and by the scope around
        // it end up with that scope.
        return [&Homes](TqlSymbolContainer* Owner, TqlSymbol* S) {
            TqlSymbol*& Home = Homes[S];
            if (!Home || dynamic_cast<TqlEnumerationMemberContainer*>(Home))
                Home = Owner;
        };
    };
    auto [It, New] = FUnits.try_emplace(Unit);
    TUnitHomes& Homes = It->second;
    // A unit's first lookup walks it once, without labels; later lookups for that unit read only
    // the map.
    if (New)
        ForEachDeclared(Unit, Record(Homes.Plain));
    if (const auto Found = Homes.Plain.find(Symbol); Found != Homes.Plain.end())
        return Found->second;
    // The walk with labels runs at most once per unit, and only for a symbol that the plain walk
    // did not hold.
    if (!Homes.LabelsRead) {
        ForEachDeclared(Unit, Record(Homes.WithLabels), true);
        Homes.LabelsRead = true;
    }
    const auto Found = Homes.WithLabels.find(Symbol);
    return Found != Homes.WithLabels.end() ? Found->second : nullptr;
}

void WalkBelow(TqlClass* Class, const std::function<bool(TqlClass*)>& Enter,
               const std::function<void(TqlClass*)>& Leave)
{
    // Each entry is a class and the index of its next descendant to offer Enter, so a chain of any
    // depth uses heap memory, not call depth.
    std::vector<std::pair<TqlClass*, int>> Path{{Class, 0}};
    while (!Path.empty()) {
        auto& [At, Next] = Path.back();
        TqlList* List = At->GetDescendants();
        if (List && Next < List->GetCount()) {
            // Next is advanced before push_back, which may move the vector; the loop binds At and
            // Next again on each pass.
            auto* D = static_cast<TqlClass*>(List->GetItem(Next++));
            if (Enter(D))
                Path.push_back({D, 0});
            continue;
        }
        // At is copied out, since the reference dies with pop_back.
        TqlClass* Done = At;
        Path.pop_back();
        if (Leave)
            Leave(Done);
    }
}

std::vector<TqlClass*> DescendantsOf(TqlClass* Class)
{
    std::unordered_set<TqlClass*> Met;
    return DescendantsOf(Class, Met);
}

std::vector<TqlClass*> DescendantsOf(TqlClass* Class, std::unordered_set<TqlClass*>& Met,
                                     const std::function<bool(TqlClass*)>& Closed)
{
    // Depth first, each class before its own descendants.
    std::vector<TqlClass*> Below;
    WalkBelow(Class, [&](TqlClass* D) {
        // Class itself is refused, and so is any class already in Met. A Closed class is still
        // listed, but the walk does not go below it.
        if (D == Class || !Met.insert(D).second)
            return false;
        Below.push_back(D);
        return !Closed || !Closed(D);
    });
    return Below;
}

TqlClass* TNearestUp::From(TqlClass* Class)
{
    std::vector<TqlClass*> Path;
    TqlClass* Found = nullptr;
    // The walk stops at a cached answer or at a match, and every class passed gets the same
    // answer, nil when the top is reached. For A above B above C with Has(A), From(C) caches A for
    // C, B and A, and From(B) is then one lookup.
    for (TqlClass* C = Class; C; C = C->GetInheritsFromClass()) {
        if (const auto It = FNearest.find(C); It != FNearest.end()) {
            Found = It->second;
            break;
        }
        Path.push_back(C);
        if (FHas(C)) {
            Found = C;
            break;
        }
    }
    for (TqlClass* C : Path)
        FNearest[C] = Found;
    return Found;
}

TClassTour::TClassTour(const std::vector<TqlClass*>& Classes)
{
    // The classes of the set that no other lies below.
    const std::unordered_set<TqlClass*> Set(Classes.begin(), Classes.end());
    TNearestUp InSet([&](TqlClass* C) { return Set.count(C) > 0; });
    std::unordered_set<TqlClass*> Seen;
    for (TqlClass* Top : Classes) {
        // A class whose parent or any further ancestor is in the set is reached from that
        // ancestor's walk instead; a null parent makes From return nil.
        if (!Top || InSet.From(Top->GetInheritsFromClass()) || !Seen.insert(Top).second)
            continue;
        // Depth first, as DescendantsOf walks: each class is placed when
        // met, and the run below it ends when its last descendant is done.
        FRank[Top].first = FOrder.size();
        FOrder.push_back(Top);
        WalkBelow(
            Top,
            [&](TqlClass* D) {
                if (!Seen.insert(D).second)
                    return false;
                FRank[D].first = FOrder.size();
                FOrder.push_back(D);
                return true;
            },
            [&](TqlClass* At) { FRank[At].second = FOrder.size(); });
    }
}

std::pair<size_t, size_t> TClassTour::Below(TqlClass* Class) const
{
    // at() throws for a class the tour does not hold.
    const auto& [Rank, End] = FRank.at(Class);
    return {Rank + 1, End};
}

std::pair<std::vector<size_t>::const_iterator, std::vector<size_t>::const_iterator>
TClassTour::Below(TqlClass* Class, const std::vector<size_t>& Ranks) const
{
    const auto [First, Last] = Below(Class);
    // Both bounds use lower_bound on the ascending Ranks, giving the ranks r with First <= r <
    // Last.
    return {std::lower_bound(Ranks.begin(), Ranks.end(), First), std::lower_bound(Ranks.begin(), Ranks.end(), Last)};
}

TMemberLookup::TMemberLookup(std::string Name)
    : FName(std::move(Name)), FDeclaring([this](TqlClass* C) {
          int Index = -1;
          // The nearest class at or above C whose own symbols hold FName.
          return C->GetSymbols()->Find(FName, Index);
      })
{
}

TqlSymbol* TMemberLookup::Find(TqlClass* From, TqlUnit* Unit, TqlClass* Class)
{
    // The class's own lookup, step by step, from one declaring class to the
    // next: the first member of the name in reach, which must be in reach
    // through From as well.
    TqlSymbol* Found = nullptr;
    TqlClass* Declared = nullptr;
    // After each declaring class whose member is out of reach, the search resumes from that
    // class's parent.
    for (TqlClass* C = FDeclaring.From(From); C && !Found; C = FDeclaring.From(C->GetInheritsFromClass())) {
        int Index = -1;
        C->GetSymbols()->Find(FName, Index);
        Found = static_cast<TqlSymbol*>(C->GetSymbols()->GetObject(Index));
        if (qlMemberOutOfReach(Found, C, Unit, Class))
            Found = nullptr;
        else
            Declared = C;
    }
    // A member declared above From must also be in reach through From itself.
    if (Found && Declared != From && qlMemberOutOfReach(Found, From, Unit, Class))
        Found = nullptr;
    return Found;
}

bool Before(int X1, int Y1, int X2, int Y2)
{
    // Lines are compared first, and columns only on the same line.
    return Y1 < Y2 || (Y1 == Y2 && X1 < X2);
}

// X, Y lies in the body of Routine, where its own declarations are seen.
bool InBody(TqlRoutine* Routine, int X, int Y)
{
    // An ImplStartY of 0 or less means no known body; both ends of the body count as inside.
    return Routine->GetImplStartY() > 0 && !Before(X, Y, Routine->GetImplStartX(), Routine->GetImplStartY()) &&
           !Before(Routine->GetImplEndX(), Routine->GetImplEndY(), X, Y);
}

// The class whose method Routine is, nil for a plain routine.
TqlClass* MethodClass(TqlRoutine* Routine)
{
    TqlRoutineList* List = Routine->GetRoutineList();
    return List ? AsClass(List->GetContainer()) : nullptr;
}

TLineStarts::TLineStarts(std::string_view Text) : FStarts{0}, FSize(Text.size())
{
    // A line ends at CR LF, CR or LF.
    for (size_t At = 0;;) {
        const size_t Break = Text.find_first_of("\r\n", At);
        if (Break == std::string_view::npos)
            break;
        // CR LF is taken as one break, so the next line starts after both characters.
        At = Break + (Text[Break] == '\r' && Break + 1 < Text.size() && Text[Break + 1] == '\n' ? 2 : 1);
        FStarts.push_back(At);
    }
}

size_t TLineStarts::OffsetOf(int X, int Y) const
{
    const size_t Line = Y > 1 ? size_t(Y - 1) : 0;
    if (Line >= FStarts.size())
        return std::string_view::npos;
    const size_t At = FStarts[Line] + size_t(X - 1);
    return At <= FSize ? At : std::string_view::npos;
}

TPoint TLineStarts::PointOf(size_t Offset) const
{
    // The last line that starts at or before Offset; the first starts at 0.
    const auto Line = std::upper_bound(FStarts.begin(), FStarts.end(), Offset) - 1;
    return TPoint{int(Offset - *Line) + 1, int(Line - FStarts.begin()) + 1};
}

} // namespace SymbolRenamer
