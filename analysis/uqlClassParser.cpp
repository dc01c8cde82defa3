/*
 * Parses class type declarations and records their symbols: forward declarations, the ancestor and
 * interface list, and the member list of visibility words, fields, method headings and properties.
 * A forward declaration is kept in FForwardClasses until the full declaration takes it over.
 * Method resolution clauses ("function IFoo.Bar = Baz;") are queued in FResolutionClauses while
 * the members are read. ClassType resolves the clauses of its own class only after the whole
 * member list has been read, so an implementing method declared after its clause is still found.
 * DeclaredClass is set to the class being parsed while its body is read, and restored afterwards.
 */
#include "analysis/uqlClassParser.h"

#include "base/uqlPathUtils.h"

#include <set>

namespace {

// The tokens that can open a method heading or a property in a member list; "class" is included
// because class methods and class properties start with it.
bool IsMethodOrPropertyStart(TptTokenKind K)
{
    return K == ptClass || K == ptConstructor || K == ptDestructor || K == ptFunction ||
           K == ptProcedure || K == ptProperty;
}

} // namespace

// Returns null when there is no list or the name is not in it, so the caller adds a new class. A
// found entry is removed, so a second full declaration of the same name cannot claim the same
// forward class.
TqlClass* TClassParser::TakeForward(std::unique_ptr<TqlHashedObjectList>& List,
                                    const std::string& Name, const TPoint& Position)
{
    int Index;
    if (!List || !List->Find(Name, Index))
        return nullptr;
    auto* C = static_cast<TqlClass*>(List->GetObject(Index));
    List->Delete(Index);
    // The forward declaration names the type it announces: a use of it.
    RecordUse(C, C->GetName(), UsedByInfo(C->GetFileIndex(), false, C->GetX(), C->GetY()));
    // The class is moved to the full declaration only after the use is recorded, so the use keeps
    // the forward declaration's position.
    C->SetX(Position.X);
    C->SetY(Position.Y);
    return C;
}

// The list is created on first use. A second forward declaration of a name already listed is not
// entered, so the first one stays the class that ClassType takes over.
void TClassParser::EnterForward(std::unique_ptr<TqlHashedObjectList>& List, TqlClass* Class)
{
    if (!List)
        List = std::make_unique<TqlHashedObjectList>();
    int Index;
    if (!List->Find(Class->GetName(), Index))
        List->Add(Class->GetName(), Class);
}

// The first ancestor set wins: a class that already has one is left unchanged. The class is added
// to the descendants only when reading the ancestor back gives Ancestor, so the setter decides.
void TClassParser::SetAncestor(TqlClass* Class, TqlClass* Ancestor)
{
    if (!Class || !Ancestor || Class->GetInheritsFromClass())
        return;
    Class->SetInheritsFromClass(Ancestor);
    if (Class->GetInheritsFromClass() == Ancestor)
        Ancestor->GetDescendants()->Add(Class);
}

TqlClass* TClassParser::ClassForward(const std::string& Name, const TPoint& Position)
{
    TqlClass* C = CurrentUnit()->GetClasses()->AddClass(Name, FVisibility, FileIndex(), Position.X,
                                                        Position.Y);
    EnterForward(FForwardClasses, C);
    return C;
}

void TClassParser::ImplicitAncestor(TqlClass* Class)
{
    if (!gqlProject)
        return;
    // "System" when the project has one, else the implicit unit
    // "QuilletSystem", which declares TObject in its place.
    TqlClass* Root = nullptr;
    // Units are tried in order, and the loop stops at the first one that declares TObject. A
    // "System" unit without TObject therefore falls through to "QuilletSystem".
    for (const char* Name : {"System", "QuilletSystem"})
        if (TqlUnit* U = gqlProject->GetUnits()->FindUnit(Name))
            if ((Root = U->GetClasses()->Find("TObject")))
                break;
    // The check that Root differs from Class stops TObject itself from being made its own
    // ancestor.
    if (Root && Root != Class)
        SetAncestor(Class, Root);
}

