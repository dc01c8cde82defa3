/*
 * Indexes a tree's source leaves and a unit's recorded uses by one packed column-and-line key, so
 * that each position lookup is a single hash probe instead of a walk. Both indexes use qlPointKey,
 * and a TqlLeafIndex can be limited to the keys from TqlUseIndex::Points so that it keeps only the
 * leaves at recorded uses. Leaves come from a depth-first walk that treats a childless or modified
 * code node as a leaf. Alongside sit small node and name tests, message posting to the global
 * host, and a function-local registry of the plug-in's refactorings that qlFinalizePlugin empties.
 */
#include "Refactorings/Common/uqlPluginSupport.h"

#include "Refactorings/uqlRefactoring.h"
#include "model/uqlMessage.h"

#include <cctype>
#include <vector>

uint64_t qlPointKey(int X, int Y)
{
    // The line goes in the high 32 bits and the column in the low 32, so X=5, Y=3 gives
    // 0x0000000300000005. Casting through uint32_t keeps a negative X from spilling into the line
    // bits.
    return (uint64_t(uint32_t(Y)) << 32) | uint32_t(X);
}

namespace {

// The walk of qlForEachSourceLeaf, with the visitor inlined.
template <typename TVisit>
void ForEachSourceLeaf(TqlNode* Root, TVisit&& Visit)
{
    std::vector<TqlNode*> Stack{Root};
    while (!Stack.empty()) {
        TqlNode* Node = Stack.back();
        Stack.pop_back();
        // Below the root every node is a code node: the module node, the
        // only other kind, is never a child.
        auto* Code = Node == Root ? dynamic_cast<TqlCodeNode*>(Node) : static_cast<TqlCodeNode*>(Node);
        const int Count = Node->Count();
        // A modified node counts as a leaf because its own text stands in for its children. A leaf
        // with empty text or no start position is dropped, and the walk does not descend into it
        // either.
        if (Code && (Count == 0 || Code->Modified())) {
            if (!Code->Code().empty() && Code->GetStartPos() >= 0)
                Visit(Code);
            continue;
        }
        // Children are pushed last first so they pop in text order: for A, B, C, A is visited
        // first.
        for (int I = Count - 1; I >= 0; --I)
            Stack.push_back(Node->GetNode(I));
    }
}

} // namespace

void qlForEachSourceLeaf(TqlNode* Root, const std::function<void(TqlCodeNode*)>& Visit)
{
    ForEachSourceLeaf(Root, Visit);
}

TqlLeafIndex::TqlLeafIndex(TqlModuleNode* Tree, const std::unordered_set<uint64_t>* Wanted)
    : FTree(Tree)
{
    // A null tree leaves the index empty, so every Find answers null.
    if (!Tree)
        return;
    if (!Wanted) {
        ForEachSourceLeaf(Tree, [&](TqlCodeNode* Code) {
            // emplace keeps the first leaf at a key, and the walk runs in text order.
            FLeaves.emplace(qlPointKey(Code->GetPoint().X, Code->GetPoint().Y), Code);
        });
        return;
    }
    // Most leaves lie on lines without a wanted point: a look at the line
    // spares them the hash lookup.
    std::vector<bool> Lines;
    for (uint64_t Key : *Wanted) {
        const uint32_t Line = uint32_t(Key >> 32);
        // Lines are marked only below 1<<24, which bounds the vector. A leaf on an unmarked or
        // out-of-range line (including a negative Y, which becomes a huge uint32_t) skips the
        // bitmap and goes to the hash lookup.
        if (Line < (1u << 24)) {
            if (Line >= Lines.size())
                Lines.resize(Line + 1);
            Lines[Line] = true;
        }
    }
    ForEachSourceLeaf(Tree, [&](TqlCodeNode* Code) {
        const uint32_t Line = uint32_t(Code->GetPoint().Y);
        if (Line < Lines.size() && !Lines[Line])
            return;
        const uint64_t Key = qlPointKey(Code->GetPoint().X, Code->GetPoint().Y);
        if (Wanted->count(Key))
            FLeaves.emplace(Key, Code);
    });
}

