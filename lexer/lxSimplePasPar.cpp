/*
 * Checks Pascal source by recursive descent: each grammar rule reads the current token from a
 * TlxPasLex lexer, consumes what it recognises and calls the rules for the parts inside it.
 * Mismatches are passed to an optional message callback and parsing goes on from the same token;
 * only ExpectedFatal and NestingTooDeep throw ESyntaxError and end the parse. Run binds a stream
 * (given, or loaded from the file name), resets per-run state and calls ParseFile, which picks the
 * library, package, program, unit or include-file rule from the first significant word. NextToken
 * always moves past comments, spaces, line breaks and directives, so every rule sees only
 * significant tokens. Look-ahead uses the lexer's separate ahead position (InitAhead, AheadNext),
 * which never moves the main position; FArgumentList records whether an argument list is being
 * read.
 */
#include "lexer/lxSimplePasPar.h"

#include <cstdarg>
#include <cstdio>

// ---------------------------------------------------------------------------
// ESyntaxError

ESyntaxError::ESyntaxError(const std::string& Msg) : Exception(Msg), FPosition{-1, -1} {}

// Keeps the source position of the error; the one-argument constructor stores {-1, -1} instead. Y
// is a zero-based line, since NestingTooDeep prints Y + 1 as the line number.
ESyntaxError::ESyntaxError(const std::string& Msg, const TPoint& Position)
    : Exception(Msg), FPosition(Position)
{
}

// Formats in two passes: the first vsnprintf call with a null buffer only measures the text, and
// the second writes it into a string of exactly that length.
ESyntaxError ESyntaxError::CreateFmt(const char* Fmt, ...)
{
    va_list Args;
    va_start(Args, Fmt);
    va_list Copy;
    // The measuring call consumes a va_list, so it works on a copy and the original stays fresh
    // for the writing call.
    va_copy(Copy, Args);
    int Len = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    // A negative length (a format error) or zero gives an empty message. With Fmt "bad %d" and 42,
    // Len is 6 and the string holds six characters before being filled.
    std::string Msg(Len > 0 ? size_t(Len) : 0, '\0');
    if (Len > 0)
        std::vsnprintf(Msg.data(), Msg.size() + 1, Fmt, Args);
    va_end(Args);
    return ESyntaxError(Msg);
}