// Handles four forms: "class end", "class(List) end", "class(List);" and a class with a body. In
// the ";" form the semicolon is left for the caller. An implicit ancestor is only given when no
// heritage list is written. A class whose list starts with an interface gets none here.
TqlClass* TClassParser::ClassType(const std::string& Name, const TPoint& Position)
{
    TqlClass* C = TakeForward(FForwardClasses, Name, Position);
    if (!C)
        C = CurrentUnit()->GetClasses()->AddClass(Name, FVisibility, FileIndex(), Position.X,
                                                  Position.Y);
    Indent();
    // The guard restores the enclosing declared class on every exit. This keeps nested class types
    // and early returns from leaving DeclaredClass pointing at this class.
    struct TDeclared {
        TClassParser& P;
        TqlClass* Saved;
        ~TDeclared() { P.SetDeclaredClass(Saved); }
    } Declared{*this, DeclaredClass()};
    SetDeclaredClass(C);
    Expected(ptClass);
    bool Body = true;
    if (GetTokenID() == ptEnd) {
        ImplicitAncestor(C);
        NextToken();
        HintDirectives();
        Body = false;
    } else if (GetTokenID() == ptRoundOpen) {
        ClassHeritage(C);
        if (GetTokenID() == ptEnd) {
            NextToken();
            HintDirectives();
            Body = false;
        } else if (GetTokenID() == ptSemiColon) {
            Body = false;
        }
    } else {
        ImplicitAncestor(C);
    }
    if (Body) {
        ClassMemberList(C);
        Expected(ptEnd);
        HintDirectives();
    }
    ResolveClauses(C);
    SetEndPosition(C);
    return C;
}

// Reads "function IFoo.Bar = Baz;", keeping the first identifier of each name and its position. A
// clause is queued only when a class is being declared and all three names were read. Otherwise it
// is dropped, with Expected reporting any missing token.
void TClassParser::ClassMethodResolution()
{
    if (GetTokenID() == ptFunction || GetTokenID() == ptProcedure)
        NextToken();
    TResolutionClause Clause;
    Clause.Class = DeclaredClass();
    auto Name = [this](std::string& Text, TqlUsedByInfo& At) {
        if (GetTokenID() == ptIdentifier) {
            Text = Token();
            At = MakeUsedByInfo();
        }
    };
    Name(Clause.Interface, Clause.InterfaceAt);
    ResolutionInterfaceName();
    Expected(ptPoint);
    Name(Clause.Method, Clause.MethodAt);
    Expected(ptIdentifier);
    Expected(ptEqual);
    Name(Clause.Implementer, Clause.ImplementerAt);
    Expected(ptIdentifier);
    SEMICOLON();
    if (Clause.Class && !Clause.Interface.empty() && !Clause.Method.empty() &&
        !Clause.Implementer.empty())
        FResolutionClauses.push_back(std::move(Clause));
}

// Only this class's clauses are moved out and erased. Clauses queued for other classes stay
// pending until their own ClassType resolves them.
void TClassParser::ResolveClauses(TqlClass* Class)
{
    std::vector<TResolutionClause> Own;
    for (auto It = FResolutionClauses.begin(); It != FResolutionClauses.end();) {
        if (It->Class == Class) {
            Own.push_back(std::move(*It));
            It = FResolutionClauses.erase(It);
        } else {
            ++It;
        }
    }
    for (const TResolutionClause& Clause : Own)
        ResolveClause(Clause);
}

namespace {

// The routines a name may mean where Found was found: its overloads, or
// Found alone. Each entry is one routine (a body and its declaration, an
// ancestor's method and its override, come as one entry).
TqlOverloads CandidatesOf(TqlRoutine* Found)
{
    TqlOverloads Candidates;
    if (!Found)
        return Candidates;
    // qlGatherOverloads is asked only for routines marked overload or override. When it gives
    // nothing, Found stands alone as a single candidate.
    if (Found->GetDirectives().Contains(rdOverload) || Found->GetDirectives().Contains(rdOverride))
        qlGatherOverloads(Found, Candidates);
    if (Candidates.empty())
        Candidates.push_back({Found});
    return Candidates;
}

} // namespace

