unit UWorld;

interface

type
  TCell = class
  public
    Count: Integer;
  end;

  TMap = class
  public
    Cells: array[0..2] of TCell;
    Index: Integer;
    constructor Create;
  end;

  TWorld = class
  public
    Map: TMap;
    Spare: TMap;
    constructor Create;
    procedure Run(I: Integer);
    procedure Print;
  end;

implementation

constructor TMap.Create;
var
  I: Integer;
begin
  for I := 0 to 2 do
    Cells[I] := TCell.Create;
  Index := 2;
end;

constructor TWorld.Create;
begin
  Map := TMap.Create;
  Spare := TMap.Create;
end;

procedure TWorld.Run(I: Integer);
var
  Index: Integer;
begin
  Index := 0;
  // Cells[I] is the map's: moved before the statement it is Map.Cells[I].
  with Map, Cells[I] do
    Count := Count + 5;
  // Spare is a member of the world that Self gives: written after Self.
  with Self, Spare.Cells[0] do
    Count := Count + 7;
  // The index is the map's own Index inside the header: left as it was.
  with Map, Cells[Index] do
    Count := Count + 1;
  with Map.Cells[Index] do
    Count := Count + 2;
end;

procedure TWorld.Print;
var
  I: Integer;
begin
  for I := 0 to 2 do
    Write(Map.Cells[I].Count, ' ', Spare.Cells[I].Count, ' ');
  WriteLn;
end;

end.
