// The last check before a refactoring writes: the sources analysed again
// with the edited units in their place must resolve as the sources did, and
// the project's own model stays as it was.
#include "RefactoringTestSupport.h"

#include "model/uqlMessage.h"

namespace fs = std::filesystem;

namespace {

const char* const ShapesUnit =
    "unit UShapes;\ninterface\ntype\n"
    "  TShape = class\n    function Area: Integer; virtual;\n    function Scale(F: Integer): Integer; virtual;\n  end;\n"
    "  TBase = object\n    function Size: Integer; virtual;\n  end;\n"
    "var\n  Count: Integer;\n"
    "procedure Bump;\n"
    "implementation\n"
    "function TShape.Area: Integer;\nbegin\n  Result := 1;\nend;\n\n"
    "function TShape.Scale(F: Integer): Integer;\nbegin\n  Result := F;\nend;\n\n"
    "function TBase.Size: Integer;\nbegin\n  Result := 1;\nend;\n\n"
    "procedure Bump;\nbegin\n  Inc(Count);\nend;\n\nend.\n";

const char* const BoxUnit =
    "unit UBox;\ninterface\nuses UShapes;\ntype\n"
    "  TBox = class(TShape)\n    function Area: Integer; override;\n    function Scale(F: Integer): Integer; override;\n  end;\n"
    "  TCrate = object(TBase)\n    function Size: Integer; virtual;\n  end;\n"
    "procedure Run;\n"
    "implementation\n"
    "function TBox.Area: Integer;\nbegin\n  Result := 11;\nend;\n\n"
    "function TBox.Scale(F: Integer): Integer;\nbegin\n  Result := F * 2;\nend;\n\n"
    "function TCrate.Size: Integer;\nbegin\n  Result := 11;\nend;\n\n"
    "procedure Run;\nbegin\n  Bump;\n  Count := Count + 1;\nend;\n\nend.\n";

const char* const MainProgram = "program Shapes;\nuses UShapes, UBox;\nbegin\n  Run;\nend.\n";

std::string Replaced(std::string Text, const std::string& From, const std::string& To)
{
    const size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    if (At != std::string::npos)
        Text.replace(At, From.size(), To);
    return Text;
}

class OutputCheckTest : public RefactoringTest {
protected:
    void SetUp() override
    {
        Analyze({{"Shapes.dpr", MainProgram}, {"UShapes.pas", ShapesUnit}, {"UBox.pas", BoxUnit}});
    }
    std::string File(const std::string& Name) const { return Folder.Path() + "/" + Name; }
};

} // namespace

