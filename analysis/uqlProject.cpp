/*
 * Builds the model of a Delphi program from its main file and keeps the settings, lists and
 * message list that the analysis fills. Construct makes every owned part; Analyze clears the
 * model, makes the system types, adds the main unit through AddUnit, parses its interface and then
 * parses it fully (or every unit whose interface was read). AddUnit finds a unit's file through
 * the aliases, the source overlay and a search cache of project and library folders, and appends
 * one parser to FParsers per unit appended to FUnits, so a unit's index serves both lists.
 * ParseUnit runs a parser by the unit's state, frees it after the implementation and reads the
 * unit's form files. ClearModel frees the model or hands its units to FreeRetired, which frees
 * them in time slices.
 */
#include "analysis/uqlProject.h"
#include "base/uqlPathUtils.h"

#include "analysis/uqlMessageList.h"
#include "base/qlFileLimits.h"
#include "base/qlObjectPool.h"
#include "reports/uqlReports.h"
#include "settings/uqlCodingConventions.h"
#include "settings/uqlFileSettings.h"
#include "settings/uqlOptions.h"
#include "settings/uqlRegExpr.h"
#include "settings/uqlSettings.h"
#include "settings/uqlStringList.h"
#include "settings/uqlSystemOptions.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Strips every byte up to and including the space (tabs, line ends, other control bytes) from both
// ends; the unsigned cast keeps bytes of 0x80 and above. "  ab\t" gives "ab"; an all-blank string
// gives "".
std::string Trim(const std::string& S)
{
    size_t B = 0, E = S.size();
    while (B < E && static_cast<unsigned char>(S[B]) <= ' ')
        ++B;
    while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ')
        --E;
    return S.substr(B, E - B);
}

// ASCII letters only; every other byte, including those of multibyte characters, is left as it is.
std::string UpperCase(std::string S)
{
    for (char& C : S)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return S;
}

// The process's current folder with a trailing slash, or "/" when it cannot be found.
std::string CurrentFolder()
{
    std::error_code Ec;
    const fs::path P = fs::current_path(Ec);
    return Ec ? std::string("/") : qlWithSlash(P.string());
}

// The first bytes of a regular file, enough for a byte-order mark; "" when
// it cannot be read.
std::string FileHead(const std::string& FileName)
{
    char Head[4];
    // O_NONBLOCK keeps the open from waiting on a FIFO.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return std::string();
    ssize_t N;
    // A read that a signal interrupts before any byte is retried; an error or an empty file then
    // gives "".
    do
        N = ::read(Fd, Head, sizeof Head);
    while (N < 0 && errno == EINTR);
    ::close(Fd);
    return N > 0 ? std::string(Head, static_cast<size_t>(N)) : std::string();
}

} // namespace

namespace {

// A path taken relative to Base (unless absolute), with '\' read as '/',
// "." and ".." folded, without touching the disk.
std::string Expand(const std::string& Base, const std::string& Path)
{
    // Base "/a/b/" and Path "..\c.pas" give "/a/b/../c.pas" and then "/a/c.pas". Only a leading
    // '/' counts as absolute, so a drive letter is taken as relative.
    std::string P = Path;
    std::replace(P.begin(), P.end(), '\\', '/');
    fs::path R = (!P.empty() && P[0] == '/') ? fs::path(P) : fs::path(Base) / P;
    return R.lexically_normal().string();
}

} // namespace

// The executable's folder with a trailing slash, read from the /proc/self/exe link; the current
// folder when that link cannot be read.
std::string qlProgramFolder()
{
    std::error_code Ec;
    const fs::path Exe = fs::read_symlink("/proc/self/exe", Ec);
    if (Ec)
        return CurrentFolder();
    return qlWithSlash(Exe.parent_path().string());
}

std::string qlShippedSystemFolder() { return qlProgramFolder() + "QuilletSystem"; }

