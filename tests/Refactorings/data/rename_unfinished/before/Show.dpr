program Show;

{$APPTYPE CONSOLE}

uses
  Calc in 'Calc.pas',
  Shown in 'Shown.pas',
  Listed in 'Listed.pas';

begin
  WriteLn(Shifted, ' ', Twice(Base), ' ', Total);
end.