TqlCodeNode* TqlLeafIndex::FindUnchanged(int X, int Y) const
{
    auto It = FLeaves.find(qlPointKey(X, Y));
    return It == FLeaves.end() ? nullptr : It->second;
}

TqlCodeNode* TqlLeafIndex::Find(int X, int Y) const
{
    TqlCodeNode* Leaf = FindUnchanged(X, Y);
    // qlIsAttached climbs to the root and searches each parent's children, so this costs more than
    // FindUnchanged.
    return Leaf && qlIsAttached(Leaf, FTree) ? Leaf : nullptr;
}

TqlUseIndex::TqlUseIndex(TqlUnit* Unit)
{
    if (!Unit)
        return;
    TqlList* Uses = Unit->GetUsedByLocations();
    for (int I = 0; I < Uses->GetCount(); ++I) {
        auto* Use = static_cast<TqlUsedByLocation*>(Uses->GetItem(I));
        // Uses in include or form files carry another file index and are left out. For duplicate
        // points the first one recorded stays.
        if (Use->GetFileIndex() == Unit->GetFileIndex())
            FUses.emplace(qlPointKey(Use->GetX(), Use->GetY()), Use);
    }
}

std::unordered_set<uint64_t> TqlUseIndex::Points() const
{
    std::unordered_set<uint64_t> Result;
    Result.reserve(FUses.size());
    for (const auto& Entry : FUses)
        Result.insert(Entry.first);
    return Result;
}

TqlUsedByLocation* TqlUseIndex::Find(int X, int Y) const
{
    auto It = FUses.find(qlPointKey(X, Y));
    return It == FUses.end() ? nullptr : It->second;
}

TqlUsedByLocation* TqlUseIndex::Find(const TqlCodeNode* Node) const
{
    // A node without a start position has no source place to look up.
    if (!Node || Node->GetStartPos() < 0)
        return nullptr;
    return Find(Node->GetPoint().X, Node->GetPoint().Y);
}

bool qlIsAttached(const TqlNode* Node, const TqlNode* Root)
{
    for (const TqlNode* N = Node; N; N = N->Parent()) {
        // A freed node, or one its parent no longer lists, is off the tree. Running out of parents
        // without meeting Root answers false.
        if (N->Freed())
            return false;
        if (N == Root)
            return true;
        if (N->Parent() && N->Parent()->IndexOf(N) < 0)
            return false;
    }
    return false;
}

bool qlIsJunk(const TqlNode* Node)
{
    return dynamic_cast<const TqlJunkNode*>(Node) != nullptr;
}

bool qlIsTrivia(const TqlNode* Node)
{
    return dynamic_cast<const TqlJunkNode*>(Node) || dynamic_cast<const TqlCommentNode*>(Node);
}

bool qlIsToken(const TqlNode* Node, TptTokenKind Kind)
{
    auto* Token = dynamic_cast<const TqlTokenNode*>(Node);
    // ptUnknown matches a token of any kind.
    return Token && (Kind == ptUnknown || Token->TokenKind() == Kind);
}

TqlNode* qlLastLeaf(TqlNode* Node)
{
    // Node must not be null. A modified code node ends the descent, as it does in the leaf walk.
    while (Node->Count() > 0) {
        auto* Code = dynamic_cast<TqlCodeNode*>(Node);
        if (Code && Code->Modified())
            break;
        Node = Node->GetNode(Node->Count() - 1);
    }
    return Node;
}

bool qlHoldsDirective(const TqlNode* Node)
{
    if (dynamic_cast<const TqlDirectiveNode*>(Node))
        return true;
    for (int I = 0; I < Node->Count(); ++I)
        if (qlHoldsDirective(Node->GetNode(I)))
            return true;
    return false;
}

