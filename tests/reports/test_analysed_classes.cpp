// Ridizo Dedu checks on destructors, virtual routines, public fields and
// implemented interfaces, on units the real analysis builds.
#include "AnalysedProject.h"

namespace {

// Each test gets a new fixture, so P starts empty. Run must come before With, because With only
// reads the rows the last Analyze produced.
class AnalysedClasses : public ::testing::Test {
protected:
    TAnalysedProject P;

    // UnitText puts Interface into Main's interface section and Implementation into its
    // implementation section. The default empty body serves tests that check declarations only,
    // such as PublicFields.
    void Run(const std::string& Interface, const std::string& Implementation = "")
    {
        P.Write("Main.pas", UnitText("Main", Interface, Implementation));
        P.Analyze("Main.pas");
    }
    // The tests compare these rows whole and in order, and each row has the form
    // "Unit|Type|Message".
    Strings With(const std::string& Part) { return P.Lint(Part); }
};

// There is one body for each destructor declared in Destructors. TBare's body has no inherited
// call, and TTwo gets a second destructor, Done.
const char* const Bodies =
    "destructor TBare.Destroy;\nbegin\nend;\n\n"
    "destructor TGood.Destroy;\nbegin\n  inherited;\nend;\n\n"
    "destructor TVirt.Destroy;\nbegin\n  inherited;\nend;\n\n"
    "destructor TTwo.Destroy;\nbegin\n  inherited;\nend;\n\n"
    "destructor TTwo.Done;\nbegin\nend;\n";

} // namespace

// TBare lacks override and TGood has it. TVirt redeclares Destroy as virtual below TGood, which
// already has one. TTwo has two destructors, and only one of them is marked override.
TEST_F(AnalysedClasses, Destructors)
{
    Run("type\n"
        "  TBare = class\n  public\n    destructor Destroy;\n  end;\n"
        "  TGood = class\n  public\n    destructor Destroy; override;\n  end;\n"
        "  TVirt = class(TGood)\n  public\n    destructor Destroy; virtual;\n  end;\n"
        "  TTwo = class\n  public\n    destructor Destroy; override;\n    destructor Done;\n  end;\n",
        Bodies);
    // The rows follow declaration order: TBare, then TVirt, then TTwo's Done. TGood and TTwo's
    // Destroy carry override and draw no row.
    EXPECT_EQ(With("must be declared as override"),
              (Strings{"Main|TBare|Destructor must be declared as override: Destroy",
                       "Main|TVirt|Destructor must be declared as override: Destroy",
                       "Main|TTwo|Destructor must be declared as override: Done"}));
    // Only TVirt has an ancestor class (TGood) that already declares a destructor.
    EXPECT_EQ(With("should not be declared as virtual"),
              (Strings{"Main|TVirt|Destructor should not be declared as virtual: Destroy"}));
    // The count in parentheses is the number of destructors TTwo declares: Destroy plus Done gives
    // 2.
    EXPECT_EQ(With("Too many destructors"), (Strings{"Main|TTwo|Too many destructors declared (2)"}));
}

TEST_F(AnalysedClasses, VirtualDestructorWithoutAncestorClassIsAllowed)
{
    // A class with no ancestor clause still descends from TObject; without a
    // known TObject the analysis gives it no ancestor class.
    Run("type\n  TRoot = class\n  public\n    destructor Destroy; virtual;\n  end;\n",
        "destructor TRoot.Destroy;\nbegin\nend;\n");
    // Only the virtual check is asserted here. With no ancestor class, a virtual destructor gives
    // no row.
    EXPECT_TRUE(With("should not be declared as virtual").empty());
}

