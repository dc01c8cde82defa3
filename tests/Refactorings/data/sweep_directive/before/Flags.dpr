program Flags;

{$APPTYPE CONSOLE}

uses
  UFlags;

begin
  Report;
end.