namespace {

// Builds "Expected '<name of Kind>' found '<Found>'", shared by Expected, ExpectedEx and
// ExpectedFatal so the reported and the thrown messages read alike.
std::string ExpectedText(TptTokenKind Kind, const std::string& Found)
{
    return "Expected '" + TokenName(Kind) + "' found '" + Found + "'";
}

// Token sets of the grammar.

bool IsDeclarationStart(TptTokenKind K)
{
    // Words that open a declaration section of a block. The loops in Block and
    // ImplementationSection run while this holds, and DeclarationSection dispatches on the same
    // words.
    switch (K) {
    case ptClass: case ptConst: case ptConstructor: case ptDestructor: case ptExports:
    case ptFunction: case ptLabel: case ptProcedure: case ptResourcestring:
    case ptThreadvar: case ptType: case ptVar:
        return true;
    default:
        return false;
    }
}

// Same set without exports, used for the implementation section of a unit.
bool IsImplementationDeclarationStart(TptTokenKind K)
{
    return K != ptExports && IsDeclarationStart(K);
}

// The interface part of a unit accepts only these words: no class, constructor, destructor, label
// or exports, since only headings and data declarations appear there.
bool IsInterfaceDeclarationStart(TptTokenKind K)
{
    switch (K) {
    case ptConst: case ptFunction: case ptProcedure: case ptResourcestring:
    case ptThreadvar: case ptType: case ptVar:
        return true;
    default:
        return false;
    }
}

// Directives that may follow a routine heading; FunctionProcedureBlock loops over them, and
// ProceduralDirective handles each one.
bool IsRoutineDirective(TptTokenKind K)
{
    switch (K) {
    case ptAbstract: case ptAssembler: case ptCdecl: case ptDynamic: case ptExport:
    case ptExternal: case ptFar: case ptLocal: case ptMessage: case ptNear:
    case ptOverload: case ptOverride: case ptPascal: case ptRegister: case ptReintroduce:
    case ptSafeCall: case ptStdcall: case ptVirtual:
        return true;
    default:
        return false;
    }
}

bool IsTypeDirective(TptTokenKind K)
{
    // Procedural types and exported headings take the routine directives except local.
    return K != ptLocal && IsRoutineDirective(K);
}

bool IsClassMethodDirective(TptTokenKind K)
{
    // Directives accepted after a method heading in a class or interface: the routine set without
    // export, external, far, local and near.
    switch (K) {
    case ptAbstract: case ptAssembler: case ptCdecl: case ptDynamic: case ptMessage:
    case ptOverload: case ptOverride: case ptPascal: case ptRegister: case ptReintroduce:
    case ptSafeCall: case ptStdcall: case ptVirtual:
        return true;
    default:
        return false;
    }
}

bool IsObjectMethodDirective(TptTokenKind K)
{
    // Directives accepted after a method of an old-style object: the routine set without local,
    // overload, override and reintroduce.
    switch (K) {
    case ptAbstract: case ptAssembler: case ptCdecl: case ptDynamic: case ptExport:
    case ptExternal: case ptFar: case ptMessage: case ptNear: case ptPascal:
    case ptRegister: case ptSafeCall: case ptStdcall: case ptVirtual:
        return true;
    default:
        return false;
    }
}

bool IsStatementStart(TptTokenKind K)
{
    // Tokens that can begin a statement. ptSemiColon is here so an empty statement counts, and
    // ptIntegerConst so a numeric label such as "10: x := 1" starts one; StatementList stops at
    // the first token not in the set.
    switch (K) {
    case ptAddressOp: case ptAsm: case ptBegin: case ptCase: case ptDoubleAddressOp:
    case ptFor: case ptGoto: case ptIdentifier: case ptIf: case ptInherited: case ptInline:
    case ptIntegerConst: case ptPointerSymbol: case ptRaise: case ptRepeat:
    case ptRoundOpen: case ptSemiColon: case ptString: case ptTry: case ptWhile: case ptWith:
        return true;
    default:
        return false;
    }
}

bool IsRelationalOperator(TptTokenKind K)
{
    switch (K) {
    // Includes in and is; Expression takes at most one of these between two simple expressions.
    case ptEqual: case ptGreater: case ptGreaterEqual: case ptIn: case ptIs: case ptLower:
    case ptLowerEqual: case ptNotEqual:
        return true;
    default:
        return false;
    }
}

bool IsAdditiveOperator(TptTokenKind K)
{
    // Additive level of precedence: + - or xor.
    return K == ptMinus || K == ptOr || K == ptPlus || K == ptXor;
}

bool IsMultiplicativeOperator(TptTokenKind K)
{
    switch (K) {
    // Multiplicative level of precedence, tighter than the additive one: and div mod shl shr / *.
    case ptAnd: case ptDiv: case ptMod: case ptShl: case ptShr: case ptSlash: case ptStar:
        return true;
    default:
        return false;
    }
}

bool IsAccessSpecifier(TptTokenKind Ex)
{
    // readonly and writeonly are accepted beside read and write; AccessSpecifier gives them no
    // identifier.
    return Ex == ptRead || Ex == ptReadonly || Ex == ptWrite || Ex == ptWriteonly;
}

bool IsStorageSpecifier(TptTokenKind Ex)
{
    // Storage specifiers of a published property: default, nodefault and stored.
    return Ex == ptDefault || Ex == ptNodefault || Ex == ptStored;
}

bool IsDesignatorStart(TptTokenKind K)
{
    // Tokens that can start a designator; RaiseStatement uses this to tell "raise;" from "raise
    // E".
    return K == ptAddressOp || K == ptDoubleAddressOp || K == ptIdentifier ||
           K == ptPointerSymbol || K == ptRoundOpen;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and infrastructure

TlxSimplePasPar::TlxSimplePasPar(const TlxPasHash* KeyTable,
                                 const TlxDirectiveHash* DirectiveTable)
    : FLexer(std::make_unique<TlxPasLex>(KeyTable, DirectiveTable))
{
    // The lexer reports its messages and resource directives through these callbacks; the lambdas
    // capture this, and the lexer is owned through FLexer, so it never outlives the parser it
    // calls.
    FLexer->SetOnMessage([this](void* Sender, const std::string& Msg, int X, int Y) {
        DoLexerMessage(Sender, Msg, X, Y);
    });
    // A resource directive seen by the lexer reaches ResourceIncluded with the file name given in
    // it.
    FLexer->SetOnResourceDirect([this](TlxBasePasLex* Sender, const std::string& FileName) {
        HandlePtResourceDirect(Sender, FileName);
    });
}

TlxSimplePasPar::~TlxSimplePasPar() = default;

// Lexer messages are passed on with this parser as the sender, so a handler sees one source for
// all messages.
void TlxSimplePasPar::DoLexerMessage(void*, const std::string& Msg, int X, int Y)
{
    if (FOnMessage)
        FOnMessage(this, Msg, X, Y);
}

// Tags the message with the lexer's current X and Y. With no handler set the report is dropped,
// and the caller carries on either way.
void TlxSimplePasPar::Report(const std::string& Msg)
{
    if (FOnMessage) {
        TPoint P = FLexer->GetPosXY();
        FOnMessage(this, Msg, P.X, P.Y);
    }
}

std::string TlxSimplePasPar::CurrentFileName() const
{
    // Inside an included file (include depth above zero) the lexer knows the current file's name;
    // at depth zero it is the name passed to Run.
    return FLexer->IncludeDepth() > 0 ? FLexer->FileName() : FRunFileName;
}

void TlxSimplePasPar::NestingTooDeep()
{
    // The exception ends the parse, and often the program: its text says
    // where.
    const TPoint At = FLexer->GetPosXY();
    const std::string File = CurrentFileName();
    throw ESyntaxError("Nesting too deep" + (File.empty() ? std::string() : " in " + File) +
                           " at line " + std::to_string(At.Y + 1) + ": more than " +
                           std::to_string(MaxNestingDepth) +
                           " nested levels of statements, expressions or types",
                       At);
}

bool TlxSimplePasPar::NextIs(TptTokenKind Kind)
{
    // The lexer's punctuation peek answers most checks without building the look-ahead; only when
    // it gives ptUnknown is the ahead lexer started and its first token compared.
    if (const TptTokenKind Seen = FLexer->PeekPunctuation(); Seen != ptUnknown)
        return Seen == Kind;
    FLexer->InitAhead();
    return FLexer->GetAheadTokenID() == Kind;
}

// A type that starts with an identifier: a type name (followed by "." or
// ";"), or a subrange whose bounds are expressions.
void TlxSimplePasPar::TypeIdOrSubrange()
{
    // Examples: "Integer;" and "Classes.TList" go to TypeId; "Low(T)..High(T)" or "A..B" go to
    // SimpleExpression, which reads the lower bound as a designator, and the '..' then takes the
    // upper bound.
    FLexer->InitAhead();
    const TptTokenKind Next = FLexer->GetAheadTokenID();
    if (Next == ptPoint || Next == ptSemiColon) {
        TypeId();
        return;
    }
    SimpleExpression();
    if (GetTokenID() == ptDotDot) {
        NextToken();
        SimpleExpression();
    }
}

bool TlxSimplePasPar::DirectiveIsName()
{
    // A directive word followed by ':', ',' or '=' is being used as a name, as in the field
    // "private: Boolean;" or the parameter "out: Integer", so the callers treat it as an
    // identifier.
    FLexer->InitAhead();
    TptTokenKind K = FLexer->GetAheadTokenID();
    return K == ptColon || K == ptComma || K == ptEqual;
}

void TlxSimplePasPar::Expected(TptTokenKind Kind)
{
    // On a mismatch the token is reported and not consumed; the caller goes on from the same
    // token, which lets one missing token be reported without losing the rest of the construct.
    if (GetTokenID() == Kind)
        NextToken();
    else
        Report(ExpectedText(Kind, FLexer->GetToken()));
}

void TlxSimplePasPar::ExpectedEx(TptTokenKind Kind)
{
    // Compares the extended kind, so words that the lexer yields as identifiers (package, private,
    // forward and the like) can be matched. At end of input it turns into ExpectedFatal, which
    // throws.
    if (GetExID() == Kind)
        NextToken();
    else if (GetTokenID() == ptNull)
        ExpectedFatal(Kind);
    else
        Report(ExpectedText(Kind, FLexer->GetToken()));
}

void TlxSimplePasPar::ExpectedFatal(TptTokenKind Kind)
{
    // At end of input the message says "end of file" instead of the empty token text; the thrown
    // error carries the lexer's current position.
    if (GetTokenID() == Kind) {
        NextToken();
        return;
    }
    std::string Found = GetTokenID() == ptNull ? std::string("end of file") : FLexer->GetToken();
    throw ESyntaxError(ExpectedText(Kind, Found), FLexer->GetPosXY());
}

// Hooks for compiler directives: in this class each one does nothing, and HandlePtIncludeDirect
// returns nullptr.
void TlxSimplePasPar::HandlePtCompDirect(TlxBasePasLex*) {}
void TlxSimplePasPar::HandlePtDefineDirect(TlxBasePasLex*, const std::string&) {}
void TlxSimplePasPar::HandlePtElseDirect(TlxBasePasLex*) {}
void TlxSimplePasPar::HandlePtEndIfDirect(TlxBasePasLex*) {}
void TlxSimplePasPar::HandlePtIfDefDirect(TlxBasePasLex*) {}
void TlxSimplePasPar::HandlePtIfNDefDirect(TlxBasePasLex*) {}
void TlxSimplePasPar::HandlePtIfOptDirect(TlxBasePasLex*, TbdBooleanDirectives, bool) {}

const char* TlxSimplePasPar::HandlePtIncludeDirect(TlxBasePasLex*, const std::string&)
{
    return nullptr;
}

void TlxSimplePasPar::HandlePtResourceDirect(TlxBasePasLex*, const std::string& FileName)
{
    // A resource directive is handed on to ResourceIncluded, which does nothing in this class.
    ResourceIncluded(FileName);
}

void TlxSimplePasPar::HandlePtUndefDirect(TlxBasePasLex*, const std::string&) {}

void TlxSimplePasPar::ResourceIncluded(const std::string&) {}

void TlxSimplePasPar::NextToken()
{
    // After each step the junk is skipped, so every rule can rely on the current token being
    // significant.
    FLexer->Next();
    SkipJunk();
}

// Each hook consumes a run of its own kind of token; the loop here goes on
// until a significant token is current. (Iterative, so that a long run of
// comments and line breaks costs no stack.) The junk loops ask the lexer for
// the token kind directly: they run for every line of every file.
void TlxSimplePasPar::SkipJunk()
{
    for (;;) {
        switch (FLexer->TokenID()) {
        case ptAnsiComment: SkipAnsiComment(); break;
        case ptAnsiDirective:
        case ptBorDirective: SkipDirective(); break;
        case ptBorComment: SkipBorComment(); break;
        case ptCRLF: SkipCRLF(); break;
        case ptCRLFCo: SkipCRLFco(); break;
        case ptSlashesComment: SkipSlashesComment(); break;
        case ptSpace: SkipSpace(); break;
        default:
            // Kinds that IsTokenIDJunk marks as junk but that have no hook of their own are
            // stepped over one token at a time.
            if (!IsTokenIDJunk(FLexer->TokenID()))
                return;
            FLexer->Next();
        }
    }
}

void TlxSimplePasPar::TerminateStream()
{
    // Run calls this before SetOrigin hands the stream's memory to the lexer; with no stream bound
    // it does nothing.
    if (FStream)
        FStream->SetTerminator();
}

void TlxSimplePasPar::SEMICOLON()
{
    // A ';' may be left out before a token that closes the enclosing construct: in "begin x := 1
    // end" the statement is followed by end, so nothing is reported. Everywhere else a ';' is
    // required and consumed.
    switch (GetTokenID()) {
    case ptElse: case ptEnd: case ptExcept: case ptFinalization: case ptFinally:
    case ptRoundClose: case ptUntil:
        return;
    default:
        Expected(ptSemiColon);
    }
}

// Extended kind: the lexer's kind for directive words that otherwise lex as identifiers.
TptTokenKind TlxSimplePasPar::GetExID() { return FLexer->ExID(); }
TptTokenKind TlxSimplePasPar::GetGenID() { return FLexer->GetGenID(); }

void TlxSimplePasPar::SkipDirective()
{
    // Compiler directives go to the lexer's directive scanner instead of being stepped over like
    // comments.
    FLexer->ScannDirectives();
}

void TlxSimplePasPar::SkipAnsiComment()
{
    // Each skipper is called with its own kind current, so the do-while steps at least once and
    // then eats the whole run of that kind.
    do
        FLexer->Next();
    while (FLexer->TokenID() == ptAnsiComment);
}

void TlxSimplePasPar::SkipBorComment()
{
    do
        FLexer->Next();
    while (FLexer->TokenID() == ptBorComment);
}

void TlxSimplePasPar::SkipSlashesComment()
{
    // One step is enough here: a comment of this kind yields a single token.
    FLexer->Next();
}

void TlxSimplePasPar::SkipSpace()
{
    do
        FLexer->Next();
    while (FLexer->TokenID() == ptSpace);
}

void TlxSimplePasPar::SkipCRLFco()
{
    do
        FLexer->Next();
    while (FLexer->TokenID() == ptCRLFCo);
}

void TlxSimplePasPar::SkipCRLF()
{
    do
        FLexer->Next();
    while (FLexer->TokenID() == ptCRLF);
}

void TlxSimplePasPar::SynError(TlxParseError Error)
{
    // The message is the error's name, " found " and the current token's text. Nothing is
    // consumed, so a caller in a loop must move on itself, as Statement does after a stray number.
    Report(ParserErrorName(Error) + " found " + FLexer->GetToken());
}

void TlxSimplePasPar::Run(const std::string& FileName, TlxLexStream* Stream)
{
    // Drops any stream owned from an earlier run before binding the new one.
    FOwnedStream.reset();
    FRunFileName = FileName;
    // A caller-given stream is used as it is and stays the caller's; otherwise the file is loaded
    // into a stream this parser owns for the length of the run.
    FUseDefaultStream = Stream == nullptr;
    if (Stream) {
        FStream = Stream;
    } else {
        FOwnedStream = std::make_unique<TlxLexStream>();
        FOwnedStream->LoadFromFile(FileName);
        FStream = FOwnedStream.get();
    }
    // Clears the stream pointers when Run returns or throws (ESyntaxError from a fatal rule), so
    // no pointer to a caller's stream is kept after the call and the owned stream is freed.
    struct TRelease {
        TlxSimplePasPar& P;
        ~TRelease()
        {
            P.FStream = nullptr;
            P.FOwnedStream.reset();
        }
    } Release{*this};
    TerminateStream();
    // Per-run state is reset here because a run that threw may have left the nesting depth,
    // look-ahead count or argument-list flag in the middle of a parse.
    FDepth = 0;
    FAheadTokens = 0;
    FArgumentList = false;
    // The lexer reads straight from the stream's memory, so the stream must stay bound until
    // ParseFile returns; TRelease unbinds it only after that.
    FLexer->SetOrigin(FStream->Memory(), int(FStream->Size()));
    ParseFile();
}

bool TlxSimplePasPar::AtHintDirective()
{
    // True at deprecated, platform or library unless the word is a name (followed by ':', ',' or
    // '='), as in the field "platform: Integer".
    return (GetExID() == ptDeprecated || GetExID() == ptPlatform ||
            GetTokenID() == ptLibrary) &&
           !DirectiveIsName();
}

void TlxSimplePasPar::HintDirectives()
{
    // Consumes a whole run of hint words, as in "deprecated platform", without checking whether
    // they are names.
    while (GetExID() == ptDeprecated || GetExID() == ptPlatform || GetTokenID() == ptLibrary)
        NextToken();
}

// ---------------------------------------------------------------------------
// Files and sections

void TlxSimplePasPar::ParseFile()
{
    // The first token may follow comments or directives, and NextToken has not run yet, so the
    // junk is skipped here first.
    SkipJunk();
    switch (GetGenID()) {
    case ptLibrary: LibraryFile(); break;
    case ptPackage: PackageFile(); break;
    case ptProgram: ProgramFile(); break;
    case ptUnit: UnitFile(); break;
    // Any other first word means a fragment made to be included, read by the tolerant IncludeFile
    // loop.
    default: IncludeFile();
    }
}

void TlxSimplePasPar::LibraryFile()
{
    Expected(ptLibrary);
    Expected(ptIdentifier);
    // After the header comes the block; the closing '.' follows the main block's end.
    SEMICOLON();
    ProgramBlock();
    Expected(ptPoint);
}

void TlxSimplePasPar::PackageFile()
{
    // package is matched by its extended kind; its requires and contains clauses are both
    // optional, and the package ends with "end.".
    ExpectedEx(ptPackage);
    Expected(ptIdentifier);
    SEMICOLON();
    if (GetExID() == ptRequires)
        RequiresClause();
    if (GetExID() == ptContains)
        ContainsClause();
    Expected(ptEnd);
    Expected(ptPoint);
}

void TlxSimplePasPar::ProgramFile()
{
    Expected(ptProgram);
    Expected(ptIdentifier);
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        IdentifierList();
        Expected(ptRoundClose);
    }
    SEMICOLON();
    ProgramBlock();
    Expected(ptPoint);
}

void TlxSimplePasPar::UnitFile()
{
    Expected(ptUnit);
    Expected(ptIdentifier);
    // Hint directives may follow the unit name, as in "unit Old deprecated;".
    HintDirectives();
    SEMICOLON();
    // The three parts must come in this order; InitializationSection also consumes the unit's
    // final end.
    InterfaceSection();
    ImplementationSection();
    InitializationSection();
    Expected(ptPoint);
}

void TlxSimplePasPar::IncludeFile()
{
    // Reads declarations until end of input; any token no rule wants is stepped over one at a
    // time, so arbitrary fragments never stop the loop early.
    while (GetTokenID() != ptNull) {
        switch (GetTokenID()) {
        case ptClass: case ptConstructor: case ptDestructor: case ptFunction:
        case ptProcedure:
            ProcedureDeclarationSection();
            break;
        case ptConst: case ptResourcestring:
            ConstSection();
            break;
        case ptExports:
            ExportsClause();
            break;
        case ptIdentifier: {
            FLexer->InitAhead();
            TptTokenKind Next = FLexer->GetAheadTokenID();
            // A name followed by ':' or '=' is read as a constant or typed-constant declaration,
            // the continuation of a section opened in the including file; any other name is
            // stepped over.
            if (Next == ptColon || Next == ptEqual) {
                ConstantDeclaration();
                // SEMICOLON is called only when the ';' is there, so a declaration that ends the
                // fragment without one is not reported.
                if (GetTokenID() == ptSemiColon)
                    SEMICOLON();
            } else {
                NextToken();
            }
            break;
        }
        case ptLabel:
            LabelDeclarationSection();
            break;
        case ptThreadvar: case ptVar:
            VarSection();
            break;
        case ptType:
            TypeSection();
            break;
        default:
            NextToken();
        }
    }
}

void TlxSimplePasPar::ProgramBlock()
{
    // A main uses clause allows "Unit in 'path'", unlike the unit's own uses clause.
    if (GetTokenID() == ptUses)
        MainUsesClause();
    Block();
}

void TlxSimplePasPar::MainUsesClause()
{
    Expected(ptUses);
    MainUsedUnitStatement();
    while (GetTokenID() == ptComma) {
        NextToken();
        MainUsedUnitStatement();
    }
    SEMICOLON();
}

void TlxSimplePasPar::MainUsedUnitStatement()
{
    MainUsedUnitName();
    // The in part gives the unit's source file as a constant expression, such as a string literal.
    if (GetTokenID() == ptIn) {
        NextToken();
        MainUsedUnitExpression();
    }
}

void TlxSimplePasPar::MainUsedUnitName() { Expected(ptIdentifier); }
void TlxSimplePasPar::MainUsedUnitExpression() { ConstantExpression(); }

void TlxSimplePasPar::UsesClause()
{
    Expected(ptUses);
    UsedUnitsList();
    SEMICOLON();
}

void TlxSimplePasPar::UsedUnitsList()
{
    UsedUnitName();
    while (GetTokenID() == ptComma) {
        NextToken();
        UsedUnitName();
    }
}

void TlxSimplePasPar::UsedUnitName() { Expected(ptIdentifier); }

void TlxSimplePasPar::InterfaceSection()
{
    Expected(ptInterface);
    if (GetTokenID() == ptUses)
        UsesClause();
    // The loop ends at the first word that cannot start an interface declaration, normally
    // implementation.
    while (IsInterfaceDeclarationStart(GetTokenID()))
        InterfaceDeclaration();
}

void TlxSimplePasPar::InterfaceDeclaration()
{
    switch (GetTokenID()) {
    case ptConst: case ptResourcestring: ConstSection(); break;
    case ptFunction: case ptProcedure: ExportedHeading(); break;
    case ptThreadvar: case ptVar: VarSection(); break;
    case ptType: TypeSection(); break;
    default: SynError(InvalidInterfaceDeclaration);
    }
}

void TlxSimplePasPar::ImplementationSection()
{
    Expected(ptImplementation);
    if (GetTokenID() == ptUses)
        UsesClause();
    // The same loop as in Block but without exports, and with no statement part after it.
    while (IsImplementationDeclarationStart(GetTokenID()))
        DeclarationSection();
}

void TlxSimplePasPar::InitializationSection()
{
    // Four endings are accepted: a begin...end block (CompoundStatement consumes the end), a bare
    // end, finalization...end, and initialization...end with an optional finalization part.
    // Anything else is reported and nothing is consumed, so UnitFile then looks for the '.'.
    switch (GetTokenID()) {
    case ptBegin:
        CompoundStatement();
        break;
    case ptEnd:
        NextToken();
        break;
    case ptFinalization:
        NextToken();
        StatementList();
        Expected(ptEnd);
        break;
    case ptInitialization:
        NextToken();
        StatementList();
        if (GetTokenID() == ptFinalization) {
            NextToken();
            StatementList();
        }
        Expected(ptEnd);
        break;
    default:
        SynError(InvalidInitializationSection);
    }
}

void TlxSimplePasPar::Block()
{
    // The guard counts each block as one level of nesting, so routines nested in routines add up
    // toward the limit.
    TNestGuard Guard(*this);
    // All declaration sections come first, in any order and any number, before the statement part.
    while (IsDeclarationStart(GetTokenID()))
        DeclarationSection();
    if (GetTokenID() == ptAsm)
        AsmStatement();
    else if (GetTokenID() == ptEnd && NextIs(ptPoint))
        NextToken(); // a library that ends with "end." and no main block
    else
        CompoundStatement();
}

void TlxSimplePasPar::DeclarationSection()
{
    switch (GetTokenID()) {
    case ptClass: case ptConstructor: case ptDestructor: case ptFunction: case ptProcedure:
        ProcedureDeclarationSection();
        break;
    case ptConst: case ptResourcestring: ConstSection(); break;
    case ptExports: ExportsClause(); break;
    case ptLabel: LabelDeclarationSection(); break;
    case ptThreadvar: case ptVar: VarSection(); break;
    case ptType: TypeSection(); break;
    default: SynError(InvalidDeclarationSection);
    }
}

void TlxSimplePasPar::RequiresClause()
{
    // requires and contains are matched by their extended kinds, since they are not reserved
    // words.
    ExpectedEx(ptRequires);
    RequiresIdentifier();
    while (GetTokenID() == ptComma) {
        NextToken();
        RequiresIdentifier();
    }
    SEMICOLON();
}

void TlxSimplePasPar::RequiresIdentifier() { Expected(ptIdentifier); }

void TlxSimplePasPar::ContainsClause()
{
    // Each entry may give its file, as in "Unit1 in 'Unit1.pas'".
    ExpectedEx(ptContains);
    ContainsStatement();
    while (GetTokenID() == ptComma) {
        NextToken();
        ContainsStatement();
    }
    SEMICOLON();
}

void TlxSimplePasPar::ContainsStatement()
{
    ContainsIdentifier();
    if (GetTokenID() == ptIn) {
        NextToken();
        ContainsExpression();
    }
}

void TlxSimplePasPar::ContainsIdentifier() { Expected(ptIdentifier); }
void TlxSimplePasPar::ContainsExpression() { ConstantExpression(); }

void TlxSimplePasPar::ExportsClause()
{
    Expected(ptExports);
    ExportsElement();
    while (GetTokenID() == ptComma) {
        NextToken();
        ExportsElement();
    }
    SEMICOLON();
}

void TlxSimplePasPar::ExportsElement()
{
    // Example: "Foo index 3 name 'Bar' resident"; index, name and resident are each optional but
    // are taken only in that order.
    Expected(ptIdentifier);
    if (GetExID() == ptIndex) {
        NextToken();
        Expected(ptIntegerConst);
    }
    if (GetExID() == ptName) {
        NextToken();
        CharString();
    }
    if (GetExID() == ptResident)
        NextToken();
}

void TlxSimplePasPar::LabelDeclarationSection()
{
    // Labels may be names or integers, as LabelId accepts both.
    Expected(ptLabel);
    LabelId();
    while (GetTokenID() == ptComma) {
        NextToken();
        LabelId();
    }
    SEMICOLON();
}

void TlxSimplePasPar::UnitId() { Expected(ptIdentifier); }

// ---------------------------------------------------------------------------
// Constants and variables

void TlxSimplePasPar::ConstSection()
{
    // Each declaration is followed by SEMICOLON; the loop ends at the first token that is not a
    // name, normally the next section's keyword.
    switch (GetTokenID()) {
    case ptConst:
        NextToken();
        while (GetTokenID() == ptIdentifier) {
            ConstantDeclaration();
            SEMICOLON();
        }
        break;
    case ptResourcestring:
        NextToken();
        while (GetTokenID() == ptIdentifier) {
            ResourceDeclaration();
            SEMICOLON();
        }
        break;
    default:
        SynError(InvalidConstSection);
    }
}

void TlxSimplePasPar::ConstantDeclaration()
{
    // "Max = 10" goes to ConstantEqual and "Max: Integer = 10" to ConstantColon; any other token
    // after the name is reported and the declaration is left there without its hint directives.
    ConstantName();
    switch (GetTokenID()) {
    case ptColon: ConstantColon(); break;
    case ptEqual: ConstantEqual(); break;
    default: SynError(InvalidConstantDeclaration); return;
    }
    HintDirectives();
}

void TlxSimplePasPar::ConstantColon()
{
    // A typed constant: the type, '=', then a value that may be a parenthesised array or record
    // constant.
    Expected(ptColon);
    TypeKind();
    Expected(ptEqual);
    ConstantValueTyped();
}

void TlxSimplePasPar::ConstantEqual()
{
    Expected(ptEqual);
    ConstantValue();
}

void TlxSimplePasPar::ConstantName() { Expected(ptIdentifier); }
void TlxSimplePasPar::ConstantValue() { ConstantExpression(); }
void TlxSimplePasPar::ConstantValueTyped() { TypedConstant(); }

void TlxSimplePasPar::ResourceDeclaration()
{
    // A resourcestring value is a string expression made of literals, control characters and names
    // joined by '+'.
    Expected(ptIdentifier);
    Expected(ptEqual);
    CharString();
}

void TlxSimplePasPar::VarSection()
{
    // A wrong section word is reported but the declarations that follow are still read.
    if (GetTokenID() == ptVar || GetTokenID() == ptThreadvar)
        NextToken();
    else
        SynError(InvalidVarSection);
    while (GetTokenID() == ptIdentifier) {
        VarDeclaration();
        SEMICOLON();
    }
}

void TlxSimplePasPar::VarDeclaration()
{
    // Example: "A, B: Integer absolute X" or "P: Pointer = nil"; absolute is found by its general
    // kind, then hint directives may close the declaration.
    VarNameList();
    Expected(ptColon);
    TypeKind();
    switch (GetGenID()) {
    case ptAbsolute: VarAbsolute(); break;
    case ptEqual: VarEqual(); break;
    default: break;
    }
    HintDirectives();
}

void TlxSimplePasPar::VarAbsolute()
{
    ExpectedEx(ptAbsolute);
    ConstantValue();
}

void TlxSimplePasPar::VarEqual()
{
    Expected(ptEqual);
    ConstantValueTyped();
}

void TlxSimplePasPar::VarNameList()
{
    VarName();
    while (GetTokenID() == ptComma) {
        NextToken();
        VarName();
    }
}

void TlxSimplePasPar::VarName() { Expected(ptIdentifier); }

// Decides how the parenthesised typed constant at the current '(' is to be
// read, moving only the look-ahead lexer. A nested '(' is stepped over as a
// unit. The scan ends at the first token that decides: an arithmetic
// operator (an expression), ':' (a record constant), ',' or ';' (a list),
// the closing ')' (an expression when an operator follows it, else a list),
// or a statement keyword or the end of text. Stopping at the list's own
// commas and at its closing parenthesis keeps the decision local, so large
// nested constant tables are read in linear time.
TlxSimplePasPar::TParenConstKind TlxSimplePasPar::ClassifyParenConstant()
{
    FLexer->InitAhead();
    // Depth counts the '(' opened inside the one being classified; only tokens at depth zero
    // decide.
    int Depth = 0;
    for (;;) {
        TptTokenKind K = FLexer->GetAheadTokenID();
        switch (K) {
        case ptNull:
            // End of text before a decision: TypedConstant then reads nothing.
            return pcNothing;
        case ptBegin: case ptCase: case ptElse: case ptEnd: case ptIf: case ptWhile:
        case ptWith:
            return pcArray;
        case ptRoundOpen:
            ++Depth;
            break;
        case ptRoundClose:
            if (Depth == 0) {
                // At the closing ')' one more token decides: "(5)" followed by ';' is a list of
                // one, while "(5) * 2" is an expression.
                FLexer->AheadNext();
                ++FAheadTokens;
                TptTokenKind After = FLexer->GetAheadTokenID();
                if (IsAdditiveOperator(After) || IsMultiplicativeOperator(After))
                    return pcExpression;
                return pcArray;
            }
            --Depth;
            break;
        default:
            // Examples: "(1, 2)" stops at ',' (array), "(X: 1; Y: 2)" at ':' (record), "(1 + 2)"
            // at '+' (expression).
            if (Depth == 0) {
                switch (K) {
                case ptAnd: case ptMinus: case ptOr: case ptPlus: case ptShl: case ptShr:
                case ptSlash: case ptStar: case ptXor: case ptDiv: case ptMod:
                    return pcExpression;
                case ptColon:
                    return pcRecord;
                case ptSemiColon: case ptComma:
                    return pcArray;
                default:
                    break;
                }
            }
        }
        FLexer->AheadNext();
        // Every step of the look-ahead is counted in FAheadTokens, which Run resets.
        ++FAheadTokens;
    }
}

void TlxSimplePasPar::TypedConstant()
{
    // Guarded because nested array and record constants recurse through here, one level each.
    TNestGuard Guard(*this);
    switch (GetTokenID()) {
    case ptRoundOpen:
        switch (ClassifyParenConstant()) {
        case pcExpression: ConstantExpression(); break;
        case pcRecord: RecordConstant(); break;
        case pcArray: ArrayConstant(); break;
        case pcNothing: break;
        }
        break;
    case ptSquareOpen:
        NextToken();
        // An empty set "[]" is accepted; otherwise elements are separated by ','.
        if (GetTokenID() != ptSquareClose) {
            TypedSetElement();
            while (GetTokenID() == ptComma) {
                NextToken();
                TypedSetElement();
            }
        }
        Expected(ptSquareClose);
        break;
    default:
        ConstantExpression();
    }
}

// One element of a set in a typed constant: a constant expression, or a
// range of two.
void TlxSimplePasPar::TypedSetElement()
{
    // An element that starts at '..' is read as just its upper bound; otherwise the lower bound is
    // read and an optional '..' adds the upper one, as in [1, 3..5].
    if (GetTokenID() != ptDotDot)
        ConstantExpression();
    if (GetTokenID() == ptDotDot) {
        NextToken();
        ConstantExpression();
    }
}

void TlxSimplePasPar::ArrayConstant()
{
    // Each element is itself a typed constant, so nested tables such as ((1, 2), (3, 4)) recurse
    // through TypedConstant.
    Expected(ptRoundOpen);
    TypedConstant();
    while (GetTokenID() == ptComma) {
        NextToken();
        TypedConstant();
    }
    Expected(ptRoundClose);
}

void TlxSimplePasPar::RecordConstant()
{
    Expected(ptRoundOpen);
    RecordFieldConstant();
    while (GetTokenID() == ptSemiColon) {
        NextToken();
        // A ';' before the closing ')' is allowed: "(X: 1; Y: 2;)" reads two fields.
        if (GetTokenID() != ptRoundClose)
            RecordFieldConstant();
    }
    Expected(ptRoundClose);
}

void TlxSimplePasPar::RecordFieldConstant()
{
    Expected(ptIdentifier);
    Expected(ptColon);
    TypedConstant();
}

// ---------------------------------------------------------------------------
// Types

void TlxSimplePasPar::TypeSection()
{
    Expected(ptType);
    // Declarations run while a name is current; the next section keyword ends the section.
    while (GetTokenID() == ptIdentifier) {
        TypeDeclaration();
        // An '=' still current after the type is read as a typed constant before the ';'.
        if (GetTokenID() == ptEqual)
            TypedConstant();
        SEMICOLON();
    }
}

void TlxSimplePasPar::TypeDeclaration()
{
    TypeName();
    Expected(ptEqual);
    // "TFoo = type Integer": the extra type word is consumed before the type itself.
    if (GetTokenID() == ptType)
        ExpliciteType();
    switch (GetTokenID()) {
    case ptClass: {
        FLexer->InitAhead();
        // "class of" is a class reference, "class;" a forward declaration, and anything else a
        // full class body.
        TptTokenKind Next = FLexer->GetAheadTokenID();
        if (Next == ptOf)
            ClassReferenceType();
        else if (Next == ptSemiColon)
            ClassForward();
        else
            ClassType();
        break;
    }
    case ptDispinterface:
        // A forward declaration is recognised by a ';' right after the keyword.
        if (NextIs(ptSemiColon))
            DispInterfaceForward();
        else
            InterfaceType();
        break;
    case ptInterface:
        if (NextIs(ptSemiColon))
            InterfaceForward();
        else
            InterfaceType();
        break;
    case ptObject:
        if (NextIs(ptSemiColon))
            ObjectForward();
        else
            ObjectType();
        break;
    default:
        TypeKind();
    }
    // Hint directives may follow any type, as in "TOld = class end deprecated;".
    HintDirectives();
}

void TlxSimplePasPar::TypeName() { Expected(ptIdentifier); }
void TlxSimplePasPar::ExpliciteType() { Expected(ptType); }
void TlxSimplePasPar::ClassForward() { Expected(ptClass); }
void TlxSimplePasPar::DispInterfaceForward() { Expected(ptDispinterface); }
void TlxSimplePasPar::InterfaceForward() { Expected(ptInterface); }
void TlxSimplePasPar::ObjectForward() { Expected(ptObject); }

void TlxSimplePasPar::TypeKind()
{
    // Guarded, since types nest (arrays of records of arrays...). Class, object and interface
    // types are dispatched only by TypeDeclaration; here they reach the report.
    TNestGuard Guard(*this);
    switch (GetTokenID()) {
    case ptArray: case ptFile: case ptPacked: case ptRecord: case ptSet:
        StructuredType();
        break;
    case ptAsciiChar: case ptFloat: case ptIntegerConst: case ptStringConst: case ptMinus:
    case ptNil: case ptPlus: case ptRoundOpen: case ptSquareOpen:
        SimpleType();
        break;
    case ptFunction: case ptProcedure:
        ProceduralType();
        break;
    case ptIdentifier:
        TypeIdOrSubrange();
        break;
    case ptPointerSymbol:
        PointerType();
        break;
    case ptString:
        StringType();
        break;
    default:
        SynError(InvalidTypeKind);
    }
}

void TlxSimplePasPar::StructuredType()
{
    // packed is a prefix and is consumed before the structured type itself.
    if (GetTokenID() == ptPacked)
        NextToken();
    switch (GetTokenID()) {
    case ptArray: ArrayType(); break;
    case ptFile: FileType(); break;
    case ptRecord: RecordType(); break;
    case ptSet: SetType(); break;
    default: SynError(InvalidStructuredType);
    }
}

void TlxSimplePasPar::ArrayType()
{
    Expected(ptArray);
    // Examples: "array[0..9, Boolean] of Byte" with one OrdinalType per dimension, or "array of T"
    // with no index part.
    if (GetTokenID() == ptSquareOpen) {
        NextToken();
        OrdinalType();
        while (GetTokenID() == ptComma) {
            NextToken();
            OrdinalType();
        }
        Expected(ptSquareClose);
    }
    Expected(ptOf);
    TypeKind();
}

void TlxSimplePasPar::RecordType()
{
    Expected(ptRecord);
    FieldList();
    Expected(ptEnd);
}

void TlxSimplePasPar::FieldList()
{
    // Guarded because a variant part holds field lists of its own, which may hold variant parts in
    // turn.
    TNestGuard Guard(*this);
    while (GetTokenID() == ptIdentifier) {
        FieldDeclaration();
        SEMICOLON();
    }
    // Fixed fields come first, then at most one variant part, which must end the record; a
    // trailing ';' is allowed.
    if (GetTokenID() == ptCase)
        VariantSection();
    SEMICOLON();
}

void TlxSimplePasPar::FieldDeclaration()
{
    IdentifierList();
    Expected(ptColon);
    TypeKind();
    HintDirectives();
}

void TlxSimplePasPar::VariantSection()
{
    // Example: "case Kind: Integer of 0: (A: Byte); 1: (B: Word)". A ';' after the last variant is
    // allowed before else, end or ')'.
    Expected(ptCase);
    TagField();
    Expected(ptOf);
    RecordVariant();
    while (GetTokenID() == ptSemiColon) {
        NextToken();
        TptTokenKind K = GetTokenID();
        // ')' closes the enclosing variant when this section is nested in one.
        if (K != ptElse && K != ptEnd && K != ptRoundClose)
            RecordVariant();
    }
}

void TlxSimplePasPar::TagField()
{
    // In "case Integer of" the type name is read here as the tag's name; with no ':' after it the
    // tag is done, so a tag without a name needs no separate path.
    TagFieldName();
    if (GetTokenID() == ptColon) {
        NextToken();
        TagFieldTypeName();
    }
}

void TlxSimplePasPar::TagFieldName() { Expected(ptIdentifier); }
void TlxSimplePasPar::TagFieldTypeName() { QualifiedIdentifier(); }

void TlxSimplePasPar::RecordVariant()
{
    // Several selector values may share one variant, as in "0, 1: (...)".
    ConstantExpression();
    while (GetTokenID() == ptComma) {
        NextToken();
        ConstantExpression();
    }
    Expected(ptColon);
    Expected(ptRoundOpen);
    // A variant may hold fields, a nested variant part, or both.
    if (GetTokenID() == ptIdentifier || GetTokenID() == ptCase)
        FieldList();
    Expected(ptRoundClose);
}

void TlxSimplePasPar::SetType()
{
    Expected(ptSet);
    Expected(ptOf);
    // The base type may be a subrange or an enumeration, as OrdinalType reads them.
    OrdinalType();
}

void TlxSimplePasPar::FileType()
{
    Expected(ptFile);
    // A bare "file" is an untyped file; "file of T" names its element type.
    if (GetTokenID() == ptOf) {
        NextToken();
        TypeId();
    }
}

void TlxSimplePasPar::SimpleType()
{
    // A leading sign belongs to a numeric bound, as in "-1..1".
    if (GetTokenID() == ptPlus || GetTokenID() == ptMinus)
        NextToken();
    switch (GetTokenID()) {
    case ptAsciiChar: case ptIntegerConst:
        OrdinalType();
        break;
    case ptFloat:
        RealType();
        break;
    case ptIdentifier:
        TypeIdOrSubrange();
        break;
    case ptRoundOpen:
        EnumeratedType();
        break;
    case ptSquareOpen:
        SubrangeType();
        break;
    default:
        // Anything else is read as a variable reference.
        VariableReference();
    }
}

void TlxSimplePasPar::OrdinalType()
{
    switch (GetTokenID()) {
    case ptIdentifier: {
        FLexer->InitAhead();
        // A name followed by '.' is read as an expression (a qualified constant, for instance),
        // one followed by '(' as a constant call such as Low(T), and any other name as a type
        // name.
        TptTokenKind Next = FLexer->GetAheadTokenID();
        if (Next == ptPoint)
            Expression();
        else if (Next == ptRoundOpen)
            ConstantExpression();
        else
            TypeId();
        break;
    }
    case ptRoundOpen:
        EnumeratedType();
        break;
    case ptSquareOpen:
        // Here the '[' itself is consumed, and the subrange is read inside the brackets.
        NextToken();
        SubrangeType();
        Expected(ptSquareClose);
        break;
    default:
        Expression();
    }
    // The upper bound is read without relations, so that in a typed
    // constant (const S: set of 'a'..'z' = [...]) the '=' is left alone.
    if (GetTokenID() == ptDotDot) {
        // For "Low(T)..High(T)" the lower bound stops at '..' since that is not an operator, and
        // the upper bound is read here.
        NextToken();
        SimpleExpression();
    }
}

void TlxSimplePasPar::SubrangeType()
{
    ConstantExpression();
    if (GetTokenID() == ptDotDot) {
        NextToken();
        ConstantExpression();
    }
}

void TlxSimplePasPar::EnumeratedType()
{
    // Trace of "(a = 1, b, c = 5)": IdentifierList reads a; '=' takes 1; ',' then IdentifierList
    // reads b and c; '=' takes 5; ')' ends the loop.
    Expected(ptRoundOpen);
    IdentifierList();
    // Members may be given explicit values: (a = 1, b, c = 5).
    while (GetTokenID() == ptEqual) {
        NextToken();
        ConstantExpression();
        if (GetTokenID() != ptComma)
            break;
        NextToken();
        IdentifierList();
    }
    Expected(ptRoundClose);
}

void TlxSimplePasPar::RealType()
{
    // A signed real bound, or a name read as a variable reference.
    if (GetTokenID() == ptPlus || GetTokenID() == ptMinus)
        NextToken();
    if (GetTokenID() == ptFloat)
        NextToken();
    else
        VariableReference();
}

void TlxSimplePasPar::TypeId()
{
    // A unit prefix, as in "System.Integer", is consumed before the type name itself.
    if (NextIs(ptPoint)) {
        UnitId();
        Expected(ptPoint);
    }
    // Predefined type names are found by their general kind; any other name is consumed as a plain
    // identifier.
    switch (GetGenID()) {
    case ptAnsiString: case ptShortString: case ptWideString:
        StringIdentifier();
        break;
    case ptBoolean: case ptByte: case ptChar: case ptDWORD: case ptInt64: case ptInteger:
    case ptLongint: case ptLongword: case ptPChar: case ptShortint: case ptSmallint:
    case ptWideChar: case ptWord:
        OrdinalIdentifier();
        break;
    case ptComp: case ptCurrency: case ptDouble: case ptExtended: case ptReal: case ptReal48:
    case ptSingle:
        RealIdentifier();
        break;
    case ptOleVariant: case ptVariant:
        VariantIdentifier();
        break;
    case ptString:
        StringType();
        break;
    default:
        Expected(ptIdentifier);
    }
}

void TlxSimplePasPar::OrdinalIdentifier()
{
    // Each of these identifier rules checks the extended kind and consumes one token; a mismatch
    // is reported and nothing is consumed.
    switch (GetExID()) {
    case ptBoolean: case ptByte: case ptByteBool: case ptCardinal: case ptChar: case ptDWORD:
    case ptInt64: case ptInteger: case ptLongBool: case ptLongint: case ptLongword:
    case ptPChar: case ptShortint: case ptSmallint: case ptWideChar: case ptWord:
    case ptWordBool:
        NextToken();
        break;
    default:
        SynError(InvalidOrdinalIdentifier);
    }
}

void TlxSimplePasPar::RealIdentifier()
{
    switch (GetExID()) {
    case ptComp: case ptCurrency: case ptDouble: case ptExtended: case ptReal: case ptReal48:
    case ptSingle:
        NextToken();
        break;
    default:
        SynError(InvalidRealIdentifier);
    }
}

void TlxSimplePasPar::StringIdentifier()
{
    switch (GetExID()) {
    case ptAnsiString: case ptShortString: case ptWideString:
        NextToken();
        break;
    default:
        SynError(InvalidStringIdentifier);
    }
}

void TlxSimplePasPar::VariantIdentifier()
{
    if (GetExID() == ptOleVariant || GetExID() == ptVariant)
        NextToken();
    else
        SynError(InvalidVariantIdentifier);
}

void TlxSimplePasPar::StringType()
{
    if (GetTokenID() == ptString) {
        NextToken();
        // "string[20]": a length in brackets, read as a constant expression.
        if (GetTokenID() == ptSquareOpen) {
            NextToken();
            ConstantExpression();
            Expected(ptSquareClose);
        }
    } else {
        VariableReference();
    }
}

void TlxSimplePasPar::PointerType()
{
    // "^TNode": the target is a type name, possibly unit-qualified.
    Expected(ptPointerSymbol);
    TypeId();
}

void TlxSimplePasPar::ClassReferenceType()
{
    // "class of TBase": the class reference type.
    Expected(ptClass);
    Expected(ptOf);
    TypeId();
}

void TlxSimplePasPar::ProceduralType()
{
    // Parameters are optional in both forms; a function type then needs ':' and its return type.
    if (GetTokenID() == ptFunction) {
        NextToken();
        if (GetTokenID() == ptRoundOpen) {
            NextToken();
            FormalParameterList();
            Expected(ptRoundClose);
        }
        Expected(ptColon);
        ReturnType();
    } else if (GetTokenID() == ptProcedure) {
        NextToken();
        if (GetTokenID() == ptRoundOpen) {
            NextToken();
            FormalParameterList();
            Expected(ptRoundClose);
        }
    } else {
        SynError(InvalidProceduralType);
    }
    // "of object" marks a method pointer.
    if (GetTokenID() == ptOf) {
        NextToken();
        Expected(ptObject);
    }
    // Directives after the type, with or without ';' between them. In "TProc = procedure of
    // object; stdcall;" the ';' is consumed and stdcall read; the ';' after it sees the next type
    // name, not a directive, so the loop stops and leaves that ';' to the caller.
    for (;;) {
        if (GetTokenID() == ptSemiColon) {
            // The word after the ';' is a directive of this type only when it
            // is not itself the name of the next field or variable.
            FLexer->InitAhead();
            if (!IsTypeDirective(FLexer->GetAheadExID()))
                break;
            // The ahead lexer moves past the directive word; in "OnX: procedure; Cdecl: Integer;"
            // the ':' after Cdecl shows a field name, and the ';' stays unconsumed.
            FLexer->AheadNext();
            TptTokenKind After = FLexer->GetAheadTokenID();
            if (After == ptColon || After == ptComma)
                break;
            NextToken();
        } else if (!IsTypeDirective(GetExID()) || NextIs(ptColon) || NextIs(ptComma)) {
            // Right after the type, "cdecl = nil" is the directive and the
            // variable's initial value.
            break;
        }
        ProceduralDirective();
    }
}

void TlxSimplePasPar::ReturnType()
{
    // A string return type may carry a length in brackets; any other goes through TypeId.
    if (GetTokenID() == ptString)
        StringType();
    else
        TypeId();
}

// ---------------------------------------------------------------------------
// Classes, objects and interfaces

void TlxSimplePasPar::ClassType()
{
    Expected(ptClass);
    // Forms: "class end", "class(TBase);" with no body (the ';' stays for the caller),
    // "class(TBase) end", and "class(TBase) ... end" with members.
    switch (GetTokenID()) {
    case ptEnd:
        NextToken();
        break;
    case ptRoundOpen:
        ClassHeritage();
        if (GetTokenID() == ptEnd) {
            NextToken();
        } else if (GetTokenID() != ptSemiColon) {
            ClassMemberList();
            Expected(ptEnd);
        }
        break;
    default:
        ClassMemberList();
        Expected(ptEnd);
    }
}

void TlxSimplePasPar::ClassHeritage()
{
    // The ancestor and interfaces may be unit-qualified, as in "(Classes.TPersistent, IFoo)".
    Expected(ptRoundOpen);
    QualifiedIdentifierList();
    Expected(ptRoundClose);
}

namespace {
bool IsClassMethodOrPropertyStart(TptTokenKind K)
{
    // ptClass starts class methods and class properties; the object member set lacks it.
    return K == ptClass || K == ptConstructor || K == ptDestructor || K == ptFunction ||
           K == ptProcedure || K == ptProperty;
}
} // namespace

void TlxSimplePasPar::ClassMemberList()
{
    // Alternates runs of fields and runs of methods or properties, with visibility sections
    // allowed between them; the outer loop lets fields appear again after methods. It ends at end
    // or at any other token.
    ClassVisibility();
    while (GetTokenID() == ptIdentifier || IsClassMethodOrPropertyStart(GetTokenID())) {
        while (GetTokenID() == ptIdentifier) {
            ClassField();
            SEMICOLON();
            ClassVisibility();
        }
        while (IsClassMethodOrPropertyStart(GetTokenID()))
            ClassMethodOrProperty();
        ClassVisibility();
    }
}

void TlxSimplePasPar::ClassVisibility()
{
    // Consumes any number of visibility words in a row. A word followed by ':' or ',' is a
    // member's name, and the loop leaves it alone.
    for (;;) {
        TptTokenKind Ex = GetExID();
        if (Ex != ptAutomated && Ex != ptPrivate && Ex != ptProtected && Ex != ptPublic &&
            Ex != ptPublished && Ex != ptStrict)
            return;
        FLexer->InitAhead();
        TptTokenKind Next = FLexer->GetAheadTokenID();
        if (Next == ptColon || Next == ptComma)
            return;
        switch (Ex) {
        case ptAutomated: VisibilityAutomated(); break;
        case ptPrivate: VisibilityPrivate(); break;
        case ptProtected: VisibilityProtected(); break;
        case ptPublic: VisibilityPublic(); break;
        case ptPublished: VisibilityPublished(); break;
        default:
            // strict counts only when the word after it is private or protected; otherwise the
            // loop returns and nothing is consumed.
            if (FLexer->GetAheadExID() == ptPrivate)
                VisibilityStrictPrivate();
            else if (FLexer->GetAheadExID() == ptProtected)
                VisibilityStrictProtected();
            else
                return;
        }
    }
}

void TlxSimplePasPar::VisibilityAutomated() { ExpectedEx(ptAutomated); }
void TlxSimplePasPar::VisibilityPrivate() { ExpectedEx(ptPrivate); }
void TlxSimplePasPar::VisibilityProtected() { ExpectedEx(ptProtected); }
void TlxSimplePasPar::VisibilityPublic() { ExpectedEx(ptPublic); }
void TlxSimplePasPar::VisibilityPublished() { ExpectedEx(ptPublished); }
void TlxSimplePasPar::VisibilityUnknown() {}

void TlxSimplePasPar::VisibilityStrictPrivate()
{
    ExpectedEx(ptStrict);
    ExpectedEx(ptPrivate);
}

void TlxSimplePasPar::VisibilityStrictProtected()
{
    ExpectedEx(ptStrict);
    ExpectedEx(ptProtected);
}

void TlxSimplePasPar::ClassField()
{
    // A field may carry hint directives, as in "FOld: Integer deprecated;".
    IdentifierList();
    Expected(ptColon);
    TypeKind();
    HintDirectives();
}

void TlxSimplePasPar::ClassMethodOrProperty()
{
    // The class prefix of class methods and class properties is consumed here; the rest reads like
    // an instance member.
    if (GetTokenID() == ptClass)
        NextToken();
    if (GetTokenID() == ptProperty)
        ClassProperty();
    else
        ClassMethodHeading();
}

void TlxSimplePasPar::ClassMethodHeading()
{
    switch (GetTokenID()) {
    case ptConstructor:
        ConstructorHeading();
        break;
    case ptDestructor:
        DestructorHeading();
        break;
    case ptFunction:
    case ptProcedure: {
        // InitAhead yields the method's name and AheadNext the token after it; a '.' there means a
        // method resolution clause, as in "procedure IFoo.Bar = MyBar;".
        FLexer->InitAhead();
        FLexer->AheadNext();
        if (FLexer->GetAheadTokenID() == ptPoint)
            ClassMethodResolution();
        else if (GetTokenID() == ptFunction)
            ClassFunctionHeading();
        else
            ClassProcedureHeading();
        break;
    }
    default:
        SynError(InvalidClassMethodHeading);
    }
}

void TlxSimplePasPar::ClassFunctionHeading()
{
    Expected(ptFunction);
    FunctionMethodName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    Expected(ptColon);
    ReturnType();
    SemicolonBeforeDirective();
    // Methods of dispinterfaces may carry a dispid right after the heading: "function Get:
    // Integer; dispid 1;".
    if (GetExID() == ptDispid) {
        NextToken();
        ConstantExpression();
        SEMICOLON();
    }
    ClassMethodDirective();
}

void TlxSimplePasPar::ClassProcedureHeading()
{
    Expected(ptProcedure);
    ProcedureMethodName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    SemicolonBeforeDirective();
    if (GetExID() == ptDispid) {
        NextToken();
        ConstantExpression();
        SEMICOLON();
    }
    ClassMethodDirective();
}

void TlxSimplePasPar::ConstructorHeading()
{
    Expected(ptConstructor);
    ConstructorName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    SemicolonBeforeDirective();
    ClassMethodDirective();
}

void TlxSimplePasPar::DestructorHeading()
{
    Expected(ptDestructor);
    DestructorName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    SemicolonBeforeDirective();
    ClassMethodDirective();
}

void TlxSimplePasPar::ConstructorName() { Expected(ptIdentifier); }
void TlxSimplePasPar::DestructorName() { Expected(ptIdentifier); }

void TlxSimplePasPar::ClassMethodResolution()
{
    // Reads "procedure IFoo.Bar = MyBar;": interface name, '.', method, '=', implementing method,
    // ';'.
    if (GetTokenID() == ptFunction || GetTokenID() == ptProcedure)
        NextToken();
    ResolutionInterfaceName();
    Expected(ptPoint);
    Expected(ptIdentifier);
    Expected(ptEqual);
    Expected(ptIdentifier);
    SEMICOLON();
}

void TlxSimplePasPar::ResolutionInterfaceName() { Expected(ptIdentifier); }

// The ';' after a method heading may be left out before a directive
// (function Get: HRESULT stdcall;).
void TlxSimplePasPar::SemicolonBeforeDirective()
{
    // Trace of "function Get: HRESULT stdcall;": after the return type stdcall is current, not
    // ';', so nothing is required here; ClassMethodDirective then reads stdcall and its ';'.
    if (GetTokenID() != ptSemiColon && IsClassMethodDirective(GetExID()))
        return;
    SEMICOLON();
}

void TlxSimplePasPar::ClassMethodDirective()
{
    // Each directive is followed by SEMICOLON, so "virtual; abstract;" reads both; the loop ends
    // at the first token that is neither a directive nor a hint, or that is a directive word used
    // as a name.
    for (;;) {
        if (IsClassMethodDirective(GetExID()) && !DirectiveIsName()) {
            ProceduralDirective();
        } else if (AtHintDirective()) {
            HintDirectives();
        } else if (GetExID() == ptDispid && !DirectiveIsName()) {
            // Methods of dual interfaces: stdcall; dispid 1;
            NextToken();
            ConstantExpression();
        } else {
            break;
        }
        SEMICOLON();
    }
}

void TlxSimplePasPar::ClassProperty()
{
    Expected(ptProperty);
    PropertyName();
    // Examples: "property Items[I: Integer]: T read GetItem; default;" ends with default as a
    // directive after the ';', while in "property X: Integer read F default 0;" default is a
    // storage specifier taken by PropertySpecifiers.
    bool Indexed = GetTokenID() == ptSquareOpen;
    // A property without ':' or '[' is a redeclaration that only changes specifiers, so only the
    // specifiers are read.
    if (GetTokenID() == ptColon || Indexed)
        PropertyInterface();
    PropertySpecifiers();
    if (Indexed && GetExID() == ptDefault)
        PropertyDirective();
}

void TlxSimplePasPar::PropertyName() { Expected(ptIdentifier); }

void TlxSimplePasPar::PropertyInterface()
{
    if (GetTokenID() == ptSquareOpen)
        PropertyParameterList();
    Expected(ptColon);
    TypeId();
}

void TlxSimplePasPar::PropertyParameterList()
{
    // Index parameters use the formal parameter syntax inside square brackets.
    Expected(ptSquareOpen);
    FormalParameterList();
    Expected(ptSquareClose);
}

void TlxSimplePasPar::PropertyParameterConst() { Expected(ptConst); }

void TlxSimplePasPar::PropertySpecifiers()
{
    // The order read is index, access specifiers, dispid, storage specifiers, implements, then the
    // ';'.
    if (GetExID() == ptIndex) {
        NextToken();
        ConstantExpression();
    }
    while (IsAccessSpecifier(GetExID()))
        AccessSpecifier();
    if (GetExID() == ptDispid) {
        NextToken();
        ConstantExpression();
    }
    while (IsStorageSpecifier(GetExID()))
        StorageSpecifier();
    if (GetExID() == ptImplements) {
        NextToken();
        QualifiedIdentifierList();
    }
    SEMICOLON();
}

void TlxSimplePasPar::AccessSpecifier()
{
    // read and write take an identifier, which may be qualified; readonly and writeonly take
    // nothing.
    switch (GetExID()) {
    case ptRead:
        NextToken();
        ReadAccessIdentifier();
        break;
    case ptReadonly:
        NextToken();
        break;
    case ptWrite:
        NextToken();
        WriteAccessIdentifier();
        break;
    case ptWriteonly:
        NextToken();
        break;
    default:
        SynError(InvalidAccessSpecifier);
    }
}

void TlxSimplePasPar::ReadAccessIdentifier() { QualifiedIdentifier(); }
void TlxSimplePasPar::WriteAccessIdentifier() { QualifiedIdentifier(); }

void TlxSimplePasPar::StorageSpecifier()
{
    switch (GetExID()) {
    case ptDefault: StorageDefault(); break;
    case ptNodefault: StorageNoDefault(); break;
    case ptStored: StorageStored(); break;
    default: SynError(InvalidStorageSpecifier);
    }
}

void TlxSimplePasPar::StorageDefault()
{
    // "default 0": the default value is a constant expression.
    ExpectedEx(ptDefault);
    StorageExpression();
}

void TlxSimplePasPar::StorageNoDefault() { ExpectedEx(ptNodefault); }

void TlxSimplePasPar::StorageStored()
{
    ExpectedEx(ptStored);
    // "stored;" alone is accepted; otherwise the stored condition, a constant or a function name,
    // follows.
    if (GetTokenID() != ptSemiColon)
        StorageExpression();
}

void TlxSimplePasPar::StorageExpression() { ConstantExpression(); }

void TlxSimplePasPar::PropertyDirective()
{
    // The default directive of an array property: "default;".
    ExpectedEx(ptDefault);
    SEMICOLON();
}

void TlxSimplePasPar::ObjectType()
{
    Expected(ptObject);
    // The same forms as ClassType; an object has one ancestor, not a list.
    switch (GetTokenID()) {
    case ptEnd:
        NextToken();
        break;
    case ptRoundOpen:
        ObjectHeritage();
        if (GetTokenID() == ptEnd) {
            NextToken();
        } else if (GetTokenID() != ptSemiColon) {
            ObjectMemberList();
            Expected(ptEnd);
        }
        break;
    default:
        ObjectMemberList();
        Expected(ptEnd);
    }
}

void TlxSimplePasPar::ObjectHeritage()
{
    Expected(ptRoundOpen);
    QualifiedIdentifier();
    Expected(ptRoundClose);
}

namespace {
bool IsObjectMethodOrPropertyStart(TptTokenKind K)
{
    return K == ptConstructor || K == ptDestructor || K == ptFunction || K == ptProcedure ||
           K == ptProperty;
}
} // namespace

void TlxSimplePasPar::ObjectMemberList()
{
    ObjectVisibility();
    // Like ClassMemberList but without class methods, and properties go to ObjectProperty.
    while (GetTokenID() == ptIdentifier || IsObjectMethodOrPropertyStart(GetTokenID())) {
        while (GetTokenID() == ptIdentifier) {
            ObjectField();
            SEMICOLON();
            ObjectVisibility();
        }
        while (IsObjectMethodOrPropertyStart(GetTokenID())) {
            if (GetTokenID() == ptProperty)
                ObjectProperty();
            else
                ObjectMethodHeading();
        }
        ObjectVisibility();
    }
}

void TlxSimplePasPar::ObjectVisibility()
{
    for (;;) {
        TptTokenKind Ex = GetExID();
        // Only private, protected and public are object visibilities; as with classes, a word
        // followed by ':', ',' or '=' is a field's name.
        if (Ex != ptPrivate && Ex != ptProtected && Ex != ptPublic)
            return;
        if (DirectiveIsName())
            return;
        switch (Ex) {
        case ptPrivate: VisibilityPrivate(); break;
        case ptProtected: VisibilityProtected(); break;
        default: VisibilityPublic(); break;
        }
    }
}

void TlxSimplePasPar::ObjectField()
{
    IdentifierList();
    Expected(ptColon);
    TypeKind();
    HintDirectives();
}

void TlxSimplePasPar::ObjectMethodHeading()
{
    switch (GetTokenID()) {
    case ptConstructor: ObjectConstructorHeading(); break;
    case ptDestructor: ObjectDestructorHeading(); break;
    case ptFunction: ObjectFunctionHeading(); break;
    case ptProcedure: ObjectProcedureHeading(); break;
    default: SynError(InvalidMethodHeading);
    }
}

void TlxSimplePasPar::ObjectFunctionHeading()
{
    Expected(ptFunction);
    FunctionMethodName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    Expected(ptColon);
    ReturnType();
    // A ';' right after the heading is consumed directly; each directive's own ';' is taken by
    // ObjectMethodDirective.
    if (GetTokenID() == ptSemiColon)
        NextToken();
    ObjectMethodDirective();
}

void TlxSimplePasPar::ObjectProcedureHeading()
{
    Expected(ptProcedure);
    ProcedureMethodName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    if (GetTokenID() == ptSemiColon)
        NextToken();
    ObjectMethodDirective();
}

void TlxSimplePasPar::ObjectConstructorHeading()
{
    Expected(ptConstructor);
    ConstructorName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    if (GetTokenID() == ptSemiColon)
        NextToken();
    ObjectMethodDirective();
}

void TlxSimplePasPar::ObjectDestructorHeading()
{
    Expected(ptDestructor);
    DestructorName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    if (GetTokenID() == ptSemiColon)
        NextToken();
    ObjectMethodDirective();
}

void TlxSimplePasPar::ObjectMethodDirective()
{
    for (;;) {
        // Unlike ClassMethodDirective, a missing ';' after a directive is not reported: the ';' is
        // consumed only if present.
        if (IsObjectMethodDirective(GetExID()) && !DirectiveIsName())
            ProceduralDirective();
        else if (AtHintDirective())
            HintDirectives();
        else
            break;
        if (GetTokenID() == ptSemiColon)
            NextToken();
    }
}

void TlxSimplePasPar::ObjectProperty()
{
    Expected(ptProperty);
    PropertyName();
    // Two forms: "property X: T ..." and the indexed "property X[I: Integer]: T ...", which may
    // end with a default directive.
    if (GetTokenID() == ptColon) {
        PropertyInterface();
        ObjectPropertySpecifiers();
    } else if (GetTokenID() == ptSquareOpen) {
        PropertyInterface();
        ObjectPropertySpecifiers();
        if (GetExID() == ptDefault)
            PropertyDirective();
    }
}

// Each specifier loop runs only while its word is current, so a property
// without specifiers ends at its ';'.
void TlxSimplePasPar::ObjectPropertySpecifiers()
{
    // Each specifier loop runs only while its word is current, and SEMICOLON then closes the
    // property.
    if (GetExID() == ptIndex) {
        NextToken();
        ConstantExpression();
    }
    while (IsAccessSpecifier(GetExID()))
        AccessSpecifier();
    while (IsStorageSpecifier(GetExID()))
        StorageSpecifier();
    SEMICOLON();
}

void TlxSimplePasPar::InterfaceType()
{
    // interface and dispinterface share this rule; a wrong word is reported and the rest is still
    // read.
    if (GetTokenID() == ptInterface || GetTokenID() == ptDispinterface)
        NextToken();
    else
        SynError(InvalidInterfaceType);
    switch (GetTokenID()) {
    case ptEnd:
        NextToken();
        break;
    case ptRoundOpen:
        InterfaceHeritage();
        if (GetTokenID() == ptEnd) {
            NextToken();
        } else if (GetTokenID() != ptSemiColon) {
            // A bracketed GUID string may come first in the body, before the members.
            if (GetTokenID() == ptSquareOpen)
                InterfaceGUID();
            InterfaceMemberList();
            Expected(ptEnd);
        }
        break;
    default:
        if (GetTokenID() == ptSquareOpen)
            InterfaceGUID();
        InterfaceMemberList();
        Expected(ptEnd);
    }
}

void TlxSimplePasPar::InterfaceHeritage()
{
    Expected(ptRoundOpen);
    // Ancestors are plain names here, without unit prefix.
    IdentifierList();
    Expected(ptRoundClose);
}

void TlxSimplePasPar::InterfaceGUID()
{
    Expected(ptSquareOpen);
    CharString();
    Expected(ptSquareClose);
}

void TlxSimplePasPar::InterfaceMemberList()
{
    // Interface members reuse the class rules, so their methods accept class directives and
    // dispid.
    while (GetTokenID() == ptFunction || GetTokenID() == ptProcedure ||
           GetTokenID() == ptProperty)
        ClassMethodOrProperty();
}

// ---------------------------------------------------------------------------
// Routines

void TlxSimplePasPar::ProcedureDeclarationSection()
{
    // "class procedure TFoo.Bar;": the class prefix is consumed and the rest reads as an ordinary
    // method.
    if (GetTokenID() == ptClass)
        NextToken();
    switch (GetTokenID()) {
    case ptConstructor: case ptDestructor: case ptProcedure:
        ProcedureMethodDeclaration();
        break;
    case ptFunction:
        FunctionMethodDeclaration();
        break;
    default:
        SynError(InvalidProcedureDeclarationSection);
    }
}

void TlxSimplePasPar::FunctionMethodDeclaration()
{
    Expected(ptFunction);
    // The name before a '.' is the class of a method implementation: "function TFoo.Get:
    // Integer;".
    if (NextIs(ptPoint)) {
        ObjectNameOfMethod();
        Expected(ptPoint);
    }
    FunctionProcedureName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    // A function implementation may leave out its return type when a ';' follows at once, since
    // the heading was declared before.
    if (GetTokenID() != ptSemiColon) {
        Expected(ptColon);
        ReturnType();
    }
    FunctionProcedureBlock();
}

void TlxSimplePasPar::ProcedureMethodDeclaration()
{
    switch (GetTokenID()) {
    case ptConstructor: case ptDestructor: case ptProcedure:
        // Constructors, destructors and procedures share the same shape: optional class name,
        // name, parameters, then the block.
        NextToken();
        break;
    default:
        SynError(InvalidProcedureMethodDeclaration);
    }
    if (NextIs(ptPoint)) {
        ObjectNameOfMethod();
        Expected(ptPoint);
    }
    FunctionProcedureName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    FunctionProcedureBlock();
}

void TlxSimplePasPar::ObjectNameOfMethod() { Expected(ptIdentifier); }
void TlxSimplePasPar::FunctionProcedureName() { Expected(ptIdentifier); }
void TlxSimplePasPar::FunctionMethodName() { Expected(ptIdentifier); }
void TlxSimplePasPar::ProcedureMethodName() { Expected(ptIdentifier); }

void TlxSimplePasPar::FunctionProcedureBlock()
{
    // The order kept here: the heading's ';', then forward or directives, then the body or
    // nothing.
    if (GetTokenID() == ptSemiColon)
        NextToken();
    if (GetExID() == ptForward) {
        ForwardDeclaration();
        return;
    }
    bool External = false;
    for (;;) {
        // "procedure P; external 'lib.dll' name 'P';": external is read with its library and name,
        // its ';' is consumed, and External skips the body below.
        if (IsRoutineDirective(GetExID())) {
            if (GetExID() == ptExternal)
                External = true;
            ProceduralDirective();
        } else if (AtHintDirective()) {
            HintDirectives();
        } else {
            break;
        }
        if (GetTokenID() == ptSemiColon)
            NextToken();
    }
    if (External)
        return;
    // Directives may come before forward (procedure P; overload; forward;).
    if (GetExID() == ptForward) {
        ForwardDeclaration();
        return;
    }
    if (GetTokenID() == ptAsm)
        AsmStatement();
    else
        Block();
    // The ';' after the body's end.
    SEMICOLON();
}

void TlxSimplePasPar::ExportedHeading()
{
    // A heading in a unit's interface: it has no body, only optional directives and forward.
    switch (GetTokenID()) {
    case ptFunction: FunctionHeading(); break;
    case ptProcedure: ProcedureHeading(); break;
    default: SynError(InvalidExportedHeading);
    }
    if (GetTokenID() == ptSemiColon)
        NextToken();
    // "assembler;" may precede forward; other directives are read in a loop with optional ';'
    // between them.
    if (GetExID() == ptAssembler) {
        NextToken();
        SEMICOLON();
        if (GetExID() == ptForward)
            ForwardDeclaration();
    } else if (GetExID() == ptForward) {
        ForwardDeclaration();
    } else {
        for (;;) {
            if (IsTypeDirective(GetExID()))
                ProceduralDirective();
            else if (AtHintDirective())
                HintDirectives();
            else
                break;
            if (GetTokenID() == ptSemiColon)
                NextToken();
        }
        if (GetExID() == ptForward)
            ForwardDeclaration();
    }
}

void TlxSimplePasPar::ForwardDeclaration()
{
    // forward is matched by its extended kind and closed with a ';'.
    ExpectedEx(ptForward);
    SEMICOLON();
}

void TlxSimplePasPar::FunctionHeading()
{
    Expected(ptFunction);
    FunctionProcedureName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
    // Unlike FunctionMethodDeclaration, an exported function heading must give its return type.
    Expected(ptColon);
    ReturnType();
}

void TlxSimplePasPar::ProcedureHeading()
{
    Expected(ptProcedure);
    FunctionProcedureName();
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        FormalParameterList();
        Expected(ptRoundClose);
    }
}

