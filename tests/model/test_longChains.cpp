// Long chains of classes: the default property, the member lookup and the
// descendant test answer as on short ones, on a chain far deeper than a
// small stack would take one call per class, and a loop in a long
// descendant list still ends with one finding.
#include "ModelTestSupport.h"
#include "tests/SmallStack.h"

#include <gtest/gtest.h>

namespace {

// TC0 <- TC1 <- ... <- TC(N-1), each entered as its ancestor's descendant
// the way the class parser does.
std::vector<TqlClass*> Chain(TqlUnit* U, int N)
{
    std::vector<TqlClass*> C;
    for (int i = 0; i < N; ++i) {
        C.push_back(U->GetClasses()->AddClass("TC" + std::to_string(i), vkInterface, 0, 1, i + 1));
        if (i > 0) {
            C[size_t(i)]->SetInheritsFromClass(C[size_t(i) - 1]);
            C[size_t(i) - 1]->GetDescendants()->Add(C[size_t(i)]);
        }
    }
    return C;
}

} // namespace

TEST(LongChains, DefaultPropertyAndDescendantsAlongTheChain)
{
    for (int N : {2, 33, 40, 300}) {
        SCOPED_TRACE(N);
        TProjectScope Project;
        TqlUnit* U = Project->NewUnit("U");
        std::vector<TqlClass*> C = Chain(U, N);
        EXPECT_EQ(C.back()->GetDefaultProperty(), nullptr);
        TqlClass* Mid = C[size_t(N) / 2];
        TqlProperty* Items = Mid->GetProperties()->AddProperty("Items", vkPublic, Mid, 0, 2, 2);
        Mid->SetDefaultProperty(Items);
        EXPECT_EQ(C.back()->GetDefaultProperty(), Items);
        EXPECT_EQ(Mid->GetDefaultProperty(), Items);
        EXPECT_EQ(C.front()->GetDefaultProperty(), nullptr);
        EXPECT_TRUE(C.front()->IsDescendant(C.back()));
        EXPECT_FALSE(C.back()->IsDescendant(C.front()));
        TqlClass* Other = U->GetClasses()->AddClass("TOther", vkInterface, 0, 9, 9);
        EXPECT_FALSE(C.front()->IsDescendant(Other));
        EXPECT_TRUE(Project.Messages().empty());
        // A descendant list that leads back to the chain's start.
        C.back()->GetDescendants()->Add(C.front());
        EXPECT_FALSE(C.front()->IsDescendant(Other));
        EXPECT_FALSE(C.front()->IsDescendant(Other));
        EXPECT_EQ(Project.Messages().size(), 1u) << "one finding per class";
    }
}

// Twenty thousand classes, walked on a 256 KB stack: one call per ancestor
// would take some megabytes.
TEST(LongChains, LookupsAlongAChainDeeperThanTheStack)
{
    RunOnSmallStack(256 << 10, [] {
        constexpr int N = 20000;
        TProjectScope Project;
        TqlUnit* U = Project->NewUnit("U");
        TqlUnit* Other = Project->NewUnit("Other");
        std::vector<TqlClass*> C = Chain(U, N);
        TqlClass* Root = C.front();
        TqlClass* Mid = C[N / 2];
        TqlClass* Leaf = C.back();
        TqlClass* Unrelated = U->GetClasses()->AddClass("TUnrelated", vkInterface, 0, 9, N + 1);
        TqlVariable* Level = Root->GetVariables()->AddVariable("Level", vkPublic, false, 0, 2, 1);
        TqlVariable* Guarded = Root->GetVariables()->AddVariable("FGuarded", vkProtected, false, 0, 3, 1);
        TqlVariable* Hidden = Root->GetVariables()->AddVariable("FHidden", vkPrivate, false, 0, 4, 1);
        // The mid class's private Name hides nothing from another unit: the
        // root's public one is found there.
        TqlVariable* RootName = Root->GetVariables()->AddVariable("Name", vkPublic, false, 0, 5, 1);
        TqlVariable* MidName = Mid->GetVariables()->AddVariable("Name", vkPrivate, false, 0, 5, N / 2 + 1);
        const struct {
            const char* What;
            TqlUnit* From;
            TqlClass* Method; // the class of the method the code is in
            const char* Name;
            TqlSymbol* Found;
        } Cases[] = {
            {"a public field of the root", Other, nullptr, "Level", Level},
            {"a name no class declares", U, nullptr, "Missing", nullptr},
            {"a private field, from its own unit", U, nullptr, "FHidden", Hidden},
            {"a private field, from another unit", Other, nullptr, "FHidden", nullptr},
            {"a protected field, in a method of the leaf", Other, Leaf, "FGuarded", Guarded},
            {"a protected field, in a method of an unrelated class", Other, Unrelated, "FGuarded", nullptr},
            {"a protected field, outside methods", Other, nullptr, "FGuarded", nullptr},
            {"a private field of the name in between, from its own unit", U, nullptr, "Name", MidName},
            {"a private field of the name in between, from another unit", Other, nullptr, "Name", RootName},
        };
        for (const auto& K : Cases) {
            SCOPED_TRACE(K.What);
            EXPECT_EQ(Leaf->FindSymbol(K.From, K.Method, K.Name), K.Found);
        }
        // A use is recorded on the member found, once.
        Leaf->FindSymbol(Other, nullptr, "level", true, UsedByInfo(1, false, 7, 7));
        ASSERT_EQ(Level->GetUsedBy()->GetCount(), 1);
        EXPECT_TRUE(Level->GetUsedBy()->GetLocations(0)->GetIsWrongCase());
        EXPECT_TRUE(Root->IsDescendant(Leaf));
        EXPECT_FALSE(Leaf->IsDescendant(Root));
        EXPECT_TRUE(Leaf->DescendsFrom(Root));
        EXPECT_TRUE(Leaf->HasKnownAncestry());
        EXPECT_TRUE(Project.Messages().empty());
    });
}
