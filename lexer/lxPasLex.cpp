/*
 * Turns Pascal source text into tokens. Next indexes a 256-entry table of scan methods by the
 * current character, and each method moves FRun past one token and sets FTokenID. Compiler
 * directives in braces or (*$ comments go to a TlxDirectiveLex and are acted on by ProcessOne,
 * which keeps a stack of open conditionals, a skip depth for text that a conditional leaves out,
 * the boolean switches and the defined symbols. An include directive pushes the lexer's status on
 * FStatusStack and scans the included text up to its zero byte, where that status is popped again.
 * TlxPasLex adds a second lexer that is reset from the first so it can look one significant token
 * ahead.
 */
#include "lexer/lxPasLex.h"

#include "base/qlException.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Marks bytes 1 to 32 as blanks, except 10 and 13. Zero, line feed and carriage return stay false,
// so a run of blanks always stops before a line break or the end of the text, and each of those
// gets a token of its own.
constexpr std::array<bool, 256> MakeSpaceTable()
{
    std::array<bool, 256> T{};
    for (int C = 1; C <= 32; ++C)
        T[C] = C != 10 && C != 13;
    return T;
}
// Built at compile time. It is indexed by unsigned byte values, so its 256 entries cover every
// byte the text can hold.
constexpr std::array<bool, 256> SpaceChars = MakeSpaceTable();


// The position of the first character at or after Pos that is a zero byte, a
// line break or Close (zero: a line break or the end only). Comments
// and strings are passed over sixteen characters at a time: each load is of
// an aligned block, which never reaches past the page that holds the
// terminating zero, so the bytes read beside the text are never touched
// outside memory that exists (and are masked off or lie after the stop).
#if defined(__SSE2__)
template <char Close>
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
int FindStop(const char* Text, int Pos)
{
    const char* P = Text + Pos;
    // Offset is the low four bits of the address. For example, a start address ending in 0x...1005
    // gives Offset 5 and a Block that ends in 0x...1000. The first five lanes of that block lie
    // before Pos, so their mask bits are shifted away below.
    const uintptr_t Offset = reinterpret_cast<uintptr_t>(P) & 15u;
    const char* Block = P - Offset;
    // One 16-lane constant for each byte that can stop the scan, compared against whole blocks at
    // once.
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Lf = _mm_set1_epi8(10);
    const __m128i Cr = _mm_set1_epi8(13);
    const __m128i Cl = _mm_set1_epi8(Close);
    // A first, rough look marks every control character up to a carriage
    // return (tabs too); only a block with a mark is looked at exactly.
    auto Rough = [&](const __m128i V) {
        // min(V, 13) equals V exactly when an unsigned lane is at most 13. One compare therefore
        // marks zero, line feed and carriage return (along with tabs and the other low control
        // bytes), and Close is added with a second compare.
        const __m128i Low = _mm_cmpeq_epi8(_mm_min_epu8(V, Cr), V);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(Low, _mm_cmpeq_epi8(V, Cl))));
    };
    // Marks only the four true stops: zero, line feed, carriage return and Close. It is run only
    // on a block where Rough found something, so tab-heavy blocks cost two tests but are never
    // taken as a stop.
    auto Exact = [&](const __m128i V) {
        const __m128i M = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(V, Zero), _mm_cmpeq_epi8(V, Lf)),
                                       _mm_or_si128(_mm_cmpeq_epi8(V, Cr), _mm_cmpeq_epi8(V, Cl)));
        return static_cast<unsigned>(_mm_movemask_epi8(M));
    };
    // An aligned load. The block begins at most 15 bytes before P, and those lanes are discarded
    // through the shift by Offset.
    __m128i V = _mm_load_si128(reinterpret_cast<const __m128i*>(Block));
    unsigned Bits;
    // Both masks are shifted by Offset, so bit 0 stands for Pos itself. With Offset 5 and a stop
    // in lane 9, the shifted mask has bit 4 set, and the result is Pos + 4.
    if ((Rough(V) >> Offset) != 0 && (Bits = Exact(V) >> Offset) != 0)
        return Pos + __builtin_ctz(Bits);
    // No bound on the loop. It ends only at a stop byte, so the text must hold a zero byte (or
    // Close, or a line break) somewhere after Pos.
    for (Block += 16;; Block += 16) {
        V = _mm_load_si128(reinterpret_cast<const __m128i*>(Block));
        // The lane index is added to the block's offset from Text, so the result is again a
        // position in Text.
        if (Rough(V) != 0 && (Bits = Exact(V)) != 0)
            return int(Block - Text) + __builtin_ctz(Bits);
    }
}
#else
// The byte-by-byte form for targets without SSE2. It stops at the same four bytes as the vector
// version.
template <char Close>
int FindStop(const char* Text, int Pos)
{
    const auto* P = reinterpret_cast<const unsigned char*>(Text) + Pos;
    // Close is converted to unsigned char so it is compared as a byte value, the same way the text
    // bytes are read.
    const auto C = static_cast<unsigned char>(Close);
    while (*P != 0 && *P != 10 && *P != 13 && *P != C)
        ++P;
    return int(reinterpret_cast<const char*>(P) - Text);
}
#endif

bool IsDigit(unsigned char C) { return C >= '0' && C <= '9'; }
// Accepts the ASCII digits and both cases of A to F. It is used for the $ and #$ forms of numbers.
bool IsHexDigit(unsigned char C)
{
    return IsDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

// The switch of a "+"/"-" directive kind; bdUnKnown with Found false for
// every other kind.
bool SignSwitch(TcdTokenKind K, TbdBooleanDirectives& S, bool& On)
{
    // One row per switch letter: the token kinds for its + and - forms, and the switch they set.
    struct Row {
        TcdTokenKind Plus, Minus;
        TbdBooleanDirectives Switch;
    };
    // The last row maps the unknown-letter kinds to bdUnKnown, so those two kinds are reported as
    // found with that switch.
    static const Row Rows[] = {
        {cdAPlus, cdAMinus, bdAlign},           {cdBPlus, cdBMinus, bdBooleval},
        {cdCPlus, cdCMinus, bdAssertions},      {cdDPlus, cdDMinus, bdDebugInfo},
        {cdGPlus, cdGMinus, bdImportedData},    {cdHPlus, cdHMinus, bdLongStrings},
        {cdIPlus, cdIMinus, bdIOChecks},        {cdJPlus, cdJMinus, bdWriteableConst},
        {cdLPlus, cdLMinus, bdLocalSymbols},    {cdMPlus, cdMMinus, bdTypeInfo},
        {cdOPlus, cdOMinus, bdOptimization},    {cdPPlus, cdPMinus, bdOpenStrings},
        {cdQPlus, cdQMinus, bdOverFlowChecks},  {cdRPlus, cdRMinus, bdRangeChecks},
        {cdTPlus, cdTMinus, bdTypedAddress},    {cdUPlus, cdUMinus, bdSafeDivide},
        {cdVPlus, cdVMinus, bdVarStringChecks}, {cdWPlus, cdWMinus, bdStackFrames},
        {cdXPlus, cdXMinus, bdExtendedSyntax},  {cdYPlus, cdYMinus, bdDefinitionInfo},
        {cdUnknownPlus, cdUnknownMinus, bdUnKnown},
    };
    // Every directive is asked: the rows are looked up by kind, the first
    // row of a kind winning.
    struct TKnown {
        // True only for kinds named in Rows. Every other kind keeps the default false and makes
        // SignSwitch return false.
        bool Known = false;
        // True for the Plus kind of a row and false for its Minus kind.
        bool On = false;
        TbdBooleanDirectives Switch = bdUnKnown;
    };
    // A function-local static: the table is filled on the first call and only read afterwards, so
    // each lookup is one array index instead of a scan of Rows.
    static const std::array<TKnown, cdTokenKindCount> ByKind = [] {
        std::array<TKnown, cdTokenKindCount> T{};
        // A kind already filled keeps its first row, so a kind listed twice takes the earlier
        // switch.
        for (const Row& R : Rows)
            for (const TcdTokenKind Kind : {R.Plus, R.Minus})
                if (!T[Kind].Known)
                    T[Kind] = TKnown{true, Kind == R.Plus, R.Switch};
        return T;
    }();
    // K indexes an array of cdTokenKindCount entries, so it must be a valid token kind below that
    // count.
    const TKnown& Found = ByKind[K];
    if (!Found.Known)
        return false;
    // S and On are written only on success. On failure the caller's values are left as they were.
    S = Found.Switch;
    On = Found.On;
    return true;
}

// Directive words that switch a boolean with ON / OFF.
bool LongSwitchOf(TcdTokenKind K, TbdBooleanDirectives& S)
{
    // Pairs a long directive word with the switch that ON or OFF sets.
    struct Row {
        TcdTokenKind Kind;
        TbdBooleanDirectives Switch;
    };
    // Two words share one switch here: cdReferenceInfo and cdDefinitionInfo both set
    // bdDefinitionInfo.
    static const Row Rows[] = {
        {cdAlign, bdAlign},
        {cdAssertions, bdAssertions},
        {cdBooleval, bdBooleval},
        {cdDebugInfo, bdDebugInfo},
        {cdDenyPackageUnit, bdDenyPackageUnit},
        {cdDesignOnly, bdDesignOnly},
        {cdObjExportAll, bdObjExportAll},
        {cdExtendedSyntax, bdExtendedSyntax},
        {cdHints, bdHints},
        {cdImplicitBuild, bdImplicitBuild},
        {cdImportedData, bdImportedData},
        {cdIOChecks, bdIOChecks},
        {cdLocalSymbols, bdLocalSymbols},
        {cdLongStrings, bdLongStrings},
        {cdOpenStrings, bdOpenStrings},
        {cdOptimization, bdOptimization},
        {cdOverFlowChecks, bdOverFlowChecks},
        {cdRangeChecks, bdRangeChecks},
        {cdRealCompatibility, bdRealCompatibility},
        {cdRunOnly, bdRunOnly},
        {cdTypeInfo, bdTypeInfo},
        {cdSafeDivide, bdSafeDivide},
        {cdTypedAddress, bdTypedAddress},
        {cdVarStringChecks, bdVarStringChecks},
        {cdWarnings, bdWarnings},
        {cdWeakPackageUnit, bdWeakPackageUnit},
        {cdStackFrames, bdStackFrames},
        {cdWriteableConst, bdWriteableConst},
        {cdVarPropSetter, bdVarPropSetter},
        {cdReferenceInfo, bdDefinitionInfo},
        {cdDefinitionInfo, bdDefinitionInfo},
    };
    // -1 marks a kind that has no row. Any other entry holds the switch's enumerator value, which
    // is cast back at lookup.
    static const std::array<int, cdTokenKindCount> ByKind = [] {
        std::array<int, cdTokenKindCount> T;
        T.fill(-1);
        for (const Row& R : Rows)
            if (T[R.Kind] < 0)
                T[R.Kind] = R.Switch;
        return T;
    }();
    if (ByKind[K] < 0)
        return false;
    S = static_cast<TbdBooleanDirectives>(ByKind[K]);
    return true;
}

// The six relations that EvalComparison accepts between its two operands.
bool IsRelation(TcdTokenKind K)
{
    return K == cdEqual || K == cdNotEqual || K == cdLower || K == cdLowerEqual || K == cdGreater ||
           K == cdGreaterEqual;
}

} // namespace

