// The base scanner: token kinds, positions, lines, messages and bad input.
#include "lexer/lxPasLex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Tok {
    TptTokenKind Kind;
    std::string Text;
};

std::vector<Tok> Scan(const std::string& Text, std::vector<std::string>* Messages = nullptr)
{
    TlxBasePasLex Lex;
    if (Messages)
        Lex.SetOnMessage([Messages](void*, const std::string& Msg, int X, int Y) {
            Messages->push_back(Msg + "@" + std::to_string(X) + "," + std::to_string(Y));
        });
    Lex.SetOrigin(Text.c_str(), int(Text.size()));
    std::vector<Tok> Out;
    // Caps the loop at ten million tokens, so a lexer that stops advancing fails the test instead
    // of hanging. EXPECT_LT records the failure and the break then leaves the loop.
    for (int Guard = 0; Lex.TokenID() != ptNull; ++Guard) {
        EXPECT_LT(Guard, 10000000) << "no progress";
        if (Guard >= 10000000)
            break;
        Out.push_back({Lex.TokenID(), Lex.GetToken()});
        Lex.Next();
    }
    return Out;
}

std::vector<TptTokenKind> Kinds(const std::string& Text)
{
    std::vector<TptTokenKind> K;
    for (const Tok& T : Scan(Text))
        K.push_back(T.Kind);
    return K;
}

// Concatenates every token's text. The result equals the input only when the tokens cover each
// byte exactly once, with no gap or overlap, and several tests rely on that as a lossless check.
std::string Joined(const std::string& Text)
{
    std::string J;
    for (const Tok& T : Scan(Text))
        J += T.Text;
    return J;
}

using K = std::vector<TptTokenKind>;

TEST(LexScan, EmptyTextGivesNullForever)
{
    TlxBasePasLex Lex;
    Lex.SetOrigin("");
    EXPECT_EQ(Lex.TokenID(), ptNull);
    Lex.Next();
    Lex.Next();
    EXPECT_EQ(Lex.TokenID(), ptNull);
    // Calling Next at the end of an empty text leaves the run position at 0 instead of stepping
    // past the end.
    EXPECT_EQ(Lex.RunPos(), 0);
    // A lexer that was never given a text does not crash either.
    TlxBasePasLex Fresh;
    Fresh.Next();
    EXPECT_EQ(Fresh.TokenID(), ptNull);
}

TEST(LexScan, OperatorsAndNumbers)
{
    EXPECT_EQ(Kinds("a:=b"), (K{ptIdentifier, ptAssign, ptIdentifier}));
    EXPECT_EQ(Kinds("1..2"), (K{ptIntegerConst, ptDotDot, ptIntegerConst}));
    EXPECT_EQ(Kinds("1.5"), (K{ptFloat}));
    // An exponent without a decimal point still yields ptIntegerConst; only a point makes ptFloat
    // here.
    EXPECT_EQ(Kinds("1E5"), (K{ptIntegerConst}));
    // A hex literal "$FF" is an integer constant, and both "#13" and "#$0A" are single-character
    // constants.
    EXPECT_EQ(Kinds("$FF #13 #$0A"), (K{ptIntegerConst, ptSpace, ptAsciiChar, ptSpace, ptAsciiChar}));
    // "(." and ".)" are the bracket digraphs and scan as '[' and ']'.
    EXPECT_EQ(Kinds("(.a.)"), (K{ptSquareOpen, ptIdentifier, ptSquareClose}));
    // In "(.1.)" the number takes "1." as a float, so only ")" is left and it scans as
    // ptRoundClose rather than as the ".)" digraph.
    auto T = Scan("(.1.)");
    ASSERT_EQ(T.size(), 3u);
    EXPECT_EQ(T[1].Kind, ptFloat);
    EXPECT_EQ(T[1].Text, "1.");
    EXPECT_EQ(T[2].Kind, ptRoundClose);
    EXPECT_EQ(Kinds("<= <> < >= > @@ @ ^ = ; , . ( ) [ ] * + - / :"),
              (K{ptLowerEqual, ptSpace, ptNotEqual, ptSpace, ptLower, ptSpace, ptGreaterEqual, ptSpace,
                 ptGreater, ptSpace, ptDoubleAddressOp, ptSpace, ptAddressOp, ptSpace,
                 ptPointerSymbol, ptSpace, ptEqual, ptSpace, ptSemiColon, ptSpace, ptComma, ptSpace,
                 ptPoint, ptSpace, ptRoundOpen, ptSpace, ptRoundClose, ptSpace, ptSquareOpen,
                 ptSpace, ptSquareClose, ptSpace, ptStar, ptSpace, ptPlus, ptSpace, ptMinus, ptSpace,
                 ptSlash, ptSpace, ptColon}));
    // Printable characters with no Pascal meaning give ptSymbol. Contrast '|', which gives
    // ptUnknown and a message.
    EXPECT_EQ(Kinds("! \" % & ? \\ ~ `"),
              (K{ptSymbol, ptSpace, ptSymbol, ptSpace, ptSymbol, ptSpace, ptSymbol, ptSpace,
                 ptSymbol, ptSpace, ptSymbol, ptSpace, ptSymbol, ptSpace, ptSymbol}));
}

