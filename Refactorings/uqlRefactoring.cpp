/*
 * Drives a refactoring run from opening units to showing the result. BeginRefactoring parses an
 * analysed unit into a module tree and refuses a file that changed since the analysis.
 * EndRefactoring writes each tree under "./Generated/<base>/Root/<absolute source path>" and
 * records what it wrote. CheckWrittenOutput then rereads those outputs, asks qlFindUnitFaults for
 * a verdict, takes back the outputs that hold faults and posts a finding for each.
 * qlExecuteRefactoring wraps Execute: it closes open units, and it discards the run's folders
 * after a failure or prunes the empty ones after success. ViewRefactoring starts a folder
 * comparison through replaceable launcher and input seams.
 */
#include "Refactorings/uqlRefactoring.h"

#include "base/qlHash.h"
#include "base/uqlPathUtils.h"
#include "model/uqlMessage.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The current folder as an absolute name, or "." when getcwd fails for any reason other than a
// buffer that is too small.
std::string CurrentFolder()
{
    std::string Buffer(PATH_MAX, '\0');
    // On ERANGE the buffer doubles and getcwd is tried again, so names longer than PATH_MAX are
    // still read.
    while (!::getcwd(Buffer.data(), Buffer.size())) {
        if (errno != ERANGE)
            return ".";
        Buffer.resize(Buffer.size() * 2);
    }
    // Cut at the terminating NUL, because the buffer is larger than the name.
    Buffer.resize(std::char_traits<char>::length(Buffer.c_str()));
    return Buffer;
}

// FileName made absolute against the current folder, with "." and ".." and
// repeated separators taken out, without its leading "/".
std::string NormalisedRest(const std::string& FileName)
{
    // A relative name is joined to the current folder. For example, with current folder "/home/x",
    // "a/../b/./c" becomes "/home/x/a/../b/./c", which keeps the parts home, x, b and c and gives
    // "home/x/b/c".
    const std::string Absolute =
        !FileName.empty() && FileName[0] == '/' ? FileName : CurrentFolder() + "/" + FileName;
    std::vector<std::string> Parts;
    size_t Pos = 0;
    // Uses <= so that the part after the last slash is also taken; when Pos reaches the end, the
    // part is empty and is skipped.
    while (Pos <= Absolute.size()) {
        size_t End = Absolute.find('/', Pos);
        if (End == std::string::npos)
            End = Absolute.size();
        const std::string Part = Absolute.substr(Pos, End - Pos);
        if (Part == "..") {
            // A ".." at the root has nothing to drop and is ignored, so "/.." gives "".
            if (!Parts.empty())
                Parts.pop_back();
        } else if (!Part.empty() && Part != ".") {
            Parts.push_back(Part);
        }
        Pos = End + 1;
    }
    std::string Rest;
    for (const std::string& Part : Parts)
        Rest += (Rest.empty() ? "" : "/") + Part;
    return Rest;
}