// ================================================================ TlxBasePasLex

TlxBasePasLex::TlxBasePasLex(const TlxPasHash* KeyTable, const TlxDirectiveHash* DirectiveTable)
    : FOrigin(""), FKeyTable(KeyTable)
{
    // A null table means the key words come from one function-local TlxPasHash. It is built on
    // first use and shared by every lexer made this way.
    if (!FKeyTable) {
        // The word table never changes once built: lexers made without one
        // share a single table instead of building a copy each.
        static const TlxPasHash SharedKeyTable;
        FKeyTable = &SharedKeyTable;
    }
    // The directive lexer is owned by this lexer and reused for every directive it meets.
    FDirectiveLex = std::make_unique<TlxDirectiveLex>(DirectiveTable);
    // A fresh lexer owns an empty define set and points FDefinedList at it. SetDefinedList may
    // later point it at a set owned by someone else.
    FOwnedDefinedList = std::make_unique<TlxDefineSet>();
    FDefinedList = FOwnedDefinedList.get();
    // A new lexer starts on the plain table. The counting one is switched in only while an include
    // text is being watched.
    FProcTable = MakeMethodTables(false);
    FExID = ptUnknown;
}

// The owned directive lexer, define set and look-ahead are held by unique_ptr and freed with the
// lexer.
TlxBasePasLex::~TlxBasePasLex() = default;

// Runs a scan method, then adds one to FSignificant when the token would reach the parser: scanned
// in lsNormal and not junk. EndWatch compares this count to tell whether an include gave the
// parser anything.
template <TlxBasePasLex::TScanProc Proc>
void TlxBasePasLex::Counted()
{
    (this->*Proc)();
    // What the parser is given: skipped text never reaches it.
    FSignificant += FLexState == lsNormal && !IsTokenIDJunk(FTokenID);
}

// Chosen when a table is built, so the plain table calls each scan method directly and only the
// counting table pays for the counter.
template <TlxBasePasLex::TScanProc Proc>
TlxBasePasLex::TScanProc TlxBasePasLex::Choose(bool Counting)
{
    return Counting ? &TlxBasePasLex::Counted<Proc> : Proc;
}

const TlxBasePasLex::TScanProc* TlxBasePasLex::MakeMethodTables(bool Counting)
{
    // Built once: lexers are made for every file and look-ahead.
    auto Build = [](bool Counting) {
        std::array<TScanProc, 256> T{};
        for (int C = 0; C < 256; ++C) {
            // UnknownProc is the default. The tests below replace it, and their order matters: 0,
            // 10 and 13 are tested before the general blank range up to 32.
            TScanProc P = Choose<&TlxBasePasLex::UnknownProc>(Counting);
            if (C == 0)
                P = Choose<&TlxBasePasLex::NullProc>(Counting);
            else if (C == 10)
                P = Choose<&TlxBasePasLex::LFProc>(Counting);
            else if (C == 13)
                P = Choose<&TlxBasePasLex::CRProc>(Counting);
            else if (C <= 32)
                P = Choose<&TlxBasePasLex::SpaceProc>(Counting);
            else if (C == 0xEF)
                P = Choose<&TlxBasePasLex::ByteOrderMarkProc>(Counting);
            else if (NonEnglishChars[C])
                P = Choose<&TlxBasePasLex::IntIdentProc>(Counting);
            else if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_')
                P = Choose<&TlxBasePasLex::IdentProc>(Counting);
            else if (C >= '0' && C <= '9')
                P = Choose<&TlxBasePasLex::NumberProc>(Counting);
            // Bytes that none of the tests claim keep UnknownProc, unless one of the assignments
            // below replaces it.
            T[C] = P;
        }
        // These assignments come after the loop, so they override whatever the loop set for these
        // characters.
        for (unsigned char C : {'!', '"', '%', '&', '?', '\\', '~', '`'})
            T[C] = Choose<&TlxBasePasLex::SymbolProc>(Counting);
        T[static_cast<unsigned char>('#')] = Choose<&TlxBasePasLex::AsciiCharProc>(Counting);
        // '$' starts a hexadecimal integer, so IntegerProc reads the hex digits that follow.
        T[static_cast<unsigned char>('$')] = Choose<&TlxBasePasLex::IntegerProc>(Counting);
        T[static_cast<unsigned char>('\'')] = Choose<&TlxBasePasLex::StringProc>(Counting);
        T[static_cast<unsigned char>('(')] = Choose<&TlxBasePasLex::RoundOpenProc>(Counting);
        T[static_cast<unsigned char>(')')] = Choose<&TlxBasePasLex::RoundCloseProc>(Counting);
        T[static_cast<unsigned char>('*')] = Choose<&TlxBasePasLex::StarProc>(Counting);
        T[static_cast<unsigned char>('+')] = Choose<&TlxBasePasLex::PlusProc>(Counting);
        T[static_cast<unsigned char>(',')] = Choose<&TlxBasePasLex::CommaProc>(Counting);
        T[static_cast<unsigned char>('-')] = Choose<&TlxBasePasLex::MinusProc>(Counting);
        T[static_cast<unsigned char>('.')] = Choose<&TlxBasePasLex::PointProc>(Counting);
        T[static_cast<unsigned char>('/')] = Choose<&TlxBasePasLex::SlashProc>(Counting);
        T[static_cast<unsigned char>(':')] = Choose<&TlxBasePasLex::ColonProc>(Counting);
        T[static_cast<unsigned char>(';')] = Choose<&TlxBasePasLex::SemiColonProc>(Counting);
        T[static_cast<unsigned char>('<')] = Choose<&TlxBasePasLex::LowerProc>(Counting);
        T[static_cast<unsigned char>('=')] = Choose<&TlxBasePasLex::EqualProc>(Counting);
        T[static_cast<unsigned char>('>')] = Choose<&TlxBasePasLex::GreaterProc>(Counting);
        T[static_cast<unsigned char>('@')] = Choose<&TlxBasePasLex::AddressOpProc>(Counting);
        T[static_cast<unsigned char>('[')] = Choose<&TlxBasePasLex::SquareOpenProc>(Counting);
        T[static_cast<unsigned char>(']')] = Choose<&TlxBasePasLex::SquareCloseProc>(Counting);
        T[static_cast<unsigned char>('^')] = Choose<&TlxBasePasLex::PointerSymbolProc>(Counting);
        T[static_cast<unsigned char>('{')] = Choose<&TlxBasePasLex::BraceOpenProc>(Counting);
        T[static_cast<unsigned char>('}')] = Choose<&TlxBasePasLex::BraceCloseProc>(Counting);
        return T;
    };
    // The counting table scans the same, and counts what a watched include
    // text gives the parser (see TWatch).
    static const std::array<TScanProc, 256> Plain = Build(false);
    static const std::array<TScanProc, 256> Counts = Build(true);
    return Counting ? Counts.data() : Plain.data();
}

void TlxBasePasLex::Message(const std::string& Msg)
{
    // Any message ends replay recording for every open watch, because replaying the text would not
    // raise the message again.
    SpoilWatches();
    if (FOnMessage) {
        const TPoint P = GetPosXY();
        FOnMessage(this, Msg, P.X, P.Y);
    }
}

// ------------------------------------------------------------------- scanning

void TlxBasePasLex::Next()
{
    // FExID is cleared so a token that is not a word never keeps the previous word's extended
    // kind.
    FExID = ptUnknown;
    FTokenPos = FRun;
    FDirectiveDone = false;
    // FTokenCount is raised for every scanned token. ScannDirectives compares it before and after
    // acting on a directive to see whether an include text was entered and scanned.
    ++FTokenCount;
    (this->*FProcTable[Ch(FRun)])();
}

void TlxBasePasLex::NextNoJunk()
{
    do {
        if (FTokenID == ptAnsiDirective || FTokenID == ptBorDirective)
            ScannDirectives();
        else
            Next();
    } while (IsTokenIDJunk(FTokenID));
}

void TlxBasePasLex::NextNoSpace()
{
    // Skips only blanks and line breaks. Comments and directives are returned, unlike in
    // NextNoJunk.
    do
        Next();
    while (FTokenID == ptSpace || FTokenID == ptCRLF);
}

void TlxBasePasLex::NextID(TptTokenKind Kind)
{
    // Always scans at least once, even when the current token is already Kind. It stops on ptNull
    // when Kind never comes, so it cannot run past the end.
    while (FTokenID != ptNull) {
        Next();
        if (FTokenID == Kind)
            break;
    }
}

std::string TlxBasePasLex::GetStringContent() const
{
    // A one-character quoted string such as 'a' is scanned as ptAsciiChar (see StringProc), so it
    // gives an empty result here.
    if (FTokenID != ptStringConst)
        return std::string();
    const int Len = GetTokenLen();
    if (Len <= 1)
        return std::string();
    const char* P = GetTokenPtr();
    // The closing quote is dropped only if present. 'abc' has Len 5 and End 4, giving the three
    // characters abc. An unterminated 'ab has Len 3 and End 3, giving ab. Doubled quotes inside
    // are kept as two quotes.
    const int End = P[Len - 1] == '\'' ? Len - 1 : Len;
    return std::string(P + 1, size_t(End - 1));
}

void TlxBasePasLex::Init()
{
    // Only the scan position and line count are reset. Switches, defines and the conditional stack
    // are left to the caller.
    FLexState = lsNormal;
    FLineNumber = 0;
    FLinePos = 0;
    FTokenID = ptUnknown;
    FRun = 0;
}

void TlxBasePasLex::InitLine()
{
    // Unlike Init, the lex state is kept, so a line fed while a conditional is skipping goes on
    // skipping.
    FLineNumber = 0;
    FLinePos = 0;
    FRun = 0;
}

void TlxBasePasLex::SetOrigin(const char* Text, int TextLen)
{
    // A null text becomes an empty string with length -1. Its end is then its first zero byte,
    // which NullProc treats as the end.
    FOrigin = Text ? Text : "";
    FTextLen = Text ? TextLen : -1;
    // A new text starts with no open conditionals and no include files.
    FSkipDepth = 0;
    // Any conditional or include left open by an earlier text is dropped, along with all watches,
    // so the plain scan table is put back.
    FCondStack.clear();
    FStatusStack.Clear();
    FWatches.clear();
    FProcTable = MakeMethodTables(false);
    FEndChecked = false;
    Init();
    // The first token is scanned at once, so the current token is valid as soon as SetOrigin
    // returns.
    Next();
}

void TlxBasePasLex::RelocateOrigin(const char* Text)
{
    // All positions are kept and only the base pointer changes, so the new text must hold the same
    // bytes at the same offsets.
    QL_ASSERT(Text != nullptr, "no text to relocate to");
    QL_ASSERT(FStatusStack.Count() == 0, "text relocated while an include file is open");
    // The old address is only compared, never read: the text there may be gone.
    if (FDirectiveLex->Origin() == FOrigin)
        FDirectiveLex->SetOrigin(Text);
    FOrigin = Text;
}