TEST(LexScan, ExponentSignBelongsToTheNumber)
{
    // There are no spaces, so this is exactly four tokens: x, :=, the float and ;.
    auto T = Scan("x:=1.5E-3;");
    ASSERT_EQ(T.size(), 4u);
    EXPECT_EQ(T[2].Kind, ptFloat);
    EXPECT_EQ(T[2].Text, "1.5E-3");
    T = Scan("2e+10");
    ASSERT_EQ(T.size(), 1u);
    EXPECT_EQ(T[0].Text, "2e+10");
    // A sign not followed by a digit stays an operator.
    EXPECT_EQ(Kinds("1e-a"), (K{ptIntegerConst, ptMinus, ptIdentifier}));
}

TEST(LexScan, WordsKeywordsAndDirectives)
{
    TlxBasePasLex Lex;
    // The literal is split after "\xDF" so the following 'e' is not taken as another hex digit of
    // that escape.
    Lex.SetOrigin("BeGiN read Interface strict Stra\xDF" "e \xE9t\xE9 x");
    EXPECT_EQ(Lex.TokenID(), ptBegin);
    EXPECT_EQ(Lex.ExID(), ptKeyWord);
    // For a reserved word, TokenID and GetGenID give the word's own kind while ExID is ptKeyWord.
    EXPECT_EQ(Lex.GetGenID(), ptBegin);
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.TokenID(), ptIdentifier);
    // A directive word such as "read" scans as ptIdentifier but carries its own kind in ExID and
    // GetGenID.
    EXPECT_EQ(Lex.ExID(), ptRead);
    EXPECT_EQ(Lex.GetGenID(), ptRead);
    Lex.NextNoJunk();
    // "Interface" reports its own kind from both TokenID and ExID.
    EXPECT_EQ(Lex.TokenID(), ptInterface);
    EXPECT_EQ(Lex.ExID(), ptInterface);
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.ExID(), ptStrict);
    Lex.NextNoJunk(); // a word that goes on with a Windows-1252 letter
    EXPECT_EQ(Lex.TokenID(), ptIdentifier);
    EXPECT_EQ(Lex.ExID(), ptInternationalIdentifier);
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.ExID(), ptInternationalIdentifier);
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.TokenID(), ptIdentifier);
    EXPECT_EQ(Lex.ExID(), ptIdentifier);
    EXPECT_EQ(Lex.GetGenID(), ptIdentifier);
    // Windows-1252 letters: "Größe" and a word that starts with é.
    const std::string W = "Gr\xF6\xDF" "e \xE9t\xE9";
    // Three tokens (word, space, word) show that the bytes above 127 stay inside the words instead
    // of splitting them.
    auto T = Scan(W);
    ASSERT_EQ(T.size(), 3u);
    EXPECT_EQ(T[0].Text, "Gr\xF6\xDF" "e");
    EXPECT_EQ(T[2].Text, "\xE9t\xE9");
}

