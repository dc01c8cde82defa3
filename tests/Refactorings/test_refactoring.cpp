// The refactoring base: output paths, open units, writing, matching nodes to
// the model, and showing the result.
#include "RefactoringTestSupport.h"

#include "model/uqlMessage.h"

#include <climits>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char* const Unit1 = "unit U1;\ninterface\nvar\n  Alpha: Integer;\nimplementation\nend.\n";
const char* const Unit2 = "unit U2;\ninterface\nimplementation\nend.\n";
const char* const Program = "program P;\nuses U1, U2;\nbegin\n  Alpha := 1;\nend.\n";

} // namespace

// Each case is checked three ways: the returned name, the folder handed back through the out
// parameter, and that this folder now exists on disk.
TEST_F(RefactoringTest, OutputPathsMirrorTheNormalisedAbsoluteName)
{
    // Below is what must follow the run's Generated/G/Root/ prefix. "." and ".." are resolved,
    // doubled slashes collapse, and ".." above the root is dropped, so "//a//b/../../../U.pas"
    // ends as plain "U.pas". Spaces, percent signs and non-UTF-8 bytes pass unchanged. The
    // relative case is resolved against Run, whose leading '/' is cut so it can follow the prefix.
    struct Case {
        std::string Source;
        std::string Below; // below <run>/Generated/G/Root/
    } Cases[] = {
        {"/home/u/Src/Unit1.pas", "home/u/Src/Unit1.pas"},
        {"/U.pas", "U.pas"},
        {"/a/./b/../c/U.pas", "a/c/U.pas"},
        {"//a//b/../../../U.pas", "U.pas"},
        {"/my folder/100%1 %s/U 1.pas", "my folder/100%1 %s/U 1.pas"},
        {"/x/caf\xe9.pas", "x/caf\xe9.pas"},
        {"rel/../Sub/U.pas", Run.substr(1) + "/Sub/U.pas"},
    };
    for (const Case& C : Cases) {
        std::string Folder;
        const std::string Name = Refactoring->GetFilenameToGenerate(C.Source, "G", Folder);
        EXPECT_EQ(Name, Run + "/Generated/G/Root/" + C.Below) << C.Source;
        // The folder is the returned name up to its last '/', e.g. ".../Root/a/c" for the third
        // case.
        EXPECT_EQ(Folder, Name.substr(0, Name.find_last_of('/'))) << C.Source;
        // GetFilenameToGenerate creates the folder as a side effect, not just names it.
        EXPECT_TRUE(fs::is_directory(Folder)) << C.Source;
    }
    // Unlike GetFilenameToGenerate, this name is relative, "./Generated/" plus the group exactly
    // as given, braces included.
    EXPECT_EQ(Refactoring->GetQualifiedBaseFolderName("{G}"), "./Generated/{G}");
    EXPECT_EQ(Refactoring->GetGroupName(), "");
    // A base folder name is 38 characters between braces, and two calls never give the same one,
    // so each group gets its own output tree.
    const std::string A = Refactoring->GetBaseFolderName();
    EXPECT_EQ(A.size(), 38u);
    EXPECT_EQ(A.front(), '{');
    EXPECT_EQ(A.back(), '}');
    EXPECT_NE(A, Refactoring->GetBaseFolderName());
}

TEST_F(RefactoringTest, FoldersThatCannotBeMadeAreReported)
{
    // Folder starts as the path of the obstacle and is then reused as the out parameter of the
    // calls below.
    std::string Folder;
    // A file where a folder has to go.
    Folder = Run + "/Generated/G/Root/blocked";
    // The parent folders are made first, so the plain file "blocked" can sit exactly where
    // GetFilenameToGenerate must put a folder.
    fs::create_directories(Run + "/Generated/G/Root");
    std::ofstream(Folder) << "x";
    // The message names the folder that could not be made, not the unit file below it.
    EXPECT_EQ(Raised([&] { Refactoring->GetFilenameToGenerate("/blocked/U.pas", "G", Folder); }),
              "Could not create directory, " + Run + "/Generated/G/Root/blocked");
    // A name longer than the system takes.
    const std::string Long = "/" + std::string(PATH_MAX, 'a') + "/U.pas";
    // One component of PATH_MAX characters is longer than the system accepts; the failure is
    // reported for that component's folder.
    EXPECT_EQ(Raised([&] { Refactoring->GetFilenameToGenerate(Long, "G", Folder); }),
              "Could not create directory, " + Run + "/Generated/G/Root/" + std::string(PATH_MAX, 'a'));
    // A current folder that cannot be written (root ignores permissions).
    if (::geteuid() != 0) {
        ::chmod(Run.c_str(), 0555);
        // With Run made read-only, the new group H cannot get its folders; the message names the
        // deepest folder asked for, Generated/H/Root. Permissions are restored right after so the
        // fixture can clean up.
        EXPECT_EQ(Raised([&] { Refactoring->GetFilenameToGenerate("/U.pas", "H", Folder); }),
                  "Could not create directory, " + Run + "/Generated/H/Root");
        ::chmod(Run.c_str(), 0755);
    }
}

