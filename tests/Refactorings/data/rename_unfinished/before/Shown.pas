unit Shown;

interface

function Shifted: Integer; inline;

implementation

uses
  Calc;

function Shifted: Integer;
begin
  Result := Base + 2;
end;

end.
