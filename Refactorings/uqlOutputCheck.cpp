#include "Refactorings/uqlOutputCheck.h"

#include "base/uqlPathUtils.h"
#include "lexer/lxPasLexTypes.h"
#include "Refactorings/uqlRefactorNodes.h"
#include "model/uqlClasses.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

struct TMessageSeen {
    std::string FileName;
    std::string Text;
    int X, Y;
};

// A method that claims an ancestor's method: its file, the class's place
// among the classes of that file, its place among the class's methods.
using TMethodKey = std::tuple<std::string, int, int>;

struct TClaim {
    bool Found;
    std::string Name;  // "Class.Method"
    std::string FileName;
    int X, Y;
};

// What an analysis found, as far as the check compares it.
struct TDigest {
    std::vector<TMessageSeen> Messages;
    // Per file, the names left unresolved, by case-insensitive key.
    std::map<std::string, std::map<std::string, std::string>> Unresolved;
    std::map<TMethodKey, TClaim> Claims;
};

std::string FileNameOf(IqlProject* Project, int FileIndex)
{
    TqlFileNameList* Files = Project->GetFileNames();
    if (!Files || FileIndex < 0 || FileIndex >= Files->GetCount())
        return std::string();
    return Files->GetItems(FileIndex)->GetFullFileName();
}

std::string TypeNameOf(TqlParameter* P)
{
    if (TqlSymbol* T = P->GetParamType())
        return qlSameTextKey(T->GetName());
    return qlSameTextKey(P->GetWrittenTypeName());
}

bool SameParameters(TqlRoutine* A, TqlRoutine* B)
{
    TqlParameterList* PA = A->GetParameters();
    TqlParameterList* PB = B->GetParameters();
    const int NA = PA ? PA->GetCount() : 0;
    const int NB = PB ? PB->GetCount() : 0;
    if (NA != NB)
        return false;
    for (int I = 0; I < NA; ++I) {
        TqlParameter* X = PA->GetParameters(I);
        TqlParameter* Y = PB->GetParameters(I);
        if (X->GetParamKind() != Y->GetParamKind() || TypeNameOf(X) != TypeNameOf(Y))
            return false;
    }
    return true;
}

bool IsVirtual(TRoutineDirectives D)
{
    return D.Contains(rdVirtual) || D.Contains(rdDynamic) || D.Contains(rdAbstract) ||
           D.Contains(rdOverride);
}

// A virtual method of the same name and parameters in an ancestor of Class.
bool FindsAncestorMethod(TqlClass* Class, TqlRoutine* Method)
{
    int Steps = 0;
    for (TqlClass* A = Class->GetInheritsFromClass(); A && Steps < 10000;
         A = A->GetInheritsFromClass(), ++Steps) {
        TqlRoutineList* Routines = A->GetRoutines();
        for (int I = 0; Routines && I < Routines->GetCount(); ++I) {
            TqlRoutine* R = Routines->GetRoutine(I);
            if (qlSameText(R->GetName(), Method->GetName()) && IsVirtual(R->GetDirectives()) &&
                SameParameters(R, Method))
                return true;
        }
    }
    return false;
}

void DigestClasses(IqlProject* Project, TqlClassList* Classes, std::map<std::string, int>& Ordinals,
                   TDigest& Digest)
{
    for (int C = 0; Classes && C < Classes->GetCount(); ++C) {
        TqlClass* Class = Classes->GetClasses(C);
        const std::string File = FileNameOf(Project, Class->GetFileIndex());
        if (File.empty())
            continue;
        const int Ordinal = Ordinals[File]++;
        const bool IsObject = Class->GetTypeKind() == tkObject;
        TqlRoutineList* Routines = Class->GetRoutines();
        for (int I = 0; Routines && I < Routines->GetCount(); ++I) {
            TqlRoutine* R = Routines->GetRoutine(I);
            const TRoutineDirectives D = R->GetDirectives();
            if (!D.Contains(rdOverride) && !(IsObject && D.Contains(rdVirtual)))
                continue;
            Digest.Claims[{File, Ordinal, I}] = {FindsAncestorMethod(Class, R),
                                                 Class->GetName() + "." + R->GetName(), File,
                                                 R->GetX(), R->GetY()};
        }
    }
}

