unit UHandler;

interface

type
  TPt = record
    X, Y: Integer;
  end;

  TMsgRec = record
    Msg: Integer;
    Size: TPt;
    Sender: Integer;
  end;

  TItem = record
    I: Integer;
    Value: Integer;
  end;

  TMap = class;

  TCell = class
  public
    Map: TMap;
    Count: Integer;
  end;

  TMap = class
  public
    Cells: array[0..2] of TCell;
    Name: string;
    constructor Create(const AName: string);
  end;

  THandler = class
  private
    FItems: array[0..3] of TItem;
    FMap: TMap;
    FOther: TMap;
  public
    Total: Integer;
    constructor Create;
    procedure Force(Sender, A, B: Integer);
    procedure Handle(var Msg: TMsgRec);
    procedure Fill(I: Integer);
    procedure Print;
  end;

implementation

constructor TMap.Create(const AName: string);
var
  I: Integer;
begin
  Name := AName;
  for I := 0 to 2 do
    Cells[I] := TCell.Create;
end;

constructor THandler.Create;
var
  I: Integer;
begin
  FMap := TMap.Create('main');
  FOther := TMap.Create('other');
  for I := 0 to 2 do
    FMap.Cells[I].Map := FOther;
  for I := 0 to 3 do
  begin
    FItems[I].I := 3 - I;
    FItems[I].Value := I * 10;
  end;
end;

procedure THandler.Force(Sender, A, B: Integer);
begin
  Total := Total + Sender * 100 + A * 10 + B;
end;

procedure THandler.Handle(var Msg: TMsgRec);
begin
  // Msg.Sender would name the field Msg of the record here.
  with Msg do
    Force(Sender, Size.X, Size.Y);
  with Msg.Size do
    Total := Total + Msg.Size.X * Msg.Size.Y;
end;

procedure THandler.Fill(I: Integer);
var
  Map: TMap;
begin
  Map := FMap;
  // Map.Name would name the cell's own Map inside the inner statement.
  with Map do
    with Cells[1] do
      Cells[1].Count := Cells[1].Count + Length(Name);
  // FItems[I].Value would index with the item's own field I.
  with FItems[I] do
    Value := Value + 5;
  // Cells names the map's member here as in the header.
  with Map, Cells[2] do
    Cells[2].Count := Cells[2].Count + 4;
end;

procedure THandler.Print;
var
  I: Integer;
begin
  Write(Total);
  for I := 0 to 2 do
    Write(' ', FMap.Cells[I].Count);
  for I := 0 to 3 do
    Write(' ', FItems[I].Value);
  WriteLn;
end;

end.
