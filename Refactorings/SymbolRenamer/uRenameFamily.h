// The family of a renamed method: the methods of its name that override it,
// that it overrides, that implement it or that it implements. These helpers
// find them in the code model; TqlSymbolRename::CheckFamily walks them.
#pragma once

#include "Refactorings/Common/uqlPluginSupport.h"
#include "Refactorings/SymbolRenamer/uRenameSupport.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace SymbolRenamer {

// The methods named Name that Class declares itself.
std::vector<TqlRoutine*> MethodsNamed(TqlClass* Class, const std::string& Name);
// The parameters of A and B are passed alike and are of the same types.
bool SameParameters(TqlRoutine* A, TqlRoutine* B);

// The methods of one name in the classes of the project, with what is
// asked of them kept: what each method overrides, whether it overrides one
// of several overloads, what each class declares of the name. What a method
// is depends only on the classes above it; those are decided first, from
// the top down, so that no question of one class asks again of every class
// above it (a chain may be tens of thousands of classes deep, and no walk
// up or down it calls itself once per class).
class TOverrides {
public:
    explicit TOverrides(std::string Name)
        : FName(std::move(Name)), FUnknownAncestor([](TqlClass* C) { return C->GetAncestorUnknown(); })
    {
    }

    // The methods of the name that Class declares itself.
    const std::vector<TqlRoutine*>& Named(TqlClass* Class);
    // The method that a method like Like (of the name) overrides, implements
    // or calls by a bare inherited, looked for from class From up its
    // ancestors: at the first class that declares the name, the one with
    // Like's parameters, or the only one when it is not overloaded. Nil
    // when no known class has it; Undecided when several have Like's
    // parameters or only other overloads were met; at a class that declares
    // only overrides of other overloads, even when they do not say
    // overload, the search goes on up.
    TqlRoutine* MethodAbove(TqlClass* From, TqlRoutine* Like, bool& Undecided);
    // MethodAbove for Method from the class above its own.
    TqlRoutine* Overridden(TqlRoutine* Method, bool& Undecided);
    // Method overrides a method of an ancestor: it says override, or, in an
    // old-style object, it is declared virtual again where the ancestors
    // have a virtual method of its name and parameters.
    bool IsOverride(TqlRoutine* Method);
    // A search of MethodAbove that reaches Class ends there, whatever it
    // looks for: Class declares one method of the name, no overload.
    bool Stops(TqlClass* Class);
    // A search for a method like Like that reaches Class ends there.
    bool EndsAt(TqlClass* Class, TqlRoutine* Like);
    // The classes below Class as DescendantsOf gives them, but none below a
    // class where every search from further down ends, and one for a method
    // like Member: no method there overrides Member or implements an
    // interface's method by it.
    std::vector<TqlClass*> Below(TqlClass* Class, TqlRoutine* Member);
    // ImplementedBy(Class), kept.
    const std::vector<TqlInterface*>& Implemented(TqlClass* Class);
    // Class->HasKnownAncestry(), kept.
    bool KnownAncestry(TqlClass* Class);

private:
    // Method overrides one of several overloads of its name: it or a method
    // it overrides is declared overload, or only other overloads lie above.
    bool OverridesOverload(TqlRoutine* Method);
    // Decides OverridesOverload for the methods of the name of Class and of
    // each class above it not yet decided, the topmost first.
    void Decide(TqlClass* Class);
    // What the searches from below Class look for: one method for each
    // parameter list among the methods of the name below it and the
    // methods of the name of the interfaces the classes below it implement.
    const std::vector<TqlRoutine*>& LikesBelow(TqlClass* Class);

    std::string FName;
    std::unordered_map<TqlClass*, std::vector<TqlRoutine*>> FNamed;
    std::unordered_map<TqlRoutine*, std::pair<TqlRoutine*, bool>> FOverridden;
    std::unordered_map<TqlRoutine*, bool> FOverridesOverload;
    std::unordered_set<TqlClass*> FDecided;
    std::unordered_map<TqlClass*, std::vector<TqlInterface*>> FImplemented;
    std::unordered_map<TqlClass*, std::vector<TqlRoutine*>> FLikesBelow;
    // The nearest class up a chain whose heritage names a class the
    // analysis did not find.
    TNearestUp FUnknownAncestor;
};

// The inherited calls of a text: where the first one without a method named
// after it lies in a stretch of the text, found without reading the text up
// to there.
class TInheritedCalls {
public:
    explicit TInheritedCalls(std::string_view Text);
    // The first bare inherited from FromX, FromY to ToX, ToY (both included),
    // in X, Y.
    bool FirstBare(int FromX, int FromY, int ToX, int ToY, int& X, int& Y) const;

private:
    // Each inherited word, and the word after it when one follows it with
    // only blanks between and is no reserved word that ends a statement.
    struct TCall {
        int X, Y;
        bool Named;
        int NextX, NextY;
    };
    std::vector<TCall> FCalls;
};

// The names of the heritage list of the class or object declared at offset
// At of Text ("TFoo = class(TBase, IFoo)", "TBox = object(TShape)"), each
// without the unit before its dot.
std::vector<std::string> HeritageNames(std::string_view Text, size_t At);
// A method by its class's name and its own, "TFoo.Run".
std::string MemberName(TqlRoutine* Routine);
// The interfaces Class lists, each with the interfaces it descends from.
std::vector<TqlInterface*> ImplementedBy(TqlClass* Class);

} // namespace SymbolRenamer
