// Memory for the many small objects of the code model.
//
// An object of up to qlPoolLargest bytes is carved, with no header of its
// own, from a chunk that serves objects of its size step (eight bytes) only.
// Each thread has its own chunks: the chunk being carved for each size, the
// chunks with room, the full ones and the empty ones. A freed object serves
// the next object of its size while it is among the last few freed, and
// goes back to its chunk otherwise; a chunk whose objects have all gone is
// empty and serves any size again, from its start. So an analysis that
// follows the freeing of a model carves its objects one after another, as
// the first one did, instead of picking them from wherever the old model
// left a hole.
//
// An object freed on another thread than the one whose chunk it lies in
// serves that thread's next objects of its size. A thread that ends leaves
// its chunks to the next thread that needs one.
//
// Larger objects come from the global heap. Built with the address
// sanitizer, every object does, so that a use after free or a double free is
// still caught.
#pragma once

#include <cstddef>
#include <new>

inline constexpr std::size_t qlPoolLargest = 512;

// Memory for an object of Size bytes, aligned for any object of that size
// whose alignment is at most eight bytes.
void* qlPoolAllocate(std::size_t Size);
// Gives back what qlPoolAllocate(Size) gave, with the same Size.
void qlPoolRelease(void* Object, std::size_t Size) noexcept;

// A thread keeps the objects it freed last at hand for its next ones, and
// they keep their chunks in use: this sends them back, so that the chunks of
// a model freed whole are empty and serve from their start again. For the
// moment a large model has gone.
void qlPoolTidy() noexcept;

// Gives the pages of the calling thread's empty chunks (and of the chunks
// no thread holds) back to the system, and the free pages of the global
// heap too. The chunks stay mapped and serve again, as fresh pages, when
// they are needed. For the moment a large model has gone (a new document).
void qlPoolGiveBack() noexcept;

struct TqlPoolFigures {
    // The chunks mapped for the pool, and of them the ones whose pages were
    // given back and not needed since.
    std::size_t MappedBytes = 0;
    std::size_t GivenBackBytes = 0;
};
TqlPoolFigures qlPoolFigures();

// A base for the classes whose objects come from the pool (a class derived
// from one with a virtual destructor still hands its own size back).
struct TqlPoolObject {
    static void* operator new(std::size_t Size) { return qlPoolAllocate(Size); }
    static void operator delete(void* Object, std::size_t Size) noexcept { qlPoolRelease(Object, Size); }
};

// An allocator for the containers of model objects (the pointer arrays of
// lists, the entries of name indexes): small arrays come from the pool.
template <class T>
struct TqlPoolAllocator {
    using value_type = T;
    static_assert(alignof(T) <= 8);

    TqlPoolAllocator() = default;
    template <class U>
    TqlPoolAllocator(const TqlPoolAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t N)
    {
        if (N > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(qlPoolAllocate(N * sizeof(T)));
    }
    void deallocate(T* P, std::size_t N) noexcept { qlPoolRelease(P, N * sizeof(T)); }
    template <class U>
    bool operator==(const TqlPoolAllocator<U>&) const noexcept
    {
        return true;
    }
};