// Appends the shipped folder unless the list already has it; a null list is left alone. Entries
// are compared after trimming and after trailing delimiters are dropped, so ".../QuilletSystem/"
// matches; the comparison is exact, with regard to case.
void qlAddShippedSystemFolder(const Ref<IqlStringList>& LibrarySearchPath)
{
    if (!LibrarySearchPath)
        return;
    const std::string Shipped = qlShippedSystemFolder();
    for (const std::string& F : qlListLines(LibrarySearchPath)) {
        std::string Listed = Trim(F);
        // Stops at one character, so an entry of "/" stays "/".
        while (Listed.size() > 1 && qlIsPathDelimiter(Listed.back()))
            Listed.pop_back();
        if (Listed == Shipped)
            return;
    }
    LibrarySearchPath->Add(Shipped);
}

// Settings files are read from the program's folder.
TqlProject::TqlProject() { Construct(qlProgramFolder()); }

TqlProject::TqlProject(const std::string& SettingsFolder) { Construct(qlWithSlash(SettingsFolder)); }

// A trial project: no folder, and nothing is loaded; CreateTrialProject gives it its settings.
TqlProject::TqlProject(TTrial) { Construct(std::string(), false); }

// Every settings file name is Folder plus a fixed name, so an empty Folder leaves the names
// relative to the current folder. Coding conventions and system options are loaded only with
// LoadSettings; project options are loaded by LoadFromFile, not here.
void TqlProject::Construct(const std::string& Folder, bool LoadSettings)
{
    qlCreateGlobalTables();
    FMainUnit = std::make_unique<TqlUnit>(-1, "TqlProject");
    FProjectSettingsFile = Ref<IqlFileSettings>(new TqlFileSettings(Folder + "projectoptions.ini"));
    FUnits = std::make_unique<TqlUnitList>();
    FOptions = Ref<IqlOptions>(new TqlOptions);
    FMessages = Ref<IqlMessageList>(new TqlMessageList);
    FCodingConventions = Ref<IqlCodingConventions>(new TqlCodingConventions(Folder + "codeconventions.ql"));
    if (LoadSettings)
        FCodingConventions->Load();
    FClasses = std::make_unique<TqlOwnedClassList>(nullptr);
    FObjects = std::make_unique<TqlOwnedObjectList>(nullptr);
    FInterfaces = std::make_unique<TqlOwnedInterfaceList>(nullptr);
    FSystemSymbols = std::make_unique<TqlSymbolList>(true);
    FFileNames = std::make_unique<TqlFileNameList>();
    FReports = Ref<IqlReports>(new TqlReports);
    FRegExpr = Ref<IqlRegExpr>(new TqlRegExpr);
    FSystemSettingsFile = Ref<IqlFileSettings>(new TqlFileSettings(Folder + "options.ql"));
    FSystemOptions = Ref<IqlSystemOptions>(new TqlSystemOptions);
    if (LoadSettings)
        FSystemOptions->Load(FSystemSettingsFile);
}

// The settings parts are Ref copies, so the trial and this project hold the same objects and a
// change made through one shows in the other; the model lists are the trial's own.
Ref<IqlProject> TqlProject::CreateTrialProject()
{
    // Made without settings of its own: it takes this project's.
    Ref<TqlProject> Trial(new TqlProject(TTrial{}));
    Trial->FOptions = FOptions;
    Trial->FSystemOptions = FSystemOptions;
    Trial->FCodingConventions = FCodingConventions;
    Trial->FProjectSettingsFile = FProjectSettingsFile;
    Trial->FSystemSettingsFile = FSystemSettingsFile;
    Trial->FRegExpr = FRegExpr;
    // The library folders this project's analysis searched, which a caller
    // may have added to for that analysis only.
    Trial->FIsTrial = true;
    Trial->FAnalysedLibraryPath = FAnalysedLibraryPath;
    return Ref<IqlProject>(Trial.get());
}

TqlProject::~TqlProject()
{
    // Parsers and units refer into the model; the model goes last.
    FParsers.clear();
    FMainUnit->GetUsedUnits()->Clear();
    FUnits.reset();
    FMainUnit.reset();
    // With the latest possible time, FreeRetired never stops early and frees every retired unit.
    FreeRetired(std::chrono::steady_clock::time_point::max());
}