// Looks the interface up along the class's ancestor chain, then in the unit's scope. The method is
// found in the interface, and the implementer in the class with the class as context. Each name's
// use is then recorded. When both sides have overloads, the first pair with the same parameters is
// chosen. Example: Methods = {Bar(Integer), Bar(string)} and Implementers = {Baz(string)}. Method
// starts null, the loop pairs Bar(string) with Baz(string), and both uses are recorded plainly.
void TClassParser::ResolveClause(const TResolutionClause& Clause)
{
    TqlClass* Class = Clause.Class;
    // The interface: one the class or an ancestor of it implements, else one
    // the unit sees.
    TqlInterface* Interface = nullptr;
    int Steps = 0;
    // The walk stops after 4096 steps, so an ancestor chain that loops back cannot hang the
    // parser.
    for (TqlClass* K = Class; K && !Interface && Steps < 4096; K = K->GetInheritsFromClass(), ++Steps)
        Interface = K->GetInterfaces()->Find(Clause.Interface);
    if (!Interface)
        Interface = FindInterface(Clause.Interface);
    if (Interface) {
        RecordUse(Interface, Clause.Interface, Clause.InterfaceAt);
    } else {
        NoteUnresolved(Clause.Interface);
        NoteUnresolved(Clause.Method, true);
    }
    TqlOverloads Methods;
    if (Interface)
        Methods = CandidatesOf(qlAsRoutine(
            Interface->FindSymbol(CurrentUnit(), nullptr, Clause.Method, false, Clause.MethodAt)));
    if (Interface && Methods.empty())
        NoteUnresolved(Clause.Method, true);
    TqlOverloads Implementers = CandidatesOf(qlAsRoutine(
        Class->FindSymbol(CurrentUnit(), Class, Clause.Implementer, false, Clause.ImplementerAt)));
    if (Implementers.empty())
        NoteUnresolved(Clause.Implementer, true);
    // Of overloads, the pair whose parameters are the same.
    const std::vector<TqlRoutine*>* Method = Methods.size() == 1 ? &Methods.front() : nullptr;
    const std::vector<TqlRoutine*>* Implementer =
        Implementers.size() == 1 ? &Implementers.front() : nullptr;
    bool Paired = false;
    for (const std::vector<TqlRoutine*>& M : Methods) {
        for (const std::vector<TqlRoutine*>& I : Implementers)
            if (qlSameParameters(M.front(), I.front())) {
                Method = &M;
                Implementer = &I;
                Paired = true;
                break;
            }
        if (Paired)
            break;
    }
    auto Record = [this](const TqlOverloads& All, const std::vector<TqlRoutine*>* Chosen,
                         const std::string& Written, const TqlUsedByInfo& At) {
        if (Chosen) {
            for (TqlRoutine* R : *Chosen)
                RecordUse(R, Written, At);
            return;
        }
        // The parameters the analysis knows do not tell them apart.
        TqlUsedByInfo Every = At;
        Every.IsAmbiguous = true;
        for (const std::vector<TqlRoutine*>& E : All)
            for (TqlRoutine* R : E)
                RecordUse(R, Written, Every);
    };
    Record(Methods, Method, Clause.Method, Clause.MethodAt);
    Record(Implementers, Implementer, Clause.Implementer, Clause.ImplementerAt);
}

