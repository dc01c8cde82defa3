unit UChild;

interface

uses
  UBase;

type
  TChild = class(TBase)
  public
    procedure CopyFrom(Other: TChild);
  end;

implementation

procedure TChild.CopyFrom(Other: TChild);
begin
  with Other do
    Other.FCount := 1;
  FCount := Other.Count + 1;
end;

end.
