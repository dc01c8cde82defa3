// A unit's line counts, with its include files counted to it, reach the
// Code Metrics and Used Units reports; and how far each unit's parse came.
#include "ProjectTestSupport.h"

#include "reports/uqlBuiltInReports.h"
#include "reports/uqlReport.h"

namespace {

// Scans every row of the report's data for one whose column 1 text equals Metric and returns that
// row's column 2. It returns an empty Variant when no row matches, so the report must have been
// run first.
Variant Value(const Ref<IqlReport>& R, const std::string& Metric)
{
    Ref<IqlReportData> D = R->GetData();
    for (int i = 0; i < D->GetRowCount(); ++i) {
        Variant Name, V;
        D->GetValue(i, 1, Name);
        if (qlVariantToText(Name) == Metric) {
            D->GetValue(i, 2, V);
            return V;
        }
    }
    return Variant();
}

} // namespace

TEST(UnitLines, IncludeFilesCountToTheirUnit)
{
    TCliFolder T;
    // The include file has three lines: one slash comment, one code line and one empty line. U.pas
    // includes it twice, once on each side.
    T.Write("inc/defs.inc", "// shared\nconst FromInc = 1;\n\n");
    // The include is named with a backslash and a subfolder, while the file is written under inc/.
    // The directive has to resolve that name relative to the unit's folder.
    T.Write("U.pas", "unit U;\n{ counted }\ninterface\n{$I inc\\defs.inc}\n\nimplementation\n"
                     "{$I inc\\defs.inc}\nend.\n");
    const std::string Prog = T.Write("Prog.dpr", "program Prog;\nuses U;\nbegin\nend.\n");
    TProjectScope P;
    // Registers the built-in reports so that FindByName below finds Code Metrics and Used Units on
    // this project.
    RegisterBuiltInReports();
    P.Analyze(Prog);
    TqlUnit* U = P.Unit("U");
    ASSERT_NE(U, nullptr);
    // U: 7 code, 1 brace, 1 empty; the include file once: 1 code, 1 slash, 1 empty.
    const TqlCodeStatistics& S = U->GetCodeStatistics();
    EXPECT_EQ(S.GetCodeLines(), 7);
    EXPECT_EQ(S.GetBorCommentLines(), 1);
    EXPECT_EQ(S.GetSlashCommentLines(), 1);
    EXPECT_EQ(S.GetEmptyLines(), 2);
    // AnalysedLines is 8, the line count of U.pas itself, so the include file's lines are not
    // added to it.
    EXPECT_EQ(U->AnalysedLines, 8);
    EXPECT_TRUE(U->AnalysedToEnd);
    // Prog.dpr's four lines are all code.
    EXPECT_EQ(P.Unit("Prog")->GetCodeStatistics().GetCodeLines(), 4);

    Ref<IqlReport> Metrics = P->GetReports()->FindByName("Code Metrics");
    Metrics->Run();
    // 11 is U's 7 code lines plus Prog's 4.
    EXPECT_EQ(qlVariantToText(Value(Metrics, "Project Code Lines")), "11");
    // 15 is U's 11 lines (7 code, 1 brace, 1 slash, 2 empty) plus Prog's 4.
    EXPECT_EQ(qlVariantToText(Value(Metrics, "TOTAL PROJECT LINES")), "15");
    Ref<IqlReport> Used = P->GetReports()->FindByName("Used Units");
    Used->Run();
    bool Seen = false;
    for (int i = 0; i < Used->GetData()->GetRowCount(); ++i) {
        Variant Name, Code, Total;
        // In Used Units, column 2 holds the unit name, column 4 its code lines and column 7 its
        // total lines.
        Used->GetData()->GetValue(i, 2, Name);
        if (qlVariantToText(Name) != "U")
            continue;
        Seen = true;
        Used->GetData()->GetValue(i, 4, Code);
        Used->GetData()->GetValue(i, 7, Total);
        EXPECT_EQ(qlVariantToText(Code), "7");
        EXPECT_EQ(qlVariantToText(Total), "11");
    }
    EXPECT_TRUE(Seen);
}

