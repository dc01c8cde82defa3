unit UFormat;

interface

function Format(const S: string): string; overload;

implementation

function Format(const S: string): string; overload;
begin
  Result := '<' + S + '>';
end;

end.