// gqlProject must be Project.
TDigest DigestOf(IqlProject* Project)
{
    TDigest Digest;
    if (Ref<IqlMessageList> List = Project->GetMessages())
        for (int I = 0; I < List->GetCount(); ++I) {
            Ref<IqlMessage> M = List->GetItems(I);
            TqlCodeLocation* Where = M->GetCodeLocation();
            Digest.Messages.push_back({Where ? FileNameOf(Project, Where->GetFileIndex()) : std::string(),
                                       M->GetMessageText(), Where ? Where->GetX() : 0,
                                       Where ? Where->GetY() : 0});
        }
    if (TqlUnitList* Units = Project->GetUnits())
        for (int I = 0; I < Units->GetCount(); ++I) {
            TqlUnit* Unit = Units->GetUnits(I);
            if (Unit->GetUnresolvedNames().empty())
                continue;
            auto& Names = Digest.Unresolved[FileNameOf(Project, Unit->GetFileIndex())];
            for (const std::string& Name : Unit->GetUnresolvedNames())
                Names.emplace(qlSameTextKey(Name), Name);
        }
    std::map<std::string, int> Ordinals;
    if (TqlUnitList* Units = Project->GetUnits())
        for (int I = 0; I < Units->GetCount(); ++I) {
            DigestClasses(Project, Units->GetUnits(I)->GetClasses(), Ordinals, Digest);
            DigestClasses(Project, Units->GetUnits(I)->GetObjects(), Ordinals, Digest);
        }
    return Digest;
}

// Makes Project the hub while it lives, and frees its model before it goes.
class TTrialScope {
public:
    explicit TTrialScope(const Ref<IqlProject>& Trial) : FSaved(gqlProject), FTrial(Trial)
    {
        gqlProject = Trial;
    }
    ~TTrialScope()
    {
        try {
            FTrial->Clear();
        } catch (...) {
            // Only memory is at stake; the hub goes back regardless.
        }
        gqlProject = FSaved;
    }
    TTrialScope(const TTrialScope&) = delete;
    TTrialScope& operator=(const TTrialScope&) = delete;

private:
    Ref<IqlProject> FSaved;
    Ref<IqlProject> FTrial;
};

int SourceFileIndex(const std::string& FileName)
{
    TqlFileNameList* Files = gqlProject ? gqlProject->GetFileNames() : nullptr;
    TqlSourceFile* File = Files && !FileName.empty() ? Files->Find(FileName) : nullptr;
    return File ? File->GetFileIndex() : -1;
}

bool IsWordChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

// Text with every word New (in any case) written Old.
std::string WithOldName(std::string Text, const std::string& Old, const std::string& New)
{
    if (Old.empty() || New.empty())
        return Text;
    for (size_t At = 0; At + New.size() <= Text.size();) {
        if (qlSameText(Text.substr(At, New.size()), New) && (At == 0 || !IsWordChar(Text[At - 1])) &&
            (At + New.size() == Text.size() || !IsWordChar(Text[At + New.size()]))) {
            Text.replace(At, New.size(), Old);
            At += Old.size();
        } else {
            ++At;
        }
    }
    return Text;
}

// Line and column (from 1) of the first word Name in Text; 1, 1 when none.
void FirstWord(const std::string& Text, const std::string& Name, int& X, int& Y)
{
    X = Y = 1;
    const std::string Marked = WithOldName(Text, std::string(1, '\x01'), Name);
    const size_t At = Marked.find('\x01');
    if (At == std::string::npos)
        return;
    for (size_t I = 0; I < At; ++I)
        if (Marked[I] == '\n') {
            ++Y;
            X = 1;
        } else {
            ++X;
        }
}

