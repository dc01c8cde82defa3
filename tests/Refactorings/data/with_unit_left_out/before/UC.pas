unit UC;

interface

uses
  UTypes;

procedure BumpC(N: TNode);

implementation

procedure BumpC(N: TNode);
begin
  with N.Child do
    Value := Value + 3;
  Steps := Steps + 1;
end;

end.
