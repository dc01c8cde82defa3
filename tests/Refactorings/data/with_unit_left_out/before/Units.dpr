program Units;

{$APPTYPE CONSOLE}

uses
  UTypes, UA, UB, UC;

var
  N: TNode;

begin
  N := TNode.Create;
  N.Child := TNode.Create;
  BumpA(N);
  BumpB(N);
  BumpC(N);
  WriteLn(N.Child.Value, ' ', Steps);
end.