void TqlProject::AddCodeViewer(const Ref<IqlCodeViewer>& Viewer)
{
    // A null viewer or one already listed is not added twice.
    if (Viewer && std::find(FCodeViewers.begin(), FCodeViewers.end(), Viewer) == FCodeViewers.end())
        FCodeViewers.push_back(Viewer);
}

void TqlProject::AddProgressNotifier(const Ref<IqlProgressNotifier>& Notifier)
{
    if (Notifier &&
        std::find(FProgressNotifiers.begin(), FProgressNotifiers.end(), Notifier) ==
            FProgressNotifiers.end())
        FProgressNotifiers.push_back(Notifier);
}

void TqlProject::RemoveCodeViewer(const Ref<IqlCodeViewer>& Viewer)
{
    // Removes every entry equal to Viewer; one not listed leaves the list unchanged.
    FCodeViewers.erase(std::remove(FCodeViewers.begin(), FCodeViewers.end(), Viewer),
                       FCodeViewers.end());
}

void TqlProject::RemoveProgressNotifier(const Ref<IqlProgressNotifier>& Notifier)
{
    FProgressNotifiers.erase(
        std::remove(FProgressNotifiers.begin(), FProgressNotifiers.end(), Notifier),
        FProgressNotifiers.end());
}

// Clear frees the units at once; RetireModel moves them to FRetired so that FreeRetired can free
// them later in slices.
void TqlProject::Clear() { ClearModel(false); }

void TqlProject::RetireModel() { ClearModel(true); }

void TqlProject::ClearModel(bool Retire)
{
    // Parsers, the main unit's entry and the name index point into the
    // units: they go first.
    FParsers.clear();
    FMainUnit->GetUsedUnits()->Clear();
    FNameIndex.Clear();
    if (Retire) {
        // The units need nothing of the rest of the model to be freed.
        const std::vector<TqlBase*> Units = FUnits->TakeItems();
        FRetired.insert(FRetired.end(), Units.begin(), Units.end());
    }
    FUnits->Clear();
    // The chunks of what was freed serve the next model from their start.
    qlPoolTidy();
    FMessages->Clear();
    FReports->ClearAll();
    FClasses->Clear();
    FObjects->Clear();
    FInterfaces->Clear();
    FFileNames->Clear();
    FSystemSymbols->Clear();
    // Emptied here, the system types are made again by CreateSystemTypes at the start of the next
    // Analyze.
    std::fill(std::begin(FSystemTypes), std::end(FSystemTypes), nullptr);
    FSearchCache.Clear();
    FFolderForms.clear();
}

// One unit is deleted before the clock is checked, so each call frees at least one while any
// remain. FRetiredFreed outlasts the call, so a later call resumes where this one stopped. True
// only when all are freed; the list and counter are then reset and the pool tidied, which also
// happens at once when nothing was retired.
bool TqlProject::FreeRetired(std::chrono::steady_clock::time_point Until)
{
    // In the order they were made: the memory is gone through upwards.
    while (FRetiredFreed < FRetired.size()) {
        delete FRetired[FRetiredFreed++];
        if (std::chrono::steady_clock::now() >= Until)
            break;
    }
    if (FRetiredFreed < FRetired.size())
        return false;
    FRetired.clear();
    FRetiredFreed = 0;
    qlPoolTidy();
    return true;
}

// Unlike Clear, also drops the project options.
void TqlProject::New()
{
    Clear();
    FOptions->Clear();
}

Ref<IqlSettings> TqlProject::CreateSettings(const std::string& Name)
{
    return Ref<IqlSettings>(new TqlSettings(Name));
}

TqlSymbol* TqlProject::FindSystemSymbol(const std::string& Name) { return FSystemSymbols->Find(Name); }