void TlxSimplePasPar::FormalParameterList()
{
    // Sections are separated by ';'. For "()" the single section reads nothing, because
    // FormalParameterSection consumes nothing at ')'.
    FormalParameterSection();
    while (GetTokenID() == ptSemiColon) {
        SEMICOLON();
        FormalParameterSection();
    }
}

void TlxSimplePasPar::FormalParameterSection()
{
    switch (GetTokenID()) {
    case ptConst:
        ConstParameter();
        break;
    case ptIdentifier:
        // A parameter may itself be called Out.
        if (GetExID() == ptOut && !DirectiveIsName())
            OutParameter();
        else
            ParameterFormal();
        break;
    case ptIn:
        // A leading in word is consumed and the rest is read as a value parameter.
        NextToken();
        ParameterFormal();
        break;
    case ptVar:
        VarParameter();
        break;
    // Any other token ends the list without consuming anything.
    default:
        break;
    }
}

void TlxSimplePasPar::ConstParameter()
{
    Expected(ptConst);
    ParameterNameList();
    // The type is optional ("const X" is an untyped parameter); a typed one may have a default
    // value: "const S: string = ''".
    if (GetTokenID() == ptColon) {
        NextToken();
        NewFormalParameterType();
        if (GetTokenID() == ptEqual) {
            NextToken();
            TypedConstant();
        }
    }
}

