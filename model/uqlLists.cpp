/*
 * Keeps the model's object lists and its case-insensitive name index. TqlList holds object
 * pointers in insertion order and, when it owns them, deletes them on Clear, on replacement in
 * SetItem and on destruction. TqlNameHash stores (object, hash, name offset) entries as a
 * hash-sorted prefix followed by an unsorted tail. Lookups binary-search the prefix and scan the
 * tail, which is merged into the prefix once it grows large. TqlHashedObjectList wraps TqlNameHash
 * and range-checks every index before delegating, raising EListError when it fails.
 */
#include "model/uqlClasses.h"

#include "lexer/lxPasLexTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// TqlList
// ---------------------------------------------------------------------------

TqlList::TqlList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}

TqlList::~TqlList()
{
    TqlList::Clear();
}

void TqlList::Clear()
{
    // The items are swapped out before any delete, so the list is already empty while a destroyed
    // object might reach back into it.
    decltype(FItems) Items;
    Items.swap(FItems);
    if (FOwnsObjects)
        for (TqlBase* Item : Items)
            delete Item;
}

std::vector<TqlBase*> TqlList::TakeItems()
{
    std::vector<TqlBase*> Taken(FItems.begin(), FItems.end());
    // Swapping with a fresh vector releases the capacity as well, which clear() would keep.
    decltype(FItems)().swap(FItems);
    return Taken;
}

void TqlList::IndexError(int Index)
{
    throw EListError(Index);
}

void TqlList::SetItem(int Index, TqlBase* Object)
{
    if (Index < 0 || Index >= GetCount())
        IndexError(Index);
    TqlBase*& Slot = FItems[size_t(Index)];
    // Storing the same object again must not free it.
    if (FOwnsObjects && Slot != Object)
        delete Slot;
    Slot = Object;
}

// ---------------------------------------------------------------------------
// TqlHashedObjectList
// ---------------------------------------------------------------------------

// The case-insensitive hash the lexer's word tables use.
uint32_t TqlNameHash::HashOf(std::string_view Name)
{
    return TlxLexHashStrings::HashText(Name);
}

int TqlNameHash::AddObject(const std::string& Name, TqlBase* Object)
{
    // NameStart stays 0 when names are read from the objects.
    TEntry Added{Object, HashOf(Name), 0};
    if (FNameOf) {
        // Mostly handed the object's own name: the same characters, no compare.
        const std::string_view Own = FNameOf(Object);
        // Comparing pointer and size first skips the character compare when Name is the object's
        // own string.
        QL_ASSERT((Own.data() == Name.data() && Own.size() == Name.size()) || Own == Name,
                  "An index of named objects files each under its own name");
    } else {
        if (!FNames)
            FNames = std::make_unique<std::string>();
        // The 4 bytes are the length prefix; NameStart must still fit in 32 bits.
        QL_ASSERT(FNames->size() + Name.size() + 4 <= UINT32_MAX,
                  "A name index holds at most 4 GB of names");
        Added.NameStart = static_cast<uint32_t>(FNames->size());
        const uint32_t Length = static_cast<uint32_t>(Name.size());
        // The length is written as raw native bytes at an arbitrary offset, and NameAt reads it
        // back with memcpy.
        FNames->append(reinterpret_cast<const char*>(&Length), sizeof Length);
        *FNames += Name;
    }
    QL_ASSERT(FEntries.size() < UINT32_MAX, "A name index holds fewer than 2^32 names");
    FEntries.push_back(Added);
    FTailClasses |= ClassBit(Added.Hash);
    const size_t Tail = FEntries.size() - FSortedCount;
    // The tail merges once it exceeds 16 entries and its square exceeds the total. With 1000
    // sorted entries, a tail of 32 gives 1024 ≤ 1032, so there is no merge; a tail of 33 gives
    // 1089 > 1033, so it merges.
    if (Tail * Tail > FEntries.size() && Tail > 16) {
        MergeTail();
        // After the merge the new entry has moved, so its position is found again by hash.
        return PositionOfLast(Added.Hash);
    }
    // Without a merge the new entry sits at the end.
    return Count() - 1;
}

std::vector<int> TqlNameHash::FindAll(const std::string& Name) const
{
    std::vector<int> Result;
    FindAll(Name, Result);
    return Result;
}