TEST(LexScan, Strings)
{
    EXPECT_EQ(Kinds("'x'"), (K{ptAsciiChar}));
    // A doubled quote inside a literal stays part of one ptStringConst.
    auto T = Scan("'it''s'");
    ASSERT_EQ(T.size(), 1u);
    EXPECT_EQ(T[0].Kind, ptStringConst);
    std::vector<std::string> Msgs;
    // The seven tokens are s, space, :=, space, 'abc, CRLF and x. The unterminated string stops
    // before the line break, and the message points at column 5, the opening quote.
    T = Scan("s := 'abc\r\nx", &Msgs);
    ASSERT_EQ(T.size(), 7u);
    EXPECT_EQ(T[4].Kind, ptStringConst);
    EXPECT_EQ(T[4].Text, "'abc");
    EXPECT_EQ(T[5].Kind, ptCRLF);
    ASSERT_EQ(Msgs.size(), 1u);
    EXPECT_EQ(Msgs[0], "Unterminated string@5,0");

    TlxBasePasLex Lex;
    Lex.SetOrigin("'it''s' 'ab 'x' 12");
    // GetStringContent drops the outer quotes but keeps doubled quotes as written. On a non-string
    // token such as x it returns "".
    EXPECT_EQ(Lex.GetStringContent(), "it''s");
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.GetStringContent(), "ab ");
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.TokenID(), ptIdentifier);
    EXPECT_EQ(Lex.GetStringContent(), "");
}

TEST(LexScan, CommentsAndLines)
{
    TlxBasePasLex Lex;
    int LineEnds = 0, Starts = 0, Ends = 0, Slashes = 0;
    Lex.SetOnLineEnd([&](TlxBasePasLex*) { ++LineEnds; });
    Lex.SetOnMultiLineStart([&](TlxBasePasLex*) { ++Starts; });
    Lex.SetOnMultiLineEnd([&](TlxBasePasLex*) { ++Ends; });
    Lex.SetOnSlashesComment([&](TlxBasePasLex*) { ++Slashes; });
    // The brace comment holds two line ends, so the line is 2 after it. The star comment adds one
    // with "\r", giving 3, and the CRLF after the slash comment is the fourth line end, giving 4.
    Lex.SetOrigin("{ a\r\n b\n c } (* x\r y *) // z\r\nlast");
    EXPECT_EQ(Lex.TokenID(), ptBorComment);
    EXPECT_EQ(Lex.LineNumber(), 2);
    // NextNoSpace skips only blanks and line ends, so comments are still returned as tokens.
    Lex.NextNoSpace();
    EXPECT_EQ(Lex.TokenID(), ptAnsiComment);
    EXPECT_EQ(Lex.LineNumber(), 3);
    Lex.NextNoSpace();
    EXPECT_EQ(Lex.TokenID(), ptSlashesComment);
    EXPECT_EQ(Lex.GetToken(), "// z");
    Lex.NextNoSpace();
    EXPECT_EQ(Lex.GetToken(), "last");
    EXPECT_EQ(Lex.LineNumber(), 4);
    // GetPosXY is (column, line), both counted from 0.
    EXPECT_EQ(Lex.GetPosXY(), (TPoint{0, 4}));
    EXPECT_EQ(LineEnds, 4);
    // The start and end callbacks fire once per bracketed comment, so twice each; the slash
    // comment does not trigger them.
    EXPECT_EQ(Starts, 2);
    EXPECT_EQ(Ends, 2);
    EXPECT_EQ(Slashes, 1);
}

TEST(LexScan, LineEndStyles)
{
    for (const char* Nl : {"\r\n", "\n", "\r"}) {
        const std::string Text = std::string("a") + Nl + "b" + Nl + "  c";
        TlxBasePasLex Lex;
        Lex.SetOrigin(Text.c_str());
        Lex.NextNoJunk();
        Lex.NextNoJunk();
        EXPECT_EQ(Lex.GetToken(), "c");
        EXPECT_EQ(Lex.GetPosXY(), (TPoint{2, 2})) << "line end " << int(Nl[0]);
    }
    // "\n\r" is two line ends.
    TlxBasePasLex Lex;
    Lex.SetOrigin("a\n\rb");
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.LineNumber(), 2);
}