void TlxBasePasLex::SetLine(const std::string& Line)
{
    // The line is copied into the lexer's own buffer, so the caller's string may go away. FOrigin
    // stays valid until the next SetLine.
    FLineBuffer = Line;
    FOrigin = FLineBuffer.c_str();
    FTextLen = int(FLineBuffer.size());
    InitLine();
    Next();
}

void TlxBasePasLex::SkipRestOfText()
{
    // A text of known length may hold zero bytes; one of unknown length ends
    // at its first.
    FRun = FTextLen >= 0 ? FTextLen : FRun + static_cast<int>(std::strlen(FOrigin + FRun));
}

void TlxBasePasLex::SetRunPos(int Value)
{
    // Both bounds are checked before the run moves. The token at Value is then scanned, so it
    // becomes the current token.
    QL_ASSERT(Value >= 0, "run position before the text");
    QL_ASSERT(FTextLen < 0 || Value <= FTextLen, "run position after the text");
    FRun = Value;
    Next();
}

void TlxBasePasLex::GetStatus(TlxPasLexStatus& Status) const
{
    // A snapshot used for include files and the look-ahead. Only the text pointer is stored, not a
    // copy, and the defined symbols are not part of it, so defines made inside an include stay
    // after it ends.
    Status.LexState = FLexState;
    Status.ExID = FExID;
    Status.LineNumber = FLineNumber;
    Status.LinePos = FLinePos;
    Status.Origin = FOrigin;
    Status.RunPos = FRun;
    Status.TokenPos = FTokenPos;
    Status.TokenID = FTokenID;
    Status.Switches = FSwitches;
    Status.SkipDepth = FSkipDepth;
    Status.FileName = FFileName;
    Status.TextLen = FTextLen;
    Status.CondStack = FCondStack;
}

void TlxBasePasLex::SetStatus(const TlxPasLexStatus& Status)
{
    FLexState = Status.LexState;
    FExID = Status.ExID;
    FLineNumber = Status.LineNumber;
    FLinePos = Status.LinePos;
    // A null text pointer is replaced by an empty string, as in SetOrigin, so FOrigin is never
    // null.
    FOrigin = Status.Origin ? Status.Origin : "";
    FRun = Status.RunPos;
    FTokenPos = Status.TokenPos;
    FTokenID = Status.TokenID;
    FSwitches = Status.Switches;
    FSkipDepth = Status.SkipDepth;
    FFileName = Status.FileName;
    FTextLen = Status.TextLen;
    // Restoring the conditional stack drops whatever conditionals the included text opened and
    // never closed.
    FCondStack = Status.CondStack;
}

void TlxBasePasLex::SetDefinedList(TlxAssignAbleHash* List)
{
    // Any shared recorded set is released. After this the list is either borrowed from the caller
    // or a fresh, empty set the lexer owns.
    FSharedDefines.reset();
    if (List) {
        FOwnedDefinedList.reset();
        FDefinedList = List;
    } else {
        FOwnedDefinedList = std::make_unique<TlxDefineSet>();
        FDefinedList = FOwnedDefinedList.get();
    }
}

TlxAssignAbleHash& TlxBasePasLex::WritableDefines(bool Keep)
{
    // Copies before the first write when the current set is a shared recorded one, or when
    // copy-on-write is on and the set belongs to someone else. The look-ahead uses this, so its
    // $DEFINE never changes the main lexer's symbols.
    if (OnSharedDefines() || (FDefinesCopyOnWrite && FDefinedList != FOwnedDefinedList.get())) {
        auto Copy = std::make_unique<TlxDefineSet>();
        // Keep false skips copying the old symbols, for callers that clear the set at once.
        if (Keep)
            Copy->Assign(FDefinedList);
        FOwnedDefinedList = std::move(Copy);
        FDefinedList = FOwnedDefinedList.get();
        FSharedDefines.reset();
    }
    return *FDefinedList;
}

void TlxBasePasLex::AtLineEnd(int Pos)
{
    // Line numbers count from zero. FLinePos is the offset where the new line starts, and columns
    // are measured from it.
    ++FLineNumber;
    FLinePos = Pos;
    if (FOnLineEnd)
        FOnLineEnd(this);
}

// ------------------------------------------------------------ scanner routines

void TlxBasePasLex::NullProc()
{
    // With a known length, a zero byte before that length is part of the text, so it is reported
    // and stepped over instead of ending the scan.
    if (FTextLen >= 0 && FRun < FTextLen) {
        // A zero byte inside the text: an unknown character, not the end.
        ++FRun;
        FTokenID = ptUnknown;
        if (FLexState != lsSkipping)
            Message("Unknown Character, ($00)");
        return;
    }
    FTokenID = ptNull;
    // At the end of an include, the outer text's status is restored and its next token scanned.
    // The parser therefore never sees ptNull for an included text.
    if (FStatusStack.Count() > 0) {
        EndIncludeText();
        return;
    }
    CheckConditionalsAtEnd();
}

bool TlxBasePasLex::EndIncludeText()
{
    const TlxPasLexStatus* Top = FStatusStack.Peek();
    // The conditional stack and lex state saved when the include was entered must match. If they
    // differ, the include opened a conditional it did not close.
    if (FCondStack.size() != Top->CondStack.size() || FLexState != Top->LexState)
        Message("Missing $ENDIF at end of include file " + FFileName);
    // A watch whose depth equals the stack's count began at this include. It is closed before the
    // pop, because EndWatch compares against the outer status in Top.
    if (!FWatches.empty() && FWatches.back().Depth == FStatusStack.Count())
        EndWatch(*Top);
    std::unique_ptr<TlxPasLexStatus> Saved = FStatusStack.Pop();
    // Restores the outer text and its position just after the include directive.
    SetStatus(*Saved);
    Saved.reset();
    if (FOnIncludeEnd)
        FOnIncludeEnd(this);
    // Scans the token after the include directive in the outer text, so that token replaces the
    // include's ptNull. The function always returns true.
    Next();
    return true;
}

void TlxBasePasLex::CheckConditionalsAtEnd()
{
    // The end may be reached more than once, since every Next at the end returns ptNull again. The
    // missing-$ENDIF message is given once per text until SetOrigin resets the flag.
    if (FEndChecked)
        return;
    FEndChecked = true;
    if (!FCondStack.empty() || FLexState == lsSkipping)
        Message("Missing $ENDIF at end of file");
}

void TlxBasePasLex::SpaceProc()
{
    ++FRun;
    // Consumes every blank that follows in one token. A line break or zero byte ends the run.
    while (SpaceChars[Ch(FRun)])
        ++FRun;
    FTokenID = ptSpace;
}

void TlxBasePasLex::LFProc()
{
    ++FRun;
    FTokenID = ptCRLF;
    // FRun is already past the break, so the new line's start is the character after it.
    AtLineEnd(FRun);
}

void TlxBasePasLex::CRProc()
{
    ++FRun;
    // A CR LF pair forms one line break and one token. A lone CR also ends a line.
    if (Ch(FRun) == 10)
        ++FRun;
    FTokenID = ptCRLF;
    AtLineEnd(FRun);
}

void TlxBasePasLex::SymbolProc()
{
    ++FRun;
    FTokenID = ptSymbol;
}

// The control-character form, as #65 or #$41. A '#' with no digits after it still gives a
// one-character ptAsciiChar token.
void TlxBasePasLex::AsciiCharProc()
{
    ++FRun;
    if (Ch(FRun) == '$') {
        ++FRun;
        while (IsHexDigit(Ch(FRun)))
            ++FRun;
    } else {
        while (IsDigit(Ch(FRun)))
            ++FRun;
    }
    FTokenID = ptAsciiChar;
}

void TlxBasePasLex::IntegerProc()
{
    // '$' followed by hex digits, as $FF. A lone '$' gives a one-character integer token.
    ++FRun;
    while (IsHexDigit(Ch(FRun)))
        ++FRun;
    FTokenID = ptIntegerConst;
}

void TlxBasePasLex::StringProc()
{
    FTokenID = ptStringConst;
    ++FRun;
    for (;;) {
        // FindStop leaves FRun on the next quote, line break or zero byte, skipping the text
        // between them in one step.
        FRun = FindStop<'\''>(FOrigin, FRun);
        if (Ch(FRun) != '\'') {
            // A line break or the end of the text: the break is not consumed.
            // Text a conditional leaves out may hold a lone quote ("don't").
            if (FLexState != lsSkipping)
                Message("Unterminated string");
            return;
        }
        ++FRun;
        // A quote followed by another is a doubled quote inside the string. For 'it''s', the scan
        // stops at the first quote of the pair, steps over both, and goes on until the final
        // quote.
        if (Ch(FRun) != '\'')
            break;
        ++FRun; // a doubled quote stands for one quote
    }
    // Exactly three characters means one quoted character, as 'a', which is given the same kind as
    // #97. The four-character '''' (one quote) stays a string.
    if (FRun - FTokenPos == 3)
        FTokenID = ptAsciiChar;
}

void TlxBasePasLex::RoundOpenProc()
{
    const unsigned char C = Ch(FRun + 1);
    // Three openings are told apart here: (*$ starts a directive, (* a comment, and (. a bracket
    // that is read as '['.
    if (C == '*') {
        if (Ch(FRun + 2) == '$') {
            FRun += 3;
            // FRun now lies just past (*$, where the directive's name starts.
            DirectiveToken(ptAnsiDirective);
        } else {
            FRun += 2;
            AnsiProc();
        }
    } else if (C == '.') {
        FRun += 2;
        FTokenID = ptSquareOpen;
    } else {
        ++FRun;
        FTokenID = ptRoundOpen;
    }
}

void TlxBasePasLex::RoundCloseProc()
{
    ++FRun;
    FTokenID = ptRoundClose;
}

void TlxBasePasLex::StarProc()
{
    ++FRun;
    FTokenID = ptStar;
}

void TlxBasePasLex::PlusProc()
{
    ++FRun;
    FTokenID = ptPlus;
}

void TlxBasePasLex::CommaProc()
{
    ++FRun;
    FTokenID = ptComma;
}

void TlxBasePasLex::MinusProc()
{
    ++FRun;
    FTokenID = ptMinus;
}

void TlxBasePasLex::PointProc()
{
    const unsigned char C = Ch(FRun + 1);
    // .) is read as ']' to pair with (. , and .. is the range token.
    if (C == ')') {
        FRun += 2;
        FTokenID = ptSquareClose;
    } else if (C == '.') {
        FRun += 2;
        FTokenID = ptDotDot;
    } else {
        ++FRun;
        FTokenID = ptPoint;
    }
}

void TlxBasePasLex::SlashProc()
{
    // The comment runs to the line break or end of text, but not through it, so the break is
    // scanned next as its own ptCRLF.
    if (Ch(FRun + 1) == '/') {
        FRun += 2;
        // With Close zero, FindStop stops only at a zero byte or a line break.
        FRun = FindStop<0>(FOrigin, FRun);
        FTokenID = ptSlashesComment;
        if (FLexState == lsNormal && FOnSlashesComment)
            FOnSlashesComment(this);
    } else {
        ++FRun;
        FTokenID = ptSlash;
    }
}