TqlType* TqlProject::GetSystemType(TqlTypeKind Kind)
{
    // Nil for a kind past tkTextFile, and for every kind before CreateSystemTypes has run or after
    // a Clear.
    return Kind <= tkTextFile ? FSystemTypes[Kind] : nullptr;
}

// Each definition makes one type, added to the system symbols by its name and stored in
// FSystemTypes by its kind; only the two array entries become TqlArray.
void TqlProject::CreateSystemTypes()
{
    struct TDef {
        const char* Name;
        TqlTypeKind Kind;
        bool IsArray;
    };
    static const TDef Defs[] = {
        {"Boolean", tkBoolean, false},     {"Byte", tkByte, false},
        {"ByteBool", tkBytebool, false},   {"Cardinal", tkCardinal, false},
        {"Char", tkChar, false},           {"DWord", tkDWord, false},
        {"Int64", tkInt64, false},         {"Integer", tkInteger, false},
        {"LongBool", tkLongBool, false},   {"LongInt", tkLongInt, false},
        {"LongWord", tkLongWord, false},   {"PChar", tkPChar, false},
        {"ShortInt", tkShortInt, false},   {"SmallInt", tkSmallInt, false},
        {"WideChar", tkWideChar, false},   {"Word", tkWord, false},
        {"WordBool", tkWordbool, false},   {"Real48", tkReal48, false},
        {"Real", tkReal, false},           {"Single", tkSingle, false},
        {"Double", tkDouble, false},       {"Extended", tkExtended, false},
        {"Currency", tkCurrency, false},   {"Comp", tkComp, false},
        {"String", tkString, false},       {"AnsiString", tkAnsiString, false},
        {"ShortString", tkShortString, false}, {"WideString", tkWideString, false},
        {"OleVariant", tkOleVariant, false}, {"Variant", tkVariant, false},
        {"Array of Const", tkArrayOfConst, true}, {"Array", tkArray, true},
        {"File", tkFile, false},           {"Packed", tkPacked, false},
        {"Record", tkRecord, false},       {"Set", tkSet, false},
        {"Routine", tkRoutine, false},     {"Pointer", tkPointer, false},
        {"Class", tkClass, false},         {"Interface", tkInterface, false},
        {"procedure", tkProcedure, false}, {"function", tkFunction, false},
        {"Text", tkText, false},           {"TextFile", tkTextFile, false}};
    for (const TDef& D : Defs) {
        TqlType* T = D.IsArray ? new TqlArray(D.Name, vkNone, 0, 0, 0)
                               : new TqlType(D.Name, D.Kind, vkNone, 0, 0, 0, false);
        FSystemSymbols->AddSymbol(T);
        FSystemTypes[D.Kind] = T;
    }
}

std::string TqlProject::BaseFolder() const
{
    // FAnalysisFolder is set only while Analyze runs, so at any other time the base is the current
    // folder.
    return FAnalysisFolder.empty() ? CurrentFolder() : FAnalysisFolder;
}

// The quick way reads the unit index stored in the unit's file entry and checks that the unit at
// that index really is this one; otherwise the linear scan. A unit not in the list gives -1.
int TqlProject::IndexOf(const TqlUnit* Unit) const
{
    // Units are appended with their index in the file entry; fall back to
    // a scan for a unit that came another way.
    const int FI = Unit->GetFileIndex();
    if (FI >= 0 && FI < FFileNames->GetCount()) {
        const int UI = FFileNames->GetItems(FI)->GetUnitIndex();
        if (UI >= 0 && UI < FUnits->GetCount() && FUnits->GetUnits(UI) == Unit)
            return UI;
    }
    for (int i = 0; i < FUnits->GetCount(); ++i)
        if (FUnits->GetUnits(i) == Unit)
            return i;
    return -1;
}

TAnalyzeParser* TqlProject::ParserOf(const TqlUnit* Unit) const
{
    const int I = IndexOf(Unit);
    // Nil for a unit not in the list, for a unit whose file was not found, and after its full
    // parse has freed the parser.
    return I >= 0 && size_t(I) < FParsers.size() ? FParsers[size_t(I)].get() : nullptr;
}

