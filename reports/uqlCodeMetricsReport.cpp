/*
 * Tallies symbol counts and source-line statistics over every unit of the project into two
 * separate totals, one for library units and one for project units, and then emits them as
 * Metric/Value rows. DefineColumns and DefineSettings declare the two columns and nine settings.
 * Execute reads those setting fields, so DefineSettings must have run first. Each block of rows is
 * gated by its setting. The "...For" row calls are also gated by whether the row belongs to the
 * library side or the project side.
 */
#include "reports/uqlCodeMetricsReport.h"

namespace {

// The counts of one side (project or library).
struct TCounts {
    // Every field starts at zero and is a running sum over all units of one side.
    int Units = 0;
    int Routines = 0;
    int Variables = 0;
    int Constants = 0;
    int Classes = 0;
    int Interfaces = 0;
    int Records = 0;
    int Objects = 0;
    int CodeLines = 0;
    int EmptyLines = 0;
    int SlashCommentLines = 0;
    int AnsiCommentLines = 0;
    int BorCommentLines = 0;

    // Three comment styles add up to the comment count, and TotalLines adds code and empty lines
    // to that: 10 code, 3 empty and 2+1+0 comment lines give 16.
    int CommentLines() const { return SlashCommentLines + AnsiCommentLines + BorCommentLines; }
    int TotalLines() const { return CommentLines() + CodeLines + EmptyLines; }
};

} // namespace

void TRPTCodeMetrics::DefineColumns()
{
    AddColumn("Metric", dtString);
    AddColumn("Value", dtInteger);
}

void TRPTCodeMetrics::DefineSettings()
{
    FClasses = AddSetting("Classes", true, true);
    FGlobalVariables = AddSetting("Global Variables", true, true);
    FGlobalConstants = AddSetting("Global Constants", true, true);
    FInterfaces = AddSetting("Interfaces", true, true);
    FLegacyObjects = AddSetting("Legacy Objects", true, true);
    FRecords = AddSetting("Records", true, true);
    FRoutines = AddSetting("Routines", true, true);
    FSourceLines = AddSetting("Source Lines", true, true);
    FUnits = AddSetting("Units", true, true);
}