// A with statement of a unit's text, known by its expressions' text and its
// place among the unit's with statements of that text (the n-th "with
// TheStream do"). An edit that qualifies names inside with statements moves
// them on their lines but keeps that key.
using TWithKey = std::pair<std::string, int>;

struct TWithSite {
    TqlStatementNode* Node;
    TWithKey Key;
    // A type the analysis does not know is brought into scope: every name
    // read in the body may be a member of it.
    bool Unknown;
};

// A unit's text parsed into a tree, with the uses its analysis recorded in
// its own file by place.
struct TUnitText {
    std::unique_ptr<TqlModuleNode> Tree;
    TqlUnit* Unit = nullptr;
    std::unordered_map<uint64_t, TqlUsedByLocation*> Uses;
    std::vector<TWithSite> Withs;
    std::map<std::string, int> WithCounts;

    TqlUsedByLocation* UseAt(const TqlCodeNode* Node) const
    {
        const TPoint& P = Node->GetPoint();
        const auto It = Uses.find((uint64_t(uint32_t(P.Y)) << 32) | uint32_t(P.X));
        return It == Uses.end() ? nullptr : It->second;
    }
};

// The project's units by the full name of their file (the first unit of a
// name where two share one).
std::unordered_map<std::string, TqlUnit*> UnitsByFile(IqlProject* Project)
{
    std::unordered_map<std::string, TqlUnit*> Result;
    if (TqlUnitList* Units = Project->GetUnits())
        for (int I = 0; I < Units->GetCount(); ++I)
            Result.emplace(FileNameOf(Project, Units->GetUnits(I)->GetFileIndex()), Units->GetUnits(I));
    return Result;
}

TqlUnit* UnitOfFile(const std::unordered_map<std::string, TqlUnit*>& Units, const std::string& FileName)
{
    const auto It = Units.find(FileName);
    return It == Units.end() ? nullptr : It->second;
}

TqlTokenNode* AsToken(TqlNode* Node, TptTokenKind Kind)
{
    auto* Token = dynamic_cast<TqlTokenNode*>(Node);
    return Token && Token->Count() == 0 && Token->TokenKind() == Kind ? Token : nullptr;
}

// The token leaves below Root in text order; a stack of its own, as trees of
// long expressions run deep.
void ForEachToken(TqlNode* Root, const std::function<void(TqlTokenNode*)>& Visit)
{
    std::vector<TqlNode*> Stack{Root};
    while (!Stack.empty()) {
        TqlNode* Node = Stack.back();
        Stack.pop_back();
        if (Node->Count() == 0) {
            if (auto* Token = dynamic_cast<TqlTokenNode*>(Node))
                Visit(Token);
            continue;
        }
        for (int I = Node->Count() - 1; I >= 0; --I)
            Stack.push_back(Node->GetNode(I));
    }
}

bool IsWith(const TqlNode* Node)
{
    auto* Statement = dynamic_cast<const TqlStatementNode*>(Node);
    return Statement && Statement->GetStatementKind() == ptWith;
}

// The body of a with statement: its last child, when that is a statement.
TqlNode* WithBody(TqlStatementNode* With)
{
    return With->Count() > 0 ? dynamic_cast<TqlStatementNode*>(With->GetNode(With->Count() - 1)) : nullptr;
}

// One with-expression (its tokens) brings in a type the analysis does not
// know: a plain name or a chain of names whose last name the analysis did
// not resolve, or whose variable's type it did not find. Any other form
// (a call, an index, a cast) counts as known.
bool UnknownExpression(const TUnitText& Text, const std::vector<TqlTokenNode*>& Tokens)
{
    for (size_t I = 0; I < Tokens.size(); ++I)
        if (Tokens[I]->TokenKind() != (I % 2 ? ptPoint : ptIdentifier))
            return false;
    if (Tokens.empty() || Tokens.size() % 2 == 0)
        return false;
    TqlUsedByLocation* Use = Text.UseAt(Tokens.back());
    TqlSymbol* Symbol = Use && Use->GetUsedByList() ? Use->GetUsedByList()->GetSymbol() : nullptr;
    if (!Symbol)
        return true;
    TqlSymbol* Container = Symbol->FindContainer();
    TqlSymbol* Type = (Container ? Container : Symbol)->GetTypeIntf();
    return !Type || !Type->GetTypeIntf();
}