// Outputs that change nothing the compiler reads pass; each kind of fault is
// refused at its first place in the output.
TEST_F(OutputCheckTest, FaultsOfTheOutputAreFoundAtTheirFirstPlace)
{
    const struct {
        const char* Name;
        std::vector<TqlOutputText> Outputs;
        const char* Fault;  // "" when the output passes
        const char* FaultFile;
        int Line;
    } Cases[] = {
        {"blanks and comments only",
         {{File("UBox.pas"), Replaced(BoxUnit, "  Bump;\n", "  { first }\n  Bump;\n\n"), ""}},
         "", "", 0},
        {"a name renamed everywhere",
         {{File("UShapes.pas"), Replaced(Replaced(ShapesUnit, "procedure Bump;\nimp", "procedure Kick;\nimp"),
                                         "procedure Bump;\nbegin", "procedure Kick;\nbegin"), ""},
          {File("UBox.pas"), Replaced(BoxUnit, "  Bump;\n", "  Kick;\n"), ""}},
         "", "", 0},
        {"a call left behind by a rename",
         {{File("UShapes.pas"), Replaced(Replaced(ShapesUnit, "procedure Bump;\nimp", "procedure Kick;\nimp"),
                                         "procedure Bump;\nbegin", "procedure Kick;\nbegin"), ""}},
         "Symbol, Bump, not found in project", "UBox.pas", 31},
        {"a used unit swept away",
         {{File("UBox.pas"), Replaced(BoxUnit, "uses UShapes;\n", ""), ""}},
         "not found", "UBox.pas", 0},
        {"a syntax error",
         {{File("UBox.pas"), Replaced(BoxUnit, "  Count := Count + 1;", "  Count := (Count + 1;"), ""}},
         "The output was not written: its analysis says", "UBox.pas", 32},
        {"an override whose ancestor's method was renamed alone",
         {{File("UShapes.pas"), Replaced(Replaced(ShapesUnit, "function Area: Integer; virtual;",
                                                  "function Surface: Integer; virtual;"),
                                         "function TShape.Area", "function TShape.Surface"), ""}},
         "TBox.Area would no longer override a method of an ancestor", "UBox.pas", 6},
        {"an override whose parameters no longer match",
         {{File("UShapes.pas"), Replaced(Replaced(ShapesUnit, "Scale(F: Integer): Integer; virtual;",
                                                  "Scale(F, G: Integer): Integer; virtual;"),
                                         "TShape.Scale(F: Integer)", "TShape.Scale(F, G: Integer)"), ""}},
         "TBox.Scale would no longer override a method of an ancestor", "UBox.pas", 7},
        {"an object's virtual method whose ancestor's was renamed alone",
         {{File("UShapes.pas"), Replaced(Replaced(ShapesUnit, "function Size: Integer; virtual;",
                                                  "function Volume: Integer; virtual;"),
                                         "function TBase.Size", "function TBase.Volume"), ""}},
         "TCrate.Size would no longer override a method of an ancestor", "UBox.pas", 10},
    };
    for (const auto& C : Cases) {
        TqlOutputFault Fault;
        const bool Found = qlFindOutputFault(C.Outputs, Fault);
        EXPECT_EQ(Found, *C.Fault != 0) << C.Name << ": " << Fault.Text;
        if (!Found || !*C.Fault)
            continue;
        EXPECT_NE(Fault.Text.find(C.Fault), std::string::npos) << C.Name << ": " << Fault.Text;
        ASSERT_GE(Fault.FileIndex, 0) << C.Name;
        EXPECT_EQ(fs::path(Project->GetFileNames()->GetItems(Fault.FileIndex)->GetFullFileName()).filename(),
                  C.FaultFile)
            << C.Name;
        if (C.Line) {
            EXPECT_EQ(Fault.Y, C.Line) << C.Name << ": " << Fault.Text;
        }
    }
}

// A unit renamed with its file: its users find it under the new name.
TEST_F(OutputCheckTest, ARenamedUnitIsFoundByItsNewName)
{
    const std::string Shapes = Replaced(ShapesUnit, "unit UShapes;", "unit UFigures;");
    const std::string Box = Replaced(BoxUnit, "uses UShapes;", "uses UFigures;");
    const std::string Main = Replaced(MainProgram, "uses UShapes, UBox;", "uses UFigures, UBox;");
    TqlOutputFault Fault;
    EXPECT_FALSE(qlFindOutputFault({{File("UShapes.pas"), Shapes, "UFigures.pas"},
                                    {File("UBox.pas"), Box, ""},
                                    {File("Shapes.dpr"), Main, ""}},
                                   Fault))
        << Fault.Text;
    // A user left with the old name is not.
    EXPECT_TRUE(qlFindOutputFault({{File("UShapes.pas"), Shapes, "UFigures.pas"}, {File("Shapes.dpr"), Main, ""}},
                                  Fault));
}

// The check analyses into a model of its own: the project's units, symbols
// and messages are the same objects afterwards, and gqlProject is the
// project again.
TEST_F(OutputCheckTest, TheProjectsModelStaysAsItWas)
{
    TqlUnit* Box = Unit("UBox");
    ASSERT_NE(Box, nullptr);
    const int Units = Project->GetUnits()->GetCount();
    const int Messages = Project->GetMessages()->GetCount();
    const int Files = Project->GetFileNames()->GetCount();
    TqlOutputFault Fault;
    EXPECT_TRUE(qlFindOutputFault({{File("UBox.pas"), Replaced(BoxUnit, "  Bump;\n", "  Bumped;\n"), ""}}, Fault));
    EXPECT_EQ(gqlProject.get(), static_cast<IqlProject*>(Project.get()));
    EXPECT_EQ(Unit("UBox"), Box);
    EXPECT_EQ(Project->GetUnits()->GetCount(), Units);
    EXPECT_EQ(Project->GetMessages()->GetCount(), Messages);
    EXPECT_EQ(Project->GetFileNames()->GetCount(), Files);
    EXPECT_EQ(Box->GetFullFileName(), File("UBox.pas"));
    EXPECT_TRUE(Box->GetUnresolvedNames().empty());
}

