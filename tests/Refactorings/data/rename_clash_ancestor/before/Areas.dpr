program Areas;

{$APPTYPE CONSOLE}

uses
  UShapes in 'UShapes.pas',
  URects in 'URects.pas',
  UCubes in 'UCubes.pas';

var
  R: TRect;
  S: TSquare;
  C: TCube;
begin
  R := TRect.Create(2, 3);
  S := TSquare.Create(4);
  C := TCube.Create(2);
  WriteLn(R.Area, ' ', S.Area, ' ', S.Size);
  WriteLn(C.Area, ' ', C.Size);
  C.Free;
  R.Free;
  S.Free;
end.