void TqlNameHash::FindAll(const std::string& Name, std::vector<int>& Result) const
{
    Result.clear();
    ScanMatches(Name, HashOf(Name), [&Result](size_t I) {
        Result.push_back(static_cast<int>(I));
        // Returning false keeps the scan going, so every match is collected.
        return false;
    });
}

int TqlNameHash::FindFirst(const std::string& Name) const
{
    return FindFirst(Name, HashOf(Name));
}

int TqlNameHash::FindFirst(const std::string& Name, uint32_t Hash) const
{
    int First = -1;
    ScanMatches(Name, Hash, [&First](size_t I) {
        First = static_cast<int>(I);
        // Returning true stops at the first match, which is the lowest position because the scan
        // ascends.
        return true;
    });
    return First;
}

// Calls Found with every position holding Name (whose hash is H), ascending,
// until it answers true: the sorted part's run of equal hashes, then the tail.
template <class F>
void TqlNameHash::ScanMatches(const std::string& Name, uint32_t H, F&& Found) const
{
    const TEntry* Entries = FEntries.data();
    const size_t Count = FEntries.size();
    size_t I = FirstInSorted(H);
    for (; I < FSortedCount && Entries[I].Hash == H; ++I)
        if (lxSameText(NameAt(Entries[I]), Name) && Found(I))
            return;
    // Tail bits are only cleared by a merge or ClearAll, so a set bit can be stale. The only cost
    // of a stale bit is an extra scan.
    if ((FTailClasses & ClassBit(H)) == 0)
        return;
    for (I = FSortedCount; I < Count; ++I)
        if (Entries[I].Hash == H && lxSameText(NameAt(Entries[I]), Name) && Found(I))
            return;
}

std::string_view TqlNameHash::NameAt(const TEntry& Entry) const
{
    if (FNameOf)
        return FNameOf(Entry.Object);
    uint32_t Length;
    const char* Names = FNames->data();
    // memcpy is used because NameStart need not be aligned for a uint32_t.
    std::memcpy(&Length, Names + Entry.NameStart, sizeof Length);
    return std::string_view(Names + Entry.NameStart + sizeof Length, Length);
}

std::string TqlNameHash::GetString(int Index) const
{
    // There is no range check here; TqlHashedObjectList checks before calling.
    return std::string(NameAt(FEntries[size_t(Index)]));
}

void TqlNameHash::SetObject(int Index, TqlBase* Object)
{
    TEntry& Entry = FEntries[size_t(Index)];
    QL_ASSERT(!FNameOf || lxSameText(FNameOf(Object), FNameOf(Entry.Object)),
              "An index of named objects files each under its own name");
    Entry.Object = Object;
}

void TqlNameHash::Trim()
{
    FEntries.shrink_to_fit();
    if (FNames)
        FNames->shrink_to_fit();
}

void TqlNameHash::DeleteAt(int Index)
{
    // The name's characters stay in FNames until the table is cleared.
    FEntries.erase(FEntries.begin() + Index);
    // The entry shifts down with the erase, so a deleted prefix entry shortens the prefix; a tail
    // deletion leaves its class bit set.
    if (size_t(Index) < FSortedCount)
        --FSortedCount;
}

void TqlNameHash::ClearAll()
{
    FEntries.clear();
    FEntries.shrink_to_fit();
    // Dropping the name buffer invalidates every NameStart, so the entries go with it.
    FNames.reset();
    FSortedCount = 0;
    FTailClasses = 0;
}

