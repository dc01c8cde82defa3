// qlbench analyze, reports and refactor take a project's options: the
// project search path and the conditional defines, besides the library
// search path. A library unit found only on the search path, whose
// declarations sit under {$IFDEF VER150}, is analysed only with both.
#include "tests/TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const Program = "program P;\nuses\n  Lib;\nbegin\n  Run;\nend.\n";

const char* const Lib = "unit Lib;\n\ninterface\n\n{$IFDEF VER150}\nprocedure Run;\n{$ENDIF}\n\n"
                        "implementation\n\n{$IFDEF VER150}\nprocedure Run;\nbegin\nend;\n{$ENDIF}\n\nend.\n";

} // namespace

TEST(QlbenchOptions, SearchPathAndDefinesReachTheAnalysis)
{
    TTestFolder Folder;
    Folder.Write("src/P.dpr", Program);
    Folder.Write("shared/Lib.pas", Lib);
    const std::string Shared = "'" + Folder.Path() + "/shared'";
    const struct {
        const char* Command; // the subcommand and its words before the options
        std::string Options;
        std::string Wanted; // a part of what it prints ("\n" at a line's start)
        bool Printed;       // or that it is not printed
    } Cases[] = {
        {"analyze src/P.dpr", "", " messages=0 ", false},
        {"analyze src/P.dpr", "--searchpath " + Shared, " messages=0 ", false},
        {"analyze src/P.dpr", "--defines VER150", " messages=0 ", false},
        {"analyze src/P.dpr", "--searchpath " + Shared + " --defines WIN32,VER150", " messages=0 ", true},
        {"analyze src/P.dpr", "--defines=VER150 --searchpath " + Shared, " messages=0 ", true},
        {"reports src/P.dpr", "--searchpath " + Shared, "\nmessages=0 ", false},
        {"reports src/P.dpr", "--searchpath " + Shared + " --defines VER150", "\nmessages=0 not_found=0", true},
        {"refactor rename src/P.dpr Lib.Run Start", "--searchpath " + Shared,
         "\nLib.Run: unit Lib declares no Run", true},
        {"refactor rename src/P.dpr Lib.Run Start", "--searchpath " + Shared + " --defines VER150",
         "\nresolved Lib.Run: routine Run at " + Folder.Path() + "/shared/Lib.pas:6:11", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Command) + " " + C.Options);
        const std::string Out = "\n" + qlCaptureOutput("cd '" + Folder.Path() + "' && '" + QLBENCH_EXE + "' " +
                                                       C.Command + " " + C.Options + " 2>&1");
        EXPECT_EQ(Out.find(C.Wanted) != std::string::npos, C.Printed) << Out;
    }
}

TEST(QlbenchOptions, AnOptionWithoutItsValueIsRefused)
{
    TTestFolder Folder;
    Folder.Write("P.dpr", Program);
    for (const char* Option : {"--searchpath", "--defines", "--libpath"}) {
        SCOPED_TRACE(Option);
        const std::string Out = qlCaptureOutput("cd '" + Folder.Path() + "' && '" + QLBENCH_EXE +
                                                "' analyze P.dpr " + Option + " 2>&1; echo exit=$?");
        EXPECT_NE(Out.find(std::string(Option) + " needs "), std::string::npos) << Out;
        EXPECT_NE(Out.find("exit=2"), std::string::npos) << Out;
    }
}