TEST_F(RefactoringTest, UnitsOfOneFolderLandTogetherAndAreNeverOverwritten)
{
    Analyze({{"P.dpr", Program}, {"U1.pas", Unit1}, {"U2.pas", Unit2}});
    TqlUnit* U1 = Unit("U1");
    TqlUnit* U2 = Unit("U2");
    ASSERT_TRUE(U1 && U2);
    const std::string G = Refactoring->GetBaseFolderName();
    // Two units open in the same group G; a unit may be open only once at a time, as the next
    // check shows.
    Refactoring->BeginRefactoring(G, U1);
    Refactoring->BeginRefactoring(G, U2);
    EXPECT_TRUE(Refactoring->GetLocked(U1));
    // An open unit with a source gets a parse tree to edit.
    EXPECT_NE(Refactoring->GetModuleNode(U1), nullptr);
    EXPECT_EQ(Raised([&] { Refactoring->BeginRefactoring(G, U1); }), "Unit is already being refactored.");
    // EndRefactorings writes and closes every unit still open in group G.
    Refactoring->EndRefactorings(G);
    EXPECT_FALSE(Refactoring->GetLocked(U1));
    // An untouched tree is written back byte for byte.
    EXPECT_EQ(ReadAll(Output(G, "U1.pas")), Unit1);
    EXPECT_EQ(ReadAll(Output(G, "U2.pas")), Unit2);
    // The host is told of each unit written, in the order they were opened.
    EXPECT_EQ(Host->RefactoredUnits, (std::vector<TqlUnit*>{U1, U2}));
    // Once ended, a unit is neither checked nor cancellable; both raise the same message.
    EXPECT_EQ(Raised([&] { Refactoring->CheckRefactoringUnit(U1); }), "Unit, U1, is not being refactored.");
    EXPECT_EQ(Raised([&] { Refactoring->CancelRefactoring(U1); }), "Unit, U1, is not being refactored.");

    // The same unit twice in one run: the first output stays.
    Refactoring->BeginRefactoring(G, U1);
    // Turning "unit" into "UNIT" changes the text, but the output of the first pass already
    // exists, so the write below is refused.
    Refactoring->GetModuleNode(U1)->GetFirstTokenNode(ptUnit)->SetCode("UNIT");
    EXPECT_EQ(Raised([&] { Refactoring->EndRefactoring(G, U1); }),
              "Attempt to overwrite file, " + Output(G, "U1.pas") + ".");
    // A refused end keeps the unit locked; the caller must cancel it, as the next lines do.
    EXPECT_TRUE(Refactoring->GetLocked(U1)) << "a failed end leaves the unit open";
    EXPECT_EQ(ReadAll(Output(G, "U1.pas")), Unit1);
    Refactoring->CancelRefactoring(U1);
    EXPECT_FALSE(Refactoring->GetLocked(U1));

    // A link at the target is not written through.
    const std::string Other = Refactoring->GetBaseFolderName();
    // Target lies outside the output tree and does not exist, so the link placed below dangles.
    const std::string Target = Folder.Path() + "/elsewhere.txt";
    std::string OutFolder;
    // This call only makes the output folder for group Other, so the link can be created inside
    // it.
    Refactoring->GetFilenameToGenerate(U2->GetFullFileName(), Other, OutFolder);
    fs::create_symlink(Target, Output(Other, "U2.pas"));
    Refactoring->BeginRefactoring(Other, U2);
    // Even a dangling link counts as an existing file: the end is refused and nothing is written
    // through it to Target.
    EXPECT_EQ(Raised([&] { Refactoring->EndRefactoring(Other, U2); }),
              "Attempt to overwrite file, " + Output(Other, "U2.pas") + ".");
    EXPECT_FALSE(fs::exists(Target));
    EXPECT_TRUE(fs::is_symlink(Output(Other, "U2.pas")));
}

