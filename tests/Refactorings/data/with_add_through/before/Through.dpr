program Through;

{$APPTYPE CONSOLE}

uses
  UWorld;

var
  W: TWorld;

begin
  W := TWorld.Create;
  W.Run(1);
  W.Print;
end.