TEST(LexScan, UnknownCharacters)
{
    std::vector<std::string> Msgs;
    // "a|b\x80" scans as four tokens: a, |, b and the high byte. The X in each message is the byte
    // offset within the line.
    auto T = Scan("a|b\x80", &Msgs);
    ASSERT_EQ(T.size(), 4u);
    EXPECT_EQ(T[1].Kind, ptUnknown);
    EXPECT_EQ(T[3].Kind, ptUnknown);
    ASSERT_EQ(Msgs.size(), 2u);
    EXPECT_EQ(Msgs[0], "Unknown Character, ($7C)@1,0");
    EXPECT_EQ(Msgs[1], "Unknown Character, ($80)@3,0");
    // Without a handler nothing else happens.
    EXPECT_EQ(Kinds("|"), (K{ptUnknown}));
}

TEST(LexScan, UnterminatedCommentsKeepTheirText)
{
    // Each text yields x, a space and one unfinished junk token that keeps every byte to the end.
    // "(*)" stays open because its star belongs to the opener. Only the slash comment ends quietly
    // at the end of the text; the others report an unexpected end.
    for (const std::string Text : {"x { open", "x (* open", "x (*", "x {", "x (*)", "x //"}) {
        std::vector<std::string> Msgs;
        auto T = Scan(Text, &Msgs);
        ASSERT_EQ(T.size(), 3u) << Text;
        EXPECT_TRUE(IsTokenIDJunk(T[2].Kind)) << Text;
        EXPECT_EQ(Joined(Text), Text);
        if (Text.find("//") == std::string::npos) {
            ASSERT_EQ(Msgs.size(), 1u) << Text;
            EXPECT_EQ(Msgs[0].substr(0, 19), "Unexpected file end");
        }
    }
    // Directive openers at the very end are not read past.
    for (const std::string Text : {"{$", "(*$", "(", ".", "'", "#", "$", "<", "@", ":", "/", "1.", "1e"})
        EXPECT_EQ(Joined(Text), Text) << Text;
}

TEST(LexScan, ByteOrderMarkIsJunk)
{
    const std::string Text = "\xEF\xBB\xBFunit a;";
    auto T = Scan(Text);
    ASSERT_GE(T.size(), 2u);
    EXPECT_EQ(T[0].Kind, ptSpace);
    EXPECT_EQ(T[0].Text, "\xEF\xBB\xBF");
    EXPECT_EQ(T[1].Kind, ptUnit);
    EXPECT_EQ(Joined(Text), Text);
    // TlxPasLex also reports the mark as ptSpace, so NextNoJunk moves straight to "unit".
    TlxPasLex Lex;
    Lex.SetOrigin(Text.c_str());
    EXPECT_EQ(Lex.TokenID(), ptSpace);
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.TokenID(), ptUnit); // the mark is skipped as junk
    // Elsewhere the bytes are ordinary characters.
    EXPECT_EQ(Scan("a \xEF\xBB\xBF")[2].Kind, ptIdentifier);
}

TEST(LexScan, ZeroBytesAndBinaryGarbage)
{
    std::vector<std::string> Msgs;
    // Length 12 includes the literal's terminating zero, so the text also ends with a zero byte.
    // The zero at column 1 is the first unknown character reported.
    const std::string Text("a\0b '\0' {\0}", 12);
    auto T = Scan(Text, &Msgs);
    std::string J;
    for (const Tok& X : T)
        J += X.Text;
    EXPECT_EQ(J, Text);
    EXPECT_EQ(T[1].Kind, ptUnknown);
    EXPECT_GE(Msgs.size(), 3u);
    EXPECT_EQ(Msgs[0], "Unknown Character, ($00)@1,0");
    // Every byte value, with and without a known length.
    std::string All;
    // Three descending runs of all 256 byte values give 768 bytes, with zero bytes between the
    // runs.
    for (int Round = 0; Round < 3; ++Round)
        for (int C = 255; C >= 0; --C)
            All += char(C);
    EXPECT_EQ(Joined(All), All);
    TlxPasLex Lex;
    // Without a length, scanning ends at the first zero, index 255, so the run position cannot
    // pass the buffer.
    Lex.SetOrigin(All.c_str()); // stops at the first zero byte
    while (Lex.TokenID() != ptNull)
        Lex.NextNoJunk();
    EXPECT_LE(Lex.RunPos(), int(All.size()));
}

