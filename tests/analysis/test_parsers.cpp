// Edge cases of the parser chain over small generated projects.
#include "AnalysisTestSupport.h"
#include "analysis/uqlPreprocessImpl.h"

namespace {

// Scans the texts in order and stops at the first one that contains Part anywhere, so a fragment
// such as "includes itself" matches a longer message; with no messages it returns false.
bool AnyMessageContains(TStandInProject* P, const std::string& Part)
{
    for (const std::string& M : P->MessageTexts())
        if (M.find(Part) != std::string::npos)
            return true;
    return false;
}

} // namespace

// Two include cycles are built: A.inc and b.inc include each other, and self.inc includes itself.
// The test expects a message and the constant declared in each file.
TEST(UnitParser, IncludeCyclesStopWithAMessage)
{
    TTempFolder T;
    // Include names are taken relative to the unit's folder.
    T.Write("inc/A.inc", "{$I INC\\b.inc}\nconst CA = 1;\n");
    // The three include spellings differ in letter case, use backslashes or forward slashes, and
    // one has a leading ".\". CB can only be found if "INC\b.inc" reaches inc/b.inc, so the lookup
    // must tolerate all of these spellings.
    T.Write("inc/b.inc", "{$I .\\inc\\a.INC}\nconst CB = 2;\n");
    // A file that names itself is the shortest cycle. It still has to yield CS, so the text after
    // the refused inclusion is still parsed.
    T.Write("inc/self.inc", "{$I inc/SELF.inc}\nconst CS = 3;\n");
    const std::string Main = T.Write("Prog.dpr", "program Prog;\n{$I inc\\a.inc}\n{$I inc\\self.inc}\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    // Only a fragment is checked, so this passes however many cycle messages there are, as long as
    // at least one exists.
    EXPECT_TRUE(AnyMessageContains(P.get(), "includes itself"));
    TqlUnit* U = P->FindUnit("Prog");
    ASSERT_NE(U, nullptr);
    // CA comes after the include of b.inc and CB after the include of a.INC. Finding both means
    // each file is read once, and parsing carries on after the repeated inclusion is refused.
    EXPECT_NE(U->GetConstants()->Find("CA"), nullptr);
    EXPECT_NE(U->GetConstants()->Find("CB"), nullptr);
    EXPECT_NE(U->GetConstants()->Find("CS"), nullptr);
}

TEST(UnitParser, MissingIncludeFileIsReportedAtItsPosition)
{
    TTempFolder T;
    const std::string Main = T.Write("Prog.dpr", "program Prog;\n  {$I nothere}\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    ASSERT_TRUE(P->HasMessage("Include file, nothere, does not exist."));
    // Item 0 is read on the assumption that the missing-include message is the first message
    // produced. The ASSERT above only guarantees that the message exists somewhere.
    Ref<IqlMessage> M = P->GetMessages()->GetItems(0);
    EXPECT_EQ(M->GetCodeLocation()->GetY(), 2);
}

// TFoo names itself as its ancestor. TA is declared forward, then TB derives from TA, then TA's
// full declaration derives from TB, which would close a circle.
TEST(ClassParser, SelfAndCyclicAncestorsAreRefused)
{
    TTempFolder T;
    const std::string Main = T.Write("U.pas",
                                     "unit U;\ninterface\ntype\n  TFoo = class(TFoo)\n  end;\n"
                                     "  TA = class;\n  TB = class(TA)\n  end;\n  TA = class(TB)\n  end;\n"
                                     "implementation\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* U = P->FindUnit("U");
    ASSERT_NE(U, nullptr);
    TqlClass* Foo = U->GetClasses()->Find("TFoo");
    ASSERT_NE(Foo, nullptr);
    EXPECT_EQ(Foo->GetInheritsFromClass(), nullptr);
    EXPECT_TRUE(P->HasMessage("Class, TFoo, is its own ancestor."));
    TqlClass* A = U->GetClasses()->Find("TA");
    TqlClass* B = U->GetClasses()->Find("TB");
    ASSERT_TRUE(A && B);
    // The first link, TB to TA, is kept. It is the later TA to TB link that would close the
    // circle, so that one is refused and TA is left with no ancestor.
    EXPECT_EQ(B->GetInheritsFromClass(), A);
    EXPECT_EQ(A->GetInheritsFromClass(), nullptr);
    EXPECT_TRUE(P->HasMessage("Class, TA, is its own ancestor."));
    EXPECT_EQ(A->GetY(), 9) << "the full declaration gives the position";
    // Lookups through the classes end.
    EXPECT_EQ(A->FindSymbol(U, nullptr, "Nothing"), nullptr);
}

// A.pas names B bare. Prog lists A first and B with an in-path second, so B is met through A
// before the in-path entry gives its file, which really is Sub/b.PAS.
TEST(UnitParser, BareNameMetBeforeTheMainFilesInPathStillFindsTheFile)
{
    TTempFolder T;
    T.Write("A.pas", "unit A;\ninterface\nuses B;\nvar VA: TB;\nimplementation\nend.\n");
    T.Write("Sub/b.PAS", "unit B;\ninterface\ntype TB = Integer;\nimplementation\nend.\n");
    // The in-path 'SUB\B.pas' differs from the real Sub/b.PAS in the case of both folder and file
    // name, and in the separator.
    const std::string Main =
        T.Write("Prog.dpr", "program Prog;\nuses\n  A,\n  B in 'SUB\\B.pas';\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* B = P->FindUnit("B");
    ASSERT_NE(B, nullptr);
    // Exactly one unit on b.PAS means the bare use inside A and the in-path entry in Prog share a
    // unit rather than creating two.
    EXPECT_EQ(P->CountUnitsWithFile("b.PAS"), 1);
    // psrFull together with VA's type resolving to TB shows that the shared unit was parsed all
    // the way through its interface.
    EXPECT_EQ(B->ParserState, psrFull);
    TqlVariable* VA = P->FindUnit("A")->GetVariables()->Find("VA");
    ASSERT_NE(VA, nullptr);
    ASSERT_NE(VA->GetTypeIntf(), nullptr);
    EXPECT_EQ(VA->GetTypeIntf()->GetName(), "TB");
}

TEST(UnitParser, AliasAndOwnNameGiveOneUnit)
{
    TTempFolder T;
    T.Write("real.pas", "unit Real;\ninterface\nconst R = 1;\nimplementation\nend.\n");
    const std::string Main = T.Write("Prog.dpr", "program Prog;\nuses Nick, Real;\nbegin\nend.\n");
    TAnalysisScope P;
    // The alias is registered before Analyze, so "Nick" in the uses clause resolves to the unit
    // Real.
    P->Aliases.push_back("Nick=Real");
    P->Analyze(Main, true);
    EXPECT_EQ(P->CountUnitsWithFile("real.pas"), 1);
    TqlUsedUnitList* Used = P->FindUnit("Prog")->GetUsedUnits();
    // The list may hold entries beyond the two that are named. The comparison below reads the last
    // two, which assumes named units are appended after any others.
    ASSERT_GE(Used->GetCount(), 2);
    EXPECT_EQ(Used->GetUsedUnit(Used->GetCount() - 1)->GetUnit(),
              Used->GetUsedUnit(Used->GetCount() - 2)->GetUnit());
}

// U1 declares TPriv, THidden and VPriv only after "implementation". U2 uses U1 and tries to reach
// all three, alongside the interface type TPub.
TEST(UnitParser, ImplementationDeclarationsAreNotVisibleToOtherUnits)
{
    TTempFolder T;
    T.Write("u1.pas", "unit U1;\ninterface\ntype TPub = Integer;\nimplementation\n"
                      "type TPriv = Integer;\n  THidden = class\n  end;\nvar VPriv: Integer;\nend.\n");
    T.Write("u2.pas", "unit U2;\ninterface\nuses U1;\nimplementation\nvar X: TPriv;\n  Y: TPub;\n"
                      "type TZ = class(THidden)\n  end;\nend.\n");
    const std::string Main = T.Write("Prog.dpr", "program Prog;\nuses U1, U2;\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    // Both messages are checked so that only the implementation type fails to resolve; TPub, from
    // U1's interface, must resolve.
    EXPECT_TRUE(P->HasMessage("Type, TPriv, not found in project"));
    EXPECT_FALSE(P->HasMessage("Type, TPub, not found in project"));
    TqlUnit* U1 = P->FindUnit("U1");
    TqlUnit* U2 = P->FindUnit("U2");
    // VPriv exists in U1 and is tagged vkImplementation. The next two lookups show that
    // FindSymbol, asked on behalf of U2, hides such symbols.
    EXPECT_EQ(U1->GetVariables()->Find("VPriv")->GetVisibility(), vkImplementation);
    EXPECT_EQ(U1->FindSymbol(U2, nullptr, "VPriv"), nullptr);
    EXPECT_EQ(U1->FindSymbol(U2, nullptr, "TPriv"), nullptr);
    // THidden is unreachable from U2, so TZ keeps no ancestor rather than binding to U1's
    // implementation class.
    EXPECT_EQ(U2->GetClasses()->Find("TZ")->GetInheritsFromClass(), nullptr);
    // Any set warning bit passes here; it only shows that U2's failed lookups left some mark on
    // the unit.
    EXPECT_NE(U2->Warnings.Bits(), 0u);
}

namespace {

// Records what each designator's first identifier resolves to.
class TProbeParser : public TAnalyzeParser {
public:
    using TAnalyzeParser::TAnalyzeParser;
    // Non-owning pointer to a vector owned by the test, which must outlive the parser. While it is
    // null nothing is recorded and the parser behaves like its base.
    std::vector<TqlSymbol*>* Seen = nullptr;
    // The probe does its own lookup of the current token before delegating, and leaves the base
    // resolution and its result untouched. The lookup may return null for unresolved names, so
    // null entries can appear in Seen.
    TqlSymbol* ResolveDesignator(TqlSymbol* Context) override
    {
        if (GetTokenID() == ptIdentifier && Seen)
            Seen->push_back(FindSymbol(Token(), true, false, MakeUsedByInfo()));
        return TAnalyzeParser::ResolveDesignator(Context);
    }
};

} // namespace

// Foo appears three times in its own body: as the target of two assignments and once as a call.
// Seen receives them in source order, among the other identifiers such as X.
TEST(RoutineParser, RecursiveCallIsACallNotTheResultVariable)
{
    TTempFolder T;
    const std::string Main = T.Write(
        "Prog.dpr", "program Prog;\nfunction Foo(X: Integer): Integer;\nbegin\n"
                    "  if X > 0 then\n    Foo := Foo(X - 1)\n  else\n    Foo := 0;\nend;\nbegin\nend.\n");
    // Seen is declared before P, so P and every parser it holds are destroyed first and the
    // captured reference never dangles.
    std::vector<TqlSymbol*> Seen;
    TAnalysisScope P;
    // The factory is set before Analyze so that every file is parsed by a TProbeParser that
    // appends to the same Seen.
    P->Factory = [&Seen](const std::string& File) {
        auto Parser = std::make_unique<TProbeParser>(File, GlobalDirectiveHash, GlobalKeyHashTable,
                                                     nullptr);
        Parser->Seen = &Seen;
        return std::unique_ptr<TAnalyzeParser>(std::move(Parser));
    };
    P->Analyze(Main, true);
    TqlRoutine* Foo = P->FindUnit("Prog")->GetRoutines()->Find("Foo");
    ASSERT_NE(Foo, nullptr);
    std::vector<TqlSymbol*> Foos;
    // The filter drops null entries and other names, leaving only the lookups of Foo.
    for (TqlSymbol* S : Seen)
        if (S && S->GetName() == "Foo")
            Foos.push_back(S);
    // Exactly three are expected: the first assignment target, the call and the second assignment
    // target, in that order.
    ASSERT_EQ(Foos.size(), 3u);
    EXPECT_EQ(Foos[0], Foo->GetRoutineType()) << "Foo := assigns the result";
    EXPECT_EQ(Foos[1], Foo) << "Foo(X - 1) is a recursive call";
    EXPECT_EQ(Foos[2], Foo->GetRoutineType());
}

// One unit covers a function result, overloads matched by parameter type, a parameter name that
// differs between heading and body, a threadvar list, a record type and an anonymous record, and
// an exception handler.
TEST(RoutineParser, HeadingsParametersAndOverloads)
{
    TTempFolder T;
    const std::string Main = T.Write(
        "u.pas",
        "unit U;\ninterface\nfunction F(A: Integer): Integer;\n"
        "procedure P(I: Integer); overload;\nprocedure P(S: string); overload;\n"
        "procedure Q(X: Integer);\nthreadvar TV1, TV2: Integer;\n"
        "type TR = record\n  A, B: Integer;\n end;\nvar V: record X: Integer; end;\nimplementation\n"
        "function F(A: Integer): Integer;\nbegin\nend;\n"
        "procedure P(I: Integer);\nbegin\nend;\nprocedure P(S: string);\nbegin\nend;\n"
        "procedure Q(Y: Integer);\nbegin\n  try\n  except\n    on Exception do ;\n  end;\nend;\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* U = P->FindUnit("U");
    TqlRoutine* F = U->GetRoutines()->Find("F");
    ASSERT_NE(F, nullptr);
    ASSERT_NE(F->GetReturnType(), nullptr);
    // The function's return value is a symbol named Result, while its routine type carries the
    // function's own name; both have type Integer.
    EXPECT_EQ(F->GetReturnType()->GetName(), "Result");
    EXPECT_EQ(F->GetReturnType()->GetTypeIntf()->GetName(), "Integer");
    ASSERT_NE(F->GetRoutineType(), nullptr);
    EXPECT_EQ(F->GetRoutineType()->GetName(), "F");
    EXPECT_EQ(F->GetRoutineType()->GetTypeIntf()->GetName(), "Integer");
    // The string implementation binds to the second overload.
    TqlRoutine* P1 = U->GetRoutines()->GetRoutine(1);
    TqlRoutine* P2 = U->GetRoutines()->GetRoutine(2);
    // Heading and implementation each record a use of the parameter.
    EXPECT_EQ(P1->GetParameters()->GetParameters(0)->GetUsedBy()->GetCount(), 2);
    EXPECT_EQ(P2->GetParameters()->GetParameters(0)->GetUsedBy()->GetCount(), 2);
    EXPECT_FALSE(P->HasMessage("Parameter, S, not found."));
    EXPECT_FALSE(P->HasMessage("Parameter, I, not found."));
    EXPECT_TRUE(P->HasMessage("Parameter, Y, not found."));
    EXPECT_TRUE(U->GetVariables()->Find("TV1")->GetIsThreadVar());
    // The thread-var flag must reach every name in the list, not just the first.
    EXPECT_TRUE(U->GetVariables()->Find("TV2")->GetIsThreadVar());
    TqlRecord* TR = U->GetRecords()->Find("TR");
    ASSERT_NE(TR, nullptr);
    // Columns count from 1: " A, B: Integer;" puts A at column 3 and B at column 6.
    EXPECT_EQ(TR->GetFieldList()->Find("B")->GetX(), 6);
    EXPECT_EQ(TR->GetFieldList()->Find("B")->GetTypeIntf()->GetName(), "Integer");
    // The anonymous record of V is listed under the name "record".
    EXPECT_NE(U->GetRecords()->Find("record"), nullptr);
    // "on Exception do" names a class; it declares no variable.
    TqlRoutine* Q = U->GetRoutines()->Find("Q");
    EXPECT_EQ(Q->GetVariables()->GetCount(), 0);
}

// SysInit.pas is present in the folder but nothing names it, so finding it shows it is added
// implicitly. The unit heading of u.pas is indented by two spaces.
TEST(UnitParser, ImplicitUnitsAndIndentation)
{
    TTempFolder T;
    T.Write("SysInit.pas", "unit SysInit;\ninterface\nimplementation\nend.\n");
    const std::string Main = T.Write("u.pas", "  unit U;\ninterface\nimplementation\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* S = P->FindUnit("SysInit");
    ASSERT_NE(S, nullptr);
    std::vector<std::string> Names;
    for (int i = 0; i < S->GetUsedUnits()->GetCount(); ++i)
        Names.push_back(S->GetUsedUnits()->GetUsedUnit(i)->GetUnit()->GetName());
    // SysInit's own used units must be exactly these two, in this order.
    EXPECT_EQ(Names, (std::vector<std::string>{"QuilletSystem", "System"}));
    // The indented heading is the only irregular thing in u.pas, and exactly one coding error is
    // expected.
    EXPECT_EQ(P->FindUnit("U")->GetCodingErrorsList()->GetCount(), 1);
}

// One in-path is drive-rooted and one starts with a double backslash; the files do not exist in
// the folder.
TEST(UnitParser, ForeignRootedInPathsAreNotFound)
{
    TTempFolder T;
    const std::string Main = T.Write(
        "Prog.dpr", "program Prog;\nuses\n  X in 'C:\\Src\\X.pas',\n  Y in '\\\\server\\share\\Y.pas';\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* X = P->FindUnit("X");
    ASSERT_NE(X, nullptr);
    // The unit X is still created from the uses entry, but its file is recorded as absent and
    // psrNone shows it was never parsed.
    EXPECT_FALSE(P->GetFileNames()->GetItems(X->GetFileIndex())->Exists);
    EXPECT_EQ(X->ParserState, psrNone);
}

TEST(UnitParser, DeepInterfaceChainsDoNotExhaustTheStack)
{
    TTempFolder T;
    // The chain is 600 units long: U0 uses U1, and so on up to U599. Handling one uses entry per
    // nested level would therefore go 600 levels deep.
    const int N = 600;
    for (int i = 0; i < N; ++i) {
        std::string Text = "unit U" + std::to_string(i) + ";\ninterface\n";
        // Only the last unit, U599, has no uses clause, and that ends the chain.
        if (i + 1 < N)
            Text += "uses U" + std::to_string(i + 1) + ";\n";
        Text += "type T" + std::to_string(i) + " = Integer;\nimplementation\nend.\n";
        T.Write("u" + std::to_string(i) + ".pas", Text);
    }
    // V: T0 needs U0's interface resolved before Prog's declarations are checked.
    const std::string Main = T.Write("Prog.dpr", "program Prog;\nuses U0;\nvar V: T0;\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    for (int i = 0; i < N; ++i) {
        TqlUnit* U = P->FindUnit("U" + std::to_string(i));
        ASSERT_NE(U, nullptr) << i;
        EXPECT_EQ(U->ParserState, psrFull) << i;
    }
    // No message at all is allowed, so neither circular references nor unresolved types may be
    // reported along the chain.
    EXPECT_TRUE(P->MessageTexts().empty());
}

TEST(UnitParser, IncludeWithoutExtensionAndMessagesInsideIncludes)
{
    TTempFolder T;
    T.Write("Parts.pas", "const InPart = 1;\nvar Broken: TNoSuchType;\n");
    const std::string Main = T.Write("Prog.dpr", "program Prog;\n{$I parts}\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    EXPECT_NE(P->FindUnit("Prog")->GetConstants()->Find("InPart"), nullptr);
    ASSERT_TRUE(P->HasMessage("Type, TNoSuchType, not found in project"));
    Ref<IqlMessage> M = P->GetMessages()->GetItems(0);
    TqlSourceFile* F = P->GetFileNames()->GetItems(M->GetCodeLocation()->GetFileIndex());
    // The message's file index must point at the include file, not at Prog.dpr that contains the
    // directive.
    EXPECT_EQ(qlExtractFileName(F->GetFullFileName()), "Parts.pas");
    EXPECT_EQ(M->GetCodeLocation()->GetY(), 2);
    EXPECT_EQ(M->GetCodeLocation()->GetX(), 13);
}

// A and B use each other in their interfaces, and Prog uses only A, so B is reached through A.
TEST(UnitParser, UnitsUsingEachOtherInTheirInterfacesParseOnce)
{
    TTempFolder T;
    T.Write("a.pas", "unit A;\ninterface\nuses B;\ntype TA = Integer;\nimplementation\nend.\n");
    T.Write("b.pas", "unit B;\ninterface\nuses A;\ntype TB = Integer;\nimplementation\nend.\n");
    const std::string Main = T.Write("Prog.dpr", "program Prog;\nuses A;\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* A = P->FindUnit("A");
    TqlUnit* B = P->FindUnit("B");
    ASSERT_TRUE(A && B);
    // One type per unit means neither unit was parsed twice, which would have added a duplicate TA
    // or TB.
    EXPECT_EQ(A->GetTypes()->GetCount(), 1);
    EXPECT_EQ(B->GetTypes()->GetCount(), 1);
    EXPECT_EQ(A->ParserState, psrFull);
    EXPECT_EQ(B->ParserState, psrFull);
    EXPECT_EQ(P->CountUnitsWithFile("a.pas"), 1);
    // The whole message list must equal this one text, so the circle is reported exactly once.
    EXPECT_EQ(P->MessageTexts(), std::vector<std::string>{"Circular unit reference to A: A uses B, B uses A."});
}

// A circle of units that the compiler refuses is named at the uses entry
// that closes it, in the unit that names it; the circles that pass through
// an implementation section are legal and say nothing.
TEST(UnitParser, CircularUnitReferenceIsNamedWhereTheCircleCloses)
{
    // Each case is a set of unit files, with Prog using the first one, and the exact messages
    // expected.
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Units; // file, text; Prog uses the first
        const char* Messages; // "file:line:column text", one a line
    } Cases[] = {
        {"two units", {{"A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n"},
                       {"B.pas", "unit B;\ninterface\nuses\n  Windows, A;\nimplementation\nend.\n"}},
         "B.pas:4:12 Circular unit reference to A: A uses B, B uses A.\n"},
        {"a unit naming itself",
         {{"A.pas", "unit A;\ninterface\nuses SysUtils, A;\nimplementation\nend.\n"}},
         "A.pas:3:16 Circular unit reference to A: A uses A.\n"},
        {"a unit naming itself in its implementation",
         {{"A.pas", "unit A;\ninterface\nimplementation\nuses A;\nend.\n"}},
         "A.pas:4:6 Circular unit reference to A: A uses A.\n"},
        {"three units", {{"A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n"},
                         {"B.pas", "unit B;\ninterface\nuses C;\nimplementation\nend.\n"},
                         {"C.pas", "unit C;\ninterface\nuses A;\nimplementation\nend.\n"}},
         "C.pas:3:6 Circular unit reference to A: A uses B, B uses C, C uses A.\n"},
        {"entered in the middle", {{"B.pas", "unit B;\ninterface\nuses C;\nimplementation\nend.\n"},
                                   {"A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n"},
                                   {"C.pas", "unit C;\ninterface\nuses A;\nimplementation\nend.\n"}},
         "A.pas:3:6 Circular unit reference to B: B uses C, C uses A, A uses B.\n"},
        {"through an implementation",
         {{"A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n"},
          {"B.pas", "unit B;\ninterface\nuses C;\nimplementation\nend.\n"},
          {"C.pas", "unit C;\ninterface\nimplementation\nuses A, B;\nend.\n"}},
         ""},
        {"both ways through implementations",
         {{"A.pas", "unit A;\ninterface\nimplementation\nuses B;\nend.\n"},
          {"B.pas", "unit B;\ninterface\nimplementation\nuses A;\nend.\n"}},
         ""},
    };
    // Each case gets its own folder and analysis scope, so no unit or message carries over from
    // one case to the next.
    for (const auto& C : Cases) {
        // Failures inside the loop are labelled with the case name.
        SCOPED_TRACE(C.Name);
        TTempFolder T;
        for (const auto& [File, Text] : C.Units)
            T.Write(File, Text);
        // The first file's unit name goes into Prog's uses clause; in "entered in the middle" that
        // is B, so the circle is named from B.
        const std::string First = qlExtractUnitName(C.Units.front().first);
        TAnalysisScope P;
        P->Analyze(T.Write("Prog.dpr", "program Prog;\nuses " + First + ";\nbegin\nend.\n"), true);
        std::string Shown;
        for (int i = 0; i < P->GetMessages()->GetCount(); ++i) {
            Ref<IqlMessage> M = P->GetMessages()->GetItems(i);
            TqlCodeLocation* L = M->GetCodeLocation();
            Shown += qlExtractFileName(P->GetFileNames()->GetItems(L->GetFileIndex())->GetFullFileName()) + ":" +
                     std::to_string(L->GetY()) + ":" + std::to_string(L->GetX()) + " " + M->GetMessageText() + "\n";
        }
        EXPECT_EQ(Shown, C.Messages);
        // Every unit is read once, to its end.
        for (const auto& Unit : C.Units) {
            // A missing or partly read unit fails here, even in the cases that produce no message.
            TqlUnit* U = P->FindUnit(qlExtractUnitName(Unit.first));
            ASSERT_NE(U, nullptr);
            EXPECT_EQ(U->ParserState, psrFull);
        }
    }
}

TEST(UnitParser, SyntaxProblemsMarkTheirSection)
{
    TTempFolder T;
    const std::string Main = T.Write(
        "u.pas", "unit U;\ninterface\nimplementation\nvar V: TUnknownType;\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* U = P->FindUnit("U");
    // The warning is attributed to the section where the error occurs, so only the implementation
    // flag is set.
    EXPECT_FALSE(U->Warnings.Contains(uwInterface));
    EXPECT_TRUE(U->Warnings.Contains(uwImplementation));
    ASSERT_TRUE(P->HasMessage("Type, TUnknownType, not found in project"));
    // Item 0 is taken to be the one message checked above, and it must not be marked as coming
    // from the interface section.
    EXPECT_FALSE(P->GetMessages()->GetItems(0)->GetInterfaceSection());
    EXPECT_EQ(P->GetMessages()->GetItems(0)->GetCodeLocation()->GetY(), 4);
}

TEST(Preprocessor, SameFileNameScansOnce)
{
    TTempFolder T;
    const std::string F = T.Write("p.dpr", "program P;\nuses A;\nbegin\nend.\n");
    // The info object is built directly, without an analysis scope, and scans the file it is
    // given.
    Ref<TVxPreProcessorInfo> Info(new TVxPreProcessorInfo);
    Info->SetFileName(F);
    ASSERT_EQ(Info->GetUsedUnitCount(), 1);
    // The file is rewritten with two units under the same name; a count of 1 after setting that
    // name again means the earlier scan is reused.
    T.Write("p.dpr", "program P;\nuses A, B;\nbegin\nend.\n");
    Info->SetFileName(F);
    EXPECT_EQ(Info->GetUsedUnitCount(), 1);
    // A different name triggers a new scan, and a file that does not exist gives zero used units.
    Info->SetFileName(T.Path() + "/missing.dpr");
    EXPECT_EQ(Info->GetUsedUnitCount(), 0);
}

// Objects are checked like classes: inheritance, visibility sections, a method implemented in the
// implementation section, and an object that names itself as its ancestor.
TEST(ObjectParser, ObjectsInheritFromObjects)
{
    TTempFolder T;
    const std::string Main = T.Write(
        "u.pas", "unit U;\ninterface\ntype\n  TBase = object\n    A: Integer;\n  end;\n"
                 "  TDerived = object(TBase)\n  private\n    B: Integer;\n  public\n    procedure P;\n  end;\n"
                 "  TLoop = object(TLoop)\n  end;\nimplementation\nprocedure TDerived.P;\nbegin\nend;\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* U = P->FindUnit("U");
    TqlClass* Base = U->GetObjects()->Find("TBase");
    TqlClass* Derived = U->GetObjects()->Find("TDerived");
    ASSERT_TRUE(Base && Derived);
    EXPECT_EQ(Derived->GetInheritsFromClass(), Base);
    // TDerived must be recorded as TBase's one descendant. TLoop's refused self-link must not add
    // anything to it.
    EXPECT_EQ(Base->GetDescendants()->GetCount(), 1);
    // B comes after "private" and P after "public", so each member takes the section it was
    // declared in.
    EXPECT_EQ(Derived->GetFieldList()->Find("B")->GetVisibility(), vkPrivate);
    EXPECT_EQ(Derived->GetRoutines()->Find("P")->GetVisibility(), vkPublic);
    // The implementation heading is the method's one use, marked as such.
    ASSERT_EQ(Derived->GetRoutines()->Find("P")->GetUsedBy()->GetCount(), 1);
    // The use is flagged as a heading, which separates the implementation heading from an ordinary
    // call.
    EXPECT_TRUE(Derived->GetRoutines()->Find("P")->GetUsedBy()->GetLocations(0)->GetIsHeading());
    EXPECT_EQ(U->GetObjects()->Find("TLoop")->GetInheritsFromClass(), nullptr);
    EXPECT_TRUE(P->HasMessage("Class, TLoop, is its own ancestor."));
}

TEST(ClassParser, ClassReferencesPropertiesAndVisibilityWords)
{
    TTempFolder T;
    const std::string Main = T.Write(
        "u.pas",
        "unit U;\ninterface\ntype\n  TFooClass = class of TFoo;\n  TFoo = class\n"
        "  strict private\n    FItems: array of Integer;\n    function GetItem(I: Integer): Integer;\n"
        "  public\n    private: Integer;\n    property Items[I: Integer]: Integer read GetItem; default;\n"
        "  end;\nimplementation\nfunction TFoo.GetItem(I: Integer): Integer;\nbegin\nend;\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    TqlUnit* U = P->FindUnit("U");
    TqlClass* Foo = U->GetClasses()->Find("TFoo");
    ASSERT_NE(Foo, nullptr);
    // The reference creates a forward class that the later declaration completes, so the unit
    // lists one class, not two.
    EXPECT_EQ(U->GetClasses()->GetCount(), 1) << "the forward class made by the reference is completed";
    EXPECT_EQ(Foo->GetY(), 5);
    TqlSymbol* Ref = U->GetTypes()->Find("TFooClass");
    ASSERT_NE(Ref, nullptr);
    EXPECT_EQ(Ref->GetTypeIntf(), Foo);
    EXPECT_EQ(Foo->GetFieldList()->Find("FItems")->GetVisibility(), vkStrictPrivate);
    // "strict private" covers both the field and the method that follow it until "public".
    EXPECT_EQ(Foo->GetRoutines()->Find("GetItem")->GetVisibility(), vkStrictPrivate);
    TqlVariable* Private = Foo->GetFieldList()->Find("private");
    ASSERT_NE(Private, nullptr) << "a visibility word followed by ':' is a field";
    // "private:" is read as a field declaration inside the public section, not as a new visibility
    // word.
    EXPECT_EQ(Private->GetVisibility(), vkPublic);
    TqlProperty* Items = Foo->GetProperties()->Find("Items");
    ASSERT_NE(Items, nullptr);
    EXPECT_TRUE(Items->GetIsArrayProperty());
    EXPECT_EQ(Foo->GetDefaultProperty(), Items);
    // The read accessor resolves to the GetItem routine of the same class.
    EXPECT_EQ(Items->GetReadAccess(), Foo->GetRoutines()->Find("GetItem"));
    // Only "strict private" and "public" count; the field named private adds no third specifier.
    ASSERT_EQ(Foo->GetVisibilitySpecifierCount(), 2);
    EXPECT_EQ(Foo->GetVisibilitySpecifierLine(0), 6) << "the line after the word, counted from 0";
    EXPECT_EQ(Foo->GetVisibilitySpecifierVisibility(1), vkPublic);
    // The empty message list also shows that TFoo.GetItem's implementation matched its
    // declaration.
    EXPECT_TRUE(P->MessageTexts().empty());
}

// An include file is read once and its text serves every inclusion, small or
// large (a large one through pages mapped afresh for each): each inclusion
// declares what it holds, messages point into it, and the next analysis reads
// the file anew.
TEST(UnitParser, IncludedTextServesEveryInclusion)
{
    // The three sizes cover no padding, a moderate text and a large one.
    for (const size_t Padding : {size_t(0), size_t(6000), size_t(300000)}) {
        TTempFolder T;
        std::string Pad;
        while (Pad.size() < Padding)
            Pad += "// a padding line of the include text\n";
        const int BrokenLine = 2 + int(std::count(Pad.begin(), Pad.end(), '\n'));
        // Both inclusions start with the same word at the same place.
        T.Write("c.inc", "const {$IFDEF SECOND}CB = 2;{$ELSE}CA = 1;{$ENDIF}\n" + Pad +
                             "{$IFDEF SECOND}var B2: TNoType2;{$ELSE}var B1: TNoType1;{$ENDIF}\n");
        // The first inclusion has SECOND undefined, so it declares CA and B1. The define before
        // the second inclusion makes that one declare CB and B2.
        const std::string Main =
            T.Write("Prog.dpr", "program Prog;\n{$I c.inc}\n{$DEFINE SECOND}\n{$I c.inc}\nbegin\nend.\n");
        {
            // The first scope closes at the brace, so this analysis ends before c.inc is rewritten
            // below.
            TAnalysisScope P;
            P->Analyze(Main, true);
            TqlUnit* U = P->FindUnit("Prog");
            ASSERT_NE(U, nullptr);
            EXPECT_NE(U->GetConstants()->Find("CA"), nullptr) << Padding;
            EXPECT_NE(U->GetConstants()->Find("CB"), nullptr) << Padding;
            for (const char* Type : {"TNoType1", "TNoType2"})
                EXPECT_TRUE(P->HasMessage(std::string("Type, ") + Type + ", not found in project")) << Type;
            int InInclude = 0;
            for (int I = 0; I < P->GetMessages()->GetCount(); ++I) {
                const TqlCodeLocation* L = P->GetMessages()->GetItems(I)->GetCodeLocation();
                TqlSourceFile* F = P->GetFileNames()->GetItems(L->GetFileIndex());
                if (qlExtractFileName(F->GetFullFileName()) == "c.inc") {
                    ++InInclude;
                    EXPECT_EQ(L->GetY(), BrokenLine) << Padding;
                }
            }
            // Both unresolved types point into c.inc at the same line, since both variant var
            // lines sit on BrokenLine.
            EXPECT_EQ(InInclude, 2) << Padding;
            // Only two messages are allowed, so nothing is reported against Prog.dpr itself.
            EXPECT_EQ(P->GetMessages()->GetCount(), 2) << Padding;
        }
        // The rewritten include has only CC. The new analysis must find CC and not CA, so text
        // read by the previous analysis is not reused.
        T.Write("c.inc", "const CC = 3;\n" + Pad);
        TAnalysisScope P;
        P->Analyze(Main, true);
        TqlUnit* U = P->FindUnit("Prog");
        ASSERT_NE(U, nullptr);
        EXPECT_NE(U->GetConstants()->Find("CC"), nullptr) << Padding;
        EXPECT_EQ(U->GetConstants()->Find("CA"), nullptr) << Padding;
    }
}

TEST(UnitParser, SharedIncludeFilesGiveEachUnitWhatAScanGives)
{
    // A project include in a shared folder, met by every unit: its nested
    // include is found beside the shared file, and a local one beside each
    // unit (another file per folder, and none beside UC). Each unit must get
    // the symbols of its own files, and the missing file one message.
    TTempFolder T;
    // Project.inc includes Compilers.inc and Local.inc by bare name. Compilers.inc is beside it,
    // while Local.inc exists only in folders a and b.
    T.Write("shared/Project.inc",
            "{ project settings }\n{$I Compilers.inc}\n{$IFDEF DELPHI7_UP}{$DEFINE HAS_X}{$ENDIF}\n"
            "{$I Local.inc}\n{$IFDEF LOCAL_A}{$DEFINE HAS_A}{$ENDIF}\n");
    T.Write("shared/Compilers.inc", "{$IFNDEF COMPILERS_INC}{$DEFINE COMPILERS_INC}{$DEFINE DELPHI7_UP}{$ENDIF}\n");
    T.Write("a/Local.inc", "{$DEFINE LOCAL_A}\n");
    T.Write("b/Local.inc", "{$DEFINE LOCAL_B}\n");
    // Folders alternate, a, b, a, b, c, a, so a result kept from one folder's scan would be reused
    // for a unit in another folder.
    const std::vector<std::pair<std::string, std::string>> Units = {
        {"a", "UA1"}, {"b", "UB"}, {"a", "UA2"}, {"b", "UB2"}, {"c", "UC"}, {"a", "UA3"}};
    std::string Uses;
    for (const auto& [Folder, Name] : Units) {
        T.Write(Folder + "/" + Name + ".pas",
                "unit " + Name + ";\n{$I ..\\shared\\Project.inc}\ninterface\nconst\n"
                "{$IFDEF HAS_X} X_" + Name + " = 1; {$ENDIF}\n{$IFDEF HAS_A} A_" + Name + " = 1; {$ENDIF}\n"
                "{$IFDEF LOCAL_B} B_" + Name + " = 1; {$ENDIF}\nimplementation\nend.\n");
        // This builds entries such as "UA1 in 'a\UA1.pas'", joined by ", ", in the order of Units.
        Uses += (Uses.empty() ? "" : ", ") + Name + " in '" + Folder + "\\" + Name + ".pas'";
    }
    const std::string Main = T.Write("Prog.dpr", "program Prog;\nuses " + Uses + ";\nbegin\nend.\n");
    TAnalysisScope P;
    P->Analyze(Main, true);
    for (const auto& [Folder, Name] : Units) {
        TqlUnit* U = P->FindUnit(Name);
        ASSERT_NE(U, nullptr) << Name;
        // Every unit sees the define from the shared Compilers.inc, so every unit gets its X_
        // constant.
        EXPECT_NE(U->GetConstants()->Find("X_" + Name), nullptr) << Name;
        // A_ requires LOCAL_A, which only a/Local.inc defines. B_ tests LOCAL_B directly, which
        // only b/Local.inc defines.
        EXPECT_EQ(U->GetConstants()->Find("A_" + Name) != nullptr, Folder == "a") << Name;
        EXPECT_EQ(U->GetConstants()->Find("B_" + Name) != nullptr, Folder == "b") << Name;
    }
    int Missing = 0;
    for (const std::string& M : P->MessageTexts())
        Missing += M.find("Local.inc") != std::string::npos;
    // Only UC's folder has no Local.inc, so exactly one message naming it is expected.
    EXPECT_EQ(Missing, 1);
}