void CollectWiths(TUnitText& Text, TqlNode* Root)
{
    std::vector<TqlNode*> Stack{Root};
    while (!Stack.empty()) {
        TqlNode* Node = Stack.back();
        Stack.pop_back();
        if (IsWith(Node)) {
            auto* With = static_cast<TqlStatementNode*>(Node);
            std::string Key;
            bool Unknown = false;
            std::vector<TqlTokenNode*> Part;
            for (int I = 1; I < With->Count() && !AsToken(With->GetNode(I), ptDo); ++I)
                ForEachToken(With->GetNode(I), [&](TqlTokenNode* Token) {
                    if (Token->Code().empty())
                        return;
                    Key += qlSameTextKey(Token->Code()) + " ";
                    if (Token->TokenKind() == ptComma) {
                        Unknown = Unknown || UnknownExpression(Text, Part);
                        Part.clear();
                    } else {
                        Part.push_back(Token);
                    }
                });
            Unknown = Unknown || UnknownExpression(Text, Part);
            Text.Withs.push_back({With, {Key, Text.WithCounts[Key]++}, Unknown});
        }
        for (int I = Node->Count() - 1; I >= 0; --I)
            Stack.push_back(Node->GetNode(I));
    }
}

// Parses the text that the file has now (the output's, under an overlay)
// and indexes it against Project's analysis of Unit, that file's unit; no
// tree when there is no such unit or the file does not parse.
TUnitText ReadUnitText(IqlProject* Project, TqlUnit* Unit, const std::string& FileName)
{
    TUnitText Text;
    Text.Unit = Unit;
    if (!Text.Unit)
        return Text;
    try {
        TlxLexStream Source;
        Source.LoadFromFile(FileName);
        std::string Defines;
        if (Ref<IqlOptions> Options = Project->GetOptions())
            if (Ref<IqlStringList> List = Options->GetDefines())
                Defines = List->GetText();
        auto Root = std::make_unique<TqlModuleNode>();
        Root->SetFileIndex(Text.Unit->GetFileIndex());
        TqlNodeBuilder Builder(Root.get(), Defines, GlobalKeyHashTable, GlobalDirectiveHash);
        Builder.Run(FileName, &Source);
        Text.Tree = std::move(Root);
    } catch (const std::exception&) {
        return Text;
    }
    if (TqlList* Uses = Text.Unit->GetUsedByLocations())
        for (int I = 0; I < Uses->GetCount(); ++I) {
            auto* Use = static_cast<TqlUsedByLocation*>(Uses->GetItem(I));
            if (Use->GetFileIndex() == Text.Unit->GetFileIndex())
                Text.Uses.emplace((uint64_t(uint32_t(Use->GetY())) << 32) | uint32_t(Use->GetX()), Use);
        }
    CollectWiths(Text, Text.Tree.get());
    return Text;
}

// Every name read in Text's tree, with the innermost with statement over an
// unknown type whose body holds it (nil when none).
void ForEachName(const TUnitText& Text, const std::function<void(TqlTokenNode*, const TWithSite*)>& Visit)
{
    std::map<const TqlNode*, const TWithSite*> Sites;
    for (const TWithSite& W : Text.Withs)
        if (W.Unknown)
            Sites[W.Node] = &W;
    ForEachToken(Text.Tree.get(), [&](TqlTokenNode* Token) {
        if (Token->TokenKind() != ptIdentifier)
            return;
        const TWithSite* Around = nullptr;
        for (TqlNode* N = Token; N && !Around; N = N->Parent()) {
            const auto Site = N->Parent() ? Sites.find(N->Parent()) : Sites.end();
            if (Site != Sites.end() && WithBody(Site->second->Node) == N)
                Around = Site->second;
        }
        Visit(Token, Around);
    });
}

