// Renames the symbol selected in the explorer at its declaration and at every
// place where the last analysis recorded a use of it; a unit also gets its
// file, its form file and the path of a uses entry renamed.
#pragma once

#include "Refactorings/Common/uqlPluginSupport.h"
#include "Refactorings/SymbolRenamer/uRenameFamily.h"
#include "Refactorings/SymbolRenamer/uRenameSupport.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A finding of a rename: text, file index, column and line.
using TqlLocatedMessageSink =
    std::function<void(const std::string& Text, int FileIndex, int X, int Y)>;
// The tree of a unit's source, opened on first request; nil without source.
using TqlTreeOpener = std::function<TqlModuleNode*(TqlUnit* Unit)>;

// One rename, all or nothing. Prepare checks the new name and the kind of
// symbol, sorts every place into the unit whose source holds it and reads
// the sources as text (every word of the old name must be a place or a
// recorded use or declaration of another symbol), without opening any tree;
// then RenameIn opens the units one at a time, maps each of their places to
// a token that holds the old name and looks the new name up where the old
// one and the new one are used. Tokens change only while every check so far
// has passed: the caller keeps the texts and writes them when all units did.
// Its parts live in units of their own: the family walk (uRenameFamily), the
// checks (uRenameChecks), the form check (uRenameForms) and the edits
// (uRenameEdits), with what they share in uRenameSupport.
class TqlSymbolRename {
public:
    TqlSymbolRename(TqlSymbol* Symbol, std::string NewName, TqlTreeOpener Open,
                    TqlLocatedMessageSink Sink);

    bool Prepare();
    // Maps the places in Unit (one of Units()) in the tree the opener gives
    // and renames them unless a place failed before; false when a place of
    // this unit does not map.
    bool RenameIn(TqlUnit* Unit);
    // Every place of the units renamed so far mapped.
    bool Succeeded() const { return FOk; }
    // The units whose trees the rename changes, the declaring unit first.
    const std::vector<TqlUnit*>& Units() const { return FUnits; }
    TqlUnit* DeclaringUnit() const { return FUnits.empty() ? nullptr : FUnits.front(); }

    // A name that can stand for a symbol: an identifier of at most 255
    // characters that is not a reserved word.
    static bool IsValidName(const std::string& Name);
    // The path of a uses entry with the last component's base name renamed
    // when it is OldName (case ignored); the path otherwise.
    static std::string RenamePath(const std::string& Literal, const std::string& OldName,
                                  const std::string& NewName);

private:
    bool CheckKind();
    // A method is renamed with the methods of its name that override it, it
    // overrides, implement it or it implements, when all lie in sources of
    // the project; a bare inherited must call the same after the rename.
    bool CheckFamily();
    // Check for each method of the family in turn as the renamed symbol
    // (told whether it is the selected one); true for other symbols.
    bool ForEachMember(const std::function<bool(bool Selected)>& Check);
    // Where Routine's body calls its inherited method by a bare inherited.
    bool BareInheritedIn(TqlRoutine* Routine, int& X, int& Y);
    // The family is complete: what asks whether a symbol is renamed, or a
    // container is one of the homes, asks sets made of it now.
    void FamilyComplete();
    // Class maps the interface method Method to a method of its own by a
    // method resolution clause, where the analysis recorded a use of it.
    bool HasResolutionClause(TqlClass* Class, TqlRoutine* Method);
    bool CheckClashes();
    // Every word of the old name in the units the rename touches, their
    // include and form files, and in units the analysis left unfinished, is
    // a planned edit or a recorded declaration or use of another symbol.
    bool CheckWords();
    // An include or form file of the project, read for the units it belongs
    // to or that include it.
    struct TOtherFile {
        int Index;
        int UnitIndex;
        bool Form;
        std::string Base;
        std::string Stem;
    };
    const std::vector<TOtherFile>& OtherFiles();
    bool CheckWordsInFile(TqlUnit* Unit, int FileIndex, bool Changed, const std::string& Text);
    // Unit was not analysed to its end: no word of the old name but a
    // planned edit may lie where the analysis did not read, nor in an
    // include file named there; with Anywhere, no word at all.
    bool CheckUnfinished(TqlUnit* Unit, bool Anywhere);
    // The new name means the same as before wherever the old one or the new
    // one is used without qualification in Unit; without a tree, Unit's
    // source is read as text for the uses of the new name.
    bool CheckScopes(TqlUnit* Unit, TqlModuleNode* Tree, const std::vector<TqlTokenNode*>& Places);
    // The new name Self or Result does not stand at P where the method's
    // object or the function's result is read (Around: the routines whose
    // bodies hold P, in the order of their addresses).
    bool CheckImplicitNames(TqlUnit* Unit, const std::vector<TqlRoutine*>& Around, const TPoint& P);
    // The new name of a unit is not read bare in Unit, which uses it or is
    // it, where it would name the unit.
    bool CheckUnitNameRead(TqlUnit* Unit);
    // The units that use the declaring unit without using the symbol.
    bool CheckHiding();
    // The classes of the homes and those below them, Class among them, in
    // one walk; with the places in it of the classes that declare the new
    // name, and of the classes of each unit.
    const SymbolRenamer::TClassTour& Tour(TqlClass* Class);
    // The units whose uses clauses name Name, in the order of the project;
    // the list is kept, and the caller may drop the units it need not ask.
    std::vector<TqlUnit*>& UsersOf(const std::string& Name);
    // A unit with no place of the rename, whose file is the analysis's,
    // not yet checked for the names that the renamed symbol would hide.
    bool MayHide(TqlUnit* Unit);
    // No form of the project writes the renamed property.
    bool CheckForms();
    bool SortPlace(int FileIndex, int X, int Y);
    // The places (qlPointKey) of Unit; none for a unit without any, or when
    // not Wanted.
    const std::unordered_set<uint64_t>& PlaceKeysOf(TqlUnit* Unit, bool Wanted = true) const;
    // The text of a source, form or include file, read once per rename. A
    // unit's file that no longer holds the text the analysis read is noted
    // in FChanged.
    const std::string& Source(const std::string& FileName);
    // Where the lines of that text start, found once per file.
    const SymbolRenamer::TLineStarts& LineStarts(const std::string& FileName);
    // The offset of column X on line Y of that text; npos past its end.
    size_t Offset(const std::string& FileName, int X, int Y) { return LineStarts(FileName).OffsetOf(X, Y); }
    // The file FileIndex, when it is a unit's, holds what the analysis read.
    bool Unchanged(int FileIndex);
    void Rename(TqlTokenNode* Token);
    // Posts a finding; once a changed file has been read, the one finding
    // is that it changed.
    void Post(const std::string& Text, int FileIndex, int X, int Y);
    // Posts, once, that the file in FChanged changed; answers false.
    bool RefuseChanged();