// Comments and strings end at their closing character, a line break or the
// end of the text, wherever these fall against the text's start and its
// address, and whatever the body's length.
TEST(LexScan, CommentAndStringEndsAtEveryOffset)
{
    struct Row {
        const char* Open;
        const char* Close; // none for a comment that ends with its line
        TptTokenKind Kind;
    };
    const Row Rows[] = {
        {"//", "", ptSlashesComment},
        {"{", "}", ptBorComment},
        {"(*", "*)", ptAnsiComment},
        {"'", "'", ptStringConst},
    };
    // The buffer is filled with zeros each time, and the text is copied at offsets 0 to 15 so that
    // its start address varies.
    std::vector<char> Buffer(256);
    for (const Row& R : Rows)
        for (const char* Stop : {"close", "\n", "\r", "end", "zero"})
            for (int Shift = 0; Shift < 16; ++Shift)
                for (int Len = 0; Len < 40; Len += Len < 20 ? 1 : 7) {
                    // Every third length uses a body of stars, which tests bodies made of the
                    // closing sequence's first character.
                    const std::string Body(size_t(Len), Len % 3 ? 'b' : '*');
                    const std::string S = Stop;
                    if (S == "close" && !*R.Close)
                        continue;
                    const bool Closed = S == "close" && *R.Close;
                    // The "x " prefix puts every token start at offset 2.
                    std::string Text = std::string("x ") + R.Open + Body;
                    if (S == "close")
                        Text += R.Close;
                    else if (S == "zero")
                        Text += '\0';
                    else if (S != "end")
                        Text += S;
                    // A bracketed comment goes on over a line break (to the
                    // end of this text); the others stop before it.
                    const bool Multi = R.Kind == ptBorComment || R.Kind == ptAnsiComment;
                    const bool Break = S == "\n" || S == "\r";
                    // A closed token, or one cut off at the end of the text, covers the whole
                    // text. Otherwise it stops before the final break or zero byte. For example,
                    // "x 'bb\n" has size 6, so the string ends at 5.
                    int TokenEnd = int(Text.size()) - (Closed || S == "end" ? 0 : 1);
                    if (S != "end")
                        Text += "y";
                    if (Multi && Break)
                        TokenEnd = int(Text.size());
                    // ("(**)" with a body of stars closes early: skip those.)
                    if (R.Kind == ptAnsiComment && Len > 0 && Body.find('*') == 0)
                        continue;
                    std::fill(Buffer.begin(), Buffer.end(), '\0');
                    std::copy(Text.begin(), Text.end(), Buffer.begin() + Shift);
                    TlxBasePasLex Lex;
                    // The length is passed so that neither the zero stop byte nor the zero fill
                    // after the text ends the scan early.
                    Lex.SetOrigin(Buffer.data() + Shift, int(Text.size()));
                    Lex.NextNoSpace();
                    const std::string Where = std::string(R.Open) + " " + S + " shift " +
                                              std::to_string(Shift) + " len " + std::to_string(Len);
                    // A closed string with a one-character body scans as ptAsciiChar, just as 'x'
                    // does.
                    const bool Char = R.Kind == ptStringConst && Closed && Len == 1;
                    EXPECT_EQ(Lex.TokenID(), Char ? ptAsciiChar : R.Kind) << Where;
                    EXPECT_EQ(Lex.TokenPos(), 2) << Where;
                    EXPECT_EQ(Lex.RunPos(), TokenEnd) << Where;
                    EXPECT_EQ(Lex.LineNumber(), Multi && Break ? 1 : 0) << Where;
                }
}