namespace {

// The token leaf of Root whose text is Code; nil when none.
TqlTokenNode* TokenOf(TqlModuleNode* Root, const std::string& Code)
{
    TqlTokenNode* Found = nullptr;
    Root->IterateNodes(false, [&](TqlNode* N) {
        auto* T = dynamic_cast<TqlTokenNode*>(N);
        if (!Found && T && T->Code() == Code)
            Found = T;
    });
    return Found;
}

} // namespace

// A run that writes two units, one of them with a planted fault: the unit
// with the fault is taken back, with a finding at its source line that says
// where its output breaks, and the other unit stays written. Without the
// fault both stay; a fault that lies in a unit the run did not write
// refuses the whole run, and nothing of it stays on disk.
TEST_F(OutputCheckTest, ARunTakesBackOnlyTheUnitsWhoseOutputHoldsAFault)
{
    const struct {
        const char* Name;
        const char* BoxCall;     // what the call "Bump" in UBox becomes
        const char* ShapesVar;   // what the variable "Count" in UShapes becomes
        bool BoxWritten, ShapesWritten;
        const char* Finding;     // "" when none
        int Line;
    } Cases[] = {
        {"no fault", "UShapes.Bump", "Count", true, true, "", 0},
        {"a fault in one unit", "Bumped", "Count", false, true,
         "Test: Unit, UBox, was left as it was: at line 31 of its output, its analysis says \"Symbol, Bumped, "
         "not found in project\", which that of the sources did not.",
         31},
        {"a fault in a unit the run did not write", "UShapes.Bump", "Counter", false, false,
         "Test: The output was not written: its analysis says \"Symbol, Count, not found in project\", which that "
         "of the sources did not.",
         32},
    };
    for (const auto& C : Cases) {
        Host->Messages.clear();
        std::string G;
        Refactoring->Body = [&](TTestRefactoring& R) {
            G = R.GetBaseFolderName();
            // UShapes renames its variable in its own text only; the
            // sources of UBox still read it by its old name.
            TqlUnit* Shapes = Unit("UShapes");
            R.BeginRefactoring(G, Shapes);
            R.GetModuleNode(Shapes)->IterateNodes(false, [&](TqlNode* N) {
                auto* T = dynamic_cast<TqlTokenNode*>(N);
                if (T && T->Code() == "Count")
                    T->SetCode(C.ShapesVar);
            });
            // Written into a folder of its own below the run's.
            TqlUnit* Box = Unit("UBox");
            R.BeginRefactoring(G, Box);
            TqlTokenNode* Call = TokenOf(R.GetModuleNode(Box), "Bump");
            ASSERT_NE(Call, nullptr);
            Call->SetCode(C.BoxCall);
            R.EndRefactoring(G, Shapes);
            R.EndRefactoring(G, Box);
            R.CheckWrittenOutput();
            R.ViewRefactoring(G);
        };
        EXPECT_EQ(Raised([&] { qlExecuteRefactoring(Refactoring); }), "(nothing raised)") << C.Name;
        EXPECT_EQ(fs::exists(Output(G, "UBox.pas")), C.BoxWritten) << C.Name;
        EXPECT_EQ(fs::exists(Output(G, "UShapes.pas")), C.ShapesWritten) << C.Name;
        EXPECT_EQ(fs::exists(Run + "/Generated"), C.BoxWritten || C.ShapesWritten) << C.Name;
        if (*C.Finding) {
            ASSERT_EQ(Host->Messages.size(), 1u) << C.Name;
            EXPECT_EQ(Host->Messages[0]->GetMessageText(), C.Finding) << C.Name;
            EXPECT_EQ(Host->Messages[0]->GetCodeLocation()->GetFileIndex(), Unit("UBox")->GetFileIndex())
                << C.Name;
            EXPECT_EQ(Host->Messages[0]->GetCodeLocation()->GetY(), C.Line) << C.Name;
        } else {
            EXPECT_TRUE(Host->Messages.empty()) << C.Name;
        }
        std::error_code Ec;
        fs::remove_all(Run + "/Generated", Ec);
    }
}

