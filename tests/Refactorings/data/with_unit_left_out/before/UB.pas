unit UB;

interface

uses
  UTypes;

procedure BumpB(N: TNode);

implementation

procedure BumpB(N: TNode);
begin
  with N.Child do
    Value := Value + 2;
  Steps := Steps + 1;
end;

end.
