// What the parts of the renamer share: message texts filled in, the words
// of Pascal source read as text, and walks of the code model (what a unit
// declares, the scope that declares a symbol, a class's descendants, where
// a routine's body lies).
#pragma once

#include "Refactorings/Common/uqlPluginSupport.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace SymbolRenamer {

std::string Format2(const std::string& Pattern, const std::string& A, const std::string& B);
std::string Format3(const std::string& Pattern, const std::string& A, const std::string& B, const std::string& C);

TqlClass* AsClass(TqlSymbol* Symbol);

// One word of Pascal source: its text, 1-based column and line, its offset
// and whether a "." (not "..") precedes it.
struct TWord {
    std::string_view Text;
    int X;
    int Y;
    size_t Offset;
    bool Qualified;
};

// The identifiers of Pascal source Text outside comments, strings and
// directives, in order; Directive gets the text of each compiler directive.
void ScanWords(std::string_view Text, const std::function<void(const TWord&)>& Visit,
               const std::function<void(std::string_view)>& Directive = {});
// Text holds the word Name, case ignored, outside comments and strings.
bool HoldsWord(const std::string& Text, const std::string& Name);

// Visits every symbol that Unit and the containers inside it declare, with
// the container that declares it; with Labels, also the labels and each
// routine's exception handler variables.
void ForEachDeclared(TqlUnit* Unit, const std::function<void(TqlSymbolContainer*, TqlSymbol*)>& Visit,
                     bool Labels = false);
// The places (qlPointKey) in the file FileIndex where Unit, or a container
// inside it, declares something named Name, a label or a handler variable
// among them.
std::unordered_set<uint64_t> DeclaredPlaces(TqlUnit* Unit, int FileIndex, const std::string& Name);

// The scopes that declare symbols: each unit is walked once for all of its
// own.
class THomeIndex {
public:
    // The scope that declares Symbol: its routine, class, record or unit (an
    // enumeration's items belong to the scope around the enumeration); nil
    // for a unit.
    TqlSymbol* Of(TqlSymbol* Symbol);

private:
    struct TUnitHomes {
        std::unordered_map<TqlSymbol*, TqlSymbol*> Plain;
        // With the labels and the exception handler variables, asked for
        // a symbol that is none of the members.
        std::unordered_map<TqlSymbol*, TqlSymbol*> WithLabels;
        bool LabelsRead = false;
    };
    std::unordered_map<TqlUnit*, TUnitHomes> FUnits;
};

// The classes below Class, depth first: Enter gets each class of a
// descendants list when it is met and answers whether to walk below it;
// Leave (when given) gets Class, and each class walked below, once the
// classes below it are done. A chain of thousands of classes is walked
// without a call of the walk per class.
void WalkBelow(TqlClass* Class, const std::function<bool(TqlClass*)>& Enter,
               const std::function<void(TqlClass*)>& Leave = {});
// Every class below Class, each once.
std::vector<TqlClass*> DescendantsOf(TqlClass* Class);
// The classes below Class that are not in Met, in the same order, each
// added to Met; none below one that was in Met already, nor below one that
// Closed answers true for.
std::vector<TqlClass*> DescendantsOf(TqlClass* Class, std::unordered_set<TqlClass*>& Met,
                                     const std::function<bool(TqlClass*)>& Closed = {});

// The nearest of a class and its ancestors for which Has answers true (nil
// for none), each answer kept for every class met on the way up: the
// classes of one long chain do not each walk it to its top.
class TNearestUp {
public:
    explicit TNearestUp(std::function<bool(TqlClass*)> Has) : FHas(std::move(Has)) {}
    TqlClass* From(TqlClass* Class);

private:
    std::function<bool(TqlClass*)> FHas;
    std::unordered_map<TqlClass*, TqlClass*> FNearest;
};

// The classes below each of a set of classes in one depth-first order (the
// order of DescendantsOf), so that the classes below any one of them are a
// run of it: every class of the set and those below it are walked once,
// however many of them lie below one another.
class TClassTour {
public:
    explicit TClassTour(const std::vector<TqlClass*>& Classes);
    const std::vector<TqlClass*>& Order() const { return FOrder; }
    // Class is one of the set or lies below one.
    bool Holds(TqlClass* Class) const { return FRank.count(Class) > 0; }
    // The run of Order() below Class, a class it holds: [first, last).
    std::pair<size_t, size_t> Below(TqlClass* Class) const;
    // Of Ranks (places in Order(), ascending), the run below Class.
    std::pair<std::vector<size_t>::const_iterator, std::vector<size_t>::const_iterator>
    Below(TqlClass* Class, const std::vector<size_t>& Ranks) const;

private:
    std::vector<TqlClass*> FOrder;
    // The place of each class in FOrder, and the end of the run below it.
    std::unordered_map<TqlClass*, std::pair<size_t, size_t>> FRank;
};

// The lookup of one name among the members of a class and its ancestors, as
// the class's FindSymbol makes it, stepping from one class that declares the
// name to the next: lookups from many classes of one long chain do not each
// walk it to its top.
class TMemberLookup {
public:
    explicit TMemberLookup(std::string Name);
    TMemberLookup(const TMemberLookup&) = delete;
    TMemberLookup& operator=(const TMemberLookup&) = delete;
    // What From's FindSymbol(Unit, Class, Name) answers.
    TqlSymbol* Find(TqlClass* From, TqlUnit* Unit, TqlClass* Class);

private:
    std::string FName;
    TNearestUp FDeclaring;
};

// X1, Y1 comes before X2, Y2.
bool Before(int X1, int Y1, int X2, int Y2);
// X, Y lies in the body of Routine, where its own declarations are seen.
bool InBody(TqlRoutine* Routine, int X, int Y);
// The class whose method Routine is, nil for a plain routine.
TqlClass* MethodClass(TqlRoutine* Routine);
// Where the lines of a text start: the offset of a place is found without
// reading the text from its start.
class TLineStarts {
public:
    explicit TLineStarts(std::string_view Text);
    // The offset of 1-based column X on line Y; npos past the text's end.
    size_t OffsetOf(int X, int Y) const;
    // The 1-based column and line of Offset.
    TPoint PointOf(size_t Offset) const;

private:
    std::vector<size_t> FStarts;
    size_t FSize;
};

} // namespace SymbolRenamer
