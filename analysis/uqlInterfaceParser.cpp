/*
 * Parses interface and dispinterface declarations into the current unit's interface list.
 * InterfaceForward adds a forward declaration and registers it in FForwardInterfaces.
 * InterfaceType first tries to take that entry back by name and position, and adds a new interface
 * only when none is found. It then reads the keyword, an optional parenthesised ancestor list, an
 * optional bracketed GUID, and methods and properties up to "end", before hint directives and the
 * end position.
 */
#include "analysis/uqlInterfaceParser.h"

TqlInterface* TInterfaceParser::InterfaceForward(const std::string& Name, const TPoint& Position)
{
    TqlInterface* I = CurrentUnit()->GetInterfaces()->AddInterface(Name, FVisibility, FileIndex(),
                                                                   Position.X, Position.Y);
    if (GetTokenID() == ptDispinterface)
        I->SetIsDispatchInterface(true);
    NextToken();
    EnterForward(FForwardInterfaces, I);
    return I;
}

TqlInterface* TInterfaceParser::InterfaceType(const std::string& Name, const TPoint& Position)
{
    auto* I = static_cast<TqlInterface*>(TakeForward(FForwardInterfaces, Name, Position));
    if (!I)
        I = CurrentUnit()->GetInterfaces()->AddInterface(Name, FVisibility, FileIndex(), Position.X,
                                                         Position.Y);
    if (GetTokenID() == ptDispinterface) {
        I->SetIsDispatchInterface(true);
        NextToken();
    } else if (GetTokenID() == ptInterface) {
        NextToken();
    } else {
        SynError(InvalidInterfaceType);
    }
    bool Body = true;
    if (GetTokenID() == ptEnd) {
        NextToken();
        Body = false;
    } else if (GetTokenID() == ptRoundOpen) {
        NextToken();
        for (;;) {
            const TPoint P = Pos();
            const std::string AncestorName = Token();
            Expected(ptIdentifier);
            if (TqlInterface* A = FindInterface(AncestorName)) {
                // An interface that names itself is reported and not linked, so no ancestor cycle
                // is formed.
                if (A == I)
                    AddMessageAt("Class, " + I->GetName() + ", is its own ancestor.",
                                 TPoint{P.X - 1, P.Y - 1});
                else
                    SetAncestor(I, A);
                // The use is the written name's: an alias's, when it names A
                // through one.
                TqlSymbol* Written = lxSameText(A->GetName(), AncestorName) ? A : FindType(AncestorName, true);
                RecordUse(Written ? Written : A, AncestorName, MakeUsedByInfo(P, false));
            } else {
                // A parent is written, but not one the analysis knows: the
                // interface does not descend from the root directly.
                I->SetAncestorUnknown(true);
            }
            if (GetTokenID() != ptComma)
                break;
            NextToken();
        }
        Expected(ptRoundClose);
        // A list followed by "end" or ";" has no body; the semicolon is left unread, as in "IBar =
        // interface(IFoo);".
        if (GetTokenID() == ptEnd) {
            NextToken();
            Body = false;
        } else if (GetTokenID() == ptSemiColon) {
            Body = false;
        }
    }
    if (Body) {
        if (GetTokenID() == ptSquareOpen) {
            NextToken();
            // The GUID as written: a literal, or the constant that holds it
            // ([SID_IFoo]).
            const bool Literal = GetTokenID() == ptStringConst;
            if (Literal)
                I->SetGUID(Token());
            const char* Text = Lexer().Origin();
            const int Start = Lexer().TokenPos();
            ParseCharString();
            // Raw text is sliced only when the buffer is unchanged, so Start and TokenPos index
            // the same text; "[SID_IFoo ]" yields "SID_IFoo" after trimming.
            if (!Literal && GetTokenID() == ptSquareClose && Lexer().Origin() == Text) {
                std::string GUID(Text + Start, size_t(Lexer().TokenPos() - Start));
                GUID.erase(GUID.find_last_not_of(" \t\r\n") + 1);
                I->SetGUID(GUID);
            }
            Expected(ptSquareClose);
        }
        while (GetTokenID() == ptFunction || GetTokenID() == ptProcedure ||
               GetTokenID() == ptProperty) {
            const int Before = Lexer().TokenPos();
            ClassMethodOrProperty(I, vkPublic);
            // When a member parse consumes no token, skipping one keeps the loop from repeating on
            // it forever.
            if (Lexer().TokenPos() == Before)
                NextToken();
        }
        Expected(ptEnd);
    }
    HintDirectives();
    SetEndPosition(I);
    return I;
}