void TlxSimplePasPar::VarParameter()
{
    Expected(ptVar);
    ParameterNameList();
    // "var Buf" without a type is an untyped parameter.
    if (GetTokenID() == ptColon) {
        NextToken();
        NewFormalParameterType();
    }
}

void TlxSimplePasPar::OutParameter()
{
    ExpectedEx(ptOut);
    ParameterNameList();
    if (GetTokenID() == ptColon) {
        NextToken();
        NewFormalParameterType();
    }
}

void TlxSimplePasPar::ParameterFormal()
{
    // A value parameter must begin with a name; otherwise the error is reported and nothing is
    // consumed.
    if (GetTokenID() != ptIdentifier) {
        SynError(InvalidParameter);
        return;
    }
    ParameterNameList();
    Expected(ptColon);
    NewFormalParameterType();
    if (GetTokenID() == ptEqual) {
        NextToken();
        TypedConstant();
    }
}

void TlxSimplePasPar::ParameterNameList()
{
    ParameterName();
    while (GetTokenID() == ptComma) {
        NextToken();
        ParameterName();
    }
}

void TlxSimplePasPar::ParameterName() { Expected(ptIdentifier); }

void TlxSimplePasPar::NewFormalParameterType()
{
    // "array of const" and "array of T" are open array parameters.
    if (GetTokenID() == ptArray) {
        NextToken();
        Expected(ptOf);
        if (GetTokenID() == ptConst)
            NextToken();
        else
            OldFormalParameterType();
    } else {
        OldFormalParameterType();
    }
}

