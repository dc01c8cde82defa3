unit UBase;

interface

type
  TBase = class
  protected
    FCount: Integer;
  public
    function Count: Integer;
  end;

implementation

function TBase.Count: Integer;
begin
  Result := FCount;
end;

end.
