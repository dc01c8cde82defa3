#include "base/qlObjectPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define QL_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_POOL_OFF 1
#endif
#endif

#ifndef QL_POOL_OFF

namespace {

constexpr std::size_t Step = 8;
constexpr std::size_t Sizes = qlPoolLargest / Step;
constexpr std::size_t ChunkBytes = 64 * 1024;
// Chunks are mapped this many at a time, at an address that is a multiple
// of ChunkBytes: an object finds its chunk's head from its own address.
constexpr std::size_t RegionChunks = 32;

struct TFree {
    TFree* Next;
};

struct TPool;

// Which list of its pool a chunk is in. A chunk its thread left keeps the
// place it had there, unread until a pool adopts it and settles it anew.
enum class TPlace : std::uint8_t {
    Carved, // the one its size is carved from
    Roomy,  // has room, waits for its size's turn
    Full,
    Empty,  // serves any size
};

// The head of a chunk; its objects follow it.
struct alignas(64) TChunk {
    // The pool whose thread frees into the chunk; nil while it is on the
    // shared list of the chunks that ended threads left.
    std::atomic<TPool*> Owner{nullptr};
    TFree* Free = nullptr;
    // The start of the part never carved yet.
    std::byte* Next = nullptr;
    TChunk* Prev = nullptr;
    TChunk* After = nullptr;
    // Objects handed out and not given back to this chunk.
    std::uint32_t Live = 0;
    std::uint16_t Size = 0;
    TPlace Place = TPlace::Empty;
};
static_assert(sizeof(TChunk) == 64);

std::size_t SizeIndex(std::size_t Size)
{
    return (Size + Step - 1) / Step - 1;
}

std::size_t BytesOf(std::size_t Index)
{
    return (Index + 1) * Step;
}

std::byte* StartOf(TChunk* C)
{
    return reinterpret_cast<std::byte*>(C) + sizeof(TChunk);
}

std::byte* EndOf(TChunk* C)
{
    return reinterpret_cast<std::byte*>(C) + ChunkBytes;
}

TChunk* ChunkOf(void* Object)
{
    return reinterpret_cast<TChunk*>(reinterpret_cast<std::uintptr_t>(Object) & ~(ChunkBytes - 1));
}

void Push(TChunk*& Head, TChunk* C)
{
    C->Prev = nullptr;
    C->After = Head;
    if (Head)
        Head->Prev = C;
    Head = C;
}

void Unlink(TChunk*& Head, TChunk* C)
{
    if (C->Prev)
        C->Prev->After = C->After;
    else
        Head = C->After;
    if (C->After)
        C->After->Prev = C->Prev;
}

void Reset(TChunk* C, std::size_t Index)
{
    C->Free = nullptr;
    C->Next = StartOf(C);
    C->Live = 0;
    C->Size = static_cast<std::uint16_t>(Index);
}

// The objects freed last that a size keeps at hand for its next ones, as
// they are likely still in the cache: at most this many, so that a model
// freed whole leaves its chunks empty.
constexpr std::uint32_t RecentMost = 128;

// What a thread makes and frees objects of one size from. The state of the
// chunk carved from is kept here while it is carved, not in its head, so
// that the common case touches only the thread's own few lines.
struct TCarving {
    // Objects freed last, of any chunk (counted in use by their chunks).
    TFree* Recent = nullptr;
    std::uint32_t RecentCount = 0;
    // The part of the carved chunk never carved yet (both nil while none
    // is), and its freed objects.
    std::byte* Next = nullptr;
    std::byte* Limit = nullptr;
    TFree* Free = nullptr;
    // Objects freed here, beyond the recent ones, whose chunk another pool
    // held: they serve this thread's next objects of the size.
    TFree* Foreign = nullptr;
};

// The chunk carved from (none that exists while none is).
TChunk* CarvedChunk(const TCarving& K)
{
    return reinterpret_cast<TChunk*>((reinterpret_cast<std::uintptr_t>(K.Limit) - 1) & ~(ChunkBytes - 1));
}

struct TPool {
    TCarving Carving[Sizes] = {};
    TChunk* Roomy[Sizes] = {};
    TChunk* Full = nullptr;
    TChunk* Empty = nullptr;
    // The thread hands its chunks on when it ends.
    bool Known = false;
    bool Ended = false;
};

// Trivially destroyed: the hook below hands the chunks on. The library is
// loaded with the program (or by a plug-in once it is), so the pool can sit
// in the static TLS block and is reached without a call.
__attribute__((tls_model("initial-exec"))) thread_local constinit TPool Pool;

// What no thread holds.
struct TShared {
    std::mutex Lock;
    // Chunks of threads that ended, with objects still in use.
    TChunk* Left = nullptr;
    // Empty chunks of no thread, and whether their pages are still there.
    // Room for every chunk made is kept, so that a thread that ends can
    // always hand its empty ones on.
    std::vector<std::pair<TChunk*, bool>> Spare;
    // Objects that a thread which ended had freed, of chunks that other
    // threads hold: each goes home when its thread next takes a chunk.
    TFree* Pending[Sizes] = {};
    std::byte* RegionNext = nullptr;
    std::byte* RegionEnd = nullptr;
    std::size_t Made = 0;
    std::size_t GivenBack = 0;
};

// Never destroyed: a thread may end after the static objects have gone.
TShared& Shared()
{
    static TShared* S = new TShared;
    return *S;
}

// Lists a chunk of P that is in none of P's lists by what it holds.
void Settle(TPool& P, TChunk* C)
{
    if (C->Live == 0) {
        C->Place = TPlace::Empty;
        Push(P.Empty, C);
    } else if (C->Free || static_cast<std::size_t>(EndOf(C) - C->Next) >= BytesOf(C->Size)) {
        C->Place = TPlace::Roomy;
        Push(P.Roomy[C->Size], C);
    } else {
        C->Place = TPlace::Full;
        Push(P.Full, C);
    }
}

// F goes back to C, a chunk of P.
void ReleaseHome(TPool& P, TChunk* C, TFree* F)
{
    if (C->Place == TPlace::Carved) {
        TCarving& K = P.Carving[C->Size];
        F->Next = K.Free;
        K.Free = F;
        return;
    }
    F->Next = C->Free;
    C->Free = F;
    --C->Live;
    if (C->Live == 0 || C->Place == TPlace::Full) {
        Unlink(C->Place == TPlace::Full ? P.Full : P.Roomy[C->Size], C);
        Settle(P, C);
    }
}

// The chunk carved for size Index becomes a chunk like the others; its state
// goes back to its head.
void Park(TPool& P, std::size_t Index)
{
    TCarving& K = P.Carving[Index];
    if (!K.Limit)
        return;
    TChunk* C = CarvedChunk(K);
    std::size_t Freed = 0;
    for (TFree* F = K.Free; F; F = F->Next)
        ++Freed;
    C->Next = K.Next;
    C->Free = K.Free;
    C->Live = static_cast<std::uint32_t>(static_cast<std::size_t>(K.Next - StartOf(C)) / BytesOf(Index) - Freed);
    K.Next = K.Limit = nullptr;
    K.Free = nullptr;
    Settle(P, C);
}

void Carve(TPool& P, std::size_t Index, TChunk* C)
{
    TCarving& K = P.Carving[Index];
    C->Place = TPlace::Carved;
    K.Next = C->Next;
    K.Limit = EndOf(C);
    K.Free = C->Free;
}

// Under the lock: F goes back to C, a Left chunk.
void ReleaseLeft(TShared& S, TChunk* C, TFree* F)
{
    F->Next = C->Free;
    C->Free = F;
    if (--C->Live == 0) {
        Unlink(S.Left, C);
        S.Spare.emplace_back(C, true);
    }
}

// Takes the objects of P's chunks off a list and gives them back there.
void SendHome(TPool& P, TFree*& First)
{
    for (TFree** Link = &First; *Link;) {
        TFree* F = *Link;
        TChunk* C = ChunkOf(F);
        if (C->Owner.load(std::memory_order_relaxed) == &P) {
            *Link = F->Next;
            ReleaseHome(P, C, F);
        } else {
            Link = &F->Next;
        }
    }
}

void SendForeignHome(TPool& P)
{
    for (TCarving& K : P.Carving)
        SendHome(P, K.Foreign);
}

// F, an object of K's size that is not kept among the recent ones, goes
// back to its chunk (another pool's to the foreign ones).
__attribute__((noinline)) void ReleaseOlder(TPool& P, TCarving& K, TFree* F)
{
    TChunk* C = ChunkOf(F);
    if (C == CarvedChunk(K)) {
        F->Next = K.Free;
        K.Free = F;
    } else if (C->Owner.load(std::memory_order_relaxed) == &P) {
        ReleaseHome(P, C, F);
    } else {
        F->Next = K.Foreign;
        K.Foreign = F;
    }
}

// The recent objects go back to their chunks.
void FlushRecent(TPool& P)
{
    for (TCarving& K : P.Carving) {
        while (TFree* F = K.Recent) {
            K.Recent = F->Next;
            ReleaseOlder(P, K, F);
        }
        K.RecentCount = 0;
    }
}

// Under the lock: P takes the chunks that ended threads left, and the
// pending objects of its own chunks. True when it took a chunk.
bool Adopt(TPool& P, TShared& S)
{
    const bool Any = S.Left != nullptr;
    while (TChunk* C = S.Left) {
        Unlink(S.Left, C);
        C->Owner.store(&P, std::memory_order_relaxed);
        Settle(P, C);
    }
    for (TFree*& First : S.Pending)
        SendHome(P, First);
    return Any;
}

// Under the lock: a chunk no thread holds, a spare one first.
TChunk* NewChunk(TShared& S)
{
    if (!S.Spare.empty()) {
        const auto [C, Resident] = S.Spare.back();
        S.Spare.pop_back();
        if (!Resident)
            S.GivenBack -= ChunkBytes;
        return C;
    }
    S.Spare.reserve(S.Made + 1);
    if (S.RegionNext == S.RegionEnd) {
        const std::size_t Bytes = RegionChunks * ChunkBytes;
        void* Raw = mmap(nullptr, Bytes + ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto From = reinterpret_cast<std::uintptr_t>(Raw);
        const std::uintptr_t Aligned = (From + ChunkBytes - 1) & ~(ChunkBytes - 1);
        if (Aligned > From)
            munmap(Raw, Aligned - From);
        if (const std::uintptr_t Tail = From + Bytes + ChunkBytes - (Aligned + Bytes); Tail > 0)
            munmap(reinterpret_cast<void*>(Aligned + Bytes), Tail);
        S.RegionNext = reinterpret_cast<std::byte*>(Aligned);
        S.RegionEnd = S.RegionNext + Bytes;
    }
    auto* C = new (S.RegionNext) TChunk;
    S.RegionNext += ChunkBytes;
    ++S.Made;
    return C;
}

// Under the lock: P carves from no chunk any more, and its empty chunks
// become spare ones.
void ParkAndSpare(TPool& P, TShared& S)
{
    for (std::size_t i = 0; i < Sizes; ++i)
        Park(P, i);
    while (TChunk* C = P.Empty) {
        Unlink(P.Empty, C);
        S.Spare.emplace_back(C, true);
    }
}

// Hands the chunks of the thread that ends on.
void Abandon(TPool& P) noexcept
{
    TShared& S = Shared();
    std::lock_guard<std::mutex> Guard(S.Lock);
    // Settle and ReleaseHome put a chunk with no object in use on Empty, so
    // the chunks of the other lists all have some.
    auto Leave = [&S](TChunk* C) {
        C->Owner.store(nullptr, std::memory_order_relaxed);
        Push(S.Left, C);
    };
    FlushRecent(P);
    ParkAndSpare(P, S);
    for (std::size_t i = 0; i < Sizes; ++i) {
        while (TChunk* C = P.Roomy[i]) {
            Unlink(P.Roomy[i], C);
            Leave(C);
        }
    }
    while (TChunk* C = P.Full) {
        Unlink(P.Full, C);
        Leave(C);
    }
    for (std::size_t i = 0; i < Sizes; ++i)
        while (TFree* F = P.Carving[i].Foreign) {
            P.Carving[i].Foreign = F->Next;
            TChunk* C = ChunkOf(F);
            if (C->Owner.load(std::memory_order_relaxed) == nullptr) {
                ReleaseLeft(S, C, F);
            } else {
                F->Next = S.Pending[i];
                S.Pending[i] = F;
            }
        }
    P.Ended = true;
}

struct TExitHook {
    bool Armed = false;
    ~TExitHook()
    {
        if (Armed)
            Abandon(Pool);
    }
};
thread_local TExitHook ExitHook;

void Know(TPool& P)
{
    if (!P.Known && !P.Ended) {
        P.Known = true;
        ExitHook.Armed = true;
    }
}

// A chunk to carve objects of size Index from, for P, when P has none.
TChunk* Acquire(TPool& P, std::size_t Index)
{
    Know(P);
    TShared& S = Shared();
    std::lock_guard<std::mutex> Guard(S.Lock);
    // The objects freed here while their chunks were left may be home now.
    if (Adopt(P, S))
        SendForeignHome(P);
    TChunk* C = P.Roomy[Index];
    if (C) {
        Unlink(P.Roomy[Index], C);
        return C;
    }
    C = P.Empty;
    if (C) {
        Unlink(P.Empty, C);
    } else {
        C = NewChunk(S);
        C->Owner.store(&P, std::memory_order_relaxed);
    }
    Reset(C, Index);
    return C;
}

__attribute__((noinline)) void* AllocateSlow(TPool& P, std::size_t Index)
{
    TCarving& K = P.Carving[Index];
    if (TFree* F = K.Foreign) {
        K.Foreign = F->Next;
        return F;
    }
    Park(P, Index);
    TChunk* C = P.Roomy[Index];
    if (C) {
        Unlink(P.Roomy[Index], C);
    } else if ((C = P.Empty)) {
        Unlink(P.Empty, C);
        Reset(C, Index);
    } else {
        C = Acquire(P, Index);
    }
    Carve(P, Index, C);
    if (TFree* F = K.Free) {
        K.Free = F->Next;
        return F;
    }
    std::byte* Object = K.Next;
    K.Next += BytesOf(Index);
    return Object;
}

} // namespace

void* qlPoolAllocate(std::size_t Size)
{
    if (Size > qlPoolLargest)
        return ::operator new(Size);
    if (Size == 0)
        Size = 1;
    const std::size_t i = SizeIndex(Size);
    TCarving& K = Pool.Carving[i];
    if (TFree* F = K.Recent) {
        K.Recent = F->Next;
        --K.RecentCount;
        return F;
    }
    if (TFree* F = K.Free) {
        K.Free = F->Next;
        return F;
    }
    if (static_cast<std::size_t>(K.Limit - K.Next) >= BytesOf(i)) {
        std::byte* Object = K.Next;
        K.Next += BytesOf(i);
        return Object;
    }
    return AllocateSlow(Pool, i);
}

void qlPoolRelease(void* Object, std::size_t Size) noexcept
{
    if (!Object)
        return;
    if (Size > qlPoolLargest) {
        ::operator delete(Object);
        return;
    }
    if (Size == 0)
        Size = 1;
    const std::size_t i = SizeIndex(Size);
    TCarving& K = Pool.Carving[i];
    auto* F = static_cast<TFree*>(Object);
    if (K.RecentCount < RecentMost) {
        F->Next = K.Recent;
        K.Recent = F;
        ++K.RecentCount;
        Know(Pool);
        return;
    }
    ReleaseOlder(Pool, K, F);
}

void qlPoolTidy() noexcept
{
    FlushRecent(Pool);
}

void qlPoolGiveBack() noexcept
{
    TPool& P = Pool;
    Know(P);
    TShared& S = Shared();
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        Adopt(P, S);
        FlushRecent(P);
        SendForeignHome(P);
        // A chunk carved from goes back too once it holds nothing.
        ParkAndSpare(P, S);
        // Neighbouring chunks go back in one call.
        std::sort(S.Spare.begin(), S.Spare.end());
        for (std::size_t i = 0; i < S.Spare.size();) {
            if (!S.Spare[i].second) {
                ++i;
                continue;
            }
            std::size_t j = i;
            std::byte* End = reinterpret_cast<std::byte*>(S.Spare[i].first);
            while (j < S.Spare.size() && S.Spare[j].second && reinterpret_cast<std::byte*>(S.Spare[j].first) == End) {
                S.Spare[j].second = false;
                End += ChunkBytes;
                ++j;
            }
            madvise(S.Spare[i].first, static_cast<std::size_t>(End - reinterpret_cast<std::byte*>(S.Spare[i].first)),
                    MADV_DONTNEED);
            S.GivenBack += (j - i) * ChunkBytes;
            i = j;
        }
    }
    malloc_trim(0);
}

TqlPoolFigures qlPoolFigures()
{
    TShared& S = Shared();
    std::lock_guard<std::mutex> Guard(S.Lock);
    TqlPoolFigures Figures;
    Figures.MappedBytes = S.Made * ChunkBytes;
    Figures.GivenBackBytes = S.GivenBack;
    return Figures;
}

#else

void* qlPoolAllocate(std::size_t Size)
{
    return ::operator new(Size);
}

void qlPoolRelease(void* Object, std::size_t) noexcept
{
    ::operator delete(Object);
}

void qlPoolTidy() noexcept {}

void qlPoolGiveBack() noexcept {}

TqlPoolFigures qlPoolFigures()
{
    return {};
}

#endif