void TlxSimplePasPar::OldFormalParameterType()
{
    // string, and file for an untyped file parameter (var F: file).
    if (GetTokenID() == ptString || GetTokenID() == ptFile)
        NextToken();
    else
        TypeId();
}

void TlxSimplePasPar::ProceduralDirective()
{
    // Sorts each directive into calling convention, binding, 16-bit or external, each with its own
    // rule; abstract is consumed directly.
    switch (GetExID()) {
    case ptAbstract:
        NextToken();
        break;
    case ptAssembler: case ptCdecl: case ptLocal: case ptPascal: case ptRegister:
    case ptSafeCall: case ptStdcall:
        DirectiveCalling();
        break;
    case ptDynamic: case ptMessage: case ptOverload: case ptOverride: case ptReintroduce:
    case ptVirtual:
        DirectiveBinding();
        break;
    case ptExport: case ptFar: case ptNear:
        Directive16Bit();
        break;
    case ptExternal:
        ExternalDirective();
        break;
    default:
        SynError(InvalidProceduralDirective);
    }
}

void TlxSimplePasPar::DirectiveCalling()
{
    switch (GetExID()) {
    case ptAssembler: case ptCdecl: case ptLocal: case ptPascal: case ptRegister:
    case ptSafeCall: case ptStdcall:
        NextToken();
        break;
    default:
        SynError(InvalidDirectiveCalling);
    }
}

