unit UCubes;

interface

uses
  UShapes;

type
  TCube = class(TShape)
  private
    FDepth: Integer;
  public
    constructor Create(Side: Integer);
    function Area: Integer; override;
  end;

implementation

constructor TCube.Create(Side: Integer);
begin
  inherited Create;
  FDepth := Side;
end;

function TCube.Area: Integer;
begin
  Result := 6 * FDepth * FDepth + Size;
end;

end.