// Only the first name may be the ancestor class. It is skipped once found, either set as ancestor
// or reported when it names the class itself. Every other name is looked up as an interface and
// added once. A first name that is neither a class nor an interface marks the ancestor as unknown.
void TClassParser::ClassHeritage(TqlClass* Class)
{
    Expected(ptRoundOpen);
    TPositionList Names;
    ReadHeritageList(Names);
    for (size_t i = 0; i < Names.size(); ++i) {
        if (i == 0) {
            if (TqlClass* A = FindClass(Names[i].first)) {
                if (A == Class)
                    AddMessageAt("Class, " + Class->GetName() + ", is its own ancestor.",
                                 Names[i].second);
                else
                    SetAncestor(Class, A);
                continue;
            }
        }
        TqlInterface* I = FindInterface(Names[i].first);
        if (I && !Class->GetInterfaces()->Find(I->GetName()))
            Class->GetInterfaces()->InternalSymbolAdded(I);
        if (i == 0 && !I)
            Class->SetAncestorUnknown(true);
    }
    Expected(ptRoundClose);
}

void TClassParser::ClassMemberList(TqlClass* Class)
{
    // Members before any visibility word are published.
    TVisibilityKind Vis = vkPublished;
    for (;;) {
        const int Before = Lexer().TokenPos();
        const char* Origin = Lexer().Origin();
        ClassVisibility(Class, Vis);
        // The loop ends at any token that can neither start a field nor a method or property, such
        // as "end".
        if (GetTokenID() != ptIdentifier && !IsMethodOrPropertyStart(GetTokenID()))
            break;
        while (GetTokenID() == ptIdentifier) {
            ClassField(Class, Vis);
            SEMICOLON();
            ClassVisibility(Class, Vis);
        }
        while (IsMethodOrPropertyStart(GetTokenID()))
            ClassMethodOrProperty(Class, Vis);
        // A round that consumed nothing (same token position and same lexer origin) would repeat
        // forever, so it ends the list.
        if (Lexer().TokenPos() == Before && Lexer().Origin() == Origin)
            break;
    }
}

// Reads a run of visibility words, updating Visibility and recording each one at the line of the
// token after it. "strict" consumes two tokens and needs "private" or "protected" after it;
// otherwise it is left unconsumed.
void TClassParser::ClassVisibility(TqlClass* Class, TVisibilityKind& Visibility)
{
    for (;;) {
        const TptTokenKind Ex = GetExID();
        if (Ex != ptAutomated && Ex != ptPrivate && Ex != ptProtected && Ex != ptPublic &&
            Ex != ptPublished && Ex != ptStrict)
            return;
        Lexer().InitAhead();
        const TptTokenKind Next = Lexer().GetAheadTokenID();
        // A visibility word followed by ":" or "," is a field name ("Private: Integer"), not a
        // visibility section.
        if (Next == ptColon || Next == ptComma)
            return;
        TVisibilityKind V;
        switch (Ex) {
        case ptAutomated: V = vkAutomated; break;
        case ptPrivate: V = vkPrivate; break;
        case ptProtected: V = vkProtected; break;
        case ptPublic: V = vkPublic; break;
        case ptPublished: V = vkPublished; break;
        default: {
            const TptTokenKind AheadEx = Lexer().GetAheadExID();
            if (AheadEx == ptPrivate)
                V = vkStrictPrivate;
            else if (AheadEx == ptProtected)
                V = vkStrictProtected;
            else
                return;
            NextToken();
        }
        }
        NextToken();
        Visibility = V;
        Class->AddVisibilitySpecifier(Lexer().LineNumber(), V);
    }
}

// For "A, B: Integer;" each name is added as a field before the type is read. The type and its
// indirect flag are then given to every field, but only when ParseType returns a type.
void TClassParser::ClassField(TqlClass* Class, TVisibilityKind Visibility)
{
    std::vector<TqlVariable*> Fields;
    for (;;) {
        const TPoint P = Pos();
        if (GetTokenID() == ptIdentifier)
            Fields.push_back(Class->GetFieldList()->AddVariable(TokenText(), Visibility, false,
                                                                FileIndex(), P.X, P.Y));
        Expected(ptIdentifier);
        if (GetTokenID() != ptComma)
            break;
        NextToken();
    }
    Expected(ptColon);
    if (TqlSymbol* T = ParseType(Class, "", false, Pos()))
        for (TqlVariable* F : Fields) {
            F->SetTypeIntf(T);
            F->SetTypeIsIndirect(LastTypeIndirect());
        }
    HintDirectives();
}

