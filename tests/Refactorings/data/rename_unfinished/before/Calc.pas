unit Calc;

interface

const
  Base = 40;

function Twice(N: Integer): Integer;

implementation

function Offset(Shifted: Integer): Integer;
begin
  Result := Shifted;
end;

function Twice(N: Integer): Integer;
begin
  Result := Offset(N) * 2;
end;

end.