void TlxBasePasLex::NumberProc()
{
    FTokenID = ptIntegerConst;
    ++FRun;
    for (;;) {
        const unsigned char C = Ch(FRun);
        if (IsDigit(C)) {
            ++FRun;
        } else if (C == '.') {
            if (Ch(FRun + 1) == '.')
                break; // 1..9: the number ends before the range
            // Only a dot makes the number a float. Digits and exponent letters are read by the
            // same loop either way.
            FTokenID = ptFloat;
            ++FRun;
        } else if (C == 'e' || C == 'E') {
            ++FRun;
            // The sign of an exponent belongs to the number (1.5E-3).
            if ((Ch(FRun) == '+' || Ch(FRun) == '-') && IsDigit(Ch(FRun + 1)))
                ++FRun;
        } else {
            break;
        }
    }
}

void TlxBasePasLex::ColonProc()
{
    // := is assignment, and a lone ':' is the colon token.
    if (Ch(FRun + 1) == '=') {
        FRun += 2;
        FTokenID = ptAssign;
    } else {
        ++FRun;
        FTokenID = ptColon;
    }
}

void TlxBasePasLex::SemiColonProc()
{
    ++FRun;
    FTokenID = ptSemiColon;
}

void TlxBasePasLex::LowerProc()
{
    // <> is the not-equal token; <= and < are the other two forms.
    const unsigned char C = Ch(FRun + 1);
    if (C == '=') {
        FRun += 2;
        FTokenID = ptLowerEqual;
    } else if (C == '>') {
        FRun += 2;
        FTokenID = ptNotEqual;
    } else {
        ++FRun;
        FTokenID = ptLower;
    }
}

void TlxBasePasLex::EqualProc()
{
    ++FRun;
    FTokenID = ptEqual;
}

void TlxBasePasLex::GreaterProc()
{
    if (Ch(FRun + 1) == '=') {
        FRun += 2;
        FTokenID = ptGreaterEqual;
    } else {
        ++FRun;
        FTokenID = ptGreater;
    }
}

void TlxBasePasLex::AddressOpProc()
{
    // @@ is one token of its own, separate from the single @.
    if (Ch(FRun + 1) == '@') {
        FRun += 2;
        FTokenID = ptDoubleAddressOp;
    } else {
        ++FRun;
        FTokenID = ptAddressOp;
    }
}

void TlxBasePasLex::IdentProc()
{
    // Both kinds start as plain identifier. The key-word table may replace them with a reserved
    // word's kinds.
    FTokenID = ptIdentifier;
    FExID = ptIdentifier;
    if (FLexState == lsSkipping) {
        // Text a conditional leaves out: its words are passed over unread
        // (no token of it reaches a parser).
        while (Identifiers[Ch(FRun)])
            ++FRun;
        return;
    }
    // If the run position then rests on a non-English character, the word carries on past its
    // ASCII letters. The rest is consumed and the whole word becomes an international identifier,
    // whatever the table said.
    FKeyTable->HashRun(FOrigin, FRun, FTokenID, FExID);
    if (NonEnglishChars[Ch(FRun)]) {
        while (Identifiers[Ch(FRun)])
            ++FRun;
        FTokenID = ptIdentifier;
        FExID = ptInternationalIdentifier;
    }
}

void TlxBasePasLex::SquareOpenProc()
{
    ++FRun;
    FTokenID = ptSquareOpen;
}

void TlxBasePasLex::SquareCloseProc()
{
    ++FRun;
    FTokenID = ptSquareClose;
}

void TlxBasePasLex::PointerSymbolProc()
{
    ++FRun;
    FTokenID = ptPointerSymbol;
}

void TlxBasePasLex::BraceOpenProc()
{
    if (Ch(FRun + 1) == '$') {
        FRun += 2;
        DirectiveToken(ptBorDirective);
    } else {
        ++FRun;
        BorProc();
    }
}

void TlxBasePasLex::BraceCloseProc()
{
    ++FRun;
    FTokenID = ptBraceClose;
}

void TlxBasePasLex::IntIdentProc()
{
    // A word starting with a non-English character is never a key word, so it is read straight
    // through without the key-word table.
    ++FRun;
    while (Identifiers[Ch(FRun)])
        ++FRun;
    FTokenID = ptIdentifier;
    FExID = ptInternationalIdentifier;
}

void TlxBasePasLex::ByteOrderMarkProc()
{
    // A UTF-8 byte-order mark at the start of a text is a blank of its own, so
    // that nothing of the text is lost and parsers skip it as junk. It takes
    // no column: the first line's columns count from the character after it.
    if (FRun == 0 && Ch(1) == 0xBB && Ch(2) == 0xBF) {
        // The three bytes are consumed as one blank token.
        FRun = 3;
        FLinePos = 3;
        FTokenID = ptSpace;
        return;
    }
    // Anywhere else, or when the next two bytes are not those of the mark, 0xEF begins a word, as
    // other non-English characters do.
    IntIdentProc();
}

void TlxBasePasLex::UnknownProc()
{
    const unsigned C = Ch(FRun);
    // The unknown byte is still consumed, so the scan always moves forward.
    ++FRun;
    FTokenID = ptUnknown;
    // Text a conditional leaves out is passed over as the compiler does: only
    // its comments, strings and directives matter there, not what it holds.
    if (FLexState == lsSkipping)
        return;
    char Buf[8];
    // Prints the byte as two upper-case hex digits, so a byte of value 255 is reported as ($FF).
    // Eight bytes leave room for those two digits and the terminator.
    std::snprintf(Buf, sizeof Buf, "%02X", C);
    Message(std::string("Unknown Character, ($") + Buf + ")");
}

void TlxBasePasLex::BorProc()
{
    FTokenID = ptBorComment;
    // The start and end events are raised only in compiled text, never for comments inside skipped
    // branches.
    if (FLexState == lsNormal && FOnMultiLineStart)
        FOnMultiLineStart(this);
    for (;;) {
        // Jumps to the next '}', line break or zero byte. Line breaks are counted one by one so
        // line numbers stay right across the comment.
        FRun = FindStop<'}'>(FOrigin, FRun);
        const unsigned char C = Ch(FRun);
        if (C == '}') {
            ++FRun;
            break;
        }
        if (C == 0) {
            // The token keeps its kind; the end of the text is the next token.
            Message("Unexpected file end");
            break;
        }
        ++FRun;
        // CR LF counts as one line, the same as in CRProc.
        if (C == 13 && Ch(FRun) == 10)
            ++FRun;
        AtLineEnd(FRun);
    }
    if (FLexState == lsNormal && FOnMultiLineEnd)
        FOnMultiLineEnd(this);
}

void TlxBasePasLex::AnsiProc()
{
    FTokenID = ptAnsiComment;
    if (FLexState == lsNormal && FOnMultiLineStart)
        FOnMultiLineStart(this);
    for (;;) {
        // Stops at every '*'. Only a '*' followed by ')' closes the comment, so (* a ** b *) is
        // read to its final *).
        FRun = FindStop<'*'>(FOrigin, FRun);
        const unsigned char C = Ch(FRun);
        if (C == '*') {
            ++FRun;
            // A lone '*' moves the run past it and the search goes on from the next character.
            if (Ch(FRun) == ')') {
                ++FRun;
                break;
            }
            continue;
        }
        if (C == 0) {
            Message("Unexpected file end");
            break;
        }
        ++FRun;
        if (C == 13 && Ch(FRun) == 10)
            ++FRun;
        AtLineEnd(FRun);
    }
    if (FLexState == lsNormal && FOnMultiLineEnd)
        FOnMultiLineEnd(this);
}

void TlxBasePasLex::DirectiveToken(TptTokenKind Kind)
{
    // In compiled text only the kind is set here, and ScannDirectives acts on the directive later.
    // FDirectiveDone tells ScannDirectives when that has already happened.
    FTokenID = Kind;
    if (FLexState == lsSkipping) {
        // Inside skipped text directives are acted on at once, so that nested
        // conditionals are counted and the closing one ends the skip.
        StartDirective();
        ProcessDirective();
        FDirectiveDone = true;
    }
}

// ------------------------------------------------------------------ directives

void TlxBasePasLex::StartDirective()
{
    // The directive lexer reads from the current run, and this lexer's FRun follows it, so the two
    // stay at the same place in the text.
    FDirectiveLex->Init(FOrigin, FRun, FTokenID);
    FRun = FDirectiveLex->RunPos();
    if (FDirectiveLex->TokenID() == cdCRLF)
        AtLineEnd(FRun);
}

void TlxBasePasLex::ScannDirectives()
{
    if (FTokenID != ptAnsiDirective && FTokenID != ptBorDirective) {
        Next();
        return;
    }
    // EnterInclude and EndIncludeText both scan a token through Next, which raises FTokenCount. A
    // changed count means the current token already belongs to the next text.
    const unsigned Count = FTokenCount;
    if (!FDirectiveDone) {
        // A directive already acted on in skipped text (see DirectiveToken) is not processed a
        // second time.
        StartDirective();
        ProcessDirective();
    }
    if (FTokenCount != Count)
        return; // an included text was entered and its first token scanned
    // The directive may have opened a branch that is not compiled. Its text is then passed over
    // before the next token is returned.
    if (FLexState == lsSkipping)
        SkipDirective();
    else
        Next();
}

void TlxBasePasLex::SkipDirective()
{
    if (FLexState != lsSkipping) {
        // Called from outside: skip as for a conditional that is not compiled.
        FLexState = lsSkipping;
        if (FSkipDepth < 1)
            FSkipDepth = 1;
    }
    // Iterative: skipped directives are acted on inside Next, so nothing here
    // recurses however many directives the skipped text holds.
    for (;;) {
        Next();
        // Skipped text that reaches its end returns with ptNull, and CheckConditionalsAtEnd
        // reports the open conditional.
        if (FTokenID == ptNull)
            return;
        if (FLexState == lsNormal) {
            // Either the directive just scanned ended the skip, or the end of
            // an included text restored a compiling state.
            if (FDirectiveDone)
                Next();
            return;
        }
    }
}

void TlxBasePasLex::ProcessDirective()
{
    // FTokenPos moves to where the directive lexer places the directive token. DirInvalid reports
    // the text from there to FRun.
    FTokenPos = FDirectiveLex->TokenPos();
    while (ProcessOne()) {
        // Several switches in one comment ({$A+,B-}): the next name follows.
    }
}

void TlxBasePasLex::DirAdvance()
{
    // Stops at the directive's end, so repeated calls past the closing bracket stay there.
    if (FDirectiveLex->TokenID() == cdAtEnd)
        return;
    FDirectiveLex->Next();
    FRun = FDirectiveLex->RunPos();
    if (FDirectiveLex->TokenID() == cdCRLF)
        AtLineEnd(FRun);
}

void TlxBasePasLex::DirNextNonBlank()
{
    DirAdvance();
    while (FDirectiveLex->TokenID() == cdSpace || FDirectiveLex->TokenID() == cdCRLF)
        DirAdvance();
}

void TlxBasePasLex::DirSkipToEnd()
{
    // Passed over: the kinds of its words do not matter.
    TlxDirectiveLex& D = *FDirectiveLex;
    // Words-only mode is saved and put back, so callers in the middle of a name or expression keep
    // their own mode.
    const bool WordsOnly = D.WordsOnly();
    D.SetWordsOnly(true);
    // Stops at the closing bracket, or at the end of the text for an unclosed directive.
    while (D.TokenID() != cdNull && D.TokenID() != cdAtEnd)
        DirNextNonBlank();
    D.SetWordsOnly(WordsOnly);
}