// The analyses that sorting the outputs takes, and what it takes back: a
// fault of one output costs that output and one more analysis; an output
// that only fails once another is taken back goes in the next one; faults
// still found by the last analysis granted, or in a file that no output
// replaces, refuse everything.
TEST_F(RefactoringTest, TheOutputsAreSortedInFewAnalyses)
{
    // C uses B, B uses A: each declares Value<n> and returns the one before.
    auto UnitText = [](int N, const std::string& Declared, const std::string& Read, const std::string& Extra) {
        const std::string Name = std::string(1, char('A' + N));
        return "unit U" + Name + ";\ninterface\n" + (N ? "uses U" + std::string(1, char('A' + N - 1)) + ";\n" : "") +
               "function " + Declared + ": Integer;\nimplementation\nfunction " + Declared +
               ": Integer;\nbegin\n  Result := " + Read + ";\n" + Extra + "end;\nend.\n";
    };
    const std::string A = UnitText(0, "ValueA", "1", ""), B = UnitText(1, "ValueB", "ValueA", ""),
                      C = UnitText(2, "ValueC", "ValueB", "");
    Analyze({{"P.dpr", "program P;\nuses UA, UB, UC;\nbegin\n  ValueC;\nend.\n"},
             {"UA.pas", A}, {"UB.pas", B}, {"UC.pas", C}});
    ASSERT_EQ(Project->GetMessages()->GetCount(), 0);
    const std::string Fault = "  Missing;\n";
    const std::string FA = Folder.Path() + "/UA.pas", FB = Folder.Path() + "/UB.pas", FC = Folder.Path() + "/UC.pas";
    const struct {
        const char* Name;
        std::vector<TqlOutputText> Outputs;
        std::vector<std::string> LeftOut;  // file names, in order
        bool Refused;
        int Analyses;
    } Cases[] = {
        {"no fault", {{FA, UnitText(0, "ValueA", "2", ""), ""}, {FB, UnitText(1, "ValueB", "ValueA + 1", ""), ""}},
         {}, false, 1},
        {"a fault in one of two",
         {{FA, UnitText(0, "ValueA", "2", Fault), ""}, {FB, UnitText(1, "ValueB", "ValueA + 1", ""), ""}},
         {"UA.pas"}, false, 2},
        {"faults in both", {{FA, UnitText(0, "ValueA", "2", Fault), ""}, {FB, UnitText(1, "ValueB", "2", Fault), ""}},
         {"UA.pas", "UB.pas"}, false, 1},
        {"an output that needs one taken back",
         {{FA, UnitText(0, "NewA", "1", Fault), ""}, {FB, UnitText(1, "ValueB", "NewA", ""), ""}},
         {"UA.pas", "UB.pas"}, false, 2},
        {"a chain longer than the analyses granted",
         {{FA, UnitText(0, "NewA", "1", Fault), ""}, {FB, UnitText(1, "NewB", "NewA", ""), ""},
          {FC, UnitText(2, "ValueC", "NewB", ""), ""}},
         {}, true, 3},
        {"a fault in a unit no output replaces", {{FB, UnitText(1, "NewB", "ValueA", ""), ""}}, {}, true, 1},
    };
    for (const auto& C : Cases) {
        const int Before = qlOutputCheckAnalyses();
        const TqlOutputVerdict V = qlFindUnitFaults(C.Outputs);
        EXPECT_EQ(V.Analyses, C.Analyses) << C.Name;
        EXPECT_EQ(qlOutputCheckAnalyses() - Before, C.Analyses) << C.Name;
        EXPECT_EQ(V.Refused, C.Refused) << C.Name << ": " << V.Fault.Text;
        std::vector<std::string> Out;
        for (const TqlOutputFault& F : V.LeftOut)
            Out.push_back(fs::path(F.FileName).filename().string());
        EXPECT_EQ(Out, C.LeftOut) << C.Name;
    }
}

// A line of an output mapped back to the source line it stands for.
TEST(OutputCheck, OutputLinesMapToTheirSourceLines)
{
    const std::string Source = "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  with R do\n"
                               "    X := 1;\n  Y := 2;\nend;\nend.\n";
    const struct {
        const char* Name;
        std::string Output;
        int Line, Want;
        bool Same;
    } Cases[] = {
        {"an unchanged line", Source, 8, 8, true},
        {"a line edited in place", "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  with R do\n"
                                   "    R.X := 1;\n  Y := 2;\nend;\nend.\n", 7, 7, false},
        {"a line after lines added", "unit U;\ninterface\nimplementation\nprocedure P;\nvar\n  A: Integer;\n"
                                     "begin\n  with R do\n    X := 1;\n  Y := 2;\nend;\nend.\n", 10, 8, true},
        {"an added line", "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  A := R;\n  with A do\n"
                          "    X := 1;\n  Y := 2;\nend;\nend.\n", 6, 6, false},
        {"a line after lines dropped, with CR LF", "unit U;\r\ninterface\r\nimplementation\r\nprocedure P;\r\n"
                                                   "begin\r\n  R.X := 1;\r\n  Y := 2;\r\nend;\r\nend.\r\n", 7, 8, true},
    };
    for (const auto& C : Cases) {
        bool Same = !C.Same;
        EXPECT_EQ(qlSourceLineOf(Source, C.Output, C.Line, Same), C.Want) << C.Name;
        EXPECT_EQ(Same, C.Same) << C.Name;
    }
}

