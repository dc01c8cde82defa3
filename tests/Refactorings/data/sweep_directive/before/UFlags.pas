unit UFlags;

interface

uses
  UOpts, UExtra;

procedure Report;

implementation

procedure Report;
begin
  WriteLn('report');
{$IF Declared(Verbose)}
  WriteLn('loud');
{$IFEND}
end;

end.
