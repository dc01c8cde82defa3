// The last check before a refactoring writes: the project's sources are
// analysed again with the edited units in their place, into a model of its
// own (IqlTrialProjects), and what that analysis finds is compared with what
// the analysis of the sources found. The project's own model stays as it is.
#pragma once

#include <string>
#include <vector>

// One unit as a refactoring would write it.
struct TqlOutputText {
    // The full name of the source file that it replaces.
    std::string FileName;
    std::string Text;
    // The file name that the output gives the unit when it renames the
    // unit ("" otherwise); its folder part is not looked at.
    std::string NewFileName;
};

// Why an output must not be written, and the first place that shows it:
// FileIndex in the project's own file list (-1 when the file is not there),
// X and Y in the output's text. FileName is that file's full name ("" when
// the fault lies in no file); Reason says the fault without the words on
// what was not written.
struct TqlOutputFault {
    std::string Text;
    int FileIndex = -1;
    int X = 0;
    int Y = 0;
    std::string FileName;
    std::string Reason;
};

// Analyses the sources with Outputs in place and answers the first of:
// a message that the sources did not have (a syntax error, a name not
// found); a name that the sources resolved and the output leaves
// unresolved; a method declared "override", or an object's method declared
// "virtual" again, that found its ancestor's method in the sources and no
// longer does. False when none, or when gqlProject cannot make a trial
// project (nothing to compare with). Costs one analysis of the project; the
// project's own model stays as it is. A rename gives the old and the new
// name: where the sources already left the old name unresolved (a use the
// analysis did not see), the output may leave the new one so.
// Inside a with statement over a type the analysis does not know, every name
// read may be a member of that type and is left unresolved: a name that the
// output newly reads there (qualifying a member written bare) passes where
// the sources' same with statement already left names unresolved.
bool qlFindOutputFault(const std::vector<TqlOutputText>& Outputs, TqlOutputFault& Fault,
                       const std::string& OldName = "", const std::string& NewName = "");

// What the last check lets stand of the outputs of a command that edits
// unit by unit (the with commands, the sweep).
struct TqlOutputVerdict {
    // The outputs to take back, each with the first fault that its own text
    // shows (FileName is the output's); the others stand.
    std::vector<TqlOutputFault> LeftOut;
    // Nothing may be written: a fault that no single output holds (the
    // analysis failed, a message in a file that no output replaces), or
    // faults still found once the analyses granted are spent. Fault is the
    // first such.
    bool Refused = false;
    TqlOutputFault Fault;
    // The analyses of the project that the answer took.
    int Analyses = 0;
};

// Sorts the outputs of a command that edits unit by unit: one analysis with
// all of them in place finds every output that holds a fault of its own,
// and those are taken back; another analysis confirms what stands. An edit
// of one unit's statements changes no other unit's analysis, but an edit of
// a uses clause may; an output that fails only once another is taken back
// is taken back in turn by a third analysis at most. Without a fault this
// costs one analysis, as qlFindOutputFault does.
TqlOutputVerdict qlFindUnitFaults(const std::vector<TqlOutputText>& Outputs);

// The analyses that the last check has made in this process.
int qlOutputCheckAnalyses();

// The line (from 1) of Source that line Line of Output stands for, where
// Output is Source with some lines edited, added or dropped; Same tells
// whether the two lines read the same.
int qlSourceLineOf(const std::string& Source, const std::string& Output, int Line, bool& Same);
