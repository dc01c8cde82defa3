unit UA;

interface

uses
  UTypes;

procedure BumpA(N: TNode);

implementation

procedure BumpA(N: TNode);
begin
  with N.Child do
    Value := Value + 1;
  Steps := Steps + 1;
end;

end.