void TqlProject::Analyze(bool ParseAll)
{
    std::string File = FOptions->GetFileToAnalyze();
    if (File.empty())
        return;
    // A relative name is taken from the process's current folder, once; from
    // here on everything is relative to the main file's folder.
    File = Expand(CurrentFolder(), File);
    // A name that is no regular file leaves the model as it was: nothing is cleared.
    if (!qlIsRegularFile(File))
        return;
    Clear();
    CreateSystemTypes();
    // A trial keeps the path its creator analysed with, copied in CreateTrialProject.
    if (!FIsTrial)
        FAnalysedLibraryPath = qlListLines(FSystemOptions->GetLibrarySearchPath());
    FAborted = false;
    FFileToAnalyze = File;
    FAnalysisFolder = qlFolderOf(File);
    // Clears FAnalysisFolder when Analyze returns or throws, so BaseFolder goes back to the
    // current folder afterwards.
    struct TRestore {
        std::string& Folder;
        ~TRestore() { Folder.clear(); }
    } Restore{FAnalysisFolder};

    FUsesInfo = GetPreProcessorInfo(File);
    TqlUnit* Unit = AddUnit(qlExtractUnitName(File), File);
    // The main unit's entry is made before the parse and deleted if the parse throws, so nothing
    // leaks and the main unit is registered only once its interface was read.
    auto* Used = new TqlUsedUnit(Unit);
    try {
        ParseInterface(Unit);
    } catch (...) {
        delete Used;
        throw;
    }
    FMainUnit->GetUsedUnits()->AddUsedUnit(Used);
    if (ParseAll) {
        // The count is read again on each pass, so units that the parses add are reached too when
        // their interface has been read by then.
        for (int i = 0; i < FUnits->GetCount(); ++i)
            if (FUnits->GetUnits(i)->ParserState == psrInterfaceParsed)
                FullParse(FUnits->GetUnits(i));
    } else {
        FullParse(Unit);
    }
}

void TqlProject::ParseInterface(TqlUnit* Unit)
{
    // Only a unit not yet begun is parsed; psrInterfaceParsing marks it during the parse, so a
    // nested call for the same unit (a cycle of uses) returns at once.
    if (!Unit || Unit->ParserState != psrNone)
        return;
    Unit->ParserState = psrInterfaceParsing;
    ParseUnit(Unit, false);
    Unit->ParserState = psrInterfaceParsed;
}

void TqlProject::FullParse(TqlUnit* Unit)
{
    if (Unit->ParserState == psrFull)
        return;
    // The state is set before the parse, so a nested FullParse of the same unit returns at once.
    Unit->ParserState = psrFull;
    ParseUnit(Unit, true);
}

void TqlProject::ParseUnit(TqlUnit* Unit, bool WithImplementation)
{
    if (FAborted)
        return;
    // A unit not in the list gives -1 and is skipped with the rest.
    const int Index = IndexOf(Unit);
    // A unit whose file was not found has no parser and is never parsed.
    if (Index < 0 || size_t(Index) >= FParsers.size() || !FParsers[size_t(Index)])
        return;
    const std::string FileName = Unit->GetFullFileName();
    if (FileName.empty())
        return;
    // The interface part runs only when ParseInterface has set this state.
    if (Unit->ParserState == psrInterfaceParsing) {
        NotifyProgress(FileName, psrInterfaceParsing);
        FParsers[size_t(Index)]->ParseInterface(Unit);
        if (TAnalyzeParser* P = FParsers[size_t(Index)].get())
            Unit->AnalysedLines = P->ParsedLines();
        Unit->TrimLists();
    }
    if (WithImplementation) {
        NotifyProgress(FileName, psrFull);
        // The parser may have been freed by a nested parse meanwhile only if
        // the unit list changed under it; look it up afresh.
        if (TAnalyzeParser* P = FParsers[size_t(Index)].get()) {
            P->ParseImplementation();
            Unit->AnalysedLines = P->ParsedLines();
            Unit->AnalysedToEnd = P->ParsedWhole();
            // The parser is freed once the implementation is read; ParseUnit and ParserOf then
            // find nil for this unit.
            FParsers[size_t(Index)].reset();
            Unit->TrimLists();
            Unit->TrimUses();
        }
        Unit->ParserState = psrFull;
        // A form of the unit's name beside it may be streamed at run time
        // (ObjectTextToBinary, ReadComponent) with no {$R} to name it.
        if (const std::string Beside = FormBeside(Unit->GetFullFileName()); !Beside.empty())
            Unit->LoadFormResource(Beside);
        if (!Unit->FormResource.empty())
            ReadForm(Unit, Unit->GetDFMResource(), Unit->FormResource);
        for (const std::string& Further : Unit->FurtherFormResources)
            ReadForm(Unit, Unit->AddFurtherForm(), Further);
    }
}