TEST_F(RefactoringTest, SourcesLeaveByteForByteAndEditsFollowTheFileLineBreaks)
{
    // Edited shows where new lines go and which break they get. CR files get "\r", CRLF files
    // "\r\n", and the mixed file gets "\n" for both the added var lines and the added final break.
    // Untouched lines keep their own breaks.
    struct Case {
        const char* Name;
        std::string Text;
        std::string Edited; // with "Alpha" renamed "Beta" and a var section added to Run
    } Cases[] = {
        {"LF", "unit U1;\ninterface\nvar\n  Alpha: Integer;\nimplementation\nprocedure Run;\nbegin\nend;\nend.",
         "unit U1;\ninterface\nvar\n  Beta: Integer;\nimplementation\nprocedure Run;\nvar\n  X: T;\nbegin\nend;\nend.\n"},
        {"CRLF", "unit U1;\r\ninterface\r\nvar\r\n  Alpha: Integer;\r\nimplementation\r\nprocedure Run;\r\nbegin\r\nend;\r\nend.\r\n",
         "unit U1;\r\ninterface\r\nvar\r\n  Beta: Integer;\r\nimplementation\r\nprocedure Run;\r\nvar\r\n  X: T;\r\nbegin\r\nend;\r\nend.\r\n"},
        {"CR", "unit U1;\rinterface\rvar\r  Alpha: Integer;\rimplementation\rprocedure Run;\rbegin\rend;\rend.\r",
         "unit U1;\rinterface\rvar\r  Beta: Integer;\rimplementation\rprocedure Run;\rvar\r  X: T;\rbegin\rend;\rend.\r"},
        {"mixed", "unit U1;\ninterface\r\nvar\r  Alpha: Integer;\nimplementation\r\nprocedure Run;\rbegin\nend;\r\nend.",
         "unit U1;\ninterface\r\nvar\r  Beta: Integer;\nimplementation\r\nprocedure Run;\rvar\n  X: T;\nbegin\nend;\r\nend.\n"},
    };
    for (const Case& C : Cases) {
        // Each case rewrites U1.pas and analyses it again, since the refactoring refuses a source
        // whose bytes differ from the last analysis.
        Folder.Write("U1.pas", C.Text);
        Project->GetOptions()->SetFileToAnalyze(Folder.Path() + "/U1.pas");
        Project->Analyze(true);
        TqlUnit* U = Unit("U1");
        ASSERT_NE(U, nullptr) << C.Name;
        const std::string G = Refactoring->GetBaseFolderName();
        Refactoring->BeginRefactoring(G, U);
        Refactoring->EndRefactoring(G, U);
        // An unedited file comes out as it went in, except that a missing final break is added:
        // "\r" for the CR case, "\n" for the others, the mixed case included.
        const bool Ends = C.Text.back() == '\n' || C.Text.back() == '\r';
        EXPECT_EQ(ReadAll(Output(G, "U1.pas")), Ends ? C.Text : C.Text + (C.Name == std::string("CR") ? "\r" : "\n"))
            << C.Name;

        // A fresh group H is needed, because ending U1 again into G would hit the file written
        // just above.
        const std::string H = Refactoring->GetBaseFolderName();
        Refactoring->BeginRefactoring(H, U);
        TqlModuleNode* Root = Refactoring->GetModuleNode(U);
        TqlCodeLocation Alpha(U->GetFileIndex(), 3, 4);
        TqlTokenNode* Token = TqlRefactoring::FindTokenNodeForLocation(Root, &Alpha);
        ASSERT_NE(Token, nullptr) << C.Name;
        EXPECT_EQ(Token->Code(), "Alpha");
        // Renaming one token changes only its code; the surrounding text and breaks stay.
        Token->SetCode("Beta");
        auto* Impl = Root->GetFirstNodeClass<TqlImplementationSectionNode>();
        auto* Method = Impl ? Impl->GetFirstNodeClass<TqlMethodImplementationNode>() : nullptr;
        ASSERT_TRUE(Method && Method->Block()) << C.Name;
        // The var section is added to the block of the first method of the implementation section,
        // Run, and lands before its "begin".
        Method->Block()->AddVariableSectionCode()->AddVariableCode("X", "T");
        Refactoring->EndRefactoring(H, U);
        EXPECT_EQ(ReadAll(Output(H, "U1.pas")), C.Edited) << C.Name;
    }
}

