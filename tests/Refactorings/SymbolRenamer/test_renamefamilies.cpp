// Methods of long families: a chain thousands of classes deep, each class
// overriding its parent's method, and a base class with thousands of direct
// overrides. The rename changes every place and its output analyses as the
// sources did; a chain far deeper than a small stack would take one call
// per class renames without running the stack out; a bare inherited that
// reaches the family from beside a member is still found.
#include "tests/Refactorings/PluginModuleSupport.h"
#include "tests/SmallStack.h"

#include "Refactorings/SymbolRenamer/uSymbolRenamer.h"

#include <regex>

namespace {

// Unit Chain: TC00000 declares Work virtual and Count more classes override
// it, each deriving from the one before (Deep) or from TC00000; their
// bodies call inherited, bare or by name in turn. With Mismatched, each Work
// takes a parameter whose type differs from its parent's (hostile code the
// analysis reads all the same), its body calling inherited bare.
std::string Family(int Count, bool Deep, bool Mismatched = false)
{
    auto Name = [](int K) {
        char Buf[16];
        std::snprintf(Buf, sizeof Buf, "TC%05d", K);
        return std::string(Buf);
    };
    auto Work = [&](int K) {
        return !Mismatched ? std::string("Work") : K % 2 ? "Work(A: string)" : "Work(A: Integer)";
    };
    std::string Types = "  TC00000 = class(TObject)\n  public\n    procedure " + Work(0) + "; virtual;\n  end;\n";
    std::string Bodies = "procedure TC00000." + Work(0) + ";\nbegin\nend;\n";
    for (int K = 1; K <= Count; ++K) {
        Types += "  " + Name(K) + " = class(" + Name(Deep ? K - 1 : 0) + ")\n  public\n    procedure " + Work(K) +
                 "; override;\n  end;\n";
        Bodies += "\nprocedure " + Name(K) + "." + Work(K) + ";\nbegin\n  inherited" +
                  (K % 2 || Mismatched ? ";" : " Work;") + "\nend;\n";
    }
    return "unit Chain;\n\ninterface\n\ntype\n" + Types + "\nimplementation\n\n" + Bodies + "\nend.\n";
}

const char* const Program = "program Main;\n\nuses\n  Chain;\n\nvar\n  C: TC00000;\nbegin\n  C := TC00002.Create;\n"
                            "  C.Work;\n  C.Free;\nend.\n";

} // namespace

// A chain of 3,000 overrides, or 3,000 overrides of one base class.
class RenameLongFamily : public PluginModuleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RenameLongFamily, ChangesEveryPlaceAndAnalysesAsBefore)
{
    Load("SymbolRenamer");
    qlAddShippedSystemFolder(Project->GetSystemOptions()->GetLibrarySearchPath());
    const std::string Chain = Family(3000, GetParam());
    Analyze({{"Main.dpr", Program}, {"Chain.pas", Chain}});
    auto* Middle = Unit("Chain")->GetClasses()->Find("TC01500");
    ASSERT_NE(Middle, nullptr);
    Host->SelectedSymbol = Middle->GetRoutines()->Find("Work");
    Host->InputAnswers.push_back(std::string("Labour"));
    ASSERT_TRUE(Host->Run("SymbolRenamer"));
    // Written only when the last check found the output resolving as the
    // sources did.
    EXPECT_TRUE(HostMessages().empty()) << HostMessages().front();
    const auto Files = Written();
    const std::regex Word("\\bWork\\b");
    ASSERT_EQ(Files.count("Chain.pas"), 1u);
    EXPECT_TRUE(Files.at("Chain.pas") == std::regex_replace(Chain, Word, "Labour"));
    ASSERT_EQ(Files.count("Main.dpr"), 1u);
    EXPECT_EQ(Files.at("Main.dpr"), std::regex_replace(std::string(Program), Word, "Labour"));
}