std::string TqlProject::FormBeside(const std::string& UnitFile)
{
    if (UnitFile.empty())
        return "";
    // The exact name with .dfm comes first; the folder listing is used only when that file does
    // not exist.
    if (const std::string Exact = qlChangeFileExt(UnitFile, ".dfm"); qlIsRegularFile(Exact))
        return Exact;
    const std::string Folder = qlFolderOf(UnitFile);
    // Each folder is listed once per model; FFolderForms is emptied in ClearModel. Its keys ignore
    // case.
    auto [It, New] = FFolderForms.try_emplace(Folder);
    if (New) {
        std::error_code Ec;
        // An error ends the listing quietly; the forms found up to then stay in the cache.
        for (std::filesystem::directory_iterator E(Folder, Ec), End; !Ec && E != End; E.increment(Ec)) {
            const std::string Name = E->path().filename().string();
            if (qlSameText(qlExtractFileExt(Name), ".dfm"))
                // Of several names that differ in case only, the first in
                // sorted order, as a lookup without regard to case finds.
                if (auto [At, Added] = It->second.try_emplace(qlSameTextKey(Name), Name); !Added && Name < At->second)
                    At->second = Name;
        }
    }
    const auto Found = It->second.find(qlSameTextKey(qlExtractUnitName(UnitFile) + ".dfm"));
    if (Found == It->second.end())
        return "";
    const std::string Full = Folder + Found->second;
    // The listing may be older than the disk, so the file is checked again; "" when it is gone.
    return qlIsRegularFile(Full) ? Full : "";
}

void TqlProject::ReadForm(TqlUnit* Unit, TqlDFMResource* R, const std::string& FileName)
{
    if (!R)
        return;
    // Any message added while reading is taken as a finding on this form.
    const int Before = FMessages->GetCount();
    try {
        R->ReadResource(Unit, FileName);
        // A form file that could not be opened gives its own finding.
        if (FMessages->GetCount() != Before)
            Unit->AnalysedToEnd = false;
    } catch (const EParserError& E) {
        // A form that cannot be read costs the uses it names, not the rest
        // of the analysis: the finding goes on the unit's message list.
        std::string Text = E.what();
        int Line = 1;
        const size_t At = Text.rfind(" on line ");
        if (At != std::string::npos) {
            Line = std::max(1, std::atoi(Text.c_str() + At + 9));
            Text.erase(At);
        }
        FMessages->Add("Form file, " + qlExtractFileName(FileName) +
                           ", cannot be read: " + Text,
                       R->GetFileIndex(), 1, Line, false);
        Unit->Warnings.Include(uwImplementation);
        Unit->AnalysedToEnd = false;
    }
}

// A notifier may set FAborted through its reference argument; the loop stops at once, and
// ParseUnit checks the flag before each parse.
void TqlProject::NotifyProgress(const std::string& Name, TParserState Stage)
{
    // A copy: a notifier may register or remove notifiers.
    const std::vector<Ref<IqlProgressNotifier>> List = FProgressNotifiers;
    for (const Ref<IqlProgressNotifier>& N : List) {
        if (FAborted)
            break;
        N->Notify(Name, Stage, FAborted);
    }
}