TEST_F(RefactoringTest, ExecuteAlwaysEndsWithNoUnitOpen)
{
    Analyze({{"P.dpr", Program}, {"U1.pas", Unit1}, {"U2.pas", Unit2}});
    int Runs = 0;
    // The body opens U1 and then fails, leaving U1 open for qlExecuteRefactoring to deal with.
    Refactoring->Body = [&](TTestRefactoring& R) {
        ++Runs;
        R.BeginRefactoring("G", Unit("U1"));
        throw Exception("failed half way");
    };
    // The second run raises the same message only if the first closed U1; otherwise
    // BeginRefactoring would raise "already being refactored".
    for (int I = 0; I < 2; ++I)
        EXPECT_EQ(Raised([&] { qlExecuteRefactoring(Refactoring); }), "failed half way");
    EXPECT_EQ(Runs, 2);
    EXPECT_EQ(Refactoring->RefactoringList()->Count(), 0);
    // Each run cancels U1, and the host hears of each cancel, so two runs give two entries.
    EXPECT_EQ(Host->RefactoredUnits.size(), 2u) << "each cancel is told";
    // A new analysis frees the units; nothing may still point at them.
    Project->Analyze(true);
    // After the new analysis the old units are freed; this run, whose body passes no unit at all,
    // must finish without an exception leaving qlExecuteRefactoring and leave the list empty.
    Refactoring->Body = [](TTestRefactoring& R) { R.BeginRefactoring("G", nullptr); };
    qlExecuteRefactoring(Refactoring);
    EXPECT_EQ(Refactoring->RefactoringList()->Count(), 0);
}

// The open units are found by unit wherever they stand in the list, also
// where one unit stands twice and its first entry goes.
TEST_F(RefactoringTest, TheListOfOpenUnitsFindsEachUnitsFirstEntry)
{
    Analyze({{"P.dpr", Program}, {"U1.pas", Unit1}, {"U2.pas", Unit2}});
    TqlRefactoringList List(Refactoring.get());
    TqlUnit* A = Unit("U1");
    TqlUnit* B = Unit("U2");
    // U1 goes in twice, at positions 0 and 2, with U2 between.
    for (TqlUnit* U : {A, B, A})
        List.Add(std::make_unique<TqlRefactoringListNode>(Refactoring.get(), U));
    // Find returns the first entry of a unit, not the last.
    EXPECT_EQ(List.Find(A), List.GetNode(0));
    EXPECT_EQ(List.Find(B), List.GetNode(1));
    // Deleting position 0 leaves [U2, U1], so U1's remaining entry is now at position 1.
    List.Delete(0);
    EXPECT_EQ(List.Find(A), List.GetNode(1));
    EXPECT_EQ(List.IndexOf(A), 1);
    // With U1's last entry gone, Find gives null and IndexOf gives -1.
    List.Delete(1);
    EXPECT_EQ(List.Find(A), nullptr);
    EXPECT_EQ(List.IndexOf(A), -1);
    EXPECT_EQ(List.Find(B), List.GetNode(0));
}

// The unit that stands for the run-time library is opened by no
// refactoring: the run is refused with a finding that names it, and what it
// wrote before is taken back.
TEST_F(RefactoringTest, TheRunTimeLibraryUnitRefusesTheWholeRun)
{
    Analyze({{"P.dpr", "program P;\nuses U1;\nbegin\n  Alpha := 1;\nend.\n"},
             {"U1.pas", Unit1},
             {"QuilletSystem.pas", "unit QuilletSystem;\ninterface\ntype\n  TObject = class\n  end;\n"
                                   "implementation\nend.\n"}});
    TqlUnit* System = Unit("QuilletSystem");
    ASSERT_NE(System, nullptr);
    bool Passed = false;
    // U1 is written first, then the run-time library unit is opened; that open stops the body, so
    // Passed stays false.
    Refactoring->Body = [&](TTestRefactoring& R) {
        const std::string G = R.GetBaseFolderName();
        R.BeginRefactoring(G, Unit("U1"));
        R.EndRefactoring(G, Unit("U1"));
        ASSERT_TRUE(fs::exists(Output(G, "U1.pas")));
        R.BeginRefactoring(G, System);
        Passed = true;
        R.EndRefactoring(G, System);
    };
    // The refusal is not raised out of qlExecuteRefactoring; it becomes a single host message
    // instead.
    EXPECT_EQ(Raised([&] { qlExecuteRefactoring(Refactoring); }), "(nothing raised)");
    EXPECT_FALSE(Passed);
    // U1's output, written before the refusal, is taken back together with the whole Generated
    // folder.
    EXPECT_FALSE(fs::exists(Run + "/Generated"));
    EXPECT_EQ(Refactoring->RefactoringList()->Count(), 0);
    ASSERT_EQ(Host->Messages.size(), 1u);
    EXPECT_EQ(Host->Messages[0]->GetMessageText(),
              "Test: Unit, QuilletSystem, stands for the run-time library; no refactoring changes it.");
    EXPECT_EQ(Host->Messages[0]->GetCodeLocation()->GetFileIndex(), System->GetFileIndex());
    EXPECT_EQ(Host->Messages[0]->GetCodeLocation()->GetY(), 1);
}