void TqlNameHash::MergeTail()
{
    const size_t Sorted = FSortedCount;
    const size_t Total = FEntries.size();
    FSortedCount = static_cast<uint32_t>(Total);
    FTailClasses = 0;
    const auto Mid = FEntries.begin() + static_cast<std::ptrdiff_t>(Sorted);
    // Only the tail is sorted; the prefix already is.
    std::stable_sort(Mid, FEntries.end(), [](const TEntry& A, const TEntry& B) { return A.Hash < B.Hash; });
    // No merge is needed when either part is empty or the tail's hashes all start at or above the
    // prefix's last hash.
    if (Sorted == 0 || Sorted == Total || FEntries[Sorted - 1].Hash <= FEntries[Sorted].Hash)
        return;
    // A stable merge from the back: the tail (a small part) is set aside,
    // and for each of its entries the sorted entries of higher hash move up
    // as one block. Of two equal hashes the earlier entry stays first.
    const std::vector<TEntry> Tail(Mid, FEntries.end());
    // The memmove below requires entries that can be copied bytewise.
    static_assert(std::is_trivially_copyable_v<TEntry>);
    TEntry* Entries = FEntries.data();
    size_t From = Sorted;
    size_t To = Total;
    for (size_t Left = Tail.size(); Left > 0; --Left) {
        const TEntry& Moving = Tail[Left - 1];
        // upper_bound leaves prefix entries of an equal hash before the tail entry. Example:
        // prefix [1,3,5] and tail [2,4]. Moving 4 gives Stay 2, so 5 shifts to index 4 and 4 lands
        // at 3. Moving 2 gives Stay 1, so 3 shifts to index 2 and 2 lands at 1, giving
        // [1,2,3,4,5].
        const size_t Stay = static_cast<size_t>(
            std::upper_bound(Entries, Entries + From, Moving.Hash,
                             [](uint32_t Value, const TEntry& E) { return Value < E.Hash; }) -
            Entries);
        To -= From - Stay;
        // The source and destination ranges can overlap, hence memmove.
        std::memmove(Entries + To, Entries + Stay, (From - Stay) * sizeof(TEntry));
        From = Stay;
        Entries[--To] = Moving;
    }
}

// The first position of the sorted prefix whose hash is not below H.
size_t TqlNameHash::FirstInSorted(uint32_t H) const
{
    // Only the sorted prefix is searched; the tail is scanned separately.
    const auto End = FEntries.begin() + static_cast<std::ptrdiff_t>(FSortedCount);
    return static_cast<size_t>(
        std::lower_bound(FEntries.begin(), End, H,
                         [](const TEntry& E, uint32_t Value) { return E.Hash < Value; }) -
        FEntries.begin());
}

// The position of the entry added last, in a table that has just been wholly
// sorted: the merge is stable, so it ends the run of entries of its hash.
int TqlNameHash::PositionOfLast(uint32_t Hash) const
{
    const auto After = std::upper_bound(FEntries.begin(), FEntries.end(), Hash,
                                        [](uint32_t Value, const TEntry& E) { return Value < E.Hash; });
    // The end of the run of Hash, minus one, is the last entry of that hash.
    return static_cast<int>(After - FEntries.begin()) - 1;
}

// A nil NameOf makes the index keep its own copies of the names.
TqlHashedObjectList::TqlHashedObjectList(TqlNameHash::TNameOf NameOf) : FHash(NameOf) {}
TqlHashedObjectList::~TqlHashedObjectList() = default;

int TqlHashedObjectList::Add(const std::string& Name, TqlBase* Object)
{
    return FHash.AddObject(Name, Object);
}

bool TqlHashedObjectList::Find(const std::string& Name, int& Index)
{
    Index = FHash.FindFirst(Name);
    return Index >= 0;
}

bool TqlHashedObjectList::Find(const std::string& Name, uint32_t Hash, int& Index)
{
    Index = FHash.FindFirst(Name, Hash);
    return Index >= 0;
}

std::vector<int> TqlHashedObjectList::FindAll(const std::string& Name)
{
    return FHash.FindAll(Name);
}

void TqlHashedObjectList::FindAll(const std::string& Name, std::vector<int>& Result)
{
    FHash.FindAll(Name, Result);
}

void TqlHashedObjectList::CheckIndex(int Index) const
{
    // Both bounds are checked here, so TqlNameHash can index without checking.
    if (Index < 0 || Index >= FHash.Count())
        throw EListError(Index);
}

TqlBase* TqlHashedObjectList::GetObject(int Index) const
{
    CheckIndex(Index);
    return FHash.GetObject(Index);
}

std::string TqlHashedObjectList::GetString(int Index) const
{
    CheckIndex(Index);
    return FHash.GetString(Index);
}

void TqlHashedObjectList::SetObject(int Index, TqlBase* Object)
{
    CheckIndex(Index);
    FHash.SetObject(Index, Object);
}

void TqlHashedObjectList::Delete(int Index)
{
    CheckIndex(Index);
    FHash.DeleteAt(Index);
}

int TqlHashedObjectList::Count() const { return FHash.Count(); }
void TqlHashedObjectList::Clear() { FHash.ClearAll(); }
// Merging the tail reorders positions, so indexes taken earlier may no longer be valid.
void TqlHashedObjectList::Sort() { FHash.MergeTail(); }