// What the sources of one edited file had: the with statements over an
// unknown type with a name left unresolved in their body; how many with
// statements of each text the file had; and per name, how often it stands
// outside the bodies of with statements over an unknown type where the
// analysis recorded no use of it (its declarations, for one).
struct TSourceDoubts {
    std::set<TWithKey> Withs;
    std::map<std::string, int> WithCounts;
    std::map<std::string, int> Unused;
};

// Only files that the output edits, whose units left names unresolved.
std::map<std::string, TSourceDoubts> SourceDoubtsOf(IqlProject* Project, const std::vector<TqlOutputText>& Outputs)
{
    std::map<std::string, TSourceDoubts> Result;
    const auto Units = UnitsByFile(Project);
    for (const TqlOutputText& O : Outputs) {
        if (!O.NewFileName.empty())
            continue;
        TqlUnit* Unit = UnitOfFile(Units, O.FileName);
        if (!Unit || Unit->GetUnresolvedNames().empty())
            continue;
        const TUnitText Text = ReadUnitText(Project, Unit, O.FileName);
        if (!Text.Tree)
            continue;
        TSourceDoubts& Doubts = Result[O.FileName];
        Doubts.WithCounts = Text.WithCounts;
        ForEachName(Text, [&](TqlTokenNode* Token, const TWithSite* Around) {
            if (Around) {
                if (Unit->IsUnresolvedName(Token->Code()))
                    Doubts.Withs.insert(Around->Key);
            } else if (!Text.UseAt(Token)) {
                ++Doubts.Unused[qlSameTextKey(Token->Code())];
            }
        });
    }
    return Result;
}

// The names of Names (by key) that the output leaves unresolved only where
// the sources carried the same doubt. The name is read in the body of a with
// statement over an unknown type that the sources had (the same text at the
// same place among those of that text) with a name unresolved in its body,
// and in no other with statement over an unknown type. Elsewhere the
// analysis notes a name unresolved only for a call whose arguments fit no
// routine of that name in sight: no place outside reads the name as a
// routine, and the places outside with no recorded use are as many as in
// the sources.
std::set<std::string> SameDoubt(const TUnitText& Text, const TSourceDoubts& Source,
                                const std::map<std::string, std::string>& Names)
{
    std::set<std::string> Result;
    if (!Text.Tree || Text.WithCounts != Source.WithCounts)
        return Result;
    std::set<std::string> InWith, Refused;
    std::map<std::string, int> Unused;
    ForEachName(Text, [&](TqlTokenNode* Token, const TWithSite* Around) {
        const std::string Key = qlSameTextKey(Token->Code());
        if (!Names.count(Key))
            return;
        if (Around) {
            (Source.Withs.count(Around->Key) ? InWith : Refused).insert(Key);
            return;
        }
        TqlUsedByLocation* Use = Text.UseAt(Token);
        if (!Use)
            ++Unused[Key];
        else if (!Use->GetUsedByList() || qlAsRoutine(Use->GetUsedByList()->GetSymbol()))
            Refused.insert(Key);
    });
    for (const std::string& Key : InWith) {
        const auto Had = Source.Unused.find(Key);
        const auto Has = Unused.find(Key);
        if (!Refused.count(Key) && (Had == Source.Unused.end() ? 0 : Had->second) ==
                                       (Has == Unused.end() ? 0 : Has->second))
            Result.insert(Key);
    }
    return Result;
}