TEST(UnitLines, UnitsIncludingTheSameFileEachCountItsLines)
{
    // Both a small include and one larger than a page (kept apart from the
    // heap and mapped by each inclusion); the second unit's counts come
    // from the first count of each file.
    TCliFolder T;
    // Big is 2 brace-comment lines plus 400 blocks of three lines (a code line with a trailing
    // slash comment, an empty line and an ansi comment line), 1202 lines in all.
    std::string Big = "{ a comment\n  over lines }\n";
    for (int i = 0; i < 400; ++i)
        Big += "const C" + std::to_string(i) + " = " + std::to_string(i) + "; // note\n\n(* ansi *)\n";
    T.Write("inc/big.inc", Big);
    T.Write("inc/small.inc", "// shared\nconst FromInc = 1;\n\n");
    for (const char* Name : {"U", "V"})
        T.Write(std::string(Name) + ".pas", std::string("unit ") + Name +
                                                ";\ninterface\n{$I inc\\small.inc}\n{$I inc\\big.inc}\n"
                                                "implementation\n{$I inc\\small.inc}\nend.\n");
    const std::string Prog = T.Write("Prog.dpr", "program Prog;\nuses U, V;\nbegin\nend.\n");
    TProjectScope P;
    P.Analyze(Prog);
    // Expected adds U's own text, Big once and Small once, although Small is included twice. V's
    // text differs from U's only in its name, so both units share these counts.
    TqlCodeStatistics Expected;
    const std::string Own = "unit U;\ninterface\n{$I inc\\small.inc}\n{$I inc\\big.inc}\nimplementation\n"
                            "{$I inc\\small.inc}\nend.\n";
    Expected.AddText(Own.data(), Own.size());
    Expected.AddText(Big.data(), Big.size());
    const std::string Small = "// shared\nconst FromInc = 1;\n\n";
    Expected.AddText(Small.data(), Small.size());
    for (const char* Name : {"U", "V"}) {
        TqlUnit* U = P.Unit(Name);
        ASSERT_NE(U, nullptr) << Name;
        const TqlCodeStatistics& S = U->GetCodeStatistics();
        EXPECT_EQ(S.GetCodeLines(), Expected.GetCodeLines()) << Name;
        EXPECT_EQ(S.GetBorCommentLines(), Expected.GetBorCommentLines()) << Name;
        EXPECT_EQ(S.GetAnsiCommentLines(), Expected.GetAnsiCommentLines()) << Name;
        EXPECT_EQ(S.GetSlashCommentLines(), Expected.GetSlashCommentLines()) << Name;
        EXPECT_EQ(S.GetEmptyLines(), Expected.GetEmptyLines()) << Name;
    }
    // 400 ansi lines, one per block of Big, shows that Big entered Expected exactly once.
    EXPECT_EQ(Expected.GetAnsiCommentLines(), 400);
}