    TqlSymbol* FSymbol;
    // The symbols whose uses change with it: the symbol, the other methods
    // of its family or the properties it redeclares or that redeclare it,
    // and each function's result named after it.
    std::vector<TqlSymbol*> FFamily;
    bool IsRenamed(const TqlSymbol* S) const { return FRenamed.count(S) > 0; }
    std::unordered_set<const TqlSymbol*> FRenamed;
    // Where the members of the family are declared: file, column, line.
    std::set<std::tuple<int, int, int>> FDeclared;
    // The container whose scope declares the symbol; nil for a unit.
    TqlSymbol* FHome = nullptr;
    // The containers that declare the renamed methods of a family, else
    // the symbol's home.
    std::vector<TqlSymbol*> FHomes;
    std::unordered_set<const TqlSymbol*> FHomeSet;
    std::string FOldName;
    std::string FNewName;
    // The lookup of the new name in classes and their ancestors.
    SymbolRenamer::TMemberLookup FNewNameLookup;
    // The scopes that declare the symbols the checks meet.
    SymbolRenamer::THomeIndex FHomeIndex;
    TqlTreeOpener FOpen;
    TqlLocatedMessageSink FSink;
    // The places (qlPointKey) of each unit, in the order first met.
    std::map<TqlUnit*, std::vector<uint64_t>> FPlaces;
    std::map<TqlUnit*, std::unordered_set<uint64_t>> FPlaceKeys;
    std::vector<TqlUnit*> FUnits;
    // The places (file, column, line) where a heading repeats the name.
    std::set<std::tuple<int, int, int>> FHeadings;
    std::map<std::string, std::string> FSources;
    std::map<std::string, SymbolRenamer::TLineStarts> FLineStarts;
    std::map<std::string, SymbolRenamer::TInheritedCalls> FInheritedCalls;
    // The uses (file, line, column) of interface methods, sorted.
    std::map<TqlRoutine*, std::vector<std::tuple<int, int, int>>> FUsesByPlace;
    // The regular files of a folder, by the folder's name, listed once.
    std::map<std::string, std::vector<std::string>> FFolderFiles;
    TqlSourceFile* FChanged = nullptr;
    bool FChangedPosted = false;
    // The units whose words, and whose uses of the new name, were checked:
    // the methods of a family share them.
    std::unordered_set<TqlUnit*> FWordsChecked;
    std::unordered_set<TqlUnit*> FHidingChecked;
    // What the checks of each member share, found once: the units whose
    // words the first member checked, the other files, the units not
    // analysed to their end, the units that use each name.
    bool FUnitsWordsChecked = false;
    std::unique_ptr<std::vector<TOtherFile>> FOtherFiles;
    std::unique_ptr<std::vector<TqlUnit*>> FUnfinished;
    std::unordered_map<std::string, std::vector<TqlUnit*>> FUsersByName;
    bool FUsersListed = false;
    std::unique_ptr<SymbolRenamer::TClassTour> FTour;
    std::vector<size_t> FNewNameBelow;
    std::map<TqlUnit*, std::vector<size_t>> FClassesOfUnit;
    // The units with classes in the tour that may yet hide a name.
    std::vector<TqlUnit*> FHidingUnits;
    bool FOk = false;
};

#include "Refactorings/uqlRefactoring.h"

class TSymbolRenamer : public TqlRefactoring {
public:
    std::string GetMenuCaption() override { return "Rename..."; }
    std::string GetName() override { return "SymbolRenamer"; }
    bool GetCanExecute() override;
    void Execute() override;

    // Renames Symbol to NewName in every unit concerned and writes them
    // below BaseFolder; nothing is written when any place cannot be renamed,
    // and the files of this run go again when writing fails.
    void RenameRefactor(TqlSymbol* Symbol, const std::string& NewName, const std::string& BaseFolder);

private:
    // Writes Text to the new file To; "Attempt to overwrite file, %s." when
    // it exists.
    static void WriteExclusive(const std::string& To, const std::string& Text);
    // Copies the form file the analysis read for Unit to To, likewise.
    static void CopyForm(TqlUnit* Unit, const std::string& To);
    TqlSymbol* FSymbol = nullptr;
};