void TlxSimplePasPar::DirectiveBinding()
{
    switch (GetExID()) {
    case ptDynamic: case ptOverload: case ptOverride: case ptReintroduce: case ptVirtual:
        NextToken();
        break;
    // "message WM_PAINT": the message number is a constant expression.
    case ptMessage:
        NextToken();
        ConstantExpression();
        break;
    default:
        SynError(InvalidDirectiveBinding);
    }
}

void TlxSimplePasPar::Directive16Bit()
{
    switch (GetExID()) {
    case ptExport: case ptFar: case ptNear:
        NextToken();
        break;
    default:
        SynError(InvalidDirective16Bit);
    }
}

void TlxSimplePasPar::ExternalDirective()
{
    ExpectedEx(ptExternal);
    // "external;" alone names no library, and its ';' is consumed here.
    if (GetTokenID() == ptSemiColon) {
        SEMICOLON();
        return;
    }
    // The library name is a simple expression, then an optional index or name clause.
    SimpleExpression();
    ExternalDirectiveTwo();
}

void TlxSimplePasPar::ExternalDirectiveTwo()
{
    switch (GetExID()) {
    case ptIndex:
        NextToken();
        ExternalDirectiveThree();
        break;
    // "name 'Func'": the entry point's name is a simple expression.
    case ptName:
        NextToken();
        SimpleExpression();
        break;
    default:
        break;
    }
}

