/*
 * Works out the class and record types that a with statement's expressions bring into scope, using
 * the recorded uses and each expression's tokens. qlWithScopeTypes counts the comma-separated
 * parts before "do", takes the variable references from the last one back, and asks
 * qlWithExpressionType for each type. That function finds the symbol of the expression's leading
 * name through its recorded use, or the method's class for Self. It then passes the symbol to
 * qlWithValueType, which follows dereferences and index groups through aliases, pointers, arrays
 * and default properties. Any part that cannot be followed sets Unknown instead of yielding a
 * type.
 */
#include "Refactorings/Common/uqlWithTypes.h"

#include <algorithm>

TqlSymbol* qlReduceAliases(TqlSymbol* Type)
{
    // The 64-step cap stops an alias cycle, and running out of steps answers null. A type whose
    // GetTypeIntf is null or itself is final.
    for (int Steps = 0; Type && Steps < 64; ++Steps) {
        if (qlAsArray(Type) || qlAsContainer(Type) || Type->GetPointerType())
            return Type;
        TqlSymbol* Named = Type->GetTypeIntf();
        if (!Named || Named == Type)
            return Type;
        Type = Named;
    }
    return nullptr;
}

void qlExpressionTokens(const TqlNode* Node, std::vector<const TqlTokenNode*>& Tokens)
{
    for (int I = 0; I < Node->Count(); ++I) {
        const TqlNode* Child = Node->GetNode(I);
        // Comments and junk are skipped. Every other non-token child is searched in turn, so the
        // tokens come out in text order.
        if (auto* Token = dynamic_cast<const TqlTokenNode*>(Child))
            Tokens.push_back(Token);
        else if (!qlIsTrivia(Child))
            qlExpressionTokens(Child, Tokens);
    }
}

TqlSymbol* qlWithValueType(const TqlVariableReferenceNode* Expression, const TqlCodeNode* Identifier,
                           TqlSymbol* Symbol, bool& ThroughProperty)
{
    ThroughProperty = dynamic_cast<TqlProperty*>(Symbol) != nullptr;
    std::vector<const TqlTokenNode*> Tokens;
    qlExpressionTokens(Expression, Tokens);
    // If the name is not among the expression's tokens there is nothing to follow. Otherwise
    // scanning starts just after it.
    size_t At = std::find(Tokens.begin(), Tokens.end(), Identifier) - Tokens.begin();
    if (At == Tokens.size())
        return nullptr;
    ++At;
    // Skips a bracketed group from its opening token; answers the number of
    // entries in it (its commas at the top level, plus one).
    auto SkipGroup = [&](size_t& I) {
        int Depth = 0, Entries = 1;
        for (; I < Tokens.size(); ++I) {
            switch (Tokens[I]->TokenKind()) {
            case ptRoundOpen: case ptSquareOpen:
                ++Depth;
                break;
            case ptRoundClose: case ptSquareClose:
                if (--Depth == 0) {
                    ++I;
                    return Entries;
                }
                break;
            case ptComma:
                if (Depth == 1)
                    ++Entries;
                break;
            default:
                break;
            }
        }
        return 0;
    };
    // A type symbol before "(" is a cast such as TFoo(X), and its value has that type.
    const bool IsType = Symbol->GetTypeIntf() == Symbol || dynamic_cast<TqlType*>(Symbol);
    TqlSymbol* Type = nullptr;
    if (IsType) {
        // A cast: the type name and its parenthesised argument.
        Type = Symbol;
        if (At < Tokens.size() && Tokens[At]->TokenKind() == ptRoundOpen && SkipGroup(At) == 0)
            return nullptr;
    } else {
        Type = Symbol->GetTypeIntf();
        // A function's result: its arguments name no part of it.
        if (qlAsRoutine(Symbol) && At < Tokens.size() && Tokens[At]->TokenKind() == ptRoundOpen &&
            SkipGroup(At) == 0)
            return nullptr;
    }
    // An open array parameter keeps its element type apart from its type.
    TqlSymbol* OpenArrayElement = nullptr;
    // The element type counts only when it is not an array itself. The first index then yields the
    // element directly.
    if (TqlSymbol* Element = Symbol->GetPredefinedArrayType(); Element && !qlAsArray(Element))
        OpenArrayElement = Element;
    // An array property takes the first index group as its parameters.
    auto* Property = dynamic_cast<TqlProperty*>(Symbol);
    bool PropertyIndexPending = Property && Property->GetIsArrayProperty();
    // The indexes that the array Type still takes before its element: a
    // multi-dimensional array indexed in groups (Grid[I][J]).
    int Owed = 0;
    while (At < Tokens.size()) {
        switch (Tokens[At]->TokenKind()) {
        case ptRoundClose:
            // The end of a group the expression opened before the name.
            ++At;
            break;
        case ptPointerSymbol:
            // A dereference between the index groups of one array is refused.
            if (Owed > 0)
                return nullptr;
            Type = qlReduceAliases(Type);
            // Only a typed pointer can be dereferenced: its target must differ from the pointer
            // type itself.
            if (!Type || !Type->GetPointerType() || Type->GetTypeIntf() == Type)
                return nullptr;
            Type = Type->GetTypeIntf();
            ++At;
            break;
        case ptSquareOpen: {
            int Indexes = SkipGroup(At);
            if (Indexes == 0)
                return nullptr;
            if (PropertyIndexPending) {
                PropertyIndexPending = false;
                break;
            }
            if (OpenArrayElement) {
                Type = OpenArrayElement;
                OpenArrayElement = nullptr;
                --Indexes;
            }
            while (Indexes > 0) {
                Type = qlReduceAliases(Type);
                if (!Type)
                    return nullptr;
                if (auto* Array = qlAsArray(Type)) {
                    // Every index its declaration writes (a dynamic array
                    // writes none and takes one).
                    if (Owed == 0)
                        Owed = std::max(1, Array->GetIndexCount());
                    const int Taken = std::min(Owed, Indexes);
                    Indexes -= Taken;
                    Owed -= Taken;
                    if (Owed == 0)
                        Type = Array->GetArrayType();
                    continue;
                }
                // A typed pointer indexed as an array of what it points to.
                if (Type->GetPointerType() && Type->GetTypeIntf() && Type->GetTypeIntf() != Type) {
                    // Each index on a typed pointer steps to its target type.
                    --Indexes;
                    Type = Type->GetTypeIntf();
                    continue;
                }
                auto* Class = qlAsClass(Type);
                TqlProperty* Default = Class ? Class->GetDefaultProperty() : nullptr;
                if (!Default)
                    return nullptr;
                // A default property takes the whole group, and the value now comes through a
                // property.
                Type = Default->GetTypeIntf();
                ThroughProperty = true;
                Indexes = 0;
            }
            break;
        }
        default:
            // Any other token, a member access among them, ends the search without a type.
            return nullptr;
        }
    }
    // A property's parameters, an open array's index or array indexes still owed leave the value
    // short of its element.
    if (PropertyIndexPending || OpenArrayElement || Owed > 0)
        return nullptr;
    Type = qlReduceAliases(Type);
    // Only a container that is not a pointer can open a with scope.
    if (!Type || !qlAsContainer(Type) || Type->GetPointerType())
        return nullptr;
    return Type;
}