void TClassParser::ClassMethodOrProperty(TqlClass* Class, TVisibilityKind Visibility)
{
    // The leading "class" of a class method or class property is consumed and not recorded.
    if (GetTokenID() == ptClass)
        NextToken();
    if (GetTokenID() == ptProperty)
        ClassProperty(Class, Visibility);
    else
        MethodHeading(Class, Visibility);
}

// Any token other than the four routine keywords is reported and one token is skipped. For
// "function" or "procedure", the token after the name is peeked. A "." there means a resolution
// clause, which is handed over before the keyword is consumed.
void TClassParser::MethodHeading(TqlClass* Class, TVisibilityKind Visibility)
{
    const TptTokenKind K = GetTokenID();
    TRoutineKind Kind;
    switch (K) {
    case ptConstructor: Kind = rkConstructor; break;
    case ptDestructor: Kind = rkDestructor; break;
    case ptFunction: Kind = rkFunction; break;
    case ptProcedure: Kind = rkProcedure; break;
    default:
        SynError(InvalidClassMethodHeading);
        NextToken();
        return;
    }
    if (K == ptFunction || K == ptProcedure) {
        Lexer().InitAhead();
        Lexer().AheadNext();
        if (Lexer().GetAheadTokenID() == ptPoint) {
            ClassMethodResolution();
            return;
        }
    }
    NextToken();
    const TPoint P = Pos();
    TqlRoutine* R =
        Class->GetRoutines()->AddRoutine(TokenText(), Visibility, Kind, FileIndex(), P.X, P.Y);
    FunctionProcedureName();
    if (GetTokenID() == ptRoundOpen)
        FormalParameterList(R, true, false);
    // A constructor gets a "Result" variable typed as its class, placed at the name, as its return
    // type and as one of its symbols.
    if (K == ptConstructor) {
        auto* Result = new TqlVariable("Result", vkNone, false, FileIndex(), P.X, P.Y);
        Result->SetTypeIntf(Class);
        R->SetReturnType(Result);
        R->AddSymbol(Result);
    }
    if (K == ptFunction) {
        Expected(ptColon);
        DeclareResult(R);
    }
    SetEndPosition(R);
    if ((K == ptFunction || K == ptProcedure) && GetExID() == ptDispid) {
        NextToken();
        ConstantExpression();
        SetEndPosition(R);
    }
    // A calling convention may follow the heading without a ";" before it
    // (function GetStatus: HResult stdcall;).
    const bool DirectiveFollows =
        DirectiveOf(GetExID()) != rdNone && GetExID() != ptLocal && !DirectiveIsName();
    if (GetTokenID() == ptSemiColon)
        NextToken();
    else if (!DirectiveFollows)
        SEMICOLON();
    for (;;) {
        const TptTokenKind Ex = GetExID();
        if (AtHintDirective()) {
            HintDirectives();
        } else if (Ex == ptDispid && (K == ptFunction || K == ptProcedure) && !DirectiveIsName()) {
            // A dispatch interface's method may give its id after the ";".
            NextToken();
            ConstantExpression();
        } else if (DirectiveOf(Ex) != rdNone && Ex != ptLocal && Ex != ptExternal &&
                   Ex != ptExport && Ex != ptFar && Ex != ptNear && !DirectiveIsName()) {
            R->AddDirective(DirectiveOf(Ex));
            if (Ex == ptMessage)
                R->SetMessageKey(MessageKeyAhead());
            ProceduralDirective();
        } else {
            break;
        }
        SEMICOLON();
    }
}

