program CopyOwn;

{$APPTYPE CONSOLE}

uses
  UBase, UChild;

var
  A, B: TChild;
begin
  A := TChild.Create;
  B := TChild.Create;
  A.CopyFrom(B);
  WriteLn(A.Count, ' ', B.Count);
  B.Free;
  A.Free;
end.
