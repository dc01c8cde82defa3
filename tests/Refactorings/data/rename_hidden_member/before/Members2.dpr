program Members2;

{$APPTYPE CONSOLE}

uses
  UBaseCls in 'UBaseCls.pas',
  UDerived in 'UDerived.pas',
  UFurther in 'UFurther.pas';

var
  D: TDerived;
  F: TFurther;
begin
  D := TDerived.Create;
  D.Show;
  D.Free;
  F := TFurther.Create;
  F.Report;
  F.Free;
end.