// A library folder that was on the search path for the analysis only (the
// desktop adds the shipped system unit's folder so) is searched by the
// check's analysis as well.
TEST_F(RefactoringTest, TheCheckSearchesTheFoldersTheAnalysisSearched)
{
    Folder.Write("lib/ULib.pas", "unit ULib;\ninterface\nprocedure Bump;\nimplementation\nprocedure Bump;\n"
                                 "begin\nend;\nend.\n");
    const Ref<IqlStringList> Library = Project->GetSystemOptions()->GetLibrarySearchPath();
    const std::string Was = Library->GetText();
    Library->Add(Folder.Path() + "/lib");
    const std::string Main = "program P;\nuses ULib;\nbegin\n  Bump;\nend.\n";
    Analyze({{"P.dpr", Main}});
    ASSERT_EQ(Project->GetMessages()->GetCount(), 0);
    Library->SetText(Was);
    TqlOutputFault Fault;
    EXPECT_FALSE(qlFindOutputFault({{Folder.Path() + "/P.dpr", Replaced(Main, "  Bump;", "  Bump; Bump;"), ""}},
                                   Fault))
        << Fault.Text;
}

namespace {

// A chunk writer over a stream class of a unit that is not on the path: the
// analysis does not know TStream, so any name read inside "with TheStream
// do" may be one of its members and is noted unresolved.
const char* const ChunkProgram = "program Chunks;\nuses UChunks;\nbegin\nend.\n";

const char* const OutputUnit =
    "unit UOutput;\n\ninterface\n\n"
    "procedure Emit(Value: Integer); overload;\nprocedure Emit(const Text: string); overload;\n"
    "procedure Note(Value: Integer); overload;\nprocedure Note(const Text: string); overload;\n\n"
    "implementation\n\n"
    "procedure Emit(Value: Integer);\nbegin\nend;\n\nprocedure Emit(const Text: string);\nbegin\nend;\n\n"
    "procedure Note(Value: Integer);\nbegin\nend;\n\nprocedure Note(const Text: string);\nbegin\nend;\n\n"
    "end.\n";

const char* const ChunkUnit =
    "unit UChunks;\n\ninterface\n\nuses\n  Classes;\n\ntype\n"
    "  TChunk = record\n    ALength: Integer;\n    Data: array[0..15] of Byte;\n    Crc: Longword;\n  end;\n\n"
    "  TSink = class\n    Total: Integer;\n  end;\n\n"
    "  TChunkWriter = class\n  private\n    FChunk: TChunk;\n    FSize: Integer;\n  public\n"
    "    procedure WriteChunk(TheStream: TStream);\n    procedure Flush(TheStream: TStream);\n"
    "    procedure Count(Sink: TSink);\n  end;\n\n"
    "implementation\n\nuses\n  UOutput;\n\n"
    "procedure TChunkWriter.WriteChunk(TheStream: TStream);\nbegin\n  with FChunk do\n  begin\n"
    "    Inc(FSize, ALength);\n    with TheStream do\n    begin\n"
    "      Write(Data[0], ALength);\n      Write(Crc, SizeOf(Crc));\n    end;\n  end;\nend;\n\n"
    "procedure TChunkWriter.Flush(TheStream: TStream);\nbegin\n  with TheStream do\n  begin\n  end;\nend;\n\n"
    "procedure TChunkWriter.Count(Sink: TSink);\nbegin\n  with Sink do\n  begin\n    Emit(2.5);\n"
    "    Note(Total);\n  end;\nend;\n\nend.\n";

} // namespace