// Where the output leaves Name unresolved: the first identifier Name in a
// statement of the file's text at which the output's analysis recorded no use.
// Answers the name as the output writes it; false when there is none (a
// name in a declaration, for one).
bool LocateUnresolved(const TUnitText& Text, const std::string& Name, int& X, int& Y, std::string& Written)
{
    if (!Text.Tree)
        return false;
    TqlTokenNode* Found = nullptr;
    ForEachToken(Text.Tree.get(), [&](TqlTokenNode* Token) {
        if (Found || Token->TokenKind() != ptIdentifier || !qlSameText(Token->Code(), Name) || Text.UseAt(Token))
            return;
        for (TqlNode* N = Token->Parent(); N; N = N->Parent())
            if (dynamic_cast<TqlStatementNode*>(N)) {
                Found = Token;
                return;
            }
    });
    if (!Found)
        return false;
    X = Found->GetPoint().X;
    Y = Found->GetPoint().Y;
    Written = Found->Code();
    return true;
}

// What the analysis of the sources is compared with: its digest, and the
// doubts of the with statements over unknown types in the files that the
// outputs replace.
struct TBaseline {
    TDigest Before;
    std::map<std::string, TSourceDoubts> SourceDoubts;
};

TBaseline BaselineOf(const std::vector<TqlOutputText>& Outputs)
{
    return {DigestOf(gqlProject.get()), SourceDoubtsOf(gqlProject.get(), Outputs)};
}

// One analysis of the sources with Outputs in their place: every fault it
// shows, in the order the check names them (messages, then names left
// unresolved, then overrides), or only the first. Each fault names the file
// it lies in (FileName, "" when it lies in none) and its place in that
// file's text as the output has it.
void CollectFaults(IqlTrialProjects* Maker, const TBaseline& Base, const std::vector<TqlOutputText>& Outputs,
                   const std::string& OldName, const std::string& NewName, bool FirstOnly,
                   std::vector<TqlOutputFault>& Faults)
{
    auto Add = [&](const std::string& Reason, const std::string& FileName, int X, int Y) {
        Faults.push_back({"The output was not written: " + Reason, SourceFileIndex(FileName), X, Y, FileName, Reason});
    };
    std::vector<std::pair<std::string, std::string>> Texts;
    std::vector<std::pair<std::string, std::string>> Renamed;
    for (const TqlOutputText& O : Outputs) {
        Texts.emplace_back(O.FileName, O.Text);
        if (!O.NewFileName.empty())
            Renamed.emplace_back(qlExtractFileName(O.NewFileName), O.FileName);
    }
    TDigest After;
    std::vector<TqlOutputFault> Unresolved;
    {
        const Ref<IqlProject> Trial = Maker->CreateTrialProject();
        const TTrialScope Scope(Trial);
        const TlxSourceOverlay Overlay(std::move(Texts), std::move(Renamed));
        try {
            Trial->Analyze(true);
        } catch (const std::exception& E) {
            Add(std::string("its analysis failed: ") + E.what(), "", 0, 0);
            return;
        }
        After = DigestOf(Trial.get());
        const auto TrialUnits = UnitsByFile(Trial.get());
        // A name resolved in the sources and left unresolved by the output;
        // names that now carry the doubt of a with statement over an unknown
        // type, which other names carried there in the sources, are no new
        // fault.
        for (const auto& [File, Names] : After.Unresolved) {
            const auto Was = Base.Before.Unresolved.find(File);
            std::map<std::string, std::string> New;
            for (const auto& [Key, Name] : Names)
                if (Was == Base.Before.Unresolved.end() ||
                    !(Was->second.count(Key) || (!OldName.empty() && qlSameText(Name, NewName) &&
                                                 Was->second.count(qlSameTextKey(OldName)))))
                    New.emplace(Key, Name);
            if (New.empty())
                continue;
            // The file's text as the output has it, read once for all its names.
            const TUnitText Text = ReadUnitText(Trial.get(), UnitOfFile(TrialUnits, File), File);
            if (const auto Doubts = Base.SourceDoubts.find(File); Doubts != Base.SourceDoubts.end())
                for (const std::string& Key : SameDoubt(Text, Doubts->second, New))
                    New.erase(Key);
            for (const auto& [Key, Name] : New) {
                int X = 1, Y = 1;
                std::string Written = Name;
                if (!LocateUnresolved(Text, Name, X, Y, Written))
                    for (const TqlOutputText& O : Outputs)
                        if (O.FileName == File)
                            FirstWord(O.Text, Name, X, Y);
                Unresolved.push_back({"", -1, X, Y, File, Written + " no longer resolves in it."});
                if (FirstOnly)
                    break;
            }
            if (FirstOnly && !Unresolved.empty())
                break;
        }
    }

    // A message the sources did not have.
    std::map<std::pair<std::string, std::string>, int> Had;
    for (const TMessageSeen& M : Base.Before.Messages)
        ++Had[{M.FileName, M.Text}];
    for (const TMessageSeen& M : After.Messages) {
        // As it stands, or as the sources said it before the rename.
        int* Left = &Had[{M.FileName, M.Text}];
        if (*Left == 0)
            Left = &Had[{M.FileName, WithOldName(M.Text, OldName, NewName)}];
        if (*Left > 0) {
            --*Left;
            continue;
        }
        Add("its analysis says \"" + M.Text + "\", which that of the sources did not.", M.FileName, M.X, M.Y);
        if (FirstOnly)
            return;
    }
    for (const TqlOutputFault& U : Unresolved) {
        Add(U.Reason, U.FileName, U.X, U.Y);
        if (FirstOnly)
            return;
    }
    // An override that no longer finds what it overrode.
    for (const auto& [Key, Claim] : Base.Before.Claims) {
        if (!Claim.Found)
            continue;
        const auto Now = After.Claims.find(Key);
        if (Now != After.Claims.end() && !Now->second.Found) {
            Add(Now->second.Name + " would no longer override a method of an ancestor.", Now->second.FileName,
                Now->second.X, Now->second.Y);
            if (FirstOnly)
                return;
        }
    }
}