INSTANTIATE_TEST_SUITE_P(Renames, RenameLongFamily, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Deep" : "Wide"; });

// Twenty thousand classes on a 256 KB stack: one call per override would
// take some megabytes. Where each override's parameters differ from its
// parent's, what one overrides is asked of the method above it, and so on
// up the chain.
TEST(RenameFamilies, AChainDeeperThanTheStackRenames)
{
    for (bool Mismatched : {false, true}) {
        SCOPED_TRACE(Mismatched);
        TAnalysedProject P;
        const std::string Chain = Family(20000, true, Mismatched);
        P.Write("Chain.pas", Chain);
        P.Analyze("Chain.pas");
        // The last class's method: what it overrides is asked first.
        TqlSymbol* Last = P.Unit("Chain")->GetClasses()->Find("TC20000")->GetRoutines()->Find("Work");
        ASSERT_NE(Last, nullptr);
        std::vector<std::string> Messages;
        bool Renamed = false;
        RunOnSmallStack(256 << 10, [&] {
            TqlSymbolRename R(
                Last, "Labour", [&](TqlUnit* U) { return P.Tree(U); },
                [&](const std::string& Text, int, int, int) { Messages.push_back(Text); });
            Renamed = R.Prepare() && R.RenameIn(P.Unit("Chain"));
        });
        ASSERT_TRUE(Renamed) << (Messages.empty() ? "" : Messages.front());
        const std::string Wanted = std::regex_replace(Chain, std::regex("\\bWork\\b"), "Labour");
        EXPECT_TRUE(P.Generated(P.Tree(P.Unit("Chain"))) == Wanted);
    }
}

// The bare inherited of an overload that is no member, in the class of the
// selected member, reaches the member above it: asked for the classes below
// that member, its own class among them.
TEST(RenameFamilies, AnOverloadBesideTheSelectedMethodCallsTheFamily)
{
    TAnalysedProject P;
    P.Write("UOver.pas", "unit UOver;\n\ninterface\n\ntype\n  TA = class\n    procedure Work; virtual;\n  end;\n\n"
                         "  TB = class(TA)\n    procedure Work; overload; override;\n"
                         "    procedure Work(N: Integer); overload;\n  end;\n\nimplementation\n\n"
                         "procedure TA.Work;\nbegin\nend;\n\nprocedure TB.Work;\nbegin\nend;\n\n"
                         "procedure TB.Work(N: Integer);\nbegin\n  inherited;\nend;\n\nend.\n");
    P.Analyze("UOver.pas");
    auto* B = static_cast<TqlClass*>(P.Unit("UOver")->GetClasses()->Find("TB"));
    ASSERT_NE(B, nullptr);
    TqlRoutine* Work = B->GetRoutines()->GetRoutine(0);
    ASSERT_EQ(Work->GetParameters()->GetCount(), 0);
    std::vector<std::string> Messages;
    TqlSymbolRename R(
        Work, "Labour", [&](TqlUnit* U) { return P.Tree(U); },
        [&](const std::string& Text, int, int X, int Y) {
            Messages.push_back(std::to_string(Y) + ":" + std::to_string(X) + " " + Text);
        });
    EXPECT_FALSE(R.Prepare());
    EXPECT_EQ(Messages, std::vector<std::string>{
                            "27:3 Method TB.Work calls the renamed Work through a bare inherited here; not renamed"});
}

// An override whose search passes a class of other overloads reaches the
// one method of the name above them, whatever its parameters: the classes
// below one that ends the search for the renamed method's parameters are
// still asked for it.
TEST(RenameFamilies, AnOverrideBelowOverloadsJoinsTheMethodItsSearchReaches)
{
    TAnalysedProject P;
    P.Write("UOver.pas", "unit UOver;\n\ninterface\n\ntype\n  TA = class\n    procedure Work(A: Integer); virtual;\n  end;\n\n"
                         "  TB = class(TA)\n    procedure Work(A: Integer); overload; override;\n  end;\n\n"
                         "  TC = class(TB)\n    procedure Work(const S: string); overload; override;\n  end;\n\n"
                         "implementation\n\nprocedure TA.Work(A: Integer);\nbegin\nend;\n\n"
                         "procedure TB.Work(A: Integer);\nbegin\nend;\n\n"
                         "procedure TC.Work(const S: string);\nbegin\nend;\n\nend.\n");
    P.Analyze("UOver.pas");
    TqlSymbol* Work = P.Unit("UOver")->GetClasses()->Find("TA")->GetRoutines()->Find("Work");
    ASSERT_NE(Work, nullptr);
    TqlSymbolRename R(
        Work, "Labour", [&](TqlUnit* U) { return P.Tree(U); },
        [&](const std::string& Text, int, int, int) { ADD_FAILURE() << Text; });
    ASSERT_TRUE(R.Prepare() && R.RenameIn(P.Unit("UOver")));
    const std::string Written = P.Generated(P.Tree(P.Unit("UOver")));
    EXPECT_EQ(Written.find("Work"), std::string::npos) << Written;
}
