// The parser's infrastructure: expectations, reports, the fatal error, the
// skipping of comments and directives, the entry point and the nesting cap.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <fstream>

#include "tests/lexer/test_parserCommon.h"

namespace {

TEST(ParserFramework, CleanUnitHasNoMessages)
{
    // The unit has uses clauses in both sections, a constant, a variable and an initialization
    // block, so one clean parse goes through each of those rules.
    auto P = ParsePas("unit U;\ninterface\nuses A, B;\nconst C = 1;\nimplementation\n"
                      "uses D;\nvar X: Integer;\nbegin\n  X := C;\nend.\n");
    EXPECT_TRUE(P->Messages.empty()) << P->MessageText();
    // The second UsesClause comes from the implementation section's own uses. The begin...end at
    // the end of the unit is entered as InitializationSection and then CompoundStatement.
    EXPECT_TRUE(P->Entered({"ParseFile", "UnitFile", "InterfaceSection", "UsesClause",
                            "ImplementationSection", "UsesClause", "VarSection",
                            "InitializationSection", "CompoundStatement"}));
}

TEST(ParserFramework, MissingFinalPointReportedOnceAtEndOfText)
{
    // The text stops right after 'end', so the report sits at the end of the text, on the fourth
    // line.
    auto P = ParsePas("unit U;\ninterface\nimplementation\nend");
    ASSERT_EQ(P->Messages.size(), 1u) << P->MessageText();
    // At end of text the Expected report shows the found token as empty text.
    EXPECT_EQ(P->Messages[0].Msg, "Expected 'Point' found ''");
    // Positions are zero-based: "end" is on line index 3, and X is 3 because the end of text comes
    // just after its three letters.
    EXPECT_EQ(P->Messages[0].Y, 3);
    EXPECT_EQ(P->Messages[0].X, 3);
}

TEST(ParserFramework, HeadingOnlyUnitGivesChainOfReportsWithoutException)
{
    // Only a heading is given, so each later part of the unit is missing in turn.
    auto P = ParsePas("unit U;");
    EXPECT_GE(P->Messages.size(), 3u);
    EXPECT_TRUE(P->HasMessage("Expected 'Interface' found ''"));
    EXPECT_TRUE(P->HasMessage("Expected 'Implementation' found ''"));
    // The SynError form is "<error> found <token>" without quotes, so an empty token leaves a
    // trailing space.
    EXPECT_TRUE(P->HasMessage("InvalidInitializationSection found "));
}

TEST(ParserFramework, ExpectedReportsKindNameAndTokenTextWithoutConsuming)
{
    // The statement "X := 1" has no semicolon before the next statement "Y := 2" on the following
    // line.
    auto P = ParsePas("unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  X := 1\n"
                      "  Y := 2;\nend;\nend.\n");
    ASSERT_EQ(P->Messages.size(), 1u) << P->MessageText();
    EXPECT_EQ(P->Messages[0].Msg, "Expected 'SemiColon' found 'Y'");
    // The report is placed at 'Y': column 2 of line index 6, counting from zero.
    EXPECT_EQ(P->Messages[0].X, 2);
    EXPECT_EQ(P->Messages[0].Y, 6);
    // Y was not consumed by the report: it starts the next statement.
    EXPECT_EQ(P->Count("SimpleStatement"), 2);
}

TEST(ParserFramework, SemicolonMayBeLeftOutBeforeClosingWords)
{
    // In each line the last statement before a closing word (else, except, finally, until, or the
    // end of the list) has no semicolon. The final call also nests parentheses inside an argument
    // list.
    auto P = ParsePas(UnitWithStatements(
        "if A then B := 1 else B := 2;\n"
        "try X := 1 except Y := 2 end;\n"
        "try X := 1 finally Y := 2 end;\n"
        "repeat X := 1 until X = 1;\n"
        "F((1))"));
    EXPECT_TRUE(P->Messages.empty()) << P->MessageText();
    // The initialization and finalization parts of a unit also take a last statement without a
    // semicolon.
    auto Q = ParsePas("unit U;\ninterface\nimplementation\ninitialization\nX := 1\n"
                      "finalization\nY := 2\nend.\n");
    EXPECT_TRUE(Q->Messages.empty()) << Q->MessageText();
}

TEST(ParserFramework, CommentsAndDirectivesBetweenTokensAreSkipped)
{
    // This covers all three comment forms, a switch directive and a define. Since X is defined,
    // the IFDEF branch is parsed and the words in the ELSE branch are skipped.
    auto P = ParsePas("unit {a} (*b*) U // c\n;{$R+}{$DEFINE X}\ninterface\n"
                      "{$IFDEF X} const A = 1; {$ELSE} garbage here {$ENDIF}\n"
                      "implementation end.");
    EXPECT_TRUE(P->Messages.empty()) << P->MessageText();
    EXPECT_TRUE(P->Entered({"ConstSection", "ConstantDeclaration"}));
}

TEST(ParserFramework, LongRunsOfCommentsAndBlankLinesCostNoStack)
{
    std::string Src = "unit U;\ninterface\n";
    // There are 200000 lines, cycling through brace comments, line comments and blank lines.
    // Skipping them one nested call per item would exhaust the stack.
    for (int i = 0; i < 200000; ++i)
        Src += (i % 3 == 0) ? "{c}\n" : (i % 3 == 1) ? "// x\n" : "  \n";
    Src += "implementation\nend.\n";
    auto P = ParsePas(Src);
    EXPECT_TRUE(P->Messages.empty()) << P->MessageText();
}

TEST(ParserFramework, SynErrorNamesTheErrorAndTheToken)
{
    // 'upto' is not a for-loop keyword, so the for rule reports through SynError with the token as
    // written.
    auto P = ParsePas(UnitWithStatements("for I := 1 upto 3 do X := I;"));
    EXPECT_TRUE(P->HasMessage("InvalidForStatement found upto")) << P->MessageText();
}

TEST(ParserFramework, SenderIsTheParserAlsoForLexerMessages)
{
    // A stray '|' is reported by the lexer, not the grammar. The unclosed quote below is a second
    // lexer message.
    auto P = ParsePas(UnitWithStatements("X := 1 | 2;"));
    EXPECT_TRUE(P->SenderOk);
    EXPECT_TRUE(P->HasMessage("Unknown Character")) << P->MessageText();
    auto Q = ParsePas(UnitWithStatements("S := 'open"));
    EXPECT_TRUE(Q->SenderOk);
    EXPECT_TRUE(Q->HasMessage("Unterminated string")) << Q->MessageText();
}

TEST(ParserFramework, WithoutHandlerTheParserGoesOnSilently)
{
    // No message handler is attached, so reports have nowhere to go. The missing expression after
    // ':=' must not raise.
    TlxSimplePasPar P;
    TlxLexStream S;
    std::istringstream In("unit U; interface implementation begin X := ; end");
    S.LoadFromStream(In);
    // Run gets an empty name and an already loaded stream, so nothing is read from disk.
    EXPECT_NO_THROW(P.Run("", &S));
}

class TExParser : public TRecordingParser {
public:
    // This grammar is reduced to two calls, so one parse exercises both outcomes of ExpectedEx.
    void ParseFile() override
    {
        SkipJunk();
        // The first call accepts 'read' in lower case, although the message below spells the kind
        // 'Read'.
        ExpectedEx(ptRead);
        ExpectedEx(ptRead);
    }
};

TEST(ParserFramework, ExpectedExReportsOrIsFatalAtEndOfText)
{
    TExParser P;
    // Here the second ExpectedEx meets 'unit', which is an ordinary token, so it only reports.
    P.ParseText("read unit");
    ASSERT_EQ(P.Messages.size(), 1u);
    EXPECT_EQ(P.Messages[0].Msg, "Expected 'Read' found 'unit'");
    try {
        // After 'Read ' nothing is left, so the second ExpectedEx hits the end of text and raises.
        // The end-of-file name replaces the empty text used by Expected.
        P.ParseText("Read ");
        FAIL() << "expected ESyntaxError";
    } catch (const ESyntaxError& E) {
        EXPECT_STREQ(E.what(), "Expected 'Read' found 'end of file'");
        // X is 5, just past the trailing space of "Read ".
        EXPECT_EQ(E.Position().X, 5);
    }
}

TEST(ParserFramework, ExpectedExOnlyRunsWhereTheWordIsPresent)
{
    // The grammar calls ExpectedEx only after checking ExID, so texts cut
    // short right after such a word end with reports, not the fatal error.
    EXPECT_NO_THROW(ParsePas("package Pk;\nrequires"));
    EXPECT_NO_THROW(ParsePas(UnitWithStatements("try X := 1; except on")));
    EXPECT_NO_THROW(ParsePas(UnitWithDecls("type T = class private")));
}

class TFatalParser : public TRecordingParser {
public:
    // The first word 'unit' still chooses UnitFile, which here demands 'program' and fails fatally
    // at once.
    void UnitFile() override { ExpectedFatal(ptProgram); }
};

TEST(ParserFramework, ExpectedFatalRaisesWithPosition)
{
    TFatalParser P;
    try {
        P.ParseText("\n\n   unit U;");
        FAIL() << "expected ESyntaxError";
    } catch (const ESyntaxError& E) {
        EXPECT_STREQ(E.what(), "Expected 'Program' found 'unit'");
        EXPECT_EQ(E.Position().X, 3);
        EXPECT_EQ(E.Position().Y, 2);
    }
}

TEST(ParserFramework, SyntaxErrorConstructors)
{
    ESyntaxError A("msg");
    // A syntax error built from a message alone carries -1 in both coordinates, meaning it has no
    // position.
    EXPECT_EQ(A.Position().X, -1);
    EXPECT_EQ(A.Position().Y, -1);
    ESyntaxError B("m", TPoint{4, 7});
    EXPECT_EQ(B.Position().X, 4);
    EXPECT_EQ(B.Position().Y, 7);
    ESyntaxError C = ESyntaxError::CreateFmt("line %d of %s", 12, "x.pas");
    EXPECT_STREQ(C.what(), "line 12 of x.pas");
    EXPECT_EQ(C.Position().X, -1);
    // The formatted text must also come through a reference to the Exception base.
    const Exception& Base = C;
    EXPECT_STREQ(Base.what(), "line 12 of x.pas");
}

TEST(ParserFramework, RunOnMissingFileRaisesBeforeParsing)
{
    TRecordingParser P;
    // With no stream, Run reads the named file. It raises on a missing file before any rule is
    // entered, so Rules stays empty.
    EXPECT_THROW(P.Run("/nonexistent/nowhere.pas", nullptr), Exception);
    EXPECT_TRUE(P.Rules.empty());
}

TEST(ParserFramework, RunLoadsAFile)
{
    std::string Name = ::testing::TempDir() + "parser_run.pas";
    {
        // The file is written in binary mode so that its line ends are exactly "\n".
        std::ofstream Out(Name, std::ios::binary);
        Out << "program P;\nbegin\nend.\n";
    }
    TRecordingParser P;
    P.Run(Name, nullptr);
    EXPECT_TRUE(P.Messages.empty()) << P.MessageText();
    EXPECT_TRUE(P.Entered({"ProgramFile", "ProgramBlock", "Block", "CompoundStatement"}));
    // Removes the temporary file after the checks.
    std::remove(Name.c_str());
}

TEST(ParserFramework, FileKindsAreChosenByTheFirstWord)
{
    // The parenthesised program parameters go through IdentifierList. The 'in' form of a uses
    // entry goes through the main-uses rules.
    EXPECT_TRUE(ParsePas("program P(Input, Output);\nuses A in 'a.pas', B;\nbegin end.")
                    ->Entered({"ProgramFile", "IdentifierList", "MainUsesClause",
                               "MainUsedUnitStatement", "MainUsedUnitExpression"}));
    // This exports entry has index, name and resident options. The quoted name is parsed as a
    // CharString.
    auto L = ParsePas("library L;\nexports F index 1 name 'f' resident, G;\nbegin end.");
    EXPECT_TRUE(L->Messages.empty()) << L->MessageText();
    EXPECT_TRUE(L->Entered({"LibraryFile", "ProgramBlock", "Block", "ExportsClause",
                            "ExportsElement", "CharString", "ExportsElement"}));
    auto K = ParsePas("package Pk;\nrequires rtl, vcl;\ncontains A in 'a.pas', B;\nend.");
    EXPECT_TRUE(K->Messages.empty()) << K->MessageText();
    EXPECT_TRUE(K->Entered({"PackageFile", "RequiresClause", "RequiresIdentifier",
                            "RequiresIdentifier", "ContainsClause", "ContainsStatement",
                            "ContainsIdentifier", "ContainsExpression", "ContainsStatement"}));
}

TEST(ParserFramework, OtherFilesAreReadAsIncludeFiles)
{
    // The text starts with none of unit, program, library or package, so it is read as an include
    // file. Its line of junk tokens produces no report.
    auto P = ParsePas("X = 5;\nY: Integer = 3;\nsome junk tokens 1 2 + ;\n"
                      "procedure P; begin end;\nconst Z = 1;\ntype T = Integer;\n"
                      "var V: T;\nlabel 10;\nexports P;\n");
    EXPECT_TRUE(P->Messages.empty()) << P->MessageText();
    EXPECT_TRUE(P->Entered({"IncludeFile", "ConstantDeclaration", "ConstantEqual",
                            "ConstantDeclaration", "ConstantColon",
                            "ProcedureDeclarationSection", "ConstSection", "TypeSection",
                            "VarSection", "LabelDeclarationSection", "ExportsClause"}));
}

class TResourceParser : public TRecordingParser {
public:
    // Each resource directive's argument is recorded in the order the directives appear.
    void ResourceIncluded(const std::string& FileName) override { Resources.push_back(FileName); }
    std::vector<std::string> Resources;
};

TEST(ParserFramework, ResourceDirectiveReachesResourceIncluded)
{
    TResourceParser P;
    P.ParseText("program P;\n{$R *.res}\n{$R extra.res}\nbegin end.");
    ASSERT_EQ(P.Resources.size(), 2u);
    // The argument arrives as written, wildcard included.
    EXPECT_EQ(P.Resources[0], "*.res");
    EXPECT_EQ(P.Resources[1], "extra.res");
}

TEST(ParserFramework, ParserCanBeRunAgain)
{
    TRecordingParser P;
    P.ParseText("unit U; interface implementation end.");
    EXPECT_TRUE(P.Messages.empty());
    // The same parser is reused on a different kind of file. Messages from the first run must not
    // remain, and the new file kind must be chosen afresh.
    P.ParseText("program Q; begin X := 1 end.");
    EXPECT_TRUE(P.Messages.empty()) << P.MessageText();
    EXPECT_TRUE(P.Entered({"ProgramFile"}));
}

// Deep nesting ends in a clear fatal error, never in a stack overflow.
TEST(ParserFramework, DeepParenthesesGiveNestingError)
{
    // Each side has 10000 parentheses, ten times the cap of 1000 levels named in the fatal
    // message.
    std::string Src = UnitWithStatements("X := " + std::string(10000, '(') + "1" +
                                         std::string(10000, ')') + ";");
    TRecordingParser P;
    try {
        P.ParseText(Src);
        FAIL() << "expected ESyntaxError";
    } catch (const ESyntaxError& E) {
        EXPECT_NE(std::string(E.what()).find("Nesting too deep"), std::string::npos);
        EXPECT_EQ(E.Position().Y, 5);
    }
}

TEST(ParserFramework, DeepBlocksAndOtherNestingGiveNestingError)
{
    // Each source nests a different construct 10000 deep: blocks, then-branches, unary not,
    // dereference-and-call suffixes, array types, typed-constant parentheses and procedure
    // declarations.
    std::vector<std::string> Sources = {
        UnitWithStatements([] {
            std::string S;
            for (int i = 0; i < 10000; ++i) S += "begin ";
            for (int i = 0; i < 10000; ++i) S += "end ";
            return S;
        }()),
        UnitWithStatements([] {
            std::string S;
            for (int i = 0; i < 10000; ++i) S += "if A then ";
            return S + "X := 1;";
        }()),
        UnitWithStatements([] {
            std::string S = "X := ";
            for (int i = 0; i < 10000; ++i) S += "not ";
            return S + "1;";
        }()),
        UnitWithStatements("X := A" + [] {
            std::string S;
            for (int i = 0; i < 10000; ++i) S += "^.B(1)";
            return S;
        }() + ";"),
        UnitWithDecls("type T = " + [] {
            std::string S;
            for (int i = 0; i < 10000; ++i) S += "array of ";
            return S + "Integer;";
        }()),
        UnitWithDecls("const C: T = " + std::string(10000, '(') + "1" +
                      std::string(10000, ')') + ";"),
        "program P;\n" + [] {
            std::string S;
            for (int i = 0; i < 10000; ++i) S += "procedure Q; ";
            return S;
        }(),
    };
    for (auto& Src : Sources) {
        // A fresh parser per source keeps one case's state out of the next.
        TRecordingParser P;
        EXPECT_THROW(P.ParseText(Src), ESyntaxError) << Src.substr(0, 120);
    }
}

TEST(ParserFramework, NestingWellBeyondRealCodeIsAccepted)
{
    std::string S;
    // Here 200 begin/if pairs wrap a statement with 300 nested parentheses, and the whole must
    // parse without a report.
    for (int i = 0; i < 200; ++i) S += "begin if A then ";
    S += "X := " + std::string(300, '(') + "1" + std::string(300, ')') + ";";
    for (int i = 0; i < 200; ++i) S += " end";
    auto P = ParsePas(UnitWithStatements(S));
    EXPECT_TRUE(P->Messages.empty()) << P->MessageText().substr(0, 500);
    // The cap counts one level per parenthesis.
    auto Q = ParsePas(UnitWithStatements("X := " + std::string(950, '(') + "1" +
                                         std::string(950, ')') + ";"));
    EXPECT_TRUE(Q->Messages.empty());
    EXPECT_THROW(ParsePas(UnitWithStatements("X := " + std::string(1001, '(') + "1" +
                                             std::string(1001, ')') + ";")),
                 ESyntaxError);
}

// Generated code has flat chains far longer than any real nesting: they
// parse whatever their length, at one level of nesting.
TEST(ParserFramework, FlatChainsOfAnyLengthParse)
{
    // At 5000 items each chain is five times the cap, so counting one level per item would raise.
    const int N = 5000;
    auto Join = [&](const std::string& Head, const std::function<std::string(int)>& Item,
                    const std::string& Tail) {
        std::string S = Head;
        for (int I = 0; I < N; ++I)
            S += Item(I);
        return S + Tail;
    };
    const struct {
        const char* Behaviour;
        std::string Statements;
    } Cases[] = {
        {"indexed terms", Join("X := a[0]", [](int I) { return " + a[" + std::to_string(I + 1) + "]"; }, ";")},
        {"indexed terms through a dotted name",
         Join("X := R.A[0]", [](int I) { return " + R.A[" + std::to_string(I + 1) + "]"; }, ";")},
        {"else if", Join("if X = 0 then Y := 0", [](int I) {
             const std::string V = std::to_string(I + 1);
             return "\n  else if X = " + V + " then Y := " + V;
         }, "\n  else Y := -1;")},
        {"else if with blocks", Join("if X = 0 then begin Y := 0 end", [](int I) {
             return " else if X = " + std::to_string(I + 1) + " then begin Y := a[1] end";
         }, ";")},
        {"case labels", Join("case X of\n", [](int I) {
             return "    " + std::to_string(I) + ": Y := a[" + std::to_string(I) + "];\n";
         }, "  else Y := 0;\n  end;")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Behaviour);
        std::unique_ptr<TRecordingParser> P;
        // If ParsePas throws, P stays null, hence the guard before its messages are read.
        EXPECT_NO_THROW(P = ParsePas(UnitWithStatements(C.Statements)));
        if (P) {
            EXPECT_TRUE(P->Messages.empty()) << P->MessageText().substr(0, 500);
        }
    }
    // Real nesting keeps its clear error: then-branches nest, else-ifs do not.
    EXPECT_THROW(ParsePas(UnitWithStatements(Join("", [](int) { return "if A then "; }, "X := 1;"))),
                 ESyntaxError);
    // Index brackets nest here as well: 5000 "a[" with 5000 closing brackets.
    EXPECT_THROW(ParsePas(UnitWithStatements(Join("X := ", [](int) { return "a["; }, "1") +
                                             std::string(N, ']') + ";")),
                 ESyntaxError);
}

} // namespace