std::unique_ptr<TAnalyzeParser> TqlProject::CreateParser(const std::string& FileName)
{
    // The defines are read from the options when the parser is made; every parser shares the uses
    // information and the project's name index.
    const TlxAssignAbleHash Defines(FOptions->GetDefines()->GetText());
    auto P = std::make_unique<TAnalyzeParser>(FileName, GlobalDirectiveHash, GlobalKeyHashTable,
                                              &Defines);
    P->SetUsesInfo(FUsesInfo);
    P->SetNameIndex(&FNameIndex);
    return P;
}

// One parser entry is pushed for each unit appended, nil when no file was found, so FParsers and
// FUnits keep the same indices.
TqlUnit* TqlProject::AddUnit(const std::string& UnitName, const std::string& FileName)
{
    std::string Found;
    bool IsLibrary = false;
    // A file name given is looked up in preference to the unit name.
    FindUnitFile(FileName.empty() ? UnitName : FileName, "", Found, IsLibrary);
    // A file too large to be a unit, or in an encoding Delphi 7 does not
    // read, is not read: the unit counts as not found.
    std::string TooLarge;
    std::string Why;
    if (!Found.empty()) {
        const TqlFileProblem Problem = qlCheckLimitedFile(Found, qlMaxSourceFileSize, Why);
        if (Problem == TqlFileProblem::None)
            Why = lxWideTextReason(FileHead(Found));
        // Only a file too large, or one whose head names an encoding that is not read, is skipped
        // with a message; the unit then counts as not found.
        if (Problem == TqlFileProblem::TooLarge || (Problem == TqlFileProblem::None && !Why.empty())) {
            TooLarge = "Unit file, " + Found + ", is skipped: " + Why + ".";
            Found.clear();
        }
    }
    const int UnitIndex = FUnits->GetCount();
    int FileIndex;
    if (!Found.empty()) {
        FParsers.push_back(CreateParser(Found));
        // The file entry records the unit's index, which IndexOf reads first.
        FileIndex = FFileNames->Add(Found, true, UnitIndex);
    } else {
        FParsers.push_back(nullptr);
        FileIndex = FFileNames->Add(UnitName, false, UnitIndex);
    }
    if (!TooLarge.empty())
        FMessages->Add(TooLarge, FileIndex, 1, 1, false);
    auto* Unit = new TqlUnit(FileIndex, UnitName);
    FUnits->AddUnit(Unit);
    Unit->SetNameIndex(&FNameIndex);
    Unit->SetUnitType(IsLibrary ? dtLibrary : dtProject);
    return Unit;
}

// Folders are added in this order: the main file's folder (the base when there is none), the
// project search path, then the library path marked as library. Blank lines are skipped;
// environment prefixes are expanded and relative folders are taken from the base.
void TqlProject::FillSearchCache()
{
    const std::string Base = BaseFolder();
    FSearchCache.AddFolder("", FFileToAnalyze.empty() ? Base : qlFolderOf(FFileToAnalyze), false);
    for (const std::string& F : qlListLines(FOptions->GetProjectSearchPath()))
        if (!Trim(F).empty())
            FSearchCache.AddFolder(Base, ExpandEnvironmentPrefix(F), false);
    const std::vector<std::string> Library =
        FIsTrial ? FAnalysedLibraryPath : qlListLines(FSystemOptions->GetLibrarySearchPath());
    for (const std::string& F : Library)
        if (!Trim(F).empty())
            FSearchCache.AddFolder(Base, ExpandEnvironmentPrefix(F), true);
}