void TlxBasePasLex::DirNextName()
{
    // A symbol's name is asked for as a word and as text only; it may start
    // with a digit.
    FDirectiveLex->SetWordsOnly(true);
    // Symbol-name mode is on for one token only and switched off again straight after.
    FDirectiveLex->SetSymbolName(true);
    DirNextNonBlank();
    FDirectiveLex->SetSymbolName(false);
    FDirectiveLex->SetWordsOnly(false);
}

void TlxBasePasLex::DirInvalid()
{
    // Reports the directive's text so far, from its token start to the current run.
    if (FOnInvalidDirect)
        FOnInvalidDirect(this, std::string(FOrigin + FTokenPos, size_t(FRun - FTokenPos)));
}

bool TlxBasePasLex::DirEndOrNext()
{
    DirNextNonBlank();
    const TcdTokenKind K = FDirectiveLex->TokenID();
    if (K == cdAtEnd)
        return false;
    // Example {$A+,B-}: after A+ the comma is found, the lexer moves on to B- and true is
    // returned. After B- the end is found and false is returned, which ends ProcessDirective's
    // loop.
    if (K == cdComma) {
        DirNextNonBlank();
        return true;
    }
    // Anything other than a comma or the end is reported, and the rest is passed over.
    DirInvalid();
    DirSkipToEnd();
    return false;
}

void TlxBasePasLex::DirEndOnly()
{
    DirNextNonBlank();
    if (FDirectiveLex->TokenID() == cdAtEnd)
        return;
    DirInvalid();
    DirSkipToEnd();
}

bool TlxBasePasLex::DirExpect(TcdTokenKind Kind)
{
    const TcdTokenKind Cur = FDirectiveLex->TokenID();
    // An expected identifier is matched against the general kind, so any word counts, even one
    // that names a directive. All other kinds must match exactly.
    const bool Ok = (Kind == cdIdentifier ? FDirectiveLex->GetGenID() : Cur) == Kind;
    if (!Ok)
        Message("Expected: " + cdTokenName(Kind) + "   found: " + cdTokenName(Cur));
    return Ok;
}

bool TlxBasePasLex::DirIsWord() const { return FDirectiveLex->GetGenID() == cdIdentifier; }

std::string TlxBasePasLex::DirStringValue() const
{
    const std::string T = FDirectiveLex->GetToken();
    // Drops the first and last characters, so 'abc' gives abc. Doubled quotes inside are kept as
    // two quotes, and a token shorter than two characters gives an empty string.
    return T.size() >= 2 ? T.substr(1, T.size() - 2) : std::string();
}

void TlxBasePasLex::DirSwitch(TbdBooleanDirectives S, bool On)
{
    // The switch set changes before the event, so a listener already sees the new state.
    if (On)
        FSwitches.Include(S);
    else
        FSwitches.Exclude(S);
    if (OnSwitchDirect)
        OnSwitchDirect(this, S, On);
}