// The analyses that sorting the outputs of a command may take: one finds
// the units whose outputs hold faults, one confirms what stands once they
// are taken back, and one more is granted for a unit whose output only
// fails once another's is taken back.
constexpr int MaxUnitAnalyses = 3;

int GOutputAnalyses = 0;

} // namespace

bool qlFindOutputFault(const std::vector<TqlOutputText>& Outputs, TqlOutputFault& Fault,
                       const std::string& OldName, const std::string& NewName)
{
    Ref<IqlTrialProjects> Maker = Supports<IqlTrialProjects>(gqlProject);
    if (Outputs.empty() || !Maker)
        return false;
    std::vector<TqlOutputFault> Faults;
    ++GOutputAnalyses;
    CollectFaults(Maker.get(), BaselineOf(Outputs), Outputs, OldName, NewName, true, Faults);
    if (Faults.empty())
        return false;
    Fault = Faults.front();
    return true;
}

TqlOutputVerdict qlFindUnitFaults(const std::vector<TqlOutputText>& Outputs)
{
    TqlOutputVerdict Verdict;
    Ref<IqlTrialProjects> Maker = Supports<IqlTrialProjects>(gqlProject);
    if (Outputs.empty() || !Maker)
        return Verdict;
    const TBaseline Base = BaselineOf(Outputs);
    std::vector<TqlOutputText> Kept = Outputs;
    while (!Kept.empty()) {
        std::vector<TqlOutputFault> Faults;
        ++Verdict.Analyses;
        ++GOutputAnalyses;
        CollectFaults(Maker.get(), Base, Kept, "", "", false, Faults);
        if (Faults.empty())
            break;
        auto Kept_ = [&](const std::string& FileName) {
            return std::any_of(Kept.begin(), Kept.end(),
                               [&](const TqlOutputText& O) { return !FileName.empty() && O.FileName == FileName; });
        };
        // A fault that no output holds (the analysis failed, a message in a
        // file no output replaces) cannot be taken back with a unit; nor can
        // one that is still there after the analyses granted.
        const auto Stray = std::find_if(Faults.begin(), Faults.end(),
                                        [&](const TqlOutputFault& F) { return !Kept_(F.FileName); });
        if (Stray != Faults.end() || Verdict.Analyses == MaxUnitAnalyses) {
            Verdict.Refused = true;
            Verdict.Fault = Stray != Faults.end() ? *Stray : Faults.front();
            Verdict.LeftOut.clear();
            return Verdict;
        }
        std::set<std::string> Out;
        for (const TqlOutputFault& F : Faults)
            if (Out.insert(F.FileName).second)
                Verdict.LeftOut.push_back(F);
        std::erase_if(Kept, [&](const TqlOutputText& O) { return Out.count(O.FileName) > 0; });
    }
    return Verdict;
}