TEST(LexScan, OneEnormousLine)
{
    std::string Text;
    for (int I = 0; I < 200000; ++I)
        Text += "a:=b+1; ";
    auto T = Scan(Text);
    // Each repeat of "a:=b+1; " gives seven tokens: a, :=, b, +, 1, ; and the space.
    EXPECT_EQ(T.size(), 200000u * 7);
    EXPECT_TRUE(Joined(Text) == Text);
}

TEST(LexScan, NextIdAndSetRunPos)
{
    TlxBasePasLex Lex;
    const std::string Text = "unit a; interface uses b; implementation end.";
    Lex.SetOrigin(Text.c_str());
    // NextID advances to the next token of the given kind. ptProgram never occurs, so the second
    // call runs on to ptNull.
    Lex.NextID(ptUses);
    EXPECT_EQ(Lex.TokenID(), ptUses);
    Lex.NextID(ptProgram);
    EXPECT_EQ(Lex.TokenID(), ptNull);
    // SetRunPos restarts the scan at byte 5, which is the "a" of "unit a;".
    Lex.SetRunPos(5);
    EXPECT_EQ(Lex.GetToken(), "a");
    // SetLine replaces the text and reads its first token.
    Lex.SetLine("begin end");
    EXPECT_EQ(Lex.TokenID(), ptBegin);
}

TEST(LexScan, StatusRoundTrip)
{
    TlxBasePasLex Lex;
    Lex.SetOrigin("a\nb c");
    Lex.NextNoJunk();
    TlxPasLexStatus S = Lex.GetStatus();
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.GetToken(), "c");
    Lex.SetStatus(S);
    EXPECT_EQ(Lex.GetToken(), "b");
    EXPECT_EQ(Lex.LineNumber(), 1);
    Lex.NextNoJunk();
    EXPECT_EQ(Lex.GetToken(), "c");
}

TEST(LexScan, LookAhead)
{
    TlxPasLex Lex;
    Lex.SetOrigin("a { c } b ; x");
    // InitAhead scans ahead from the current token on a separate position and skips junk, so the
    // brace comment is passed over and "b" comes first.
    Lex.InitAhead();
    EXPECT_EQ(Lex.GetAheadToken(), "b");
    Lex.AheadNext();
    EXPECT_EQ(Lex.GetAheadTokenID(), ptSemiColon);
    EXPECT_EQ(Lex.GetToken(), "a"); // the main lexer has not moved
    Lex.AheadNext();
    Lex.AheadNext();
    // Stepping ahead past "x" reaches the end, where both the kind and the general kind are
    // ptNull.
    EXPECT_EQ(Lex.GetAheadTokenID(), ptNull);
    EXPECT_EQ(Lex.GetAheadGenID(), ptNull);
}

// Where the quick peek answers, it answers as the look-ahead does, after
// every significant token of texts that put each mark after blanks, line
// breaks, comments, directives and at the end of the text.
TEST(LexScan, PeekAgreesWithTheLookAhead)
{
    const std::vector<std::string> Texts = {
        "a;b,c)d=e]f:g:=h.i..j.)k(l(.m(*c*)n{c}o//c\n;p{$IFDEF X};{$ENDIF}q",
        "x \t\r\n ; y\n\n, z  ) w\r\n= v ] u : t := s . r .. q .) end",
        "a{$DEFINE X} ; b (* ; *) , c // )\n = d {$IFDEF X} ] {$ELSE} ; {$ENDIF}",
        "p ^ q @ r + s - t * u / v < w > x <> y <= z >= 'str' #13 $FF 12 1.5 e",
        "last .", "last :", "last ;", "last", "x\x01;", "y \x01 ,",
    };
    int Answered = 0;
    for (const std::string& Text : Texts) {
        TlxPasLex Lex;
        Lex.SetOrigin(Text.c_str(), int(Text.size()));
        for (int Guard = 0; Lex.TokenID() != ptNull && Guard < 1000; ++Guard) {
            // Peeking happens only on significant tokens. A result of ptUnknown means the peek
            // gave no answer and is not compared.
            if (!Lex.GetIsJunk()) {
                const TptTokenKind Peeked = Lex.PeekPunctuation();
                Lex.InitAhead();
                if (Peeked != ptUnknown) {
                    ++Answered;
                    EXPECT_EQ(Peeked, Lex.GetAheadTokenID()) << Text << " after " << Lex.GetToken();
                }
            }
            Lex.NextNoJunk();
        }
    }
    // Requiring at least 25 answers keeps the test from passing just because the peek always
    // declines.
    EXPECT_GE(Answered, 25);
}

} // namespace