TqlCodeNode* qlFirstUnresolvedName(const TqlUnit* Unit, TqlNode* Root, const TqlUseIndex& Uses,
                                   const std::function<bool(const TqlCodeNode*)>& Skip)
{
    TqlCodeNode* Found = nullptr;
    // With no unresolved names in the unit the tree is not walked at all.
    if (Unit->GetUnresolvedNames().empty())
        return Found;
    qlForEachSourceLeaf(Root, [&](TqlCodeNode* Leaf) {
        // The visitor cannot stop the walk, so once Found is set every later leaf is passed over.
        if (!Found && qlIsToken(Leaf, ptIdentifier) && !(Skip && Skip(Leaf)) && !Uses.Find(Leaf) &&
            Unit->IsUnresolvedName(Leaf->Code()))
            Found = Leaf;
    });
    return Found;
}

bool qlSameName(const std::string& A, const std::string& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(A[I])) !=
            std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

std::string qlFormat(const std::string& Pattern, const std::string& Value)
{
    std::string Result = Pattern;
    // Only the first "%s" is replaced, and Value is inserted literally: qlFormat("Name, %s.",
    // "Foo") gives "Name, Foo.", and a pattern without "%s" comes back unchanged.
    const size_t At = Result.find("%s");
    if (At != std::string::npos)
        Result.replace(At, 2, Value);
    return Result;
}

void qlPostMessage(IqlRefactoring* Refactoring, const std::string& Text, int FileIndex, int X, int Y)
{
    // The refactoring counts the finding even when there is no host to post it to.
    if (auto* Base = dynamic_cast<TqlRefactoring*>(Refactoring))
        Base->FindingPosted();
    if (gqlRefactoringHost)
        gqlRefactoringHost->AddMessage(Ref<IqlRefactoring>(Refactoring),
                                       Ref<IqlMessage>(new TqlMessage(Text, FileIndex, X, Y, false)));
}

TqlMessageSink qlUnitMessageSink(IqlRefactoring* Refactoring, int FileIndex)
{
    // The sink captures the raw refactoring pointer and the file index by value.
    return [Refactoring, FileIndex](const std::string& Text, int X, int Y) {
        qlPostMessage(Refactoring, Text, FileIndex, X, Y);
    };
}

void TqlPluginRegistrations::Register(IqlRefactoring* Refactoring, const std::string& Group)
{
    Ref<IqlRefactoring> Item(Refactoring);
    // The reference is stored before the host call, so an exception from RegisterRefactoring still
    // leaves the item for UnregisterAll. This call requires a host.
    FItems.push_back(Item);
    gqlRefactoringHost->RegisterRefactoring(Item, Group);
}

void TqlPluginRegistrations::UnregisterAll() noexcept
{
    for (const Ref<IqlRefactoring>& Item : FItems)
        try {
            if (gqlRefactoringHost)
                gqlRefactoringHost->UnregisterRefactoring(Item);
        } catch (...) {
        }
    FItems.clear();
}

void qlAddWords(const std::string& Text, std::unordered_set<std::string>& Words)
{
    size_t I = 0;
    while (I < Text.size()) {
        // A word starts with a letter or underscore and runs on through letters, digits and
        // underscores. "a1_b+2c" adds "a1_b" and "c", because the lone "2" is skipped.
        if (std::isalpha(static_cast<unsigned char>(Text[I])) || Text[I] == '_') {
            size_t J = I;
            while (J < Text.size() &&
                   (std::isalnum(static_cast<unsigned char>(Text[J])) || Text[J] == '_'))
                ++J;
            std::string Word = Text.substr(I, J - I);
            for (char& C : Word)
                C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
            Words.insert(std::move(Word));
            I = J;
        } else {
            ++I;
        }
    }
}

IqlRefactoringHost* qlRequireHost()
{
    if (!gqlRefactoringHost)
        throw Exception("No refactoring host.");
    return gqlRefactoringHost.get();
}

TqlPluginRegistrations& qlPluginRegistrations()
{
    // Built on first use; each plug-in module has its own copy.
    static TqlPluginRegistrations Items;
    return Items;
}

void qlFinalizePlugin()
{
    qlPluginRegistrations().UnregisterAll();
}