TEST_F(AnalysedClasses, RootClassHasNoDestructorToOverride)
{
    // The class that roots the hierarchy introduces the virtual destructor;
    // any other class without an ancestor still descends from it.
    Run("type\n  TObject = class\n  public\n    destructor Destroy; virtual;\n  end;\n"
        "  TRoot = class\n  public\n    destructor Destroy;\n  end;\n",
        "destructor TObject.Destroy;\nbegin\nend;\n\ndestructor TRoot.Destroy;\nbegin\nend;\n");
    // TObject introduces Destroy and gets no row. TRoot resolves to the TObject declared in this
    // unit, so its plain Destroy counts as hiding that one.
    EXPECT_EQ(With("must be declared as override"),
              (Strings{"Main|TRoot|Destructor must be declared as override: Destroy"}));
}

TEST_F(AnalysedClasses, PublicFields)
{
    Run("type\n  TRec = class\n  private\n    FHidden: Integer;\n  public\n    FShown: Integer;\n"
        "  published\n    FPub: Integer;\n  end;\n");
    // Only the public section is reported. The private FHidden and the published FPub give no row.
    EXPECT_EQ(With("declared as public"), (Strings{"Main|TRec|Field is declared as public: FShown"}));
}

TEST_F(AnalysedClasses, VirtualRoutinesWithNoDescendants)
{
    Run("type\n"
        "  TBase = class\n  public\n    procedure Lonely; virtual;\n    procedure Shared; virtual;\n"
        "    procedure Dyn; dynamic;\n  end;\n"
        "  TChild = class(TBase)\n  public\n    procedure Shared; override;\n  end;\n",
        "procedure TBase.Lonely;\nbegin\nend;\n\nprocedure TBase.Shared;\nbegin\nend;\n\n"
        "procedure TBase.Dyn;\nbegin\nend;\n\nprocedure TChild.Shared;\nbegin\nend;\n");
    // Shared is overridden in TChild and gives no row. The dynamic Dyn is treated like a virtual
    // routine. The rows follow TBase's declaration order.
    EXPECT_EQ(With("no descendants"), (Strings{"Main|TBase|Virtual routine has no descendants: Lonely",
                                               "Main|TBase|Virtual routine has no descendants: Dyn"}));
}

