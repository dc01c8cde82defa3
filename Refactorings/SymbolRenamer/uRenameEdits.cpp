/*
 * Renames the uses of a symbol, unit by unit, and for a renamed unit also the file name in a "Name
 * in 'path'" entry. SortPlace must be called for each use first: it sorts the places by unit,
 * keeping the order in which units and places first appear and dropping repeats. RenameIn then
 * maps each place of a unit to its name token through one walk of the unit's tree and checks the
 * scopes. Renaming happens only while FOk has stayed true for every unit so far.
 */
#include "Refactorings/SymbolRenamer/uRenameEdits.h"

#include "Refactorings/SymbolRenamer/uRenameSupport.h"
#include "Refactorings/SymbolRenamer/uSymbolRenamer.h"

#include <filesystem>

using namespace SymbolRenamer;

namespace {

const char* const NoSource = "Symbol, %s, has no source to change";

} // namespace

namespace SymbolRenamer {

// The entry of a uses or contains clause; "contains" is a directive word,
// which the tree holds as an identifier.
bool IsClauseEntry(const TqlTokenNode* Token)
{
    const TqlNode* Parent = Token->Parent();
    // Walks back over the earlier siblings without stopping at other tokens, so any uses or
    // contains token earlier under the same parent makes Token an entry.
    for (int I = Token->GetIndex() - 1; Parent && I >= 0; --I) {
        auto* Prior = dynamic_cast<const TqlTokenNode*>(Parent->GetNode(I));
        if (!Prior)
            continue;
        if (Prior->TokenKind() == ptUses || Prior->TokenKind() == ptContains ||
            (Prior->TokenKind() == ptIdentifier && qlSameName(Prior->Code(), "contains")))
            return true;
    }
    return false;
}

// The string literal after "in" that follows Token in its clause: a token of
// its own, or the one token of an expression node.
TqlTokenNode* InPathOf(const TqlTokenNode* Token)
{
    TqlTokenNode* In = Token->GetNextPeerTokenNode(ptUnknown, true);
    if (!In || In->TokenKind() != ptIn)
        return nullptr;
    const TqlNode* Parent = In->Parent();
    // Only the first node after "in" that is not trivia is looked at; anything other than a single
    // string leaf there gives nullptr.
    for (int I = In->GetIndex() + 1; I < Parent->Count(); ++I) {
        TqlNode* Next = Parent->GetNode(I);
        if (qlIsTrivia(Next))
            continue;
        std::vector<TqlCodeNode*> Leaves;
        qlForEachSourceLeaf(Next, [&](TqlCodeNode* Leaf) {
            if (!qlIsTrivia(Leaf))
                Leaves.push_back(Leaf);
        });
        return Leaves.size() == 1 && qlIsToken(Leaves[0], ptStringConst)
                   ? static_cast<TqlTokenNode*>(Leaves[0])
                   : nullptr;
    }
    return nullptr;
}

} // namespace SymbolRenamer

std::string TqlSymbolRename::RenamePath(const std::string& Literal, const std::string& OldName,
                                        const std::string& NewName)
{
    // Example: "'src\Foo.pas'" with Foo to Bar: the slash is at 4, so Start is 5; End stops at the
    // dot at 8; "Foo" matches, giving "'src\Bar.pas'". With no slash, Start skips a leading quote.
    // A stem that is not OldName leaves the literal as it is.
    const size_t Slash = Literal.find_last_of("\\/");
    const size_t Start = Slash == std::string::npos ? (Literal.empty() || Literal[0] != '\'' ? 0 : 1)
                                                    : Slash + 1;
    size_t End = Start;
    while (End < Literal.size() && Literal[End] != '.' && Literal[End] != '\'')
        ++End;
    if (!qlSameName(Literal.substr(Start, End - Start), OldName))
        return Literal;
    return Literal.substr(0, Start) + NewName + Literal.substr(End);
}