TEST(UnitLines, HowFarEachParseCame)
{
    struct TCase {
        const char* Name;
        std::string Text;
        int Lines;
        bool ToEnd;
    };
    // AnalysedLines still covers text after "end." and the whole file on a syntax problem. It
    // stops at 3 where the stray "123;" ends the parse. AnalysedToEnd is false for each case with
    // a problem.
    const TCase Cases[] = {
        {"whole unit", "unit U;\ninterface\nimplementation\nend.\n", 4, true},
        {"text after the end", "unit U;\ninterface\nimplementation\nend.\nrubbish\n", 5, true},
        {"syntax problem", "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  P(1;\nend;\nend.\n", 8, false},
        {"missing include file", "unit U;\ninterface\n{$I nothere.inc}\nimplementation\nend.\n", 5, false},
        {"parse stops early", "unit U;\ninterface\n  123;\nimplementation\nprocedure P;\nbegin\nend;\nend.\n", 3, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case gets its own folder, so files of earlier cases cannot be found.
        TCliFolder T;
        T.Write("U.pas", C.Text);
        const std::string Prog = T.Write("Prog.dpr", "program Prog;\nuses U;\nbegin\nend.\n");
        TProjectScope P;
        P.Analyze(Prog);
        TqlUnit* U = P.Unit("U");
        ASSERT_NE(U, nullptr);
        EXPECT_EQ(U->AnalysedLines, C.Lines);
        EXPECT_EQ(U->AnalysedToEnd, C.ToEnd);
        // Prog parses to its end in every case, so a used unit's failure is not carried into the
        // program's own flag.
        EXPECT_TRUE(P.Unit("Prog")->AnalysedToEnd);
    }
}

// Code Metrics counts each file of the project once: an include file that
// several units include, whichever side they are on, adds its lines once.
TEST(UnitLines, CodeMetricsCountEachFileOnce)
{
    // Lines with i of 0, 3, 6 and 9 are slash comments and the other six are code, ten lines in
    // all.
    std::string Ten;
    for (int i = 0; i < 10; ++i)
        Ten += i % 3 == 0 ? "// note\n" : "const K" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    // nested.inc reaches ten.inc through a further include, so ten.inc is met both this way and
    // directly from W in the third case.
    const std::string Nested = "{ outer }\n{$I ten.inc}\n\n";
    auto UnitWith = [](const std::string& Name, const std::string& Include) {
        return "unit " + Name + ";\ninterface\n{$I " + Include + "}\nimplementation\nend.\n";
    };
    struct TFile {
        std::string Rel, Text;
    };
    const struct {
        const char* Name;
        // In the fourth case B.pas is both a unit and a file that A includes under INCLUDED; it
        // still enters Expected once.
        std::vector<TFile> Files; // Prog.dpr first; every file is counted once
        bool WithLibrary;         // the folder lib/ is on the library search path
    } Cases[] = {
        {"two units include one file",
         {{"Prog.dpr", "program Prog;\nuses U, V;\nbegin\nend.\n"},
          {"U.pas", UnitWith("U", "ten.inc")},
          {"V.pas", UnitWith("V", "ten.inc")},
          {"ten.inc", Ten}},
         false},
        {"a project unit and a library unit include one file",
         {{"Prog.dpr", "program Prog;\nuses U, L;\nbegin\nend.\n"},
          {"U.pas", UnitWith("U", "lib\\ten.inc")},
          {"lib/L.pas", UnitWith("L", "ten.inc")},
          {"lib/ten.inc", Ten}},
         true},
        {"a file reached through another include file and directly",
         {{"Prog.dpr", "program Prog;\nuses U, V, W;\nbegin\nend.\n"},
          {"U.pas", UnitWith("U", "nested.inc")},
          {"V.pas", UnitWith("V", "nested.inc")},
          {"W.pas", UnitWith("W", "ten.inc")},
          {"nested.inc", Nested},
          {"ten.inc", Ten}},
         false},
        {"a unit's file included by a unit before it",
         {{"Prog.dpr", "program Prog;\nuses A, B;\nbegin\nend.\n"},
          {"A.pas", "unit A;\ninterface\n{$DEFINE INCLUDED}\n{$I B.pas}\n{$UNDEF INCLUDED}\nimplementation\nend.\n"},
          {"B.pas", "{$IFNDEF INCLUDED}\nunit B;\ninterface\n{$ENDIF}\n" + Ten +
                        "{$IFNDEF INCLUDED}\nimplementation\nend.\n{$ENDIF}\n"}},
         false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TCliFolder T;
        TqlCodeStatistics Expected;
        // Each file's text is added to Expected exactly once, however many units include it. This
        // is the per-file count that Code Metrics must match.
        for (const TFile& F : C.Files) {
            T.Write(F.Rel, F.Text);
            Expected.AddText(F.Text.data(), F.Text.size());
        }
        TProjectScope P;
        // Added before Analyze so that L in lib/ is found. U names lib\ten.inc from the main
        // folder and L names ten.inc from its own folder, so both reach the same file.
        if (C.WithLibrary)
            P->GetSystemOptions()->GetLibrarySearchPath()->Add(T.Path() + "/lib");
        RegisterBuiltInReports();
        P.Analyze(T.Path() + "/Prog.dpr");
        // Streams the first message on failure. The operand is only evaluated when the assertion
        // fails, so front() runs only on a non-empty list.
        ASSERT_TRUE(P.Messages().empty()) << P.Messages().front();
        Ref<IqlReport> Metrics = P->GetReports()->FindByName("Code Metrics");
        Metrics->Run();
        EXPECT_EQ(qlVariantToText(Value(Metrics, "Code Lines")), std::to_string(Expected.GetCodeLines()));
        EXPECT_EQ(qlVariantToText(Value(Metrics, "Comment Lines")), std::to_string(Expected.GetCommentLines()));
        EXPECT_EQ(qlVariantToText(Value(Metrics, "Empty Lines")), std::to_string(Expected.GetEmptyLines()));
        EXPECT_EQ(qlVariantToText(Value(Metrics, "TOTAL LINES")), std::to_string(Expected.GetTotalLines()));
        // The project and library totals must add up to the overall total, so a file shared across
        // both sides is counted on only one of them.
        const int Sides = std::stoi(qlVariantToText(Value(Metrics, "TOTAL PROJECT LINES"))) +
                          std::stoi(qlVariantToText(Value(Metrics, "TOTAL LIBRARY LINES")));
        EXPECT_EQ(Sides, Expected.GetTotalLines());
    }
}