TEST(LexScan, ByteOrderMarkTakesNoColumn)
{
    // Columns of the first line count from the character after the mark, as
    // an editor shows them; the mark itself stands at column 0.
    struct TCase {
        const char* Text;
        const char* Token;
        TPoint At;
    } Cases[] = {
        {"\xEF\xBB\xBFunit a;", "unit", {0, 0}},
        {"\xEF\xBB\xBFunit a;", "a", {5, 0}},
        {"\xEF\xBB\xBF  unit a;\n  x", "unit", {2, 0}},
        {"\xEF\xBB\xBFunit a;\r\n  x", "x", {2, 1}},
        {"\xEF\xBB\xBF{ note }\n{$IFDEF X} y {$ENDIF} z", "z", {22, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TlxPasLex Lex;
        const std::string Text = C.Text;
        Lex.SetOrigin(Text.c_str(), int(Text.size()));
        EXPECT_EQ(Lex.GetPosXY(), (TPoint{0, 0}));
        while (Lex.TokenID() != ptNull && Lex.GetToken() != C.Token)
            Lex.NextNoJunk();
        ASSERT_EQ(Lex.GetToken(), C.Token);
        EXPECT_EQ(Lex.GetPosXY(), C.At);
    }
}

// Skipping the rest of a text makes the next token its end: the end of the
// whole text, zero bytes within it or not, or of the include file being
// read, after which the including text goes on.
TEST(LexScan, SkipRestOfTextEndsTheCurrentText)
{
    const std::string Include = "i1 i2 i3";
    const struct {
        const char* What;
        std::string Text;
        bool KnownLength;
        int SkipAfter; // tokens read before the skip
        std::string Read;
    } Cases[] = {
        {"a text of known length", std::string("a b \0 c d", 9), true, 1, "a"},
        {"a zero-terminated text", "a b c d", false, 2, "a b"},
        {"at its start", "a b", true, 0, ""},
        {"an include file", "a {$I x.inc} b c", true, 2, "a i1 b c"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TlxPasLex Lex;
        // Any include name returns the same text. Include outlives the lexer, so the returned
        // pointer stays valid.
        Lex.SetOnIncludeDirect([&](TlxBasePasLex*, const std::string&) { return Include.c_str(); });
        if (C.KnownLength)
            Lex.SetOrigin(C.Text.c_str(), int(C.Text.size()));
        else
            Lex.SetOrigin(C.Text.c_str());
        // If the text opens with junk, step past it so that the count starts at a significant
        // token.
        if (Lex.GetIsJunk())
            Lex.NextNoJunk();
        std::string Read;
        for (int N = 0; Lex.TokenID() != ptNull; ++N) {
            // The token current when the skip happens is not recorded.
            if (N == C.SkipAfter)
                Lex.SkipRestOfText();
            else
                Read += (Read.empty() ? "" : " ") + Lex.GetToken();
            Lex.NextNoJunk();
            ASSERT_LT(N, 100);
        }
        EXPECT_EQ(Read, C.Read);
        // Skipping within the include file leaves it, so "b c" is read from the including text and
        // the depth returns to 0.
        EXPECT_EQ(Lex.IncludeDepth(), 0);
    }
}