TEST_F(RefactoringTest, UnitsWithoutASourceOpenWithoutATreeAndWriteNothing)
{
    Analyze({{"P.dpr", "program P;\nuses Missing;\nbegin\nend.\n"}});
    TqlUnit* Missing = Unit("Missing");
    ASSERT_NE(Missing, nullptr);
    const std::string G = Refactoring->GetBaseFolderName();
    // A unit the analysis found no source for can still be opened and locked, but it gets no tree.
    Refactoring->BeginRefactoring(G, Missing);
    EXPECT_TRUE(Refactoring->GetLocked(Missing));
    EXPECT_EQ(Refactoring->GetModuleNode(Missing), nullptr);
    // Ending it writes nothing and does not even create the group's folder, yet the host is told
    // of the unit.
    Refactoring->EndRefactoring(G, Missing);
    EXPECT_FALSE(Refactoring->GetLocked(Missing));
    EXPECT_FALSE(fs::exists(Run + "/Generated/" + G));
    EXPECT_EQ(Host->RefactoredUnits, std::vector<TqlUnit*>{Missing});
}

TEST_F(RefactoringTest, BrokenAndChangedSourcesOpenNothing)
{
    Analyze({{"P.dpr", Program}, {"U1.pas", Unit1}, {"U2.pas", Unit2}});
    TqlUnit* U2 = Unit("U2");
    // A fatal syntax error: the exception goes on and nothing stays (ASan).
    Folder.Write("U2.pas", "unit U2;\ninterface\nimplementation\nbegin\n  X := " + std::string(1100, '(') + "\nend.\n");
    // The change check fires before any parse, so the unit is refused and left unlocked.
    EXPECT_EQ(Raised([&] { Refactoring->BeginRefactoring("G", U2); }),
              "Unit, U2, has changed since the last analysis.");
    // As if the analysis had not read it.
    Project->GetFileNames()->GetItems(U2->GetFileIndex())->Size = -1;
    // With the recorded size marked unknown, opening fails, the unit stays unlocked, and building
    // a tree alone fails too.
    EXPECT_ANY_THROW(Refactoring->BeginRefactoring("G", U2));
    EXPECT_FALSE(Refactoring->GetLocked(U2));
    EXPECT_ANY_THROW(Refactoring->TryCreateModuleNode(U2));

    // Same size, other bytes.
    TqlUnit* U1 = Unit("U1");
    // One byte of "Alpha" becomes 'B', so the size matches and only the content differs; the check
    // must compare bytes, not only sizes.
    std::string Changed = Unit1;
    Changed[Changed.find("Alpha")] = 'B';
    Folder.Write("U1.pas", Changed);
    EXPECT_EQ(Raised([&] { Refactoring->TryCreateModuleNode(U1); }),
              "Unit, U1, has changed since the last analysis.");
}

TEST_F(RefactoringTest, NodesMatchOnlyUsesInTheUnitsOwnFile)
{
    Analyze({{"P.dpr", Program}, {"U1.pas", Unit1}, {"U2.pas", Unit2}});
    TqlUnit* U1 = Unit("U1");
    auto Root = Refactoring->TryCreateModuleNode(U1);
    ASSERT_NE(Root, nullptr);
    // "Alpha" in U1 sits at column 3, line 4. A use in an include file of
    // U1 and one in its form file sit at the same place.
    TqlFileNameList* Files = Project->GetFileNames();
    // The include file and the form file are registered under U1's unit index, so they belong to
    // U1 but have file indexes of their own.
    const int UnitIndex = Files->GetItems(U1->GetFileIndex())->GetUnitIndex();
    const int Include = Files->Add(Folder.Path() + "/defs.inc", true, UnitIndex);
    const int Form = Files->Add(Folder.Path() + "/U1.dfm", true, UnitIndex);
    TqlUsedByList Uses(nullptr);
    Uses.AddUsedBy(UsedByInfo(Include, false, 3, 4));
    Uses.AddUsedBy(UsedByInfo(Form, false, 3, 4));
    TqlCodeLocation InInclude(Include, 3, 4);
    TqlCodeLocation InUnit(U1->GetFileIndex(), 3, 4);
    TqlCodeNode* Node = TqlRefactoring::FindNodeForLocation(Root.get(), &InUnit);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Code(), "Alpha");
    // A location in the include file matches no node, though its column and line match "Alpha";
    // only the unit's own file index counts.
    EXPECT_EQ(TqlRefactoring::FindNodeForLocation(Root.get(), &InInclude), nullptr);
    EXPECT_EQ(TqlRefactoring::FindTokenNodeForLocation(Root.get(), &InInclude), nullptr);
    // With only the include and form uses recorded, no location is found for the node.
    EXPECT_EQ(TqlRefactoring::FindCodeLocationForNode(U1, Node), nullptr);
    // A use at the same place in U1's own file is what FindCodeLocationForNode returns.
    Uses.AddUsedBy(UsedByInfo(U1->GetFileIndex(), false, 3, 4));
    TqlCodeLocation* Found = TqlRefactoring::FindCodeLocationForNode(U1, Node);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->GetFileIndex(), U1->GetFileIndex());
    // The units go before the list that the unit's entries point into.
    Project->Clear();
}