// Hashes the upper-cased words with a byte-wise xor-and-multiply. A space is folded in after each
// word, so "AB" and "A","B" differ. At most 64 tokens are read. 0 means no key, so a hash of 0
// becomes 1. Example: "Messages.WM_SIZE" collects Messages, clears it at the ".", then collects
// WM_SIZE.
uint32_t TClassParser::MessageKeyAhead()
{
    // The words of the expression after "message", up to the ";", in upper
    // case; a unit name before the last "." is left out (Messages.WM_SIZE).
    std::vector<std::string> Words;
    Lexer().InitAhead();
    for (int i = 0; i < 64; ++i) {
        const TptTokenKind K = Lexer().GetAheadTokenID();
        if (K == ptSemiColon || K == ptNull || K == ptEnd)
            break;
        // Only a single word before the "." is dropped. In "1 + A.B" three words come before the
        // ".", so the "." is kept as a word.
        if (K == ptPoint && Words.size() == 1)
            Words.clear();
        else
            Words.push_back(Lexer().GetAheadToken());
        Lexer().AheadNext();
    }
    if (Words.empty())
        return 0;
    uint32_t Key = 2166136261u;
    for (const std::string& W : Words) {
        for (char C : W) {
            if (C >= 'a' && C <= 'z')
                C = static_cast<char>(C - 'a' + 'A');
            Key = (Key ^ static_cast<unsigned char>(C)) * 16777619u;
        }
        Key = (Key ^ ' ') * 16777619u;
    }
    return Key ? Key : 1;
}

void TClassParser::RecordIndexNames(TqlProperty* Prop, const TPositionList& Names)
{
    // Each index parameter stands for the parameter in its place of the
    // methods that read and write the property: where it has that name, it
    // repeats it, as an implementation heading repeats a declaration's.
    for (TqlSymbol* Access : {Prop->GetReadAccess(), Prop->GetWriteAccess()}) {
        auto* Method = qlAsRoutine(Access);
        if (!Method)
            continue;
        TqlParameterList* Params = Method->GetParameters();
        // Index names and parameters are matched by position, up to the shorter list. Example:
        // "Items[Index: Integer] read GetItem" with GetItem(Index: Integer) records a heading use
        // of GetItem's Index.
        for (size_t i = 0; i < Names.size() && int(i) < Params->GetCount(); ++i) {
            if (!qlSameText(Names[i].first, Params->GetParameters(int(i))->GetName()))
                continue;
            TqlUsedByInfo Info = MakeUsedByInfo(Names[i].second, false);
            Info.IsHeading = true;
            RecordUse(Params->GetParameters(int(i)), Names[i].first, Info);
        }
    }
}

