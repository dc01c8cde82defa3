#include "base/qlObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TBlock {
    unsigned char* Memory;
    size_t Size;
    unsigned char Mark;
};

// Every byte still holds the block's mark: no other block took its memory.
bool Intact(const TBlock& B)
{
    for (size_t i = 0; i < B.Size; ++i)
        if (B.Memory[i] != B.Mark)
            return false;
    return true;
}

void Release(const TBlock& B)
{
    qlPoolRelease(B.Memory, B.Size);
}

// Makes and frees blocks of random sizes, within the pool's largest and
// beyond it, checking that each is aligned and that no live block is
// written over. Blocks in Live at the start may be freed too.
void Churn(unsigned Seed, int Rounds, std::vector<TBlock>& Live)
{
    std::mt19937 Random(Seed);
    for (int i = 0; i < Rounds; ++i) {
        if (!Live.empty() && Random() % 3 == 0) {
            const size_t At = Random() % Live.size();
            ASSERT_TRUE(Intact(Live[At])) << "round " << i << ", " << Live[At].Size << " bytes";
            Release(Live[At]);
            Live[At] = Live.back();
            Live.pop_back();
            continue;
        }
        TBlock B{nullptr, size_t(Random() % (qlPoolLargest + 64)) + 1, static_cast<unsigned char>(Random())};
        B.Memory = static_cast<unsigned char*>(qlPoolAllocate(B.Size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(B.Memory) % 8, 0u) << B.Size << " bytes";
        std::memset(B.Memory, B.Mark, B.Size);
        Live.push_back(B);
    }
}

TEST(ObjectPool, BlocksOfEverySizeStayApartWhileOthersComeAndGo)
{
    std::vector<TBlock> Live;
    Churn(1, 200000, Live);
    for (const TBlock& B : Live) {
        ASSERT_TRUE(Intact(B)) << B.Size << " bytes";
        Release(B);
    }
}

TEST(ObjectPool, BlocksMadeOnOneThreadMayBeFreedOnAnother)
{
    // Each thread frees what another made, then goes on making and freeing
    // with that memory among its own.
    const int Threads = 4;
    std::vector<std::vector<TBlock>> Made(Threads);
    for (int t = 0; t < Threads; ++t)
        Churn(100 + unsigned(t), 20000, Made[size_t(t)]);
    std::vector<std::thread> Workers;
    for (int t = 0; t < Threads; ++t)
        Workers.emplace_back([t, &Made] {
            std::vector<TBlock> Live = std::move(Made[size_t((t + 1) % Threads)]);
            Churn(200 + unsigned(t), 50000, Live);
            for (const TBlock& B : Live) {
                EXPECT_TRUE(Intact(B));
                Release(B);
            }
        });
    for (std::thread& W : Workers)
        W.join();
}

TEST(ObjectPool, ContainersGrowAndShrinkThroughThePool)
{
    // Arrays pass through every size the pool serves and beyond, side by
    // side, and keep what they hold through each move.
    std::vector<std::vector<uint64_t, TqlPoolAllocator<uint64_t>>> Arrays(16);
    for (uint64_t Round = 0; Round < 200; ++Round)
        for (size_t a = 0; a < Arrays.size(); ++a)
            Arrays[a].push_back(Round * 100 + a);
    for (size_t a = 0; a < Arrays.size(); a += 2) {
        Arrays[a].resize(10 + a);
        Arrays[a].shrink_to_fit();
    }
    for (size_t a = 0; a < Arrays.size(); ++a) {
        ASSERT_EQ(Arrays[a].size(), a % 2 ? 200u : 10 + a);
        for (size_t i = 0; i < Arrays[a].size(); ++i)
            ASSERT_EQ(Arrays[a][i], i * 100 + a) << a << " " << i;
    }
}

#ifndef QUILLET_ASAN_BUILD

// The anonymous memory the process holds, in kB.
long AnonymousKb()
{
    std::ifstream In("/proc/self/status");
    std::string Line;
    while (std::getline(In, Line))
        if (Line.rfind("RssAnon:", 0) == 0)
            return std::atol(Line.c_str() + 8);
    return -1;
}

// Of the blocks in the order made, the share that lies right after the one
// before.
double SharePlacedOneAfterAnother(const std::vector<unsigned char*>& Made, size_t Size)
{
    size_t Next = 0;
    for (size_t i = 1; i < Made.size(); ++i)
        Next += Made[i] == Made[i - 1] + Size;
    return double(Next) / double(Made.size() - 1);
}

TEST(ObjectPool, WhatFollowsAFreedModelIsCarvedOneAfterAnother)
{
    // A model freed in any order leaves no scattered holes for the next one:
    // its objects are carved one after another, as the first one's were.
    // (Objects freed by the threads of the tests before are used up first.)
    qlPoolGiveBack();
    const size_t Size = 24;
    std::vector<unsigned char*> Made(200000);
    for (unsigned char*& M : Made)
        M = static_cast<unsigned char*>(qlPoolAllocate(Size));
    EXPECT_GT(SharePlacedOneAfterAnother(Made, Size), 0.99);
    std::shuffle(Made.begin(), Made.end(), std::mt19937(7));
    for (unsigned char* M : Made)
        qlPoolRelease(M, Size);
    qlPoolTidy();
    for (unsigned char*& M : Made)
        M = static_cast<unsigned char*>(qlPoolAllocate(Size));
    EXPECT_GT(SharePlacedOneAfterAnother(Made, Size), 0.99);
    for (unsigned char* M : Made)
        qlPoolRelease(M, Size);
}

TEST(ObjectPool, AnEmptiedChunkServesAnySize)
{
    qlPoolGiveBack();
    std::vector<unsigned char*> Small(100000);
    for (unsigned char*& M : Small)
        M = static_cast<unsigned char*>(qlPoolAllocate(8));
    const std::set<unsigned char*> Held(Small.begin(), Small.end());
    for (unsigned char* M : Small)
        qlPoolRelease(M, 8);
    qlPoolTidy();
    // The same bytes serve 500 objects of 500 bytes.
    std::vector<TBlock> Large;
    size_t Reused = 0;
    for (int i = 0; i < 500; ++i) {
        TBlock B{static_cast<unsigned char*>(qlPoolAllocate(500)), 500, static_cast<unsigned char>(i)};
        std::memset(B.Memory, B.Mark, B.Size);
        Reused += Held.count(B.Memory);
        Large.push_back(B);
    }
    EXPECT_EQ(Reused, 500u);
    for (const TBlock& B : Large) {
        EXPECT_TRUE(Intact(B));
        Release(B);
    }
}

// The bytes of the pool's chunks that the process holds.
size_t PoolHeld()
{
    const TqlPoolFigures F = qlPoolFigures();
    return F.MappedBytes - F.GivenBackBytes;
}

TEST(ObjectPool, GivesTheMemoryOfAFreedModelBack)
{
    const long Start = AnonymousKb();
    std::vector<TBlock> Live;
    for (int i = 0; i < 1000000; ++i) {
        TBlock B{static_cast<unsigned char*>(qlPoolAllocate(64 + size_t(i % 8) * 8)), 64 + size_t(i % 8) * 8,
                 static_cast<unsigned char>(i)};
        std::memset(B.Memory, B.Mark, B.Size);
        Live.push_back(B);
    }
    // About 90 MB of objects.
    EXPECT_GT(PoolHeld(), 80u << 20);
    EXPECT_GT(AnonymousKb() - Start, 80000);
    // One survivor keeps its chunk and its bytes.
    const TBlock Kept = Live[Live.size() / 2];
    Live.erase(Live.begin() + long(Live.size() / 2));
    for (const TBlock& B : Live)
        Release(B);
    Live.clear();
    Live.shrink_to_fit();
    qlPoolGiveBack();
    EXPECT_LT(PoolHeld(), 4u << 20);
    EXPECT_LT(AnonymousKb() - Start, 20000);
    EXPECT_TRUE(Intact(Kept));
    // What was given back serves again.
    const size_t GivenBack = qlPoolFigures().GivenBackBytes;
    Churn(3, 100000, Live);
    EXPECT_LT(qlPoolFigures().GivenBackBytes, GivenBack);
    for (const TBlock& B : Live)
        ASSERT_TRUE(Intact(B));
    for (const TBlock& B : Live)
        Release(B);
    Release(Kept);
}

TEST(ObjectPool, TheChunksOfAThreadThatEndedComeBackWhenFreedElsewhere)
{
    // A nested parse on a thread of its own makes objects the caller frees
    // later; objects the caller made may be freed on that thread.
    std::vector<TBlock> Caller;
    for (int i = 0; i < 100000; ++i) {
        TBlock B{static_cast<unsigned char*>(qlPoolAllocate(40)), 40, static_cast<unsigned char>(i)};
        std::memset(B.Memory, B.Mark, B.Size);
        Caller.push_back(B);
    }
    std::vector<TBlock> Nested;
    std::thread([&] {
        for (int i = 0; i < 200000; ++i) {
            TBlock B{static_cast<unsigned char*>(qlPoolAllocate(48)), 48, static_cast<unsigned char>(i)};
            std::memset(B.Memory, B.Mark, B.Size);
            Nested.push_back(B);
        }
        for (size_t i = 0; i < Caller.size(); i += 2)
            Release(Caller[i]);
    }).join();
    for (size_t i = 1; i < Caller.size(); i += 2) {
        ASSERT_TRUE(Intact(Caller[i]));
        Release(Caller[i]);
    }
    for (const TBlock& B : Nested) {
        ASSERT_TRUE(Intact(B));
        Release(B);
    }
    // All of both (about 4 MB and 10 MB) is given back.
    qlPoolGiveBack();
    EXPECT_LT(PoolHeld(), 2u << 20);
}

#endif

} // namespace