TEST_F(RefactoringTest, AnEmptyRuleNodeAnswersTheLocationButNotAsAToken)
{
    Folder.Write("E.pas", "unit E;\ninterface\nimplementation\nprocedure Run;\nbegin\n  ;X\nend;\nend.\n");
    Project->GetOptions()->SetFileToAnalyze(Folder.Path() + "/E.pas");
    Project->Analyze(true);
    auto Root = Refactoring->TryCreateModuleNode(Unit("E"));
    ASSERT_NE(Root, nullptr);
    // The empty statement before ";" starts where ";" does.
    TqlCodeLocation At(Root->FileIndex(), 3, 6);
    TqlCodeNode* Any = TqlRefactoring::FindNodeForLocation(Root.get(), &At);
    TqlTokenNode* Token = TqlRefactoring::FindTokenNodeForLocation(Root.get(), &At);
    ASSERT_TRUE(Any && Token);
    EXPECT_EQ(Any->Code(), "");
    EXPECT_EQ(Token->Code(), ";");
}

TEST(ComparisonParams, OnePassFirstOccurrencesQuotesGroup)
{
    // %1 becomes the source and %2 the output, only at their first occurrence and in one pass, so
    // substituted text is never rescanned. Thus "/a%2b" stays whole, and a second %1 stays
    // literal. Quotes group words and are removed, "" gives an empty word, unknown %3 and $(x) are
    // kept, and runs of spaces split nothing extra.
    struct Case {
        std::string Template, Source, Output;
        std::vector<std::string> Words;
    } Cases[] = {
        {"\"%1\" \"%2\" %1", "/s", "/o", {"/s", "/o", "%1"}},
        {"%1 %2", "/my src", "/a%2b", {"/my src", "/a%2b"}},
        {"-x \"a b\" %2%1", "/s\"q", "/$(x)", {"-x", "a b", "/$(x)/s\"q"}},
        {"  \"\"  %3 ", "/s", "/o", {"", "%3"}},
        {"", "/s", "/o", {}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(qlSplitComparisonParams(C.Template, C.Source, C.Output), C.Words) << C.Template;
}

TEST_F(RefactoringTest, ViewStartsTheComparisonToolOrOpensTheFolder)
{
    Analyze({{"my src/P.dpr", Program}});
    const std::string G = Refactoring->GetBaseFolderName();
    // The output folder mirrors the absolute folder of the analysed file, space included, below
    // the group's Root.
    const std::string Out = Run + "/Generated/" + G + "/Root" + Folder.Path() + "/my src";
    // Some unit of the run was written, though not in that folder.
    Folder.Write("run/Generated/" + G + "/Root/other/U.pas", "unit U;\n");
    // With no comparison tool set, the mirrored folder is created if absent and opened with
    // xdg-open.
    Refactoring->ViewRefactoring(G);
    ASSERT_EQ(Host->Launches.size(), 1u);
    EXPECT_EQ(Host->Launches[0], (std::vector<std::string>{"xdg-open", Out}));
    EXPECT_TRUE(fs::is_directory(Out));

    Ref<IqlRefactorOptions> Options = Project->GetSystemOptions()->GetRefactorOptions();
    Options->SetFolderComparisonExe("meld");
    // The first %1 becomes the source folder and %2 the output folder; the later %1 and $(x) pass
    // through literally.
    Options->SetFolderComparisonExeParams("\"%1\" \"%2\" %1 $(x)");
    Refactoring->ViewRefactoring(G);
    EXPECT_EQ(Host->Launches[1],
              (std::vector<std::string>{"meld", Folder.Path() + "/my src", Out, "%1", "$(x)"}));

    // The output is there all the same: a message that says where, no
    // failure.
    Host->LaunchSucceeds = false;
    // A failed launch is not an error: the output exists, so a message tells where it is.
    EXPECT_EQ(Raised([&] { Refactoring->ViewRefactoring(G); }), "(nothing raised)");
    ASSERT_EQ(Host->Messages.size(), 1u);
    EXPECT_EQ(Host->Messages[0]->GetMessageText(), "Test: Could not start meld. The output is in " + Out + ".");

    // No file to analyse: the run folder.
    Host->LaunchSucceeds = true;
    Options->SetFolderComparisonExe("");
    // With no file to analyse there is no source folder to mirror, so the group's folder under
    // Generated is opened.
    Project->GetOptions()->SetFileToAnalyze("");
    Refactoring->ViewRefactoring(G);
    EXPECT_EQ(Host->Launches.back(), (std::vector<std::string>{"xdg-open", Run + "/Generated/" + G}));
}

// qlStartDetached reports whether the program could be started; an empty argument list fails. The
// waitpid check returns -1 because the test process has no child left, so the started program was
// not left as one.
TEST(ProgramLauncher, StartsDetachedAndTellsFailure)
{
    EXPECT_TRUE(qlStartDetached({"true"}));
    EXPECT_FALSE(qlStartDetached({"/nonexistent/quillet-program"}));
    EXPECT_FALSE(qlStartDetached({}));
    // Nothing is left to reap: the started program is not our child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(RefactoringTest, DefinesOfIncludeFilesPickTheAnalysisBranches)
{
    const std::string Text = "unit U;\ninterface\n{$I defs.inc}\nimplementation\n"
                             "{$IFDEF FEATURE}\nprocedure Run;\nbegin\nend;\n{$ELSE}\nprocedure Other;\nbegin\nend;\n{$ENDIF}\n"
                             "{$IFDEF DEEP}\nprocedure Deep;\nbegin\nend;\n{$ENDIF}\nend.\n";
    // defs.inc defines FEATURE and then includes inc/more.inc, which defines DEEP only if FEATURE
    // is already set, so both definitions come from include files.
    Analyze({{"U.pas", Text}, {"defs.inc", "{$DEFINE FEATURE}\n{$I inc/more.inc}\n"},
             {"inc/more.inc", "{$IFDEF FEATURE}{$DEFINE DEEP}{$ENDIF}"}});
    TqlUnit* U = Unit("U");
    ASSERT_NE(U, nullptr);
    auto Root = Refactoring->TryCreateModuleNode(U);
    ASSERT_NE(Root, nullptr);
    // The tree reproduces the source text exactly, directives included.
    EXPECT_EQ(Root->GetText(), Text);
    std::vector<std::string> Methods;
    Root->IterateNodes(false, [&](TqlNode* N) {
        if (auto* M = dynamic_cast<TqlMethodImplementationNode*>(N))
            Methods.push_back(M->GetFirstTokenNode(ptIdentifier) ? M->GetFirstTokenNode(ptIdentifier)->Code()
                                                                   : M->GetCode(false));
    });
    // Run and Deep are in the tree as method nodes; Other, in the $ELSE branch, is not.
    EXPECT_EQ(Methods, (std::vector<std::string>{"Run", "Deep"}));
    // The directive stays one node.
    int Includes = 0;
    Root->IterateNodes(false, [&](TqlNode* N) {
        if (auto* D = dynamic_cast<TqlDirectiveNode*>(N))
            Includes += D->Code() == "{$I defs.inc}";
    });
    // The include directive is one node with its own text; the included file's text is not spliced
    // into the tree.
    EXPECT_EQ(Includes, 1);
}

// What an execution leaves below ./Generated: all its output when it
// succeeds, nothing when it fails part way or changes nothing.
TEST_F(RefactoringTest, ExecutionsLeaveAllTheirOutputOrNone)
{
    Analyze({{"P.dpr", Program}, {"U1.pas", Unit1}, {"U2.pas", Unit2}});
    const struct {
        const char* Name;
        // WriteU1 ends U1 rather than cancelling it, FailAfter then makes U2's end fail, and Wrote
        // is whether the output must remain. Messages and Launches are what the host should have
        // received.
        bool WriteU1, FailAfter, Wrote;
        std::vector<std::string> Messages;
        size_t Launches;
    } Cases[] = {
        {"written", true, false, true, {}, 1},
        {"failed after one unit", true, true, false, {}, 0},
        {"failed before any", false, true, false, {}, 0},
        {"nothing changed", false, false, false, {"Test: Nothing was changed."}, 0},
    };
    for (const auto& C : Cases) {
        Host->Messages.clear();
        Host->Launches.clear();
        std::string G;
        Refactoring->Body = [&](TTestRefactoring& R) {
            G = R.GetBaseFolderName();
            R.BeginRefactoring(G, Unit("U1"));
            if (C.WriteU1)
                R.EndRefactoring(G, Unit("U1"));
            else
                R.CancelRefactoring(Unit("U1"));
            if (C.FailAfter) {
                // U2 cannot be written: its output is in the way.
                std::string Ignored;
                // This makes U2's output folder, so the empty file written next can block U2's
                // output.
                R.GetFilenameToGenerate(Unit("U2")->GetFullFileName(), G, Ignored);
                Folder.Write("run/Generated/" + G + "/Root" + Folder.Path() + "/U2.pas", "");
                R.BeginRefactoring(G, Unit("U2"));
                R.EndRefactoring(G, Unit("U2"));
            }
            R.ViewRefactoring(G);
        };
        // G is set inside the body, so it is only read after the run.
        const std::string Raise = Raised([&] { qlExecuteRefactoring(Refactoring); });
        EXPECT_EQ(Raise, C.FailAfter ? "Attempt to overwrite file, " + Output(G, "U2.pas") + "."
                                     : "(nothing raised)")
            << C.Name;
        EXPECT_EQ(fs::exists(Output(G, "U1.pas")), C.Wrote) << C.Name;
        // Whenever nothing of the run stays, the Generated folder made for it goes too.
        EXPECT_EQ(fs::exists(Run + "/Generated"), C.Wrote) << C.Name << ": no empty folders stay";
        std::vector<std::string> Texts;
        for (const Ref<IqlMessage>& M : Host->Messages)
            Texts.push_back(M->GetMessageText());
        EXPECT_EQ(Texts, C.Messages) << C.Name;
        EXPECT_EQ(Host->Launches.size(), C.Launches) << C.Name;
        EXPECT_EQ(Refactoring->RefactoringList()->Count(), 0) << C.Name;
        std::error_code Ec;
        // The error code keeps remove_all from throwing when a case left no Generated folder.
        fs::remove_all(Run + "/Generated", Ec);
    }
    // Folders made for output that never came go at the end.
    Host->Messages.clear();
    // The body only makes a folder for U1 and views it; since nothing was written, the folder goes
    // and one message is posted.
    Refactoring->Body = [&](TTestRefactoring& R) {
        const std::string G = R.GetBaseFolderName();
        std::string Ignored;
        R.GetFilenameToGenerate(Unit("U1")->GetFullFileName(), G, Ignored);
        R.ViewRefactoring(G);
    };
    qlExecuteRefactoring(Refactoring);
    EXPECT_FALSE(fs::exists(Run + "/Generated"));
    EXPECT_EQ(Host->Messages.size(), 1u);
    // A "Generated" folder that was there before stays, with what it held.
    Folder.Write("run/Generated/keep.txt", "x");
    // A Generated folder that existed before the run is kept with its contents; only what this run
    // made is removed.
    Refactoring->Body = [&](TTestRefactoring& R) {
        const std::string G = R.GetBaseFolderName();
        std::string Ignored;
        R.GetFilenameToGenerate(Unit("U1")->GetFullFileName(), G, Ignored);
        throw Exception("stop");
    };
    EXPECT_EQ(Raised([&] { qlExecuteRefactoring(Refactoring); }), "stop");
    // Only keep.txt is left: the group folder made by the failed run was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(Run + "/Generated"), fs::directory_iterator()), 1);
}

// A unit whose name is as long as a file name may be is written: the text
// goes first into a short temporary name beside it.
TEST_F(RefactoringTest, LongestFileNamesAreWritten)
{
    // 246 characters plus ".pas" make a 250-byte name, close to the usual 255-byte limit for a
    // file name, so a temporary name built by adding to it would not fit.
    const std::string Name(246, 'L');
    const std::string Text = "unit " + Name + ";\ninterface\nimplementation\nend.\n";
    Analyze({{Name + ".pas", Text}});
    TqlUnit* U = Unit(Name);
    ASSERT_NE(U, nullptr);
    const std::string G = Refactoring->GetBaseFolderName();
    Refactoring->BeginRefactoring(G, U);
    // The write must succeed, and afterwards the output folder holds only the output file, with no
    // temporary file left beside it.
    EXPECT_EQ(Raised([&] { Refactoring->EndRefactoring(G, U); }), "(nothing raised)");
    EXPECT_EQ(ReadAll(Output(G, Name + ".pas")), Text);
    // Nothing else is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(Output(G, Name + ".pas")).parent_path()),
                            fs::directory_iterator()),
              1);
}