void TClassParser::ClassProperty(TqlClass* Class, TVisibilityKind Visibility)
{
    Expected(ptProperty);
    const TPoint P = Pos();
    TqlProperty* Prop =
        Class->GetProperties()->AddProperty(TokenText(), Visibility, Class, FileIndex(), P.X, P.Y);
    PropertyName();
    // The names of an array property's index parameters, with their places.
    TPositionList IndexNames;
    if (GetTokenID() == ptColon || GetTokenID() == ptSquareOpen) {
        if (GetTokenID() == ptSquareOpen) {
            Prop->SetIsArrayProperty(true);
            Expected(ptSquareOpen);
            // The index parameters are read like a parameter list.
            int Depth = 0;
            bool AtNames = true;
            while (GetTokenID() != ptNull && !(GetTokenID() == ptSquareClose && Depth == 0)) {
                if (GetTokenID() == ptSquareOpen)
                    ++Depth;
                if (GetTokenID() == ptSquareClose)
                    --Depth;
                if (Depth == 0 && GetTokenID() == ptSemiColon)
                    AtNames = true;
                if (AtNames && GetTokenID() == ptIdentifier && (NextIs(ptColon) || NextIs(ptComma)) &&
                    Depth == 0)
                    IndexNames.emplace_back(Token(), Pos());
                // After "name:", the type identifier is parsed and skipped, so it is not taken as
                // a name.
                if (GetTokenID() == ptIdentifier && NextIs(ptColon)) {
                    AtNames = false;
                    NextToken();
                    NextToken();
                    if (GetTokenID() == ptIdentifier)
                        ParseTypeId(false);
                    continue;
                }
                NextToken();
            }
            Expected(ptSquareClose);
        }
        Expected(ptColon);
        if (TqlSymbol* T = ParseTypeId(false))
            Prop->SetTypeIntf(T);
    } else if (GetTokenID() == ptSemiColon || GetExID() == ptDefault || GetExID() == ptRead ||
               GetExID() == ptWrite || GetExID() == ptStored || GetExID() == ptNodefault) {
        // A redeclared property takes its type from the nearest ancestor's.
        std::set<TqlClass*> Seen;
        for (TqlClass* A = Class->GetInheritsFromClass(); A && Seen.insert(A).second;
             A = A->GetInheritsFromClass()) {
            TqlProperty* Old = A->GetProperties()->Find(Prop->GetName());
            if (!Old || Old->GetName() != Prop->GetName())
                continue;
            const TVisibilityKind V = Old->GetVisibility();
            const bool SameUnit = Old->GetFileIndex() == Prop->GetFileIndex();
            if (!SameUnit && V != vkPublic && V != vkPublished && V != vkProtected)
                continue;
            // The redeclaration repeats the nearest ancestor's name.
            if (!Prop->GetRedeclaredProperty()) {
                Prop->SetRedeclaredProperty(Old);
                TqlUsedByInfo Info = MakeUsedByInfo(P, false);
                Info.IsHeading = true;
                RecordUse(Old, Prop->GetName(), Info);
            }
            if (Old->GetTypeIntf()) {
                Prop->SetTypeIntf(Old->GetTypeIntf());
                Prop->SetIsArrayProperty(Old->GetIsArrayProperty());
                break;
            }
        }
    }
    // The index specifier's constant is parsed but not stored.
    if (GetExID() == ptIndex) {
        NextToken();
        ConstantExpression();
    }
    for (;;) {
        const TptTokenKind Ex = GetExID();
        if (Ex == ptRead || Ex == ptWrite) {
            NextToken();
            TqlSymbol* Access = nullptr;
            if (GetTokenID() == ptIdentifier) {
                // The accessor is the symbol of its first identifier. Any ".field" or "[index]"
                // that follows is consumed without changing it.
                Access = Class->FindSymbol(CurrentUnit(), Class, Token(), true, MakeUsedByInfo());
                NextToken();
                // A record field or an array element: read FRec.Field, FArr[0].
                while (GetTokenID() == ptPoint || GetTokenID() == ptSquareOpen) {
                    if (GetTokenID() == ptPoint) {
                        NextToken();
                        Expected(ptIdentifier);
                    } else {
                        NextToken();
                        ExpressionList();
                        Expected(ptSquareClose);
                    }
                }
            } else {
                Expected(ptIdentifier);
            }
            if (Ex == ptRead)
                Prop->SetReadAccess(Access);
            else
                Prop->SetWriteAccess(Access);
        } else if (Ex == ptReadonly || Ex == ptWriteonly) {
            NextToken();
        } else {
            break;
        }
    }
    // This runs after both accessors are known, so index names can be matched to their parameters.
    RecordIndexNames(Prop, IndexNames);
    if (GetExID() == ptDispid) {
        NextToken();
        ConstantExpression();
    }
    while (GetExID() == ptDefault || GetExID() == ptNodefault || GetExID() == ptStored) {
        // For an array property, "default" followed by ";" is never read as a storage specifier.
        if (GetExID() == ptDefault && NextIs(ptSemiColon) && Prop->GetIsArrayProperty())
            break;
        StorageSpecifier();
    }
    if (GetExID() == ptImplements) {
        NextToken();
        QualifiedIdentifierList();
    }
    SetEndPosition(Prop);
    SEMICOLON();
    // "; default" after an array property marks it as the class's default property.
    if (Prop->GetIsArrayProperty() && GetExID() == ptDefault) {
        Prop->SetDefaultProperty(true);
        PropertyDirective();
    }
}