bool TqlSymbolRename::SortPlace(int FileIndex, int X, int Y)
{
    TqlSourceFile* File =
        FileIndex >= 0 && FileIndex < gqlProject->GetFileNames()->GetCount()
            ? gqlProject->GetFileNames()->GetItems(FileIndex)
            : nullptr;
    TqlUnit* Unit = File ? File->GetUnitIntf() : nullptr;
    if (!File || !Unit || !File->Exists) {
        Post(qlFormat(NoSource, FOldName), FileIndex, X, Y);
        return false;
    }
    // The place's file holds a unit whose own file index is another one.
    if (Unit->GetFileIndex() != FileIndex) {
        // An include or form file: the rename would not reach it.
        Post(Format2("Symbol, %s, is used in %s, which is not changed", FOldName,
                     File->GetFullFileName()),
             FileIndex, X, Y);
        return false;
    }
    // FPlaces keeps each unit's keys in order of arrival, FUnits the units in order of first use,
    // and FPlaceKeys the same keys as a set to drop repeats.
    auto [It, New] = FPlaces.try_emplace(Unit);
    if (New)
        FUnits.push_back(Unit);
    const uint64_t Key = qlPointKey(X, Y);
    if (FPlaceKeys[Unit].insert(Key).second)
        It->second.push_back(Key);
    return true;
}

// Gives an empty set when Wanted is false or the unit has no places.
const std::unordered_set<uint64_t>& TqlSymbolRename::PlaceKeysOf(TqlUnit* Unit, bool Wanted) const
{
    static const std::unordered_set<uint64_t> None;
    const auto It = Wanted ? FPlaceKeys.find(Unit) : FPlaceKeys.end();
    return It != FPlaceKeys.end() ? It->second : None;
}

bool TqlSymbolRename::RenameIn(TqlUnit* Unit)
{
    auto It = FPlaces.find(Unit);
    // A unit with no places needs no change and counts as mapped.
    if (It == FPlaces.end())
        return true;
    const std::unordered_set<uint64_t>& Wanted = PlaceKeysOf(Unit);
    TqlModuleNode* Tree = FOpen(Unit);
    // RenameIn reads X from the low 32 bits of a key and Y from the high ones, and the message
    // shows them as Y:X.
    auto Report = [&](const std::string& Text, uint64_t Key) {
        Post(Text, Unit->GetFileIndex(), int(Key & 0xffffffffu), int(Key >> 32));
    };
    if (!Tree) {
        for (uint64_t Key : It->second)
            Report(qlFormat(NoSource, FOldName), Key);
        return FOk = false;
    }
    // One walk finds the leaves at all the unit's places.
    const TqlLeafIndex Index(Tree, Wanted);
    std::vector<TqlTokenNode*> Tokens;
    std::unordered_set<TqlTokenNode*> Met;
    bool Mapped = true;
    for (uint64_t Key : It->second) {
        TqlCodeNode* Leaf = Index.FindUnchanged(int(Key & 0xffffffffu), int(Key >> 32));
        auto* Token = dynamic_cast<TqlTokenNode*>(Leaf);
        if (!Token || Token->TokenKind() != ptIdentifier || !qlSameName(Token->Code(), FOldName)) {
            const std::string File = std::filesystem::path(Unit->GetFullFileName()).filename().string();
            Report(Format2("Symbol, %s, has a use with no name token at " +
                               std::to_string(int(Key >> 32)) + ":" + std::to_string(int(Key & 0xffffffffu)) +
                               " of %s",
                           FOldName, File),
                   Key);
            Mapped = false;
        } else if (Met.insert(Token).second) {
            Tokens.push_back(Token);
        }
    }
    // CheckScopes runs only when every place found its name token.
    Mapped = Mapped && CheckScopes(Unit, Tree, Tokens);
    // Once any unit fails, no later unit is renamed, though each call still returns its own unit's
    // result.
    FOk = FOk && Mapped;
    if (FOk)
        for (TqlTokenNode* Token : Tokens)
            Rename(Token);
    return Mapped;
}

void TqlSymbolRename::Rename(TqlTokenNode* Token)
{
    Token->SetCode(FNewName);
    // Only the rename of a unit also changes the path literal of a clause entry.
    if (!dynamic_cast<TqlUnit*>(FSymbol))
        return;
    // A uses or contains entry "Name in 'path'" names the file too.
    if (!IsClauseEntry(Token))
        return;
    if (TqlTokenNode* Path = InPathOf(Token))
        Path->SetCode(RenamePath(Path->Code(), FOldName, FNewName));
}