bool TlxBasePasLex::ProcessOne()
{
    TlxDirectiveLex& D = *FDirectiveLex;
    const TcdTokenKind K = D.TokenID();

    // Conditionals come first because they must be acted on even in skipped text, where they move
    // the skip depth.
    switch (K) {
    case cdIfDef:
    case cdIfNDef:
        DirIfDef(K == cdIfNDef);
        return false;
    case cdIf:
        DirIf();
        return false;
    case cdIfOpt:
        DirIfOpt();
        return false;
    case cdElse:
    case cdElseIf:
        DirElse(K == cdElseIf);
        return false;
    case cdEndIf:
    case cdIfEnd:
        DirEndIf(K == cdIfEnd);
        return false;
    default:
        break;
    }
    if (FLexState == lsSkipping) {
        DirSkipToEnd(); // every other directive is ignored in skipped text
        return false;
    }

    TbdBooleanDirectives S;
    bool On;
    // Single-letter switches such as R+ or B-. They may be listed with commas, so the result of
    // DirEndOrNext keeps the loop going.
    if (SignSwitch(K, S, On)) {
        DirSwitch(S, On);
        return DirEndOrNext();
    }
    // Long forms such as RANGECHECKS ON. A value other than ON or OFF is reported and the rest of
    // the directive is passed over.
    if (LongSwitchOf(K, S)) {
        DirNextNonBlank();
        const TcdTokenKind V = D.TokenID();
        bool More = false;
        if (V == cdOff || V == cdOn) {
            DirSwitch(S, V == cdOn);
            More = DirEndOrNext();
        } else {
            DirInvalid();
        }
        if (!More)
            DirSkipToEnd();
        return More;
    }

    switch (K) {
    case cdAOne:
    case cdATwo:
    case cdAFour:
    case cdAEight:
        if (OnAlignDirect)
            OnAlignDirect(this, K == cdAOne ? 1 : K == cdATwo ? 2 : K == cdAFour ? 4 : 8);
        return DirEndOrNext();
    case cdYD:
        // This directive only ever switches definition info on. There is no form here that turns
        // it off.
        DirSwitch(bdDefinitionInfo, true);
        return DirEndOrNext();
    case cdApptype:
        DirNextNonBlank();
        if (D.TokenID() == cdConsole || D.TokenID() == cdGUI) {
            if (OnAppTypeDirect)
                OnAppTypeDirect(this, D.TokenID() == cdConsole ? atConsole : atGUI);
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdC:
        // Accepted with no effect beyond moving to the next item.
        return DirEndOrNext();
    case cdSoPrefix:
    case cdSoSuffix:
    case cdSoVersion:
    case cdSoName:
        DirNextNonBlank();
        // A string is required. DirStringValue passes the listener the text without its quotes.
        if (D.TokenID() == cdStringConst) {
            if (OnSODirect)
                OnSODirect(this, K, DirStringValue());
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdDescription:
        DirNextNonBlank();
        if (D.TokenID() == cdStringConst) {
            if (OnDescriptionDirect)
                OnDescriptionDirect(this, DirStringValue());
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdHPPEmit:
        DirNextNonBlank();
        if (DirExpect(cdStringConst)) {
            if (OnHPPEmitDirect)
                OnHPPEmitDirect(this, DirStringValue());
            // One more advance before DirEndOrNext. At the end of the directive this is harmless,
            // because DirAdvance does not move past cdAtEnd.
            DirNextNonBlank();
            return DirEndOrNext();
        }
        DirInvalid();
        DirSkipToEnd();
        return false;
    case cdE:
    case cdExtension:
        DirNextNonBlank();
        if (DirExpect(cdIdentifier)) {
            if (OnExtensionDirect)
                OnExtensionDirect(this, D.GetToken());
            return DirEndOrNext();
        }
        DirInvalid();
        DirSkipToEnd();
        return false;
    case cdExternalSym:
        // Read as a symbol name, so a name may start with a digit.
        DirNextName();
        if (DirExpect(cdIdentifier)) {
            if (OnExternalSymDirect)
                OnExternalSymDirect(this, D.GetToken());
            DirNextNonBlank();
            return DirEndOrNext();
        }
        DirInvalid();
        DirSkipToEnd();
        return false;
    case cdDefine:
        DirNextName();
        if (DirIsWord()) {
            const std::string Name = D.GetToken();
            // The set is copied first when it is shared or borrowed under copy-on-write, so the
            // symbol is added only to this lexer's own set.
            WritableDefines().AddSorted(Name);
            if (FOnDefineDirect)
                FOnDefineDirect(this, Name);
            DirNextNonBlank();
        } else {
            DirInvalid();
        }
        // $DEFINE names one symbol only. Anything after it is reported and skipped, and false is
        // always returned.
        if (D.TokenID() != cdAtEnd) {
            DirInvalid();
            DirSkipToEnd();
        }
        return false;
    case cdUnDef:
        DirNextName();
        if (DirIsWord()) {
            const std::string Name = D.GetToken();
            // The event comes before removal, so a listener still finds the symbol defined.
            if (FOnUnDefDirect)
                FOnUnDefDirect(this, Name);
            WritableDefines().Remove(Name);
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdI:
    case cdInclude:
        // DirInclude reads the directive to its end itself, so no further item follows.
        DirInclude();
        return false;
    case cdR:
    case cdResource:
        DirNextNonBlank();
        if (D.TokenID() == cdDefaultFile || D.TokenID() == cdFileName || D.TokenID() == cdStringConst ||
            DirIsWord()) {
            if (FOnResourceDirect) {
                // A resource hook is an effect a replay would not repeat, so open watches are
                // spoiled only when such a hook is set.
                SpoilWatches();
                FOnResourceDirect(this, D.TokenID() == cdStringConst ? DirStringValue() : D.GetToken());
            }
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdL:
    case cdLink:
        DirNextNonBlank();
        if (D.TokenID() == cdFileName || D.TokenID() == cdStringConst || DirIsWord()) {
            if (OnLinkDirect)
                OnLinkDirect(this, D.GetToken());
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdNoDefine:
        DirNextNonBlank();
        if (DirIsWord()) {
            if (OnNoDefineDirect)
                OnNoDefineDirect(this, D.GetToken());
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdNoInclude:
        DirNextNonBlank();
        if (D.TokenID() == cdFileName || DirIsWord()) {
            if (OnNoIncludeDirect)
                OnNoIncludeDirect(this, D.GetToken());
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdImageBase:
    case cdResourceReserve:
    case cdMinStackSize:
    case cdMaxStackSize: {
        DirNextNonBlank();
        // Binds a reference to the one event that matches K, so the four directives share one
        // body.
        const TlxLexStringEvent& E = K == cdImageBase         ? OnImageBaseDirect
                                     : K == cdResourceReserve ? OnResourceReserveDirect
                                     : K == cdMinStackSize    ? OnMinStackSizeDirect
                                                              : OnMaxStackSizeDirect;
        if (D.TokenID() == cdNumber) {
            if (E)
                E(this, D.GetToken());
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    }
    case cdM:
        // Two numbers separated by a comma, the minimum stack size and then the maximum. Each goes
        // to its own event.
        DirNextNonBlank();
        if (D.TokenID() == cdNumber) {
            if (OnMinStackSizeDirect)
                OnMinStackSizeDirect(this, D.GetToken());
            DirNextNonBlank();
            if (D.TokenID() == cdComma) {
                DirNextNonBlank();
                if (D.TokenID() == cdNumber) {
                    if (OnMaxStackSizeDirect)
                        OnMaxStackSizeDirect(this, D.GetToken());
                } else {
                    DirInvalid();
                }
            } else {
                DirInvalid();
            }
        } else {
            DirInvalid();
        }
        return DirEndOrNext();
    case cdZOne:
    case cdZTwo:
    case cdZFour:
        if (OnMinEnumSizeDirect)
            OnMinEnumSizeDirect(this, K == cdZOne ? "1" : K == cdZTwo ? "2" : "4");
        return DirEndOrNext();
    case cdMinEnumSize:
        DirNextNonBlank();
        if (D.TokenID() == cdNumber) {
            if (OnMinEnumSizeDirect)
                OnMinEnumSizeDirect(this, D.GetToken());
        } else {
            DirInvalid();
        }
        // Anything after the number is passed over without a message.
        DirSkipToEnd();
        return false;
    case cdSetPEFlags:
    case cdSetPEOptFlags:
        // These directives are accepted and their arguments ignored.
        DirSkipToEnd();
        return false;
    case cdWarn: {
        DirNextNonBlank();
        // Either a bare ON or OFF for the warn switch, or a warning name followed by ON or OFF.
        const TcdTokenKind V = D.TokenID();
        if (V == cdOff || V == cdOn) {
            DirSwitch(bdWarn, V == cdOn);
            return DirEndOrNext();
        }
        static const std::pair<TcdTokenKind, TbdBooleanDirectives> Names[] = {
            {cdSymbol_Platform, bdSymbol_Platform},     {cdSymbol_Library, bdSymbol_Library},
            {cdSymbol_Deprecated, bdSymbol_Deprecated}, {cdUnit_Deprecated, bdUnit_Deprecated},
            {cdUnit_Library, bdUnit_Library},           {cdUnit_Platform, bdUnit_Platform},
        };
        for (const auto& [Kind, Switch] : Names)
            if (V == Kind) {
                DirNextNonBlank();
                if (D.TokenID() == cdOff || D.TokenID() == cdOn) {
                    DirSwitch(Switch, D.TokenID() == cdOn);
                    return DirEndOrNext();
                }
                // A known name without ON or OFF leaves the loop and is reported below.
                break;
            }
        DirInvalid();
        return DirEndOrNext();
    }
    default:
        // A word that names no directive ({$REGION}, {$MODE}, {$MESSAGE}...)
        // or an unreadable one: reported and skipped to its closing bracket,
        // so that its text is never read as Pascal.
        DirInvalid();
        DirSkipToEnd();
        return false;
    }
}

void TlxBasePasLex::DirInclude()
{
    TlxDirectiveLex& D = *FDirectiveLex;
    DirNextNonBlank();
    std::string Name;
    const int NameStart = D.TokenPos();
    // Readable covers the file-name and default-file kinds and any plain word. Other forms are
    // collected from the raw text further down.
    const bool Readable = D.TokenID() == cdDefaultFile || D.TokenID() == cdFileName || DirIsWord();
    if (Readable)
        Name = D.GetToken();
    else
        DirInvalid();
    // Moves to the directive's end before the raw name is taken, so the name's end position is
    // known.
    DirEndOnly();
    if (!Readable) {
        // A name the file-name rules cannot read ('my file.inc', %HOME%\x.inc)
        // is passed on as it is written, so that a message can name it.
        const int NameEnd = D.TokenID() == cdAtEnd ? D.TokenPos() : D.RunPos();
        const char* Text = D.Origin();
        int B = NameStart, E = NameEnd;
        while (B < E && static_cast<unsigned char>(Text[B]) <= ' ')
            ++B;
        while (E > B && static_cast<unsigned char>(Text[E - 1]) <= ' ')
            --E;
        Name.assign(Text + B, size_t(E - B));
    }
    // With no include hook, the directive has no effect at all. A refused name gets a message and
    // is not opened.
    if (!FOnIncludeDirect || RefuseInclude(Name))
        return;
    std::shared_ptr<TlxIncludeReplays> Replays;
    const char* Text = AskInclude(Name, Replays);
    // Recorded for an outer watch even when the hook returned no text.
    NoteNestedInclude(Name, Text, Replays);
    if (!Text)
        return;
    // Replays are dropped when the current state or the listeners in use rule replay out.
    if (Replays && !ReplayAllowed())
        Replays.reset(); // scanned, and not watched
    if (Replays) {
        std::vector<TReplayLevel> Levels{{Text, &Name, nullptr}};
        TReplayStop Stop;
        Stop.OuterSwitches = FSwitches;
        // A full replay applies the text's recorded end state without scanning it. FOnIncludeEnd
        // is still raised, as at a real end of text.
        if (Replay(*Replays, Levels, Stop)) {
            // As when the text ends; the token after the directive is
            // scanned by the caller.
            if (FOnIncludeEnd)
                FOnIncludeEnd(this);
            return;
        }
        // A replay that stopped part way leaves a place to go on from. ResumeScan rebuilds the
        // include stack up to that place.
        if (!Stop.Levels.empty()) {
            ResumeScan(Stop);
            return;
        }
    }
    // Reached with no replays, or when the replay found no recording for this state: the text is
    // scanned as usual.
    EnterInclude(Name, Text, Replays);
}

bool TlxBasePasLex::RefuseInclude(const std::string& Name)
{
    switch (IncludeRefusal(Name, {})) {
    case TRefusal::None:
        return false;
    case TRefusal::NoName:
        Message("Include directive without a file name");
        break;
    case TRefusal::TooDeep:
        Message("Include files nested too deeply, " + Name + " ignored");
        break;
    case TRefusal::Recursive:
        Message("Include file, " + Name + ", includes itself and is ignored");
        break;
    }
    return true;
}

TlxBasePasLex::TRefusal TlxBasePasLex::IncludeRefusal(const std::string& Name,
                                                      const std::vector<TReplayLevel>& Levels) const
{
    if (Name.empty())
        return TRefusal::NoName;
    // The depth counts both the real include stack and the levels a replay would have entered. A
    // replay therefore refuses where a scan would.
    if (FStatusStack.Count() + int(Levels.size()) >= MaxIncludeDepth)
        return TRefusal::TooDeep;
    // The name is compared with the current file, each replay level, and each file on the status
    // stack.
    bool Recursive = lxSameText(Name, FFileName);
    for (const TReplayLevel& L : Levels)
        Recursive = Recursive || lxSameText(Name, *L.Name);
    for (int I = 0; !Recursive && I < FStatusStack.Count(); ++I)
        Recursive = lxSameText(Name, FStatusStack.Items(I)->FileName);
    return Recursive ? TRefusal::Recursive : TRefusal::None;
}

const char* TlxBasePasLex::AskInclude(const std::string& Name,
                                      std::shared_ptr<TlxIncludeReplays>& Replays)
{
    // Cleared first, so an offer left over from an earlier call is never taken. The hook may set
    // FOfferedReplays while it runs.
    FOfferedReplays.reset();
    const char* Text = FOnIncludeDirect(this, Name);
    Replays = std::move(FOfferedReplays);
    return Text;
}

void TlxBasePasLex::EnterInclude(const std::string& Name, const char* Text,
                                 const std::shared_ptr<TlxIncludeReplays>& Replays)
{
    TlxPasLexStatus Saved;
    // The outer status is saved before anything changes. EndIncludeText restores it when the
    // include's zero byte is reached.
    GetStatus(Saved);
    FStatusStack.Push(Saved);
    if (Replays && Replays->Watched()) {
        TWatch W;
        W.Replays = Replays;
        // The watch records the defines and switches at entry, the significant-token count at
        // entry, and the stack depth it belongs to.
        W.Replay.Start = TlxIncludeReplays::StateOf(*FDefinedList, FSwitches);
        W.Significant = FSignificant;
        W.Depth = FStatusStack.Count();
        FWatches.push_back(std::move(W));
        // Counting scan methods are used while any watch is open, so FSignificant tracks what
        // reaches the parser.
        FProcTable = MakeMethodTables(true);
    }
    FTokenID = ptUnknown;
    FExID = ptUnknown;
    FLineNumber = 0;
    FLinePos = 0;
    FRun = 0;
    FTokenPos = 0;
    FOrigin = Text;
    // Length -1: the included text ends at its first zero byte.
    FTextLen = -1;
    FFileName = Name;
    // The include's first token becomes the current token.
    Next();
}

// ------------------------------------------------------------ include replays

bool TlxBasePasLex::ReplayAllowed() const
{
    // The defined symbols are the lexer's own set, kept in the order they
    // came, and no event but the include hook's, messages, resources and
    // Declared() (which spoil a watch) and comparisons answered from their
    // operands alone is listened to.
    return FLexState == lsNormal && !FDefinesCopyOnWrite &&
           dynamic_cast<const TlxDefineSet*>(FDefinedList) != nullptr && !FOnCompDirect &&
           !FOnDefineDirect && !FOnElseDirect && !FOnEndIfDirect && !FOnIfDefDirect &&
           !FOnIfNDefDirect && !FOnIfOptDirect && !FOnInvalidDirect && !FOnUnDefDirect &&
           !FOnLineEnd && !FOnDefined && (!FOnExpression || FExpressionOperandsOnly) && !FOnIfDirect &&
           !FOnElseIfDirect && !FOnIfEndDirect && !FOnMultiLineStart && !FOnMultiLineEnd &&
           !FOnSlashesComment && !OnSwitchDirect && !OnAlignDirect && !OnAppTypeDirect &&
           !OnSODirect && !OnDescriptionDirect && !OnExtensionDirect && !OnExternalSymDirect &&
           !OnHPPEmitDirect && !OnImageBaseDirect && !OnLinkDirect && !OnMinStackSizeDirect &&
           !OnMaxStackSizeDirect && !OnMinEnumSizeDirect && !OnNoDefineDirect &&
           !OnNoIncludeDirect && !OnResourceReserveDirect;
}

void TlxBasePasLex::SetDefines(const std::vector<std::string>& Names)
{
    // Setting the same symbols again would copy a shared set for nothing, so that case returns
    // early.
    if (TlxIncludeReplays::SameDefines(*FDefinedList, Names))
        return;
    // The set appends what it is given: the order comes out as recorded.
    TlxAssignAbleHash& Defines = WritableDefines(false);
    Defines.Clear();
    for (const std::string& N : Names)
        Defines.AddSorted(N);
}

void TlxBasePasLex::TakeDefines(const std::shared_ptr<const TlxDefineSet>& Set)
{
    if (FDefinedList == Set.get())
        return;
    // Only a set of the lexer's own is replaced; one it was handed is
    // written, so that its owner sees the change.
    const bool Own = FOwnedDefinedList && FDefinedList == FOwnedDefinedList.get();
    // A borrowed set that is not a shared recording is written in place, so its owner sees the
    // recorded symbols.
    if (!Own && !OnSharedDefines()) {
        TlxAssignAbleHash& Defines = WritableDefines(false);
        Defines.Clear();
        Defines.Assign(Set.get());
        return;
    }
    // The recorded end set is shared and kept alive by FSharedDefines. WritableDefines copies it
    // before any later write.
    FSharedDefines = Set;
    FDefinedList = const_cast<TlxDefineSet*>(Set.get());
    FOwnedDefinedList.reset();
}

bool TlxBasePasLex::Replay(const TlxIncludeReplays& Replays, std::vector<TReplayLevel>& Levels,
                           TReplayStop& Stop)
{
    // Looks up a recording for the current defines and switches. Without one, nothing changes and
    // the caller scans the text.
    const TlxIncludeReplays::TReplay* R = Replays.Find(*FDefinedList, FSwitches);
    if (!R)
        return false;
    // The switches at entry are saved. A scanned include restores them through SetStatus at its
    // end, so the replay puts them back as well.
    const TlxBooleanDirectives Switches = FSwitches;
    for (const TlxIncludeReplays::TNested& N : R->Nested) {
        // The state the directive was met in: from here on every step is the
        // one a scan would take, so that a stop leaves nothing to undo.
        SetDefines(N.Before.Defines);
        FSwitches = N.Before.Switches;
        Levels.back().At = &N;
        // Refusals are checked with the replay's own levels counted in, since nesting may be
        // deeper now than when the text was recorded.
        if (IncludeRefusal(N.Name, Levels) != TRefusal::None) {
            // Refused now but not when recorded (the stack is deeper): the
            // scan goes on from the directive, which says why.
            Stop.Refused = true;
            Stop.Name = N.Name;
            Stop.Levels = Levels;
            return false;
        }
        std::shared_ptr<TlxIncludeReplays> Inner;
        const char* Text = AskInclude(N.Name, Inner);
        // The serial must match the recorded one, so the nested text is replayed only if it is the
        // same recording.
        if (Text && Inner && Inner->Serial() == N.Serial) {
            // Held keeps the inner replays alive as long as Stop might point into them.
            Stop.Held.push_back(Inner);
            Levels.push_back({Text, &N.Name, nullptr});
            // A nested replay that stops fills Stop itself. Its non-empty Levels then send the
            // stop straight back out.
            const bool Replayed = Replay(*Inner, Levels, Stop);
            Levels.pop_back();
            if (Replayed) {
                if (FOnIncludeEnd)
                    FOnIncludeEnd(this);
                continue;
            }
            if (!Stop.Levels.empty())
                return false;
        }
        // Another text now, or none, or one not kept for this state: the
        // scan goes on from after the directive, into that text if any.
        Stop.Name = N.Name;
        Stop.Entered = Text;
        Stop.EnteredReplays = std::move(Inner);
        Stop.Levels = Levels;
        return false;
    }
    // Only the end defines come from the recording. The switches go back to their value at entry,
    // as a scan's SetStatus would leave them.
    TakeDefines(R->EndDefines);
    FSwitches = Switches;
    return true;
}

void TlxBasePasLex::ResumeScan(const TReplayStop& Stop)
{
    // Each text replayed around the stop is entered as a scan would have
    // entered it and left just after the directive its replay stopped at.
    // The defined symbols are already those of that point.
    FSwitches = Stop.OuterSwitches;
    // One status is pushed for each replayed text, so EndIncludeText later unwinds them in turn,
    // just as after a scan.
    for (const TReplayLevel& L : Stop.Levels) {
        TlxPasLexStatus Saved;
        GetStatus(Saved);
        FStatusStack.Push(Saved);
        FOrigin = L.Text;
        FTextLen = -1;
        FFileName = *L.Name;
        FTokenPos = L.At->Token;
        FRun = L.At->After;
        FLineNumber = L.At->Line;
        FLinePos = L.At->LinePos;
        // Compiled text: every conditional open in it has a compiled branch.
        FCondStack.assign(size_t(L.At->Conditionals), '1');
        FLexState = lsNormal;
        FSkipDepth = 0;
        FSwitches = L.At->Before.Switches;
        // Each level stands on its include directive, with FRun just after it.
        FTokenID = ptBorDirective;
        FExID = ptUnknown;
    }
    // With neither a refusal nor an entered text, the lexer rests after the innermost directive,
    // and the caller's next scan goes on from there.
    if (Stop.Refused)
        RefuseInclude(Stop.Name);
    else if (Stop.Entered)
        EnterInclude(Stop.Name, Stop.Entered, Stop.EnteredReplays);
}

void TlxBasePasLex::NoteNestedInclude(const std::string& Name, const char* Text,
                                      const std::shared_ptr<TlxIncludeReplays>& Replays)
{
    if (FWatches.empty())
        return;
    if (!Text) {
        SpoilWatches(); // the hook had its say
        return;
    }
    TWatch& W = FWatches.back();
    // A mismatch means the watch belongs to a deeper text, one entered from a replay of its own.
    if (W.Depth != FStatusStack.Count())
        return; // a text entered from a replay of its own
    // A nested text with no recordings cannot be replayed later, so the watch is spoiled.
    if (!Replays) {
        W.Pure = false;
        return;
    }
    TlxIncludeReplays::TNested N;
    // Records the state and place where the directive was met. Replay uses them to set the same
    // state, and ResumeScan to stand at the same place.
    N.Before = TlxIncludeReplays::StateOf(*FDefinedList, FSwitches);
    N.Name = Name;
    N.Serial = Replays->Serial();
    N.Token = FTokenPos;
    N.After = FRun;
    N.Line = FLineNumber;
    N.LinePos = FLinePos;
    N.Conditionals = int(FCondStack.size());
    W.Replay.Nested.push_back(std::move(N));
}

void TlxBasePasLex::EndWatch(const TlxPasLexStatus& Outer)
{
    TWatch W = std::move(FWatches.back());
    FWatches.pop_back();
    if (FWatches.empty())
        FProcTable = MakeMethodTables(false);
    // Compiled text has only compiled conditionals open: the same stack is
    // the same state, whatever the text closed and opened on its way.
    const bool Pure = W.Pure && FSignificant == W.Significant && FCondStack == Outer.CondStack &&
                      FLexState == Outer.LexState && FSkipDepth == Outer.SkipDepth;
    if (!Pure) {
        W.Replays->StopWatching();
        return;
    }
    // The end defines are copied into a new set that replays share from now on.
    auto End = std::make_shared<TlxDefineSet>();
    End->Assign(FDefinedList);
    // Looked up once here, a set's index is built: lookups then only read it.
    End->IndexOf(std::string());
    W.Replay.EndDefines = std::move(End);
    W.Replays->Add(std::move(W.Replay));
}

void TlxBasePasLex::SpoilWatches()
{
    for (TWatch& W : FWatches)
        W.Pure = false;
}

void TlxBasePasLex::OpenConditional(bool Compiled)
{
    // Each open conditional is one character, '1' for a compiled branch and '0' for one that is
    // not.
    FCondStack.push_back(Compiled ? '1' : '0');
    if (!Compiled) {
        FLexState = lsSkipping;
        // A branch that is not compiled starts a skip with depth one, so its own $ELSE or $ENDIF
        // ends it.
        FSkipDepth = 1;
    }
}

void TlxBasePasLex::DirIfDef(bool IfNDef)
{
    TlxDirectiveLex& D = *FDirectiveLex;
    DirNextName();
    bool Found = false;
    if (DirExpect(cdIdentifier)) {
        if (IfNDef ? bool(FOnIfNDefDirect) : bool(FOnIfDefDirect))
            (IfNDef ? FOnIfNDefDirect : FOnIfDefDirect)(this);
        // Found is true when the name is in the defined list. $IFNDEF turns it around below.
        Found = FDefinedList->Hash(D.GetToken());
        DirEndOnly();
    } else {
        DirInvalid();
        DirSkipToEnd();
    }
    // Inside skipped text only the depth rises, and no stack entry is pushed. DirEndIf drops the
    // same depth again.
    if (FLexState == lsSkipping)
        ++FSkipDepth;
    else
        OpenConditional(IfNDef ? !Found : Found);
}

void TlxBasePasLex::DirIf()
{
    DirNextNonBlank();
    // A nested $IF in skipped text is not evaluated, so no expression events are raised for it.
    if (FLexState == lsSkipping) {
        ++FSkipDepth;
        DirSkipToEnd();
        return;
    }
    // The expression is read from the directive's first operand.
    const bool Value = EvalExpression(0);
    if (Value && FOnIfDirect)
        FOnIfDirect(this);
    DirEndOnly();
    OpenConditional(Value);
}

void TlxBasePasLex::DirIfOpt()
{
    TlxDirectiveLex& D = *FDirectiveLex;
    D.SetExpectName(true); // the operand is a switch letter with its sign
    DirNextNonBlank();
    bool Answer = false;
    TbdBooleanDirectives Switch = bdUnKnown;
    if (FLexState == lsNormal) {
        const TcdTokenKind K = D.TokenID();
        bool On;
        // The U letters are answered false before the general table, which would otherwise map
        // them to safe divide.
        if (K == cdUPlus || K == cdUMinus) {
            Answer = false; // U is not a letter IFOPT knows
        } else if (SignSwitch(K, Switch, On)) {
            // Example {$IFOPT R+}: the plus kind gives the range-checks switch with On true, and
            // the answer is true exactly when that switch is set.
            Answer = FSwitches.Contains(Switch) == On;
        } else if (K == cdSafeDivide) {
            Switch = bdSafeDivide;
            Answer = FSwitches.Contains(bdSafeDivide);
        }
    }
    DirNextNonBlank();
    if (D.TokenID() == cdAtEnd) {
        if (FOnIfOptDirect)
            FOnIfOptDirect(this, Switch, Answer);
    } else {
        DirInvalid();
        DirSkipToEnd();
    }
    if (FLexState == lsSkipping)
        ++FSkipDepth;
    else
        OpenConditional(Answer);
}

void TlxBasePasLex::DirElse(bool IsElseIf)
{
    DirNextNonBlank();
    // The expression of an ElseIf is always read (its events are raised).
    const bool Value = IsElseIf ? EvalExpression(0) : true;
    if (FLexState == lsSkipping) {
        // Only the skip's own level decides here. An $ELSE inside a nested skipped conditional
        // (depth above one) changes nothing.
        if (FSkipDepth <= 1) {
            // Our own conditional: compile this branch only when none before
            // it was compiled.
            if (FCondStack.empty())
                FCondStack.push_back('0');
            // Example: {$IFDEF X} with X undefined pushes '0'. Then {$ELSEIF Y} with Y defined
            // sets '1' and resumes. A later {$ELSE} at that level finds '1' and stays skipped.
            if (FCondStack.back() == '0' && Value) {
                FCondStack.back() = '1';
                FLexState = lsNormal;
                FSkipDepth = 0;
            }
        }
    } else {
        // The branch that was compiled ends here; skip to the EndIf.
        if (FCondStack.empty()) {
            Message(IsElseIf ? "$ELSEIF without $IF" : "$ELSE without $IF");
            FCondStack.push_back('1');
        }
        // Marking the entry compiled keeps any later $ELSE or $ELSEIF of this conditional skipped.
        FCondStack.back() = '1';
        FLexState = lsSkipping;
        FSkipDepth = 1;
    }
    if (FLexState == lsNormal) {
        const TlxLexEvent& E = IsElseIf ? FOnElseIfDirect : FOnElseDirect;
        if (E)
            E(this);
    }
    DirEndOnly();
}

void TlxBasePasLex::DirEndIf(bool IsIfEnd)
{
    DirNextNonBlank();
    DirEndOnly();
    if (FLexState == lsSkipping) {
        // The skip ends when its own conditional closes. Only then is a stack entry popped, since
        // nested skipped conditionals pushed none.
        if (--FSkipDepth <= 0) {
            FSkipDepth = 0;
            FLexState = lsNormal;
            if (!FCondStack.empty())
                FCondStack.pop_back();
        }
        return;
    }
    if (FCondStack.empty())
        Message(IsIfEnd ? "$IFEND without $IF" : "$ENDIF without $IF");
    else
        FCondStack.pop_back();
    const TlxLexEvent& E = IsIfEnd ? FOnIfEndDirect : FOnEndIfDirect;
    if (E)
        E(this);
}


bool TlxBasePasLex::EvalExpression(int Depth)
{
    TlxDirectiveLex& D = *FDirectiveLex;
    // Recursion depth grows with each and/or step and each bracket, and this check bounds it.
    if (Depth > MaxExpressionDepth) {
        Message("Expression nested too deeply");
        DirSkipToEnd();
        return false;
    }
    // "not" negates the term that follows it (not the whole and/or chain).
    bool Negate = false;
    // Each "not" flips Negate, so "not not" cancels out.
    while (DirIsWord() && lxSameText(D.GetToken(), "not")) {
        Negate = !Negate;
        DirNextNonBlank();
    }
    const TcdTokenKind K = D.TokenID();
    if (K == cdAtEnd || K == cdNull)
        return false;
    if (K == cdDeclared)
        return EvalTerm(true, Negate, Depth);
    if (K == cdDefined)
        return EvalTerm(false, Negate, Depth);
    // Anything else in operand position gives false without a message.
    if (K == cdNumber || K == cdFloat || K == cdStringConst || K == cdRoundOpen || DirIsWord())
        return EvalComparison(Negate, Depth);
    return false;
}

bool TlxBasePasLex::EvalAndOrTail(bool Answer, bool ShortCircuit, int Depth)
{
    TlxDirectiveLex& D = *FDirectiveLex;
    const TcdTokenKind K = D.TokenID();
    if (K != cdAnd && K != cdOr)
        return Answer;
    DirNextNonBlank();
    // Terms chain to the right with no precedence. "A and B or C" is read as A and (B or C), and
    // "A or B and C" as A or (B and C).
    const bool Decided = K == cdAnd ? !Answer : Answer;
    // With A false in "A and ...", the whole rest is skipped, a later "or" included. An unmatched
    // ')' ends the skip, so an enclosing bracket still finds its close.
    if (ShortCircuit && Decided) {
        // The rest is not evaluated; step over it without raising events.
        int Parens = 0;
        for (;;) {
            const TcdTokenKind T = D.TokenID();
            if (T == cdAtEnd || T == cdNull)
                break;
            if (T == cdRoundOpen)
                ++Parens;
            else if (T == cdRoundClose && Parens-- == 0)
                break;
            DirNextNonBlank();
        }
        return Answer;
    }
    // The right side is evaluated in full, and its events are raised even when the answer is
    // already known.
    const bool Right = EvalExpression(Depth + 1);
    return K == cdAnd ? (Answer && Right) : (Answer || Right);
}

bool TlxBasePasLex::EvalTerm(bool Declared, bool Negate, int Depth)
{
    TlxDirectiveLex& D = *FDirectiveLex;
    // The name, with or without its parentheses, is read as a symbol's name.
    DirNextName();
    // Both Defined(X) and Defined X are read. Without the bracket, DirExpect reports it missing.
    const bool Paren = DirExpect(cdRoundOpen);
    if (Paren)
        DirNextName();
    if (!DirIsWord()) {
        DirInvalid();
        return false;
    }
    const std::string Name = D.GetToken();
    bool Answer;
    // Declared is asked only through the hook, and without one it is false. Its terms
    // short-circuit, while Defined terms do not, so every Defined in a chain raises its event.
    if (Declared) {
        Answer = false;
        if (FOnDeclared) {
            // The answer may change as declarations are read: a text that
            // asks is not replayed.
            SpoilWatches();
            Answer = FOnDeclared(this, Name);
        }
    } else {
        if (FOnDefined)
            FOnDefined(this, Name);
        // Defined is answered by looking the name up in this lexer's defined list.
        Answer = FDefinedList->Hash(Name);
    }
    DirNextNonBlank();
    if (Paren && DirExpect(cdRoundClose))
        DirNextNonBlank();
    return EvalAndOrTail(Answer != Negate, Declared, Depth);
}

bool TlxBasePasLex::EvalComparison(bool Negate, int Depth)
{
    TlxDirectiveLex& D = *FDirectiveLex;
    // A bracketed sub-expression is read whole, then its closing bracket, and then any and/or that
    // follows.
    if (D.TokenID() == cdRoundOpen) {
        DirNextNonBlank();
        const bool Answer = EvalExpression(Depth + 1);
        if (DirExpect(cdRoundClose))
            DirNextNonBlank();
        return EvalAndOrTail(Answer != Negate, true, Depth);
    }
    auto Operand = [&](TcdTokenKind& Kind, std::string& Text) {
        const TcdTokenKind K = D.TokenID();
        if (K == cdNumber || K == cdFloat || K == cdStringConst)
            Kind = K;
        else if (DirIsWord())
            Kind = cdIdentifier;
        else
            return false;
        // Words are passed on as identifiers with their text. Their values are left to the
        // listener.
        Text = D.GetToken();
        return true;
    };
    TcdTokenKind K1, K2;
    std::string T1, T2;
    if (!Operand(K1, T1)) {
        DirInvalid();
        return false;
    }
    DirNextNonBlank();
    const TcdTokenKind Rel = D.TokenID();
    if (!IsRelation(Rel)) {
        DirInvalid();
        return false;
    }
    DirNextNonBlank();
    if (!Operand(K2, T2)) {
        DirInvalid();
        return false;
    }
    // Example X = 1: the listener receives cdIdentifier with X, cdEqual, and cdNumber with 1.
    // Without a listener, every comparison is false.
    const bool Answer = FOnExpression ? FOnExpression(this, K1, T1, Rel, K2, T2) : false;
    DirNextNonBlank();
    return EvalAndOrTail(Answer != Negate, true, Depth);
}

std::string TlxBasePasLex::GetDirectiveParam() const
{
    int P = FTokenPos;
    int End = FRun;
    if (FTokenID == ptAnsiDirective) {
        // Skips the three-character opening (*$ and, when present, the two-character closing *).
        P += 3;
        if (End - 2 >= P && FOrigin[End - 2] == '*' && FOrigin[End - 1] == ')')
            End -= 2;
    } else {
        // Skips the two-character opening {$ and, when present, the closing brace.
        P += 2;
        if (End - 1 >= P && FOrigin[End - 1] == '}')
            End -= 1;
    }
    if (P > End)
        return std::string();
    // First the directive's name is passed over, then a run of signs, commas and letters that
    // stand before a sign. The rest is returned upper-cased.
    while (P < End && StandardIdentifiers[Ch(P)])
        ++P;
    while (P < End && (FOrigin[P] == '+' || FOrigin[P] == '-' || FOrigin[P] == ',' ||
                       (StandardIdentifiers[Ch(P)] && P + 1 < End &&
                        (FOrigin[P + 1] == '+' || FOrigin[P + 1] == '-'))))
        ++P;
    std::string S;
    for (int I = P; I < End; ++I)
        S += char(lxUpper(FOrigin[I]));
    return S;
}

// ==================================================================== TlxPasLex

TlxPasLex::TlxPasLex(const TlxPasHash* KeyTable, const TlxDirectiveHash* DirectiveTable)
    : TlxBasePasLex(KeyTable, DirectiveTable)
{
    // The look-ahead uses the same key-word and directive tables. Copy-on-write keeps its $DEFINEs
    // out of the symbols it borrows from this lexer.
    FAheadLex = std::make_unique<TlxBasePasLex>(this->KeyTable(), DirectiveLex().DirectiveTable());
    FAheadLex->SetDefinesCopyOnWrite(true);
}

TlxPasLex::~TlxPasLex() = default;

void TlxPasLex::SetOrigin(const char* Text, int TextLen)
{
    TlxBasePasLex::SetOrigin(Text, TextLen);
    // Both lexers start on the same text.
    FAheadLex->SetOrigin(Text, TextLen);
}

void TlxPasLex::RelocateOrigin(const char* Text)
{
    // The look-ahead starts afresh from this lexer each time it is used; one
    // left on the same text moves with it, so that it never points at a text
    // that is gone.
    TlxBasePasLex& A = *FAheadLex;
    if (A.FOrigin == Origin() && A.FStatusStack.Count() == 0)
        A.RelocateOrigin(Text);
    TlxBasePasLex::RelocateOrigin(Text);
}

void TlxPasLex::SetLine(const std::string& Line)
{
    TlxBasePasLex::SetLine(Line);
    // The look-ahead copies the line into a buffer of its own, so it does not depend on this
    // lexer's buffer.
    FAheadLex->SetLine(Line);
}

void TlxPasLex::InitAhead()
{
    TlxBasePasLex& A = *FAheadLex;
    // Any include entered by an earlier look-ahead is dropped, so the look-ahead always starts in
    // this lexer's text.
    A.FStatusStack.Clear();
    // The status fields one by one (as GetStatus and SetStatus would pass
    // them), so that the strings reuse the look-ahead's own room.
    A.FLexState = FLexState;
    A.FExID = FExID;
    A.FLineNumber = FLineNumber;
    A.FLinePos = FLinePos;
    A.FOrigin = FOrigin;
    A.FRun = FRun;
    A.FTokenPos = FTokenPos;
    A.FTokenID = FTokenID;
    A.FSwitches = FSwitches;
    A.FSkipDepth = FSkipDepth;
    if (A.FFileName != FFileName) // the same file, mostly: no copy
        A.FFileName = FFileName;
    A.FTextLen = FTextLen;
    A.FCondStack = FCondStack;
    // The defined list is borrowed, not copied. Copy-on-write makes a private copy only if the
    // look-ahead defines or undefines something.
    A.SetDefinedList(FDefinedList);
    // The look-ahead answers {$IF} queries as this lexer does; it raises no
    // notices and follows no include files.
    A.FOnDeclared = FOnDeclared;
    A.FOnExpression = FOnExpression;
    A.FExpressionOperandsOnly = FExpressionOperandsOnly;
    // Scans past the current token, acting on directives, until it rests on the next significant
    // token.
    A.Next();
    while (A.GetIsJunk()) {
        if (A.TokenID() == ptAnsiDirective || A.TokenID() == ptBorDirective)
            A.ScannDirectives();
        else
            A.Next();
    }
}

TptTokenKind TlxPasLex::PeekPunctuation() const
{
    // Blanks and line breaks are junk whatever their place; anything that
    // may open a comment, a directive or a word goes to the look-ahead.
    int Run = FRun;
    // Bytes 1 to 32 are skipped, which includes line breaks. A zero byte ends the skip and yields
    // ptUnknown.
    while (Ch(Run) >= 1 && Ch(Run) <= 32)
        ++Run;
    switch (Ch(Run)) {
    case ';': return ptSemiColon;
    case ',': return ptComma;
    case ')': return ptRoundClose;
    case '=': return ptEqual;
    case ']': return ptSquareClose;
    // := gives ptAssign. The dot cases mirror PointProc: .) gives ptSquareClose and .. gives
    // ptDotDot.
    case ':': return Ch(Run + 1) == '=' ? ptAssign : ptColon;
    case '.': {
        const unsigned char Next = Ch(Run + 1);
        return Next == ')' ? ptSquareClose : Next == '.' ? ptDotDot : ptPoint;
    }
    // ptUnknown means the look-ahead lexer must decide. Characters such as '(' , '{' or '/' may
    // start a comment or directive.
    default: return ptUnknown;
    }
}

// Moves the look-ahead on to its next significant token, acting on directives along the way.
void TlxPasLex::AheadNext() { FAheadLex->NextNoJunk(); }
