unit UFlags;

interface

uses
  UOpts;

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