// Aliases are lines "Name=Target". The test on the upper-cased line's start only filters lines
// cheaply; the name before '=' must then match, without regard to case. "WinTypes=Windows" turns
// "WinTypes" into "Windows" and then "Windows.pas".
void TqlProject::FindUnitFile(const std::string& Name, const std::string& Folder,
                              std::string& FileName, bool& IsLibrary)
{
    FileName = Name;
    IsLibrary = false;
    const std::string Upper = UpperCase(FileName);
    for (const std::string& Line : qlListLines(FOptions->GetAliases())) {
        const std::string A = Trim(Line);
        const size_t Eq = A.find('=');
        if (Eq == std::string::npos || UpperCase(A).rfind(Upper, 0) != 0)
            continue;
        if (qlSameText(Trim(A.substr(0, Eq)), FileName)) {
            FileName = Trim(A.substr(Eq + 1));
            break;
        }
    }
    if (qlExtractFileExt(FileName).empty())
        FileName += ".pas";
    // A unit that a refactoring's output gives a new name is read from the
    // file it had, and no longer found by the old one.
    if (std::string Renamed = TlxSourceOverlay::RenamedFile(FileName); !Renamed.empty()) {
        FileName = Renamed;
        return;
    }
    if (TlxSourceOverlay::RenamedAway(FileName)) {
        FileName.clear();
        return;
    }
    // A name with a folder part is resolved against the base, or against Folder taken from it, and
    // never searched for; when no file is found, a name already in the file list is still
    // accepted.
    if (qlHasFolderPart(FileName)) {
        const std::string Base = Folder.empty() ? BaseFolder() : qlWithSlash(Expand(BaseFolder(), Folder));
        std::string Full = qlResolveFile(Base, FileName);
        if (Full.empty()) {
            const std::string Named = Expand(Base, FileName);
            if (FFileNames->Find(Named))
                Full = Named;
        }
        FileName = Full;
        return;
    }
    // The search cache is filled at the first search after a Clear and reused until the next; a
    // name not found leaves FileName empty.
    if (FSearchCache.IsEmpty())
        FillSearchCache();
    TqlFolderIndex::TEntry E;
    if (FSearchCache.Find(FileName, E)) {
        FileName = E.FullFileName;
        IsLibrary = E.IsLibrary;
    } else {
        FileName.clear();
    }
}

bool TqlProject::LoadFromFile(const std::string& FileName)
{
    // When the file cannot be opened nothing is loaded and no unit is added.
    const bool Opened = FProjectSettingsFile->Open(FileName);
    if (Opened) {
        FOptions->Load(FProjectSettingsFile);
        for (int i = 0; i < FReports->GetCount(); ++i)
            if (Ref<IqlSettings> S = FReports->GetItem(i)->GetSettings())
                S->Load(FProjectSettingsFile);
        // The file to analyse becomes a unit here, before any Analyze.
        const std::string File = FOptions->GetFileToAnalyze();
        AddUnit(qlExtractUnitName(File), File);
    }
    return Opened;
}

void TqlProject::SaveToFile(const std::string& FileName)
{
    Ref<IqlStringList> Names(new TqlStringList);
    // Only the names of visible reports are written, into the VisibleReports section.
    for (int i = 0; i < FReports->GetCount(); ++i) {
        Ref<IqlReport> R = FReports->GetItem(i);
        if (R->GetVisible())
            Names->Add(R->GetName());
    }
    FProjectSettingsFile->WriteSection("VisibleReports", Names);
    FOptions->Save(FProjectSettingsFile);
    FProjectSettingsFile->SaveAs(FileName);
    // The system options go to their own file, not to FileName.
    FSystemOptions->Save(FSystemSettingsFile);
}

void TqlProject::ShowCode(TqlCodeLocation* Location)
{
    if (!Location)
        return;
    NotifyCodeViewers(Location->GetFileName(), Location->GetX(), Location->GetY());
}

void TqlProject::NotifyCodeViewers(const std::string& FileName, int X, int Y)
{
    // A copy, as in NotifyProgress, so a viewer may add or remove viewers while the list is gone
    // through.
    const std::vector<Ref<IqlCodeViewer>> List = FCodeViewers;
    for (const Ref<IqlCodeViewer>& V : List)
        V->ShowCode(FileName, X, Y);
}
