unit UNames;

interface

uses
  UFormat, UPad, SysUtils;

function Shout(const S: string): string;

implementation

uses UHelp;

function Shout(const S: string): string;
var
  Settings: TFormatSettings;
begin
  Settings.ThousandSeparator := '_';
  Result := Twice(UpperCase(S)) + Trim(S) + Format('%d', [Length(S)]) + Settings.ThousandSeparator;
end;

end.