// The fatal error of deep nesting names the file and the line: the file
// given to Run, or the include file the lexer is reading.
TEST(ParserFramework, NestingTooDeepNamesTheFileAndTheLine)
{
    // 1500 parentheses exceed the cap of 1000.
    const std::string Deep = "X := " + std::string(1500, '(') + "1" + std::string(1500, ')') + ";";
    const std::string Include = "\n\n" + Deep;
    const struct {
        const char* What;
        std::string Source;
        const char* RunName;
        std::string Expected;
    } Cases[] = {
        {"a named file", UnitWithStatements(Deep), "/src/U.pas", "Nesting too deep in /src/U.pas at line 6"},
        {"an include file", UnitWithStatements("{$I deep.inc}"), "/src/U.pas",
         "Nesting too deep in deep.inc at line 3"},
        {"text without a name", UnitWithStatements(Deep), "", "Nesting too deep at line 6"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TRecordingParser P;
        // Every include directive gets the same text. Include outlives the loop, so the pointer
        // returned to the lexer stays valid.
        P.Lexer().SetOnIncludeDirect([&](TlxBasePasLex*, const std::string&) { return Include.c_str(); });
        std::istringstream In(C.Source);
        TlxLexStream Stream;
        Stream.LoadFromStream(In);
        try {
            // The name given to Run appears in the message after "in". An empty name leaves out
            // that part, keeping only the line.
            P.Run(C.RunName, &Stream);
            ADD_FAILURE() << "expected ESyntaxError";
        } catch (const ESyntaxError& E) {
            EXPECT_EQ(std::string(E.what()),
                      C.Expected + ": more than 1000 nested levels of statements, expressions or types");
        }
    }
}