std::vector<TqlVariableReferenceNode*> qlWithExpressions(TqlStatementNode* With)
{
    std::vector<TqlVariableReferenceNode*> Result;
    for (int I = 0; I < With->Count(); ++I) {
        TqlNode* Child = With->GetNode(I);
        // Stopping at "do" keeps the statement body's references out.
        if (qlIsToken(Child, ptDo))
            break;
        if (auto* Ref = dynamic_cast<TqlVariableReferenceNode*>(Child))
            Result.push_back(Ref);
    }
    return Result;
}

TqlMethodImplementationNode* qlOutermostMethod(const TqlNode* Node)
{
    TqlMethodImplementationNode* Method = nullptr;
    // The search starts at Node's parent and keeps overwriting Method, so the outermost method
    // wins.
    for (TqlNode* N = Node ? Node->Parent() : nullptr; N; N = N->Parent())
        if (auto* M = dynamic_cast<TqlMethodImplementationNode*>(N))
            Method = M;
    return Method;
}

TqlClass* qlMethodClass(TqlUnit* Unit, const TqlMethodImplementationNode* Method)
{
    if (!Method)
        return nullptr;
    // The heading's first name, when a "." follows it, is the class's.
    for (int I = 0; I + 2 < Method->Count(); ++I)
        if (qlIsToken(Method->GetNode(I), ptIdentifier)) {
            TqlTokenNode* Next = Method->GetNextTokenNode(I, ptUnknown, true);
            // Only the first identifier is examined. Without a following "." the heading is not a
            // method's, and the answer is null.
            if (!Next || Next->TokenKind() != ptPoint)
                return nullptr;
            const std::string ClassName = static_cast<TqlCodeNode*>(Method->GetNode(I))->GetCode(false);
            return dynamic_cast<TqlClass*>(Unit->FindReferencedSymbol(nullptr, ClassName, false, TqlUsedByInfo{}));
        }
    return nullptr;
}

TqlSymbol* qlWithExpressionType(TqlUnit* Unit, const TqlUseIndex& Uses, TqlVariableReferenceNode* Expression)
{
    bool IsAsCast = false;
    TqlIdentifierNode* Identifier = Expression->GetContainerNode(IsAsCast);
    if (!Identifier)
        return nullptr;
    TqlSymbol* Symbol = nullptr;
    // A recorded use takes precedence over the Self fallback.
    if (TqlUsedByLocation* Use = Uses.Find(Identifier))
        Symbol = Use->GetUsedByList()->GetSymbol();
    else if (qlSameName(Identifier->GetCode(false), "Self"))
        // The analysis records no use of Self: it is the method's class.
        Symbol = qlMethodClass(Unit, qlOutermostMethod(Expression));
    if (!Symbol)
        return nullptr;
    bool ThroughProperty = false;
    TqlSymbol* Type = qlWithValueType(Expression, Identifier, Symbol, ThroughProperty);
    // Any type other than a class or a record answers null.
    return dynamic_cast<TqlClass*>(Type) || dynamic_cast<TqlRecord*>(Type) ? Type : nullptr;
}

std::vector<TqlSymbol*> qlWithScopeTypes(TqlUnit* Unit, const TqlUseIndex& Uses, TqlStatementNode* With,
                                         bool& Unknown)
{
    // Each part between "with", the commas and "do" must be one reference.
    std::vector<TqlSymbol*> Types;
    int Parts = 1;
    for (int I = 0; I < With->Count() && !qlIsToken(With->GetNode(I), ptDo); ++I)
        if (qlIsToken(With->GetNode(I), ptComma))
            ++Parts;
    const std::vector<TqlVariableReferenceNode*> Expressions = qlWithExpressions(With);
    // A count that differs from the parts means some part is not a single reference. Unknown is
    // only ever set here, so the caller must clear it first.
    if (int(Expressions.size()) != Parts)
        Unknown = true;
    // The last expression is the innermost scope, so Types lists the scopes innermost first. A
    // part without a type is left out and marks Unknown.
    for (auto It = Expressions.rbegin(); It != Expressions.rend(); ++It) {
        if (TqlSymbol* Type = qlWithExpressionType(Unit, Uses, *It))
            Types.push_back(Type);
        else
            Unknown = true;
    }
    return Types;
}
