// qlbench: performance measurements of Quillet's stages over real sources.
// Each subcommand ends with the line
//   files=N bytes=N lines=N seconds=X lines_per_s=N errors=N
#include "bench/qlbenchCommon.h"

#include <cstdio>
#include <cstring>

// Each runner receives the arguments from the subcommand name on (Argc - 1, Argv + 1), so its
// Argv[0] is that name and its own arguments start at index 1, as RunAnalyze's loop expects.
int RunParse(int Argc, char** Argv);   // bench/qlbenchParse.cpp
int RunReports(int Argc, char** Argv); // bench/qlbenchReports.cpp
int RunRefactor(int Argc, char** Argv); // bench/qlbenchRefactor.cpp
int RunTree(int Argc, char** Argv);    // bench/qlbenchTree.cpp
int RunGen(int Argc, char** Argv);     // bench/qlbenchGen.cpp

int main(int Argc, char** Argv)
{
    // Argv[1] is matched exactly and case-sensitively; with no subcommand, or a name that matches
    // none below, control falls through to the usage message.
    if (Argc >= 2) {
        const char* Cmd = Argv[1];
        if (std::strcmp(Cmd, "lex") == 0)
            return RunLex(Argc - 1, Argv + 1);
        if (std::strcmp(Cmd, "parse") == 0)
            return RunParse(Argc - 1, Argv + 1);
        if (std::strcmp(Cmd, "analyze") == 0)
            return RunAnalyze(Argc - 1, Argv + 1);
        if (std::strcmp(Cmd, "reports") == 0)
            return RunReports(Argc - 1, Argv + 1);
        if (std::strcmp(Cmd, "refactor") == 0)
            return RunRefactor(Argc - 1, Argv + 1);
        if (std::strcmp(Cmd, "tree") == 0)
            return RunTree(Argc - 1, Argv + 1);
        if (std::strcmp(Cmd, "gen") == 0)
            return RunGen(Argc - 1, Argv + 1);
    }
    // The OPTIONS line is filled from AnalysisOptionsUsage, so it lists the same project options
    // that RunAnalyze takes and prints in its own usage message.
    std::fprintf(stderr, "usage: qlbench lex|parse [--defines A,B] [--summary] PATH...\n"
                         "       qlbench analyze MAIN_FILE OPTIONS\n"
                         "       qlbench reports MAIN_FILE OPTIONS [--checks] [--rows TEXT...]\n"
                         "       qlbench refactor with|sweep MAIN_FILE OPTIONS\n"
                         "       qlbench refactor rename MAIN_FILE PATH NEW_NAME OPTIONS\n"
                         "       qlbench tree [--defines A,B] [--keep] PATH...\n"
                         "       qlbench gen project N | unit LINES | chain K | missing K |\n"
                         "                   includes K BYTES | defines K  DIR\n"
                         "OPTIONS: %s\n",
                 AnalysisOptionsUsage);
    // Exit status 2 marks a usage error, as in RunAnalyze; a runner's own status passes straight
    // through, and RunAnalyze returns 1 when it counted any error.
    return 2;
}