// The number after external ... index: an optional '-', then an integer or
// the name of a constant.
void TlxSimplePasPar::ExternalDirectiveThree()
{
    if (GetTokenID() == ptMinus)
        NextToken();
    if (GetTokenID() == ptIdentifier)
        NextToken();
    else
        Expected(ptIntegerConst);
}

// ---------------------------------------------------------------------------
// Statements

void TlxSimplePasPar::StatementList()
{
    // ptSemiColon counts as a statement start, so in "begin ; ; end" each ';' is an EmptyStatement
    // that consumes nothing, and SEMICOLON then consumes that ';'.
    while (IsStatementStart(GetTokenID())) {
        Statement();
        SEMICOLON();
    }
}

void TlxSimplePasPar::Statement()
{
    // Guarded, since statements nest (begin, if, while, case ...) and each counts as one level.
    TNestGuard Guard(*this);
    switch (GetTokenID()) {
    case ptAsm: AsmStatement(); break;
    case ptBegin: CompoundStatement(); break;
    case ptCase: CaseStatement(); break;
    case ptFor: ForStatement(); break;
    case ptIdentifier:
        // A name followed by ':' is a label: "Done: x := 1".
        if (NextIs(ptColon))
            LabeledStatement();
        else
            SimpleStatement();
        break;
    case ptIf: IfStatement(); break;
    case ptInherited: InheritedStatement(); break;
    case ptInline: InlineStatement(); break;
    case ptIntegerConst:
        // A number must be a label; otherwise it is reported and stepped over, so StatementList
        // cannot loop on it.
        if (NextIs(ptColon)) {
            LabeledStatement();
        } else {
            SynError(InvalidLabeledStatement);
            NextToken();
        }
        break;
    case ptRaise: RaiseStatement(); break;
    case ptRepeat: RepeatStatement(); break;
    case ptSemiColon: EmptyStatement(); break;
    // The string word is consumed and the rest read as a statement.
    case ptString: StringStatement(); break;
    case ptTry: TryStatement(); break;
    case ptWhile: WhileStatement(); break;
    case ptWith: WithStatement(); break;
    default: SimpleStatement();
    }
}

void TlxSimplePasPar::SimpleStatement()
{
    switch (GetTokenID()) {
    case ptAddressOp: case ptDoubleAddressOp: case ptIdentifier: case ptPointerSymbol:
    case ptRoundOpen:
        // A call is just a designator; an assignment adds ':=' and an expression, which may start
        // with inherited: "Result := inherited GetX".
        Designator();
        if (GetTokenID() == ptAssign) {
            NextToken();
            if (GetTokenID() == ptInherited)
                NextToken();
            Expression();
        }
        break;
    case ptGoto:
        NextToken();
        LabelId();
        break;
    default:
        break;
    }
}

// An empty statement consumes nothing; StatementList's SEMICOLON takes the ';'.
void TlxSimplePasPar::EmptyStatement() {}

void TlxSimplePasPar::CompoundStatement()
{
    Expected(ptBegin);
    StatementList();
    Expected(ptEnd);
}

void TlxSimplePasPar::AsmStatement()
{
    Expected(ptAsm);
    // The assembler text is not parsed: tokens are stepped over until end, end of input, or a word
    // that starts a statement or routine; in each of those cases Expected(ptEnd) consumes an end
    // or reports the word.
    for (;;) {
        switch (GetTokenID()) {
        case ptEnd: case ptNull:
        case ptBegin: case ptCase: case ptFunction: case ptIf: case ptProcedure:
        case ptRepeat: case ptWhile:
            Expected(ptEnd);
            return;
        case ptAddressOp: case ptDoubleAddressOp:
            // The word after '@' or '@@' is a label's name and is stepped over whatever it is, so
            // it is never taken for one of the stop words.
            NextToken();
            if (GetTokenID() != ptNull)
                NextToken();
            break;
        default:
            NextToken();
        }
    }
}

void TlxSimplePasPar::CaseStatement()
{
    Expected(ptCase);
    Expression();
    Expected(ptOf);
    CaseSelector();
    // A ';' after the last selector is allowed before else or end.
    while (GetTokenID() == ptSemiColon) {
        NextToken();
        if (GetTokenID() != ptElse && GetTokenID() != ptEnd)
            CaseSelector();
    }
    if (GetTokenID() == ptElse) {
        NextToken();
        // The else branch is a list of statements, not a single one, and may end with a ';'.
        StatementList();
        SEMICOLON();
    }
    Expected(ptEnd);
}

void TlxSimplePasPar::CaseSelector()
{
    CaseLabel();
    while (GetTokenID() == ptComma) {
        NextToken();
        CaseLabel();
    }
    Expected(ptColon);
    // A selector may have an empty statement: "1: ;".
    if (GetTokenID() != ptSemiColon)
        Statement();
}

void TlxSimplePasPar::CaseLabel()
{
    ConstantExpression();
    if (GetTokenID() == ptDotDot) {
        NextToken();
        ConstantExpression();
    }
}

void TlxSimplePasPar::ForStatement()
{
    Expected(ptFor);
    // The loop variable is read as a qualified name; to or downto is required between the bounds.
    QualifiedIdentifier();
    Expected(ptAssign);
    Expression();
    if (GetTokenID() == ptTo || GetTokenID() == ptDownto)
        NextToken();
    else
        SynError(InvalidForStatement);
    Expression();
    Expected(ptDo);
    Statement();
}

void TlxSimplePasPar::IfStatement()
{
    // An "else if" goes on with this statement instead of nesting a new one:
    // a chain of any length (generated code has them) is read flat, at one
    // level of nesting and in one stack frame.
    for (;;) {
        // Each else if goes round this loop instead of nesting a new statement.
        Expected(ptIf);
        Expression();
        Expected(ptThen);
        Statement();
        if (GetTokenID() != ptElse)
            return;
        NextToken();
        if (GetTokenID() != ptIf) {
            Statement();
            return;
        }
    }
}

void TlxSimplePasPar::RepeatStatement()
{
    Expected(ptRepeat);
    // The body is a list without begin...end; until ends it.
    StatementList();
    Expected(ptUntil);
    Expression();
}

void TlxSimplePasPar::WhileStatement()
{
    Expected(ptWhile);
    Expression();
    Expected(ptDo);
    Statement();
}

void TlxSimplePasPar::WithStatement()
{
    Expected(ptWith);
    // "with A, B.C do": any number of variable references.
    VariableList();
    Expected(ptDo);
    Statement();
}

void TlxSimplePasPar::VariableList()
{
    VariableReference();
    while (GetTokenID() == ptComma) {
        NextToken();
        VariableReference();
    }
}

void TlxSimplePasPar::TryStatement()
{
    Expected(ptTry);
    StatementList();
    // try must be followed by except or finally; each ends with end.
    switch (GetTokenID()) {
    case ptExcept:
        NextToken();
        ExceptBlock();
        Expected(ptEnd);
        break;
    case ptFinally:
        NextToken();
        StatementList();
        Expected(ptEnd);
        break;
    default:
        SynError(InvalidTryStatement);
    }
}

void TlxSimplePasPar::ExceptBlock()
{
    // An except part either holds on handlers, with an optional else, or plain statements.
    if (GetExID() == ptOn) {
        ExceptionHandlerList();
        ExceptionBlockElseBranch();
    } else {
        StatementList();
    }
}

void TlxSimplePasPar::ExceptionHandlerList()
{
    // Each handler is followed by SEMICOLON, so the ';' before else or end may be left out.
    while (GetExID() == ptOn) {
        ExceptionHandler();
        SEMICOLON();
    }
}

void TlxSimplePasPar::ExceptionHandler()
{
    ExpectedEx(ptOn);
    ExceptionIdentifier();
    Expected(ptDo);
    Statement();
}

void TlxSimplePasPar::ExceptionIdentifier()
{
    // "on SysUtils.EAbort do" is a qualified class name; "on E: Exception do" names a variable
    // then a class; "on Exception do" is read as a variable with no ':' and is done.
    if (NextIs(ptPoint)) {
        ExceptionClassTypeIdentifier();
    } else {
        ExceptionVariable();
        if (GetTokenID() == ptColon) {
            NextToken();
            ExceptionClassTypeIdentifier();
        }
    }
}

void TlxSimplePasPar::ExceptionClassTypeIdentifier() { QualifiedIdentifier(); }
void TlxSimplePasPar::ExceptionVariable() { Expected(ptIdentifier); }

void TlxSimplePasPar::ExceptionBlockElseBranch()
{
    if (GetTokenID() == ptElse) {
        NextToken();
        StatementList();
    }
}

void TlxSimplePasPar::RaiseStatement()
{
    Expected(ptRaise);
    // "raise;" re-raises; "raise E at Addr" gives an object and an address, both optional.
    if (IsDesignatorStart(GetTokenID()))
        Designator();
    if (GetExID() == ptAt) {
        NextToken();
        Expression();
    }
}

void TlxSimplePasPar::InlineStatement()
{
    Expected(ptInline);
    Expected(ptRoundOpen);
    // "inline(1/2/3)": integer constants separated by '/'.
    Expected(ptIntegerConst);
    while (GetTokenID() == ptSlash) {
        NextToken();
        Expected(ptIntegerConst);
    }
    Expected(ptRoundClose);
}

void TlxSimplePasPar::InheritedStatement()
{
    Expected(ptInherited);
    // "inherited;" alone, or "inherited Create(X)", where the rest is read as a statement.
    if (GetTokenID() != ptSemiColon)
        Statement();
}

void TlxSimplePasPar::LabeledStatement()
{
    // The label itself; a ':' and a statement must follow.
    if (GetTokenID() == ptIdentifier || GetTokenID() == ptIntegerConst) {
        NextToken();
    } else {
        SynError(InvalidLabeledStatement);
        return;
    }
    Expected(ptColon);
    Statement();
}

void TlxSimplePasPar::StringStatement()
{
    Expected(ptString);
    Statement();
}

void TlxSimplePasPar::LabelId()
{
    // goto and label sections accept names and numbers alike; anything else is reported and not
    // consumed.
    if (GetTokenID() == ptIdentifier || GetTokenID() == ptIntegerConst)
        NextToken();
    else
        SynError(InvalidLabelId);
}

// ---------------------------------------------------------------------------
// Designators

void TlxSimplePasPar::Designator() { VariableReference(); }

void TlxSimplePasPar::VariableReference()
{
    // A prefix '@' or '@@' takes an address; a leading '^' followed directly by ')' or ']' stands
    // alone.
    switch (GetTokenID()) {
    case ptAddressOp: case ptDoubleAddressOp:
        NextToken();
        Variable();
        break;
    case ptPointerSymbol:
        NextToken();
        if (GetTokenID() != ptRoundClose && GetTokenID() != ptSquareClose)
            Variable();
        break;
    default:
        Variable();
    }
}