// With the shipped run-time library, whose IInterface every interface
// descends from and whose TInterfacedObject lists it.
TEST(AnalysedAncestorInterfaces, RowOnlyWhereTheWholeAncestryIsKnown)
{
    // IImplicit names no parent, IExplicit names IInterface and IAliased names IUnknown. IChild
    // descends from IExplicit. IStranger's parent IUnseen is declared nowhere.
    const char* const Interfaces =
        "type\n"
        "  IImplicit = interface\n    ['{6F1D2A30-0000-4000-8000-000000000001}']\n    procedure Draw;\n  end;\n"
        "  IExplicit = interface(IInterface)\n    ['{6F1D2A30-0000-4000-8000-000000000002}']\n"
        "    procedure Draw;\n  end;\n"
        "  IAliased = interface(IUnknown)\n    ['{6F1D2A30-0000-4000-8000-000000000003}']\n"
        "    procedure Draw;\n  end;\n"
        "  IChild = interface(IExplicit)\n    ['{6F1D2A30-0000-4000-8000-000000000004}']\n"
        "    procedure Shade;\n  end;\n"
        "  IStranger = interface(IUnseen)\n    ['{6F1D2A30-0000-4000-8000-000000000005}']\n"
        "    procedure Draw;\n  end;\n";
    // These are the reference-counting methods for classes that descend from TObject. Classes
    // built on TInterfacedObject leave them out.
    const char* const Counting =
        "    function QueryInterface(const IID: TGUID; out Obj): HResult; stdcall;\n"
        "    function _AddRef: Integer; stdcall;\n    function _Release: Integer; stdcall;\n";
    // A case expects silence wherever a class or interface in the chain is unresolved. An empty
    // interface parent and IUnknown both reach the same root, so TListsAlias, which lists
    // IUnknown, covers IImplicit too. TSecond draws no row because its ancestor TFirst lists
    // IExplicit. TOnlyChild gets only the IExplicit row, because TInterfacedObject already
    // supplies IInterface.
    const struct {
        const char* Name;
        std::string Classes; // the class declarations, after the interfaces
        // These are the expected "does not implement" rows, in order; an empty list means the
        // check must stay silent.
        Strings Rows;
    } Cases[] = {
        {"a parent written or not is the same root",
         std::string("  TImplicit = class(TObject, IImplicit)\n  public\n") + Counting +
             "    procedure Draw;\n  end;\n"
             "  TExplicit = class(TObject, IExplicit)\n  public\n" + Counting + "    procedure Draw;\n  end;\n",
         {"Main|TImplicit|Class does not implement interface IInterface, from which IImplicit is descending",
          "Main|TExplicit|Class does not implement interface IInterface, from which IExplicit is descending"}},
        {"the root written under its other name",
         std::string("  TAliased = class(TObject, IAliased)\n  public\n") + Counting + "    procedure Draw;\n  end;\n"
             "  TListsAlias = class(TObject, IUnknown, IAliased, IImplicit)\n  public\n" + Counting +
             "    procedure Draw;\n  end;\n",
         {"Main|TAliased|Class does not implement interface IInterface, from which IAliased is descending"}},
        {"an ancestor class lists the parent",
         "  TCounted = class(TInterfacedObject, IImplicit, IExplicit)\n  public\n    procedure Draw;\n  end;\n"
         "  TFirst = class(TInterfacedObject, IExplicit)\n  public\n    procedure Draw;\n  end;\n"
         "  TSecond = class(TFirst, IChild)\n  public\n    procedure Shade;\n  end;\n",
         {}},
        {"the parent listed nowhere up the chain",
         "  TOnlyChild = class(TInterfacedObject, IChild)\n  public\n    procedure Draw;\n"
         "    procedure Shade;\n  end;\n",
         {"Main|TOnlyChild|Class does not implement interface IExplicit, from which IChild is descending"}},
        {"an ancestor class the analysis did not find",
         "  TPersistentButton = class(TComponent, IExplicit, IImplicit)\n  public\n    procedure Draw;\n  end;\n"
         "  TDerivedButton = class(TPersistentButton, IChild)\n  public\n    procedure Shade;\n  end;\n",
         {}},
        {"an interface whose parent the analysis did not find",
         std::string("  TStranger = class(TObject, IStranger)\n  public\n") + Counting +
             "    procedure Draw;\n  end;\n",
         {}},
    };
    // Each case builds its own project, so the class declarations of one case never meet those of
    // another.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TAnalysedProject P;
        // This path is where the run-time library is found, per the comment above the test.
        // Without it, IInterface and TInterfacedObject could not resolve and, by the last two
        // cases, every case would be silent.
        P.AddLibraryPath(std::string(QUILLET_SOURCE_DIR) + "/QuilletSystem");
        P.Write("Main.pas", UnitText("Main", Interfaces + C.Classes, ""));
        P.Analyze("Main.pas");
        // Messages is printed only on failure, to show the analysis diagnostics behind a missing
        // or extra row.
        EXPECT_EQ(P.Lint("does not implement"), C.Rows) << P.Messages();
    }
}

TEST_F(AnalysedClasses, SameRoutineImplementingTwoInterfaces)
{
    Run("type\n"
        "  IReader = interface\n    ['{00000000-0000-0000-0000-000000000011}']\n    procedure Open;\n"
        "    procedure Read;\n  end;\n"
        "  IWriter = interface\n    ['{00000000-0000-0000-0000-000000000012}']\n    procedure Open;\n"
        "    procedure Write;\n  end;\n"
        "  TFile = class(TObject, IReader, IWriter)\n  public\n    procedure Open;\n    procedure Read;\n"
        "    procedure Write;\n  end;\n",
        "procedure TFile.Open;\nbegin\nend;\n\nprocedure TFile.Read;\nbegin\nend;\n\n"
        "procedure TFile.Write;\nbegin\nend;\n");
    // Open is the only routine both interfaces declare, so only it is reported; Read and Write
    // each belong to a single interface.
    EXPECT_EQ(With("Ambiguous"),
              (Strings{"Main|TFile|Ambiguous routine naming : Open is declared in IReader and IWriter"}));
}
