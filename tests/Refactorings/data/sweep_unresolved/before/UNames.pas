unit UNames;

interface

uses
  UFormat, UPad, SysUtils, UHelp, UUnused, UColors;

function Shout(const S: string): string;

implementation

function Shout(const S: string): string;
var
  Settings: TFormatSettings;
begin
  Settings.ThousandSeparator := '_';
  Result := Twice(UpperCase(S)) + Trim(S) + Format('%d', [Length(S)]) + Settings.ThousandSeparator;
end;

end.