void TlxSimplePasPar::Variable()
{
    // A designator may start with a selector, as in "(X as T).Y", or with an optional inherited
    // and a qualified name, then further selectors.
    switch (GetTokenID()) {
    case ptRoundOpen: case ptSquareOpen: case ptPoint: case ptPointerSymbol:
        VariableTwo();
        break;
    default:
        if (GetTokenID() == ptInherited)
            NextToken();
        QualifiedIdentifier();
        VariableTwo();
    }
    // A trailing cast: "Sender as TButton".
    if (GetTokenID() == ptAs) {
        NextToken();
        QualifiedIdentifier();
    }
}

// Decides, moving only the look-ahead lexer, whether the index list at the
// current '[' holds '..' before its own closing ']' (then it is a subrange).
// Brackets and parentheses nested inside are counted, so that a '..' after
// the list (as in case p^[i] of 1..2) is not taken for one inside it.
bool TlxSimplePasPar::BracketHoldsSubrange()
{
    FLexer->InitAhead();
    int Depth = 0;
    for (;;) {
        switch (FLexer->GetAheadTokenID()) {
        // These words and ';' end the scan as not a subrange, which keeps it inside the current
        // statement or declaration.
        case ptSemiColon: case ptBegin: case ptClass: case ptConst: case ptEnd: case ptIn:
        case ptNull: case ptThreadvar: case ptType: case ptVar:
            return false;
        case ptDotDot:
            if (Depth == 0)
                return true;
            break;
        case ptSquareOpen: case ptRoundOpen:
            ++Depth;
            break;
        case ptSquareClose: case ptRoundClose:
            if (Depth == 0)
                return false;
            --Depth;
            break;
        default:
            break;
        }
        FLexer->AheadNext();
        ++FAheadTokens;
    }
}

// Each selector that follows another counts as one level of nesting, so
// that an endless chain of selectors ends in the nesting error.
void TlxSimplePasPar::NestedVariableTwo()
{
    TNestGuard Guard(*this);
    VariableTwo();
}

void TlxSimplePasPar::NestedVariableReference()
{
    TNestGuard Guard(*this);
    VariableReference();
}

void TlxSimplePasPar::VariableTwo()
{
    // Reads one selector ('.', '^', an argument list or an index list) and hands any following one
    // to a Nested* call, so a.b.c(1)[2]^ takes one guarded level per selector.
    switch (GetTokenID()) {
    case ptPoint:
        NextToken();
        switch (GetTokenID()) {
        case ptRoundOpen: case ptSquareOpen: case ptPointerSymbol:
            NestedVariableTwo();
            break;
        case ptAddressOp: case ptDoubleAddressOp: case ptIdentifier:
            NestedVariableReference();
            break;
        default:
            break;
        }
        return;
    case ptPointerSymbol:
        NextToken();
        switch (GetTokenID()) {
        case ptAddressOp: case ptDoubleAddressOp: case ptIdentifier:
            NestedVariableReference();
            break;
        case ptPoint: case ptPointerSymbol: case ptRoundOpen: case ptSquareOpen:
            NestedVariableTwo();
            break;
        default:
            break;
        }
        return;
    case ptRoundOpen: {
        NextToken();
        // FArgumentList is true only while this list's expressions are read and is restored after,
        // so nested calls and code outside the parentheses see their own setting.
        bool Saved = FArgumentList;
        FArgumentList = true;
        // "()" is an empty argument list.
        if (GetTokenID() == ptRoundClose) {
            NextToken();
        } else {
            switch (GetTokenID()) {
            case ptAddressOp: case ptDoubleAddressOp:
                NestedVariableReference();
                break;
            case ptPoint: case ptPointerSymbol: case ptRoundOpen: case ptSquareOpen:
                NestedVariableTwo();
                break;
            default:
                break;
            }
            ExpressionList();
            Expected(ptRoundClose);
        }
        FArgumentList = Saved;
        break;
    }
    case ptSquareOpen:
        // A '..' inside the brackets hands the whole bracket to SubrangeType, which reads it from
        // the '[' on; there Factor takes it as a set constructor such as [1..5].
        if (BracketHoldsSubrange()) {
            SubrangeType();
            return;
        }
        NextToken();
        // "[]" is accepted as an empty index list.
        if (GetTokenID() == ptSquareClose) {
            NextToken();
        } else {
            switch (GetTokenID()) {
            case ptAddressOp: case ptDoubleAddressOp:
                NestedVariableReference();
                break;
            case ptPoint: case ptPointerSymbol: case ptRoundOpen: case ptSquareOpen:
                NestedVariableTwo();
                break;
            default:
                break;
            }
            ExpressionList();
            Expected(ptSquareClose);
        }
        break;
    default:
        return;
    }
    // After an argument or index list the designator goes on.
    switch (GetTokenID()) {
    case ptAddressOp: case ptDoubleAddressOp:
        NestedVariableReference();
        break;
    case ptPoint: case ptPointerSymbol: case ptRoundOpen: case ptSquareOpen:
        NestedVariableTwo();
        break;
    default:
        break;
    }
}

void TlxSimplePasPar::QualifiedIdentifier()
{
    // An index after a name is read as its brackets only: what follows the
    // ']' belongs to the designator or the enclosing expression, so that
    // a[0] + a[1] + ... does not nest one level per term.
    Expected(ptIdentifier);
    if (GetTokenID() == ptSquareOpen) {
        SetConstructor();
        return;
    }
    // "Unit.Type.Member": each '.' is followed by a name, and a bracket after any part ends the
    // loop's work for that part.
    while (GetTokenID() == ptPoint) {
        NextToken();
        Expected(ptIdentifier);
        if (GetTokenID() == ptSquareOpen)
            SetConstructor();
    }
}

void TlxSimplePasPar::QualifiedIdentifierList()
{
    QualifiedIdentifier();
    while (GetTokenID() == ptComma) {
        NextToken();
        QualifiedIdentifier();
    }
}

void TlxSimplePasPar::IdentifierList()
{
    // Plain names separated by ','; no unit prefixes here.
    Expected(ptIdentifier);
    while (GetTokenID() == ptComma) {
        NextToken();
        Expected(ptIdentifier);
    }
}

// ---------------------------------------------------------------------------
// Expressions

void TlxSimplePasPar::ConstantExpression() { Expression(); }

void TlxSimplePasPar::Expression()
{
    // Guarded, since parentheses, calls and set constructors nest expressions.
    TNestGuard Guard(*this);
    // A named argument of an automation call: W.Open(FileName := 'a.doc').
    if (FArgumentList && GetTokenID() == ptIdentifier && NextIs(ptAssign)) {
        // Steps over the name and the ':='; the value is then read as an ordinary expression.
        NextToken();
        NextToken();
    }
    SimpleExpression();
    // At most one relational operator is taken, with a simple expression on each side.
    if (IsRelationalOperator(GetTokenID())) {
        RelativeOperator();
        SimpleExpression();
    } else if (GetTokenID() == ptColon && FArgumentList) {
        // In an argument list, ':' parts are format widths: "Write(X:10:2)" reads 10, then 2.
        while (GetTokenID() == ptColon) {
            NextToken();
            SimpleExpression();
        }
    }
}

void TlxSimplePasPar::RelativeOperator()
{
    // as is accepted here as well as the relational operators.
    if (GetTokenID() == ptAs || IsRelationalOperator(GetTokenID()))
        NextToken();
    else
        SynError(InvalidRelativeOperator);
}

void TlxSimplePasPar::SimpleExpression()
{
    // Any number of leading signs: "- -x".
    while (GetTokenID() == ptPlus || GetTokenID() == ptMinus)
        NextToken();
    Term();
    while (IsAdditiveOperator(GetTokenID())) {
        AdditiveOperator();
        Term();
    }
}

void TlxSimplePasPar::AdditiveOperator()
{
    switch (GetTokenID()) {
    case ptPlus: case ptMinus:
        // A run of signs after an operand is consumed together: in "a - - b" both '-' go here,
        // then Term reads b.
        while (GetTokenID() == ptPlus || GetTokenID() == ptMinus)
            NextToken();
        break;
    case ptOr: case ptXor:
        NextToken();
        break;
    default:
        SynError(InvalidAdditiveOperator);
    }
}

void TlxSimplePasPar::Term()
{
    Factor();
    // Factors joined by multiplicative operators, which bind tighter than the additive ones in
    // SimpleExpression.
    while (IsMultiplicativeOperator(GetTokenID())) {
        MultiplicativeOperator();
        Factor();
    }
}

void TlxSimplePasPar::MultiplicativeOperator()
{
    if (IsMultiplicativeOperator(GetTokenID()))
        NextToken();
    else
        SynError(InvalidMultiplicativeOperator);
}

void TlxSimplePasPar::Factor()
{
    switch (GetTokenID()) {
    case ptPointerSymbol:
        // A '^' followed by one character is a control character such as ^M, read as part of a
        // string; otherwise it starts a designator.
        if (AtControlChar())
            CharString();
        else
            Designator();
        break;
    case ptAddressOp: case ptDoubleAddressOp: case ptIdentifier: case ptInherited:
    case ptRoundOpen:
        Designator();
        break;
    case ptAsciiChar: case ptStringConst:
        CharString();
        break;
    case ptFloat: case ptIntegerConst:
        Number();
        break;
    // Unary not and signs, and string as in "string(P)", take the next factor. The guard counts
    // each one, so a long run such as "not not not x" ends in the nesting error rather than using
    // the stack without limit.
    case ptMinus: case ptNot: case ptPlus: case ptString: {
        TNestGuard Guard(*this);
        NextToken();
        Factor();
        break;
    }
    case ptNil:
        NextToken();
        // nil^ is an untyped reference: THandle(nil^).
        while (GetTokenID() == ptPointerSymbol)
            NextToken();
        break;
    case ptSquareOpen:
        // "[1, 3..5]": a set constructor in an expression.
        SetConstructor();
        break;
    default:
        break;
    }
}

void TlxSimplePasPar::Number()
{
    switch (GetTokenID()) {
    // A name is accepted as a number too, as a named constant.
    case ptFloat: case ptIdentifier: case ptIntegerConst:
        NextToken();
        break;
    default:
        SynError(InvalidNumber);
    }
}

// At '^' directly followed by one character: a control character such as ^M.
bool TlxSimplePasPar::AtControlChar()
{
    if (GetTokenID() != ptPointerSymbol)
        return false;
    FLexer->InitAhead();
    TlxBasePasLex& Ahead = FLexer->AheadLex();
    // The ahead token must start at the main lexer's run position and be one character long; a '^'
    // before a longer word, as in ^Foo, is a pointer type or a dereference.
    return Ahead.TokenID() != ptNull && Ahead.TokenPos() == FLexer->RunPos() &&
           Ahead.GetTokenLen() == 1;
}

void TlxSimplePasPar::CharString()
{
    auto IsPart = [](TptTokenKind K) {
        return K == ptAsciiChar || K == ptIdentifier || K == ptRoundOpen || K == ptStringConst;
    };
    // The string must start with a literal, a name, a '(' or a control character; otherwise the
    // error is reported and nothing is consumed.
    if (!IsPart(GetTokenID()) && !AtControlChar()) {
        SynError(InvalidCharString);
        return;
    }
    // A name or a parenthesised part joins the string only at the start or
    // after a '+': a word right after a literal (resident, name, index ...)
    // belongs to the enclosing construct. A '+' is taken only when a part
    // follows it; otherwise it is left to the enclosing expression.
    bool Joinable = true;
    for (;;) {
        TptTokenKind K = GetTokenID();
        // Trace of "'a' + #13 + S": 'a' clears Joinable, '+' with #13 after it is taken and sets
        // Joinable, #13 clears it, the next '+' has S after it and is taken, and S is read as a
        // variable reference.
        if (K == ptIdentifier || K == ptRoundOpen) {
            // In "'x.dll' name 'P'" the name word follows a literal while Joinable is false, so
            // the string ends and name is left to the external directive.
            if (!Joinable)
                break;
            VariableReference();
            Joinable = false;
        } else if (K == ptAsciiChar || K == ptStringConst) {
            NextToken();
            Joinable = false;
        } else if (K == ptPointerSymbol && AtControlChar()) {
            NextToken();
            NextToken();
            Joinable = false;
        } else if (K == ptPlus) {
            FLexer->InitAhead();
            TptTokenKind After = FLexer->GetAheadTokenID();
            // In "'a' + 1" the token after '+' is a number, not a part, so the '+' and the rest
            // are left to the enclosing expression.
            if (!IsPart(After) && After != ptPointerSymbol)
                break;
            NextToken();
            Joinable = true;
        } else {
            break;
        }
    }
}

void TlxSimplePasPar::SetConstructor()
{
    Expected(ptSquareOpen);
    // Elements are separated by ','; "[]" reads one element that consumes nothing, as Factor steps
    // past no token at ']'.
    SetElement();
    while (GetTokenID() == ptComma) {
        NextToken();
        SetElement();
    }
    Expected(ptSquareClose);
}

void TlxSimplePasPar::SetElement()
{
    Expression();
    // An element may be a range of two expressions: [A..B].
    if (GetTokenID() == ptDotDot) {
        NextToken();
        Expression();
    }
}

void TlxSimplePasPar::ExpressionList()
{
    // Expressions separated by ','; used for argument and index lists.
    Expression();
    while (GetTokenID() == ptComma) {
        NextToken();
        Expression();
    }
}