int qlOutputCheckAnalyses() { return GOutputAnalyses; }

namespace {

std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        size_t Stop = End;
        if (Stop > Start && Text[Stop - 1] == '\r')
            --Stop;
        Lines.push_back(Text.substr(Start, Stop - Start));
        Start = End + 1;
    }
    return Lines;
}

} // namespace

int qlSourceLineOf(const std::string& Source, const std::string& Output, int Line, bool& Same)
{
    Same = false;
    const std::vector<std::string> A = LinesOf(Source), B = LinesOf(Output);
    const int NA = int(A.size()), NB = int(B.size());
    const int Wanted = std::clamp(Line - 1, 0, std::max(0, NB - 1));
    // Anchors: lines that each text holds exactly once, kept where they
    // come in the same order in both (the longest such run).
    std::unordered_map<std::string_view, std::pair<int, int>> InA;  // times, index
    for (int I = 0; I < NA; ++I) {
        auto& C = InA[A[size_t(I)]];
        ++C.first;
        C.second = I;
    }
    std::unordered_map<std::string_view, int> InB;
    for (const std::string& L : B)
        ++InB[L];
    std::vector<std::pair<int, int>> Pairs;  // (index in B, index in A)
    for (int J = 0; J < NB; ++J) {
        const auto C = InA.find(B[size_t(J)]);
        if (C != InA.end() && C->second.first == 1 && InB[B[size_t(J)]] == 1)
            Pairs.emplace_back(J, C->second.second);
    }
    std::vector<int> Tails, Prev(Pairs.size(), -1);
    for (int P = 0; P < int(Pairs.size()); ++P) {
        const auto At = std::lower_bound(Tails.begin(), Tails.end(), Pairs[size_t(P)].second,
                                         [&](int T, int V) { return Pairs[size_t(T)].second < V; });
        if (At != Tails.begin())
            Prev[size_t(P)] = *(At - 1);
        if (At == Tails.end())
            Tails.push_back(P);
        else
            *At = P;
    }
    // The anchors around the wanted line (the ends of the texts when none).
    int IA = -1, JA = -1, IB = NA, JB = NB;
    for (int P = Tails.empty() ? -1 : Tails.back(); P >= 0; P = Prev[size_t(P)]) {
        const auto [J, I] = Pairs[size_t(P)];
        if (J <= Wanted) {
            IA = I;
            JA = J;
            break;
        }
        IB = I;
        JB = J;
    }
    // From either anchor, the lines that read the same in both.
    int I = IA, J = JA;
    while (J < Wanted && I + 1 < IB && A[size_t(I + 1)] == B[size_t(J + 1)]) {
        ++I;
        ++J;
    }
    if (J == Wanted) {
        Same = true;
        return I + 1;
    }
    int K = IB, L = JB;
    while (L > Wanted + 1 && K - 1 > IA && A[size_t(K - 1)] == B[size_t(L - 1)]) {
        --K;
        --L;
    }
    if (L == Wanted + 1 && K - 1 > IA && A[size_t(K - 1)] == B[size_t(Wanted)]) {
        Same = true;
        return K;
    }
    // A line the output changed: where as many lines stand between the
    // anchors in both texts, the line at the same distance; else the first
    // line after the run that both share.
    if (JB - JA == IB - IA)
        return IA + (Wanted - JA) + 1;
    return std::clamp(I + 2, 1, std::max(1, NA));
}