void TRPTCodeMetrics::Execute()
{
    // When the project has no unit list, both sides stay at zero and every enabled row is still
    // emitted, with the value 0.
    TCounts Lib, Prj;
    if (TqlUnitList* Units = Project().GetUnits()) {
        for (int U = 0; U < Units->GetCount(); ++U) {
            TqlUnit* Unit = Units->GetUnits(U);
            // The side is chosen once per unit, so every addition below goes to the same TCounts.
            TCounts& C = Unit->IsLibraryUnit() ? Lib : Prj;
            ++C.Units;
            C.Routines += Unit->GetRoutines()->GetCount();
            C.Variables += Unit->GetVariables()->GetCount();
            C.Constants += Unit->GetConstants()->GetCount();
            C.Classes += Unit->GetClasses()->GetCount();
            C.Interfaces += Unit->GetInterfaces()->GetCount();
            C.Records += Unit->GetRecords()->GetCount();
            C.Objects += Unit->GetObjects()->GetCount();
            // Each file counts once, in the first unit that counted it.
            const TqlCodeStatistics& S = Unit->GetFirstCountedStatistics();
            C.CodeLines += S.GetCodeLines();
            C.EmptyLines += S.GetEmptyLines();
            C.SlashCommentLines += S.GetSlashCommentLines();
            C.AnsiCommentLines += S.GetAnsiCommentLines();
            C.BorCommentLines += S.GetBorCommentLines();
        }
    }

    IqlReportData& D = *FData;
    // Builds one row whose two cells match the Metric (string) and Value (integer) columns.
    auto Row = [](const char* Metric, int Value) { return std::vector<Variant>{Metric, Value}; };

    D.AddTitleRowIfEnabled(FUnits, "Units");
    // The ...For calls take true for the library row and false for the project row. The TOTAL row
    // uses the plain call, so only the setting gates it.
    D.AddRowIfEnabledFor(FUnits, true, nullptr, nullptr, Row("Library Units", Lib.Units));
    D.AddRowIfEnabledFor(FUnits, false, nullptr, nullptr, Row("Project Units", Prj.Units));
    D.AddRowIfEnabled(FUnits, nullptr, nullptr, Row("TOTAL UNITS", Lib.Units + Prj.Units));
    D.AddEmptyRowIfEnabled(FUnits);

    // Emits the seven line rows for one side, each label prefixed with Side, for example "Project
    // Code Lines". Every row of the block, title and closing empty row included, is gated by the
    // side.
    auto LinesBlock = [&](bool IsLibrary, const TCounts& C, const std::string& Side,
                          const std::string& Total) {
        D.AddTitleRowIfEnabledFor(FSourceLines, IsLibrary, "Lines of Code - " + Side);
        auto Add = [&](const std::string& Metric, int Value) {
            D.AddRowIfEnabledFor(FSourceLines, IsLibrary, nullptr, nullptr,
                                 {Side + " " + Metric, Value});
        };
        Add("Code Lines", C.CodeLines);
        Add("Empty Lines", C.EmptyLines);
        Add("Slash Comment Lines", C.SlashCommentLines);
        Add("Ansi Comment Lines", C.AnsiCommentLines);
        Add("Borland Comment Lines", C.BorCommentLines);
        Add("Total Comment Lines", C.CommentLines());
        D.AddRowIfEnabledFor(FSourceLines, IsLibrary, nullptr, nullptr,
                             Row(Total.c_str(), C.TotalLines()));
        D.AddEmptyRowIfEnabledFor(FSourceLines, IsLibrary);
    };
    // The project block comes before the library block here, while the unit and symbol sections
    // list the library first.
    LinesBlock(false, Prj, "Project", "TOTAL PROJECT LINES");
    LinesBlock(true, Lib, "Library", "TOTAL LIBRARY LINES");

    // These grand totals are rebuilt from both sides, so TOTAL LINES always equals
    // Prj.TotalLines() + Lib.TotalLines().
    const int Code = Prj.CodeLines + Lib.CodeLines;
    const int Comment = Prj.CommentLines() + Lib.CommentLines();
    const int Empty = Prj.EmptyLines + Lib.EmptyLines;
    D.AddTitleRowIfEnabled(FSourceLines, "Lines of Code - Total");
    D.AddRowIfEnabled(FSourceLines, nullptr, nullptr, Row("Code Lines", Code));
    D.AddRowIfEnabled(FSourceLines, nullptr, nullptr, Row("Comment Lines", Comment));
    D.AddRowIfEnabled(FSourceLines, nullptr, nullptr, Row("Empty Lines", Empty));
    D.AddRowIfEnabled(FSourceLines, nullptr, nullptr, Row("TOTAL LINES", Code + Comment + Empty));
    D.AddEmptyRowIfEnabled(FSourceLines);

    // A generic block of a title, the Library row, the Project row and the TOTAL row. Upper is
    // passed in rather than derived from Word.
    auto Section = [&](const Ref<IqlSetting>& Setting, const std::string& Title,
                       const std::string& Word, const std::string& Upper, int LibCount,
                       int PrjCount, bool ClosingEmptyRow) {
        D.AddTitleRowIfEnabled(Setting, Title);
        D.AddRowIfEnabledFor(Setting, true, nullptr, nullptr, {"Library " + Word, LibCount});
        D.AddRowIfEnabledFor(Setting, false, nullptr, nullptr, {"Project " + Word, PrjCount});
        D.AddRowIfEnabled(Setting, nullptr, nullptr, {"TOTAL " + Upper, LibCount + PrjCount});
        if (ClosingEmptyRow)
            D.AddEmptyRowIfEnabled(Setting);
    };
    Section(FRoutines, "Routines", "Routines", "ROUTINES", Lib.Routines, Prj.Routines, true);
    Section(FGlobalVariables, "Variables", "Variables", "VARIABLES", Lib.Variables, Prj.Variables,
            true);
    Section(FGlobalConstants, "Constants", "Constants", "CONSTANTS", Lib.Constants, Prj.Constants,
            true);
    Section(FClasses, "Classes", "Classes", "CLASSES", Lib.Classes, Prj.Classes, true);
    Section(FInterfaces, "Interfaces", "Interfaces", "INTERFACES", Lib.Interfaces, Prj.Interfaces,
            true);
    Section(FRecords, "Records", "Records", "RECORDS", Lib.Records, Prj.Records, true);
    // Objects is the last section, and false here leaves the report without a trailing empty row.
    Section(FLegacyObjects, "Objects", "Objects", "OBJECTS", Lib.Objects, Prj.Objects, false);
}