// A name that the output leaves unresolved is no new fault where it only
// takes over the doubt of a with statement over an unknown type from the
// names it qualifies; a with statement over a known type, or one whose body
// had nothing unresolved, or one that the sources did not have, still
// refuses it.
TEST_F(RefactoringTest, AnUnknownWithsDoubtPassesToTheNamesThatQualifyInIt)
{
    Analyze({{"Chunks.dpr", ChunkProgram}, {"UChunks.pas", ChunkUnit}, {"UOutput.pas", OutputUnit}});
    ASSERT_NE(Unit("UChunks"), nullptr);
    ASSERT_FALSE(Unit("UChunks")->GetUnresolvedNames().empty());
    const struct {
        const char* Name;
        std::string Text;
        const char* Refused;  // the name the refusal gives; "" when the output passes
    } Cases[] = {
        {"the members qualified inside the unknown with",
         Replaced(Replaced(Replaced(ChunkUnit, "Inc(FSize, ALength);", "Inc(FSize, FChunk.ALength);"),
                           "      Write(Data[0], ALength);", "      Write(FChunk.Data[0], FChunk.ALength);"),
                  "Write(Crc, SizeOf(Crc));", "Write(FChunk.Crc, SizeOf(FChunk.Crc));"),
         ""},
        {"a name moved into an unknown with whose body had no name",
         Replaced(ChunkUnit, "  with TheStream do\n  begin\n  end;", "  with TheStream do\n  begin\n    FSize := 0;\n  end;"),
         "FSize"},
        {"a name moved into an unknown with whose body had a name",
         Replaced(ChunkUnit, "      Write(Crc, SizeOf(Crc));\n", "      Write(Crc, SizeOf(Crc));\n      FSize := 0;\n"),
         ""},
        {"a name moved into an unknown with whose body had a name and into one whose body had none",
         Replaced(Replaced(ChunkUnit, "      Write(Crc, SizeOf(Crc));\n", "      Write(Crc, SizeOf(Crc));\n      FSize := 0;\n"),
                  "  with TheStream do\n  begin\n  end;", "  with TheStream do\n  begin\n    FSize := 0;\n  end;"),
         "FSize"},
        {"a name in an unknown with that the sources did not have",
         Replaced(ChunkUnit, "begin\n  with FChunk do", "begin\n  with TheStream do\n    FSize := 0;\n  with FChunk do"),
         "FSize"},
        {"a call that no longer fits inside a with over a known type",
         Replaced(ChunkUnit, "    Note(Total);", "    Note(2.5);"), "Note"},
    };
    for (const auto& C : Cases) {
        TqlOutputFault Fault;
        const bool Found = qlFindOutputFault({{Folder.Path() + "/UChunks.pas", C.Text, ""}}, Fault);
        EXPECT_EQ(Found, *C.Refused != 0) << C.Name << ": " << Fault.Text;
        if (Found && *C.Refused) {
            EXPECT_TRUE(qlSameText(Fault.Text, std::string("The output was not written: ") + C.Refused +
                                                   " no longer resolves in it."))
                << C.Name << ": " << Fault.Text;
        }
    }
}

// A name that the output leaves unresolved is found where a statement of
// the output reads it, as the output writes it, not where the unit declares
// a field of that name.
TEST_F(RefactoringTest, ANameLeftUnresolvedIsFoundWhereTheOutputReadsIt)
{
    const std::string Handler =
        "unit UHandler;\ninterface\ntype\n  TPt = record\n    X, Y: Integer;\n  end;\n"
        "  TMsgRec = record\n    Msg: Integer;\n    Size: TPt;\n    Sender: Integer;\n  end;\n"
        "procedure Force(Sender, A, B: Integer);\nprocedure Handle(var Msg: TMsgRec);\n"
        "implementation\nprocedure Force(Sender, A, B: Integer);\nbegin\nend;\n\n"
        "procedure Handle(var Msg: TMsgRec);\nbegin\n  with Msg do\n    Force(Sender, Size.X, Size.Y);\nend;\nend.\n";
    Analyze({{"P.dpr", "program P;\nuses UHandler;\nbegin\nend.\n"}, {"UHandler.pas", Handler}});
    ASSERT_EQ(Project->GetMessages()->GetCount(), 0);
    TqlOutputFault Fault;
    ASSERT_TRUE(qlFindOutputFault(
        {{Folder.Path() + "/UHandler.pas",
          Replaced(Handler, "Force(Sender, Size.X, Size.Y)", "Force(Msg.Sender, Msg.Size.X, Msg.Size.Y)"), ""}},
        Fault));
    EXPECT_EQ(Fault.Reason, "Sender no longer resolves in it.");
    EXPECT_EQ(Fault.Y, 22);
    EXPECT_EQ(Fault.X, 15);
}