// A folder name taken from the current folder ("./Generated/x" gives
// "<current folder>/Generated/x").
std::string AbsoluteFolder(const std::string& Folder)
{
    if (!Folder.empty() && Folder[0] == '/')
        return Folder;
    // Only a leading "./" is stripped; any other relative name, "../x" included, is appended to
    // the current folder as it is.
    return CurrentFolder() + "/" + (Folder.rfind("./", 0) == 0 ? Folder.substr(2) : Folder);
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string ParentFolder(const std::string& Path)
{
    const size_t Slash = Path.find_last_of('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Creates Folder and every missing parent; false when one cannot be made or
// is not a folder.
bool ForceFolders(const std::string& Folder)
{
    if (Folder.empty())
        return false;
    size_t Pos = 0;
    while (true) {
        // The search starts one past Pos, so a leading "/" gives no empty prefix. For "/g/r", "/g"
        // is made first and then "/g/r".
        const size_t Slash = Folder.find('/', Pos + 1);
        const std::string Prefix = Folder.substr(0, Slash);
        // A prefix that already exists passes only when it is a folder; any other mkdir failure,
        // or an existing non-folder, gives false.
        if (!Prefix.empty() && ::mkdir(Prefix.c_str(), 0777) != 0) {
            const int Err = errno;
            struct stat St {};
            if (Err != EEXIST || ::stat(Prefix.c_str(), &St) != 0 || !S_ISDIR(St.st_mode))
                return false;
        }
        if (Slash == std::string::npos)
            return true;
        Pos = Slash;
    }
}

void ForceFoldersOrRaise(const std::string& Folder)
{
    if (!ForceFolders(Folder))
        throw Exception("Could not create directory, " + Folder);
}

// A function-local static, made on first use and shared by the whole process; it holds whatever
// qlSetInputQuery last stored.
TqlInputQueryHandler& InputQueryHandler()
{
    static TqlInputQueryHandler Handler;
    return Handler;
}

TqlProgramLauncher& ProgramLauncher()
{
    static TqlProgramLauncher Launcher;
    return Launcher;
}

TqlWrittenUnitHook& WrittenUnitHook()
{
    static TqlWrittenUnitHook Hook;
    return Hook;
}

// Finds a leaf of type T at Location's point that Accept takes. When the tree's root is a module
// node with a file index, a location in another file gives nullptr at once.
template <class T, class F>
T* FindLeaf(TqlNode* Node, const TqlCodeLocation* Location, F&& Accept)
{
    if (!Node || !Location)
        return nullptr;
    const TqlNode* Root = Node;
    while (Root->Parent())
        Root = Root->Parent();
    if (const auto* Module = dynamic_cast<const TqlModuleNode*>(Root))
        if (Module->FileIndex() >= 0 && Location->GetFileIndex() != Module->FileIndex())
            return nullptr;
    const TPoint Wanted{Location->GetX(), Location->GetY()};
    // Depth-first with an explicit stack. Children are pushed last to first, so the leftmost is
    // popped first and the first matching leaf in tree order is the one returned.
    std::vector<TqlNode*> Stack{Node};
    while (!Stack.empty()) {
        TqlNode* Current = Stack.back();
        Stack.pop_back();
        // Only leaves (nodes with no children) are compared, so an inner node is never returned.
        if (Current->Count() == 0) {
            if (auto* Leaf = dynamic_cast<T*>(Current))
                if (Leaf->GetPoint() == Wanted && Accept(Leaf))
                    return Leaf;
            continue;
        }
        for (int I = Current->Count() - 1; I >= 0; --I)
            Stack.push_back(Current->GetNode(I));
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TqlRefactoringListNode, TqlRefactoringList
// ---------------------------------------------------------------------------

TqlRefactoringListNode::TqlRefactoringListNode(TqlRefactoring* Refactoring, TqlUnit* AUnit)
    : Unit(AUnit), ModuleNode(Refactoring->TryCreateModuleNode(AUnit))
{
}

// FEntries keeps, per unit, the first entry and the number of entries. try_emplace leaves First
// unchanged when the unit is already there, and the index returned is the new entry's, the last
// one.
int TqlRefactoringList::Add(std::unique_ptr<TqlRefactoringListNode> Entry)
{
    TEntries& Entries = FEntries.try_emplace(Entry->Unit, TEntries{Entry.get(), 0}).first->second;
    ++Entries.Count;
    FItems.push_back(std::move(Entry));
    return Count() - 1;
}

TqlRefactoringListNode* TqlRefactoringList::GetNode(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return FItems[static_cast<size_t>(Index)].get();
}

int TqlRefactoringList::IndexOf(const TqlUnit* Unit) const
{
    // A unit that is absent from FEntries skips the linear scan; otherwise the first position
    // holding the unit is returned.
    if (!FEntries.count(Unit))
        return -1;
    for (int I = 0; I < Count(); ++I)
        if (FItems[static_cast<size_t>(I)]->Unit == Unit)
            return I;
    return -1;
}

TqlRefactoringListNode* TqlRefactoringList::Find(const TqlUnit* Unit) const
{
    const auto It = FEntries.find(Unit);
    // Answers the unit's first entry from FEntries without scanning FItems.
    return It == FEntries.end() ? nullptr : It->second.First;
}

void TqlRefactoringList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    const TqlRefactoringListNode* Node = FItems[static_cast<size_t>(Index)].get();
    const TqlUnit* Unit = Node->Unit;
    const auto It = FEntries.find(Unit);
    // Worked out before the erase, because erasing destroys the node that Node points to.
    const bool WasFirst = It->second.First == Node;
    FItems.erase(FItems.begin() + Index);
    // The map entry goes with the unit's last item. Otherwise, if the first item went, First moves
    // to the unit's next remaining item; a count above zero guarantees that IndexOf finds one.
    if (--It->second.Count == 0)
        FEntries.erase(It);
    else if (WasFirst)
        It->second.First = FItems[static_cast<size_t>(IndexOf(Unit))].get();
}

// ---------------------------------------------------------------------------
// TqlRefactoring
// ---------------------------------------------------------------------------

TqlRefactoring::TqlRefactoring() : FRefactoringList(std::make_unique<TqlRefactoringList>(this)) {}

TqlRefactoring::~TqlRefactoring() = default;

// For base "B" and file "/src/u.pas" this gives "<cwd>/Generated/B/Root/src/u.pas", with Folder
// "<cwd>/Generated/B/Root/src".
std::string TqlRefactoring::GetFilenameToGenerate(const std::string& FileName,
                                                  const std::string& BaseFolder, std::string& Folder)
{
    // Must run before the folders are made: RecordRunFolder records the run folder only while it
    // does not exist yet.
    RecordRunFolder(BaseFolder);
    const std::string Result =
        AbsoluteFolder(GetQualifiedBaseFolderName(BaseFolder)) + "/Root/" + NormalisedRest(FileName);
    Folder = ParentFolder(Result);
    ForceFoldersOrRaise(Folder);
    return Result;
}

// Records the run folder once, and only if it is absent now. MadeParent notes whether its parent
// ("Generated") was absent as well, so that the parent can later be removed if it is empty.
void TqlRefactoring::RecordRunFolder(const std::string& BaseFolder)
{
    const std::string Run = AbsoluteFolder(GetQualifiedBaseFolderName(BaseFolder));
    for (const TRunFolder& R : FRunFolders)
        if (R.Folder == Run)
            return;
    // Only a folder that this refactoring makes is its to take back.
    struct stat St {};
    if (::stat(Run.c_str(), &St) == 0)
        return;
    FRunFolders.push_back({Run, ::stat(ParentFolder(Run).c_str(), &St) != 0});
}

// With Everything false, a run folder that holds any regular file is kept. The list is cleared in
// every case, so a second call removes nothing more.
void TqlRefactoring::ReleaseRunFolders(bool Everything) noexcept
{
    for (const TRunFolder& R : FRunFolders) {
        try {
            if (!Everything && HoldsFiles(R.Folder))
                continue;
            std::error_code Ec;
            std::filesystem::remove_all(R.Folder, Ec);
            // Only when empty: other runs may have written there since.
            if (R.MadeParent)
                ::rmdir(ParentFolder(R.Folder).c_str());
        } catch (...) {
            // Clearing up: a folder that cannot go stays.
        }
    }
    FRunFolders.clear();
}

void TqlRefactoring::DiscardRunOutput() noexcept { ReleaseRunFolders(true); }

void TqlRefactoring::PruneRunOutput() noexcept { ReleaseRunFolders(false); }

// Any error, a missing folder included, ends the walk and gives false.
bool TqlRefactoring::HoldsFiles(const std::string& Folder)
{
    std::error_code Ec;
    for (std::filesystem::recursive_directory_iterator It(Folder, Ec), End; !Ec && It != End;
         It.increment(Ec))
        if (It->is_regular_file(Ec))
            return true;
    return false;
}

// A note is a finding in no file: file index -1 at 0, 0.
void TqlRefactoring::PostNote(const std::string& Text) { PostFinding(Text, -1, 0, 0); }

void TqlRefactoring::PostFinding(const std::string& Text, int FileIndex, int X, int Y)
{
    if (gqlRefactoringHost)
        gqlRefactoringHost->AddMessage(Ref<IqlRefactoring>(this),
                                       Ref<IqlMessage>(new TqlMessage(Text, FileIndex, X, Y, false)));
}

// Starts a run: it resets the finding count and the written list, and the text of a new GUID names
// the run's folder.
std::string TqlRefactoring::GetBaseFolderName()
{
    FFindings = 0;
    FWritten.clear();
    return TGUID::Create().ToString();
}

std::string TqlRefactoring::GetQualifiedBaseFolderName(const std::string& BaseFolder)
{
    return "./Generated/" + BaseFolder;
}

std::string TqlRefactoring::GetGroupName() { return std::string(); }

void TqlRefactoring::BeginRefactoring(const std::string& /*BaseFolder*/, TqlUnit* Unit)
{
    // A unit can be open only once, so FRefactoringList never gets a second entry for a unit
    // through this method.
    if (FRefactoringList->Find(Unit))
        throw Exception("Unit is already being refactored.");
    // Its declarations are the library's: an edit there is not one the
    // compiler would ever see, and the units that follow it would no longer
    // match the library they are built with.
    if (qlStandsForRunTimeLibrary(Unit))
        throw EqlRefactoringRefused("Unit, " + Unit->GetName() +
                                        ", stands for the run-time library; no refactoring changes it.",
                                    Unit->GetFileIndex(), Unit->GetX(), Unit->GetY());
    FRefactoringList->Add(std::make_unique<TqlRefactoringListNode>(this, Unit));
}

TqlModuleNode* TqlRefactoring::GetModuleNode(const TqlUnit* Unit) const
{
    const TqlRefactoringListNode* Node = FRefactoringList->Find(Unit);
    return Node ? Node->ModuleNode.get() : nullptr;
}

bool TqlRefactoring::GetLocked(const TqlUnit* Unit) const
{
    return FRefactoringList->Find(Unit) != nullptr;
}

// The unit's index in the list, or an exception when it is not open.
int TqlRefactoring::CheckRefactoringUnit(const TqlUnit* Unit) const
{
    const int Index = FRefactoringList->IndexOf(Unit);
    if (Index < 0)
        throw Exception("Unit, " + (Unit ? Unit->GetName() : std::string()) +
                        ", is not being refactored.");
    return Index;
}

// Writes the unit's tree, if it has one, notifies the host and closes the unit.
void TqlRefactoring::EndRefactoring(const std::string& BaseFolder, TqlUnit* Unit)
{
    const int Index = CheckRefactoringUnit(Unit);
    // A unit without a tree has nothing to write.
    if (TqlModuleNode* Module = FRefactoringList->GetNode(Index)->ModuleNode.get()) {
        std::string Folder;
        const std::string FileName = GetFilenameToGenerate(Unit->GetFullFileName(), BaseFolder, Folder);
        Module->Generate(FileName, true);
        // Each record keeps the source name, the output name, the unit's name, its file index and
        // the run folder; CheckWrittenOutput and TakeBack read them.
        FWritten.push_back({Unit->GetFullFileName(), FileName, Unit->GetName(), Unit->GetFileIndex(),
                            AbsoluteFolder(GetQualifiedBaseFolderName(BaseFolder))});
        if (const TqlWrittenUnitHook& Hook = WrittenUnitHook())
            Hook(Unit->GetFullFileName(), FileName);
    }
    NotifyUnitRefactored(Unit);
    // Looked up again after the host is notified instead of reusing Index, and deleted only if the
    // unit is still in the list.
    const int Still = FRefactoringList->IndexOf(Unit);
    if (Still >= 0)
        FRefactoringList->Delete(Still);
}

// Closes the unit without writing anything.
void TqlRefactoring::CancelRefactoring(TqlUnit* Unit)
{
    FRefactoringList->Delete(CheckRefactoringUnit(Unit));
    NotifyUnitRefactored(Unit);
}

void TqlRefactoring::EndRefactorings(const std::string& BaseFolder)
{
    // Always ends entry 0, which EndRefactoring removes, so the loop moves on. A throw stops the
    // loop and leaves the remaining units open.
    while (FRefactoringList->Count() > 0)
        EndRefactoring(BaseFolder, FRefactoringList->GetNode(0)->Unit);
}

void TqlRefactoring::CancelOpenUnits() noexcept
{
    // Each unit is deleted before the host hears of it, so the list empties even when the
    // notification throws.
    while (FRefactoringList->Count() > 0) {
        TqlUnit* Unit = FRefactoringList->GetNode(0)->Unit;
        FRefactoringList->Delete(0);
        try {
            NotifyUnitRefactored(Unit);
        } catch (...) {
            // Clearing up after a run: what the host says now changes nothing.
        }
    }
}

void TqlRefactoring::NotifyUnitRefactored(TqlUnit* Unit)
{
    if (gqlRefactoringHost)
        gqlRefactoringHost->UnitRefactored(Unit);
}

// The project's entry for the unit's file, or nullptr when there is no project or unit, the index
// is out of range, or the file is marked as not existing.
TqlSourceFile* TqlRefactoring::SourceFileOf(const TqlUnit* Unit)
{
    TqlFileNameList* Files = gqlProject ? gqlProject->GetFileNames() : nullptr;
    if (!Unit || !Files)
        return nullptr;
    const int FileIndex = Unit->GetFileIndex();
    if (FileIndex < 0 || FileIndex >= Files->GetCount())
        return nullptr;
    TqlSourceFile* File = Files->GetItems(FileIndex);
    return File->Exists ? File : nullptr;
}

bool TqlRefactoring::ChangedSinceAnalysis(const TqlSourceFile* File, std::string_view Text)
{
    // A negative recorded Size counts as unchanged. Otherwise the length is compared first, and
    // the 64-bit hash only when the lengths agree.
    return File->Size >= 0 && (static_cast<int64_t>(Text.size()) != File->Size || qlHash64(Text) != File->Hash);
}

// Parses the unit's file, with the project's defines, into a new module tree tagged with the
// unit's file index; nullptr when SourceFileOf finds no file.
std::unique_ptr<TqlModuleNode> TqlRefactoring::TryCreateModuleNode(TqlUnit* Unit)
{
    TqlSourceFile* File = SourceFileOf(Unit);
    if (!File)
        return nullptr;
    const int FileIndex = Unit->GetFileIndex();

    TlxLexStream Source;
    Source.LoadFromFile(File->GetFullFileName());
    // Positions of the model only fit the text that the analysis read.
    if (ChangedSinceAnalysis(File, std::string_view(Source.Memory(), static_cast<size_t>(Source.Size()))))
        throw Exception("Unit, " + Unit->GetName() + ", has changed since the last analysis.");

    std::string Defines;
    if (Ref<IqlOptions> Options = gqlProject->GetOptions())
        if (Ref<IqlStringList> List = Options->GetDefines())
            Defines = List->GetText();
    auto Root = std::make_unique<TqlModuleNode>();
    Root->SetFileIndex(FileIndex);
    TqlNodeBuilder Builder(Root.get(), Defines, GlobalKeyHashTable, GlobalDirectiveHash);
    Builder.Run(File->GetFullFileName(), &Source);
    return Root;
}

TqlCodeNode* TqlRefactoring::FindNodeForLocation(TqlNode* Node, const TqlCodeLocation* Location)
{
    return FindLeaf<TqlCodeNode>(Node, Location, [](const TqlCodeNode*) { return true; });
}

TqlTokenNode* TqlRefactoring::FindTokenNodeForLocation(TqlNode* Node, const TqlCodeLocation* Location)
{
    return FindLeaf<TqlTokenNode>(Node, Location,
                                  [](const TqlTokenNode* Token) { return !Token->Code().empty(); });
}

// The unit's used-by location in the unit's own file whose X and Y equal the node's point, or
// nullptr.
TqlCodeLocation* TqlRefactoring::FindCodeLocationForNode(TqlUnit* Unit, const TqlCodeNode* Node)
{
    if (!Unit || !Node || !Unit->GetUsedByLocations())
        return nullptr;
    TqlList* Uses = Unit->GetUsedByLocations();
    const TPoint Point = Node->GetPoint();
    for (int I = 0; I < Uses->GetCount(); ++I) {
        auto* Location = dynamic_cast<TqlCodeLocation*>(Uses->GetItem(I));
        if (Location && Location->GetFileIndex() == Unit->GetFileIndex() &&
            Location->GetX() == Point.X && Location->GetY() == Point.Y)
            return Location;
    }
    return nullptr;
}

// Turns the first fault that qlFindOutputFault reports into a refusal at the fault's place.
void TqlRefactoring::CheckOutput(const std::vector<TqlOutputText>& Outputs, const std::string& OldName,
                                 const std::string& NewName)
{
    TqlOutputFault Fault;
    if (qlFindOutputFault(Outputs, Fault, OldName, NewName))
        throw EqlRefactoringRefused(Fault.Text, Fault.FileIndex, Fault.X, Fault.Y);
}

namespace {

std::string ReadWhole(const std::string& FileName)
{
    TlxLexStream Text;
    Text.LoadFromFile(FileName);
    return std::string(Text.Memory(), static_cast<size_t>(Text.Size()));
}

} // namespace

void TqlRefactoring::CheckWrittenOutput()
{
    // Moved out and cleared, so that a later call does not check these outputs again.
    const std::vector<TWritten> Written = std::move(FWritten);
    FWritten.clear();
    // Outputs is filled in the order of Written, so Outputs[I] is the text written for Written[I].
    std::vector<TqlOutputText> Outputs;
    for (const TWritten& W : Written)
        Outputs.push_back({W.Source, ReadWhole(W.Output), ""});
    const TqlOutputVerdict Verdict = qlFindUnitFaults(Outputs);
    // A refusal throws before anything is taken back; qlExecuteRefactoring then discards the whole
    // run.
    if (Verdict.Refused)
        throw EqlRefactoringRefused(Verdict.Fault.Text, Verdict.Fault.FileIndex, Verdict.Fault.X,
                                    Verdict.Fault.Y);
    for (const TqlOutputFault& Fault : Verdict.LeftOut)
        for (size_t I = 0; I < Written.size(); ++I) {
            // Each fault names its output's source; the first written entry with that source is
            // taken back.
            if (Written[I].Source != Fault.FileName)
                continue;
            TakeBack(Written[I]);
            // The finding stands where the source holds what the output
            // broke; it says where the output broke.
            bool Same = false;
            // The output line is mapped to its source line. The column is kept only when both
            // lines read the same; otherwise the finding points at column 1.
            const int Line = qlSourceLineOf(ReadWhole(Written[I].Source), Outputs[I].Text, Fault.Y, Same);
            PostFinding("Unit, " + Written[I].UnitName + ", was left as it was: at line " +
                            std::to_string(Fault.Y) + " of its output, " + Fault.Reason,
                        Written[I].FileIndex, Same ? Fault.X : 1, Line);
            FindingPosted();
            break;
        }
}

// Removes one output file, then the folders above it that are now empty.
void TqlRefactoring::TakeBack(const TWritten& Written)
{
    std::error_code Ec;
    std::filesystem::remove(Written.Output, Ec);
    // Up to the run folder, the folders that are empty now go too.
    const std::string& Run = Written.RunFolder;
    // Walks up while strictly inside the run folder and while rmdir succeeds. A folder that is not
    // empty stops the walk, and so does reaching the run folder itself. For "<run>/Root/src/u.pas"
    // it tries "<run>/Root/src", then "<run>/Root".
    for (std::string Folder = ParentFolder(Written.Output);
         Folder.size() > Run.size() && Folder.compare(0, Run.size() + 1, Run + "/") == 0 &&
         ::rmdir(Folder.c_str()) == 0;
         Folder = ParentFolder(Folder)) {
    }
}

void TqlRefactoring::ViewRefactoring(const std::string& BaseFolder)
{
    std::string FileToAnalyze;
    std::string Exe;
    std::string Params;
    if (gqlProject) {
        if (Ref<IqlOptions> Options = gqlProject->GetOptions())
            FileToAnalyze = Options->GetFileToAnalyze();
        if (Ref<IqlSystemOptions> System = gqlProject->GetSystemOptions())
            if (Ref<IqlRefactorOptions> Refactor = System->GetRefactorOptions()) {
                Exe = Refactor->GetFolderComparisonExe();
                Params = Refactor->GetFolderComparisonExeParams();
            }
    }
    // A run that wrote nothing has nothing to show, and no folder is made
    // for it.
    if (!HoldsFiles(AbsoluteFolder(GetQualifiedBaseFolderName(BaseFolder)))) {
        // Findings already say why; without any the user learns that the
        // run is over.
        if (FFindings == 0)
            PostNote("Nothing was changed.");
        return;
    }
    std::string Folder;
    std::string SourceFolder;
    if (FileToAnalyze.empty()) {
        // No file to analyse: the run folder itself.
        Folder = AbsoluteFolder(GetQualifiedBaseFolderName(BaseFolder));
        ForceFoldersOrRaise(Folder);
    } else {
        // Also records the run folder and makes the output folder for the file to analyse.
        GetFilenameToGenerate(FileToAnalyze, BaseFolder, Folder);
        // With the leading "/" restored, SourceFolder is the source's own folder. "/p/main.dpr"
        // gives SourceFolder "/p" and Folder "<run>/Root/p".
        std::string Rooted = NormalisedRest(FileToAnalyze);
        Rooted.insert(Rooted.begin(), '/');
        SourceFolder = ParentFolder(Rooted);
    }
    std::vector<std::string> Argv;
    if (!Exe.empty()) {
        Argv.push_back(Exe);
        for (std::string& Word : qlSplitComparisonParams(Params, SourceFolder, Folder))
            Argv.push_back(std::move(Word));
    } else {
        // Without a comparison program, the output folder is opened with xdg-open.
        Argv = {"xdg-open", Folder};
    }
    // The output is written: a viewer that does not start is no failure of
    // the run.
    if (!qlLaunchProgram(Argv))
        PostNote("Could not start " + Argv[0] + ". The output is in " + Folder + ".");
}

void qlExecuteRefactoring(const Ref<IqlRefactoring>& Refactoring)
{
    if (!Refactoring)
        return;
    // Keep holds a reference to the refactoring while Execute runs.
    const Ref<IqlRefactoring> Keep = Refactoring;
    // Null for refactorings that do not derive from TqlRefactoring; those get only the host
    // message on a refusal.
    auto* Base = dynamic_cast<TqlRefactoring*>(Keep.get());
    try {
        Keep->Execute();
    } catch (const EqlRefactoringRefused& E) {
        if (Base) {
            Base->CancelOpenUnits();
            Base->DiscardRunOutput();
            Base->FindingPosted();
        }
        if (gqlRefactoringHost)
            gqlRefactoringHost->AddMessage(
                Keep, Ref<IqlMessage>(new TqlMessage(E.what(), E.FileIndex, E.X, E.Y, false)));
        return;
    } catch (...) {
        if (Base) {
            Base->CancelOpenUnits();
            // Part of a result is worse than none.
            Base->DiscardRunOutput();
        }
        throw;
    }
    // After success, PruneRunOutput drops only the run folders that hold no regular file.
    if (Base) {
        Base->CancelOpenUnits();
        Base->PruneRunOutput();
    }
}

// Splits Template at spaces and tabs outside double quotes. Quotes toggle quoting and are not
// copied; "" alone gives an empty word. Only the first %1 and the first %2 are replaced, and their
// text is never split. `-a "%1" %2` with "/s" and "/o" gives "-a", "/s", "/o".
std::vector<std::string> qlSplitComparisonParams(const std::string& Template,
                                                 const std::string& SourceFolder,
                                                 const std::string& OutputFolder)
{
    std::vector<std::string> Words;
    std::string Word;
    bool HaveWord = false;
    bool Quoted = false;
    bool Done1 = false;
    bool Done2 = false;
    for (size_t I = 0; I < Template.size(); ++I) {
        const char C = Template[I];
        if (C == '"') {
            Quoted = !Quoted;
            HaveWord = true;
        } else if (!Quoted && (C == ' ' || C == '\t')) {
            if (HaveWord)
                Words.push_back(std::move(Word));
            Word.clear();
            HaveWord = false;
        } else if (C == '%' && I + 1 < Template.size() &&
                   ((Template[I + 1] == '1' && !Done1) || (Template[I + 1] == '2' && !Done2))) {
            if (Template[I + 1] == '1') {
                Word += SourceFolder;
                Done1 = true;
            } else {
                Word += OutputFolder;
                Done2 = true;
            }
            HaveWord = true;
            ++I;
        } else {
            Word += C;
            HaveWord = true;
        }
    }
    if (HaveWord)
        Words.push_back(std::move(Word));
    return Words;
}

// ---------------------------------------------------------------------------
// Seams
// ---------------------------------------------------------------------------

void qlSetInputQuery(TqlInputQueryHandler Handler) { InputQueryHandler() = std::move(Handler); }

bool qlInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value)
{
    const TqlInputQueryHandler& Handler = InputQueryHandler();
    // False when no handler is set, as if the user had cancelled.
    return Handler ? Handler(Caption, Prompt, Value) : false;
}

void qlSetWrittenUnitHook(TqlWrittenUnitHook Hook) { WrittenUnitHook() = std::move(Hook); }

void qlSetProgramLauncher(TqlProgramLauncher Launcher) { ProgramLauncher() = std::move(Launcher); }

bool qlLaunchProgram(const std::vector<std::string>& Argv)
{
    const TqlProgramLauncher& Launcher = ProgramLauncher();
    // A launcher set through qlSetProgramLauncher replaces qlStartDetached.
    return Launcher ? Launcher(Argv) : qlStartDetached(Argv);
}

// Starts Argv without waiting for it. True only when exec succeeded; false for an empty Argv or a
// failed pipe, fork or exec.
bool qlStartDetached(const std::vector<std::string>& Argv)
{
    if (Argv.empty() || Argv[0].empty())
        return false;
    std::vector<char*> Args;
    for (const std::string& A : Argv)
        Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    // The program runs as a grandchild that init adopts; the child that
    // starts it is waited for at once. A pipe closed by exec tells whether
    // the program started.
    int Pipe[2];
    // O_CLOEXEC makes a successful exec close the grandchild's write end.
    if (::pipe2(Pipe, O_CLOEXEC) != 0)
        return false;
    const pid_t Child = ::fork();
    if (Child < 0) {
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        return false;
    }
    // The child starts a new session, forks the grandchild and exits at once, so the parent waits
    // only briefly.
    if (Child == 0) {
        ::close(Pipe[0]);
        ::setsid();
        const pid_t Grandchild = ::fork();
        if (Grandchild == 0) {
            ::execvp(Args[0], Args.data());
            const int Err = errno;
            (void)!::write(Pipe[1], &Err, sizeof Err);
            ::_exit(127);
        }
        if (Grandchild < 0) {
            const int Err = errno;
            (void)!::write(Pipe[1], &Err, sizeof Err);
        }
        ::_exit(0);
    }
    ::close(Pipe[1]);
    int Status = 0;
    // Reaps the child, retrying when a signal interrupts the wait.
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    int Err = 0;
    ssize_t N;
    // read gives 0 (end of file) only once every write end is closed: the child's at its exit and
    // the grandchild's at a successful exec. Bytes read mean an errno was sent, and a read error
    // also counts as failure.
    while ((N = ::read(Pipe[0], &Err, sizeof Err)) < 0 && errno == EINTR) {
    }
    ::close(Pipe[0]);
    return N == 0;
}
