program Grids;

{$APPTYPE CONSOLE}

type
  TPt = record
    X: Integer;
    Y: Integer;
  end;

  TGrid = array[0..2, 0..2] of TPt;

var
  Grid: TGrid;
  Cells: array[0..1, 0..1] of TPt;
  Rows: array of array of TPt;
  I, J: Integer;
  Total: Integer;
begin
  SetLength(Rows, 2, 2);
  for I := 0 to 2 do
    for J := 0 to 2 do
      with Grid[I, J] do
      begin
        X := I + J;
        Y := I * J;
      end;
  for I := 0 to 1 do
    for J := 0 to 1 do
    begin
      with Cells[I][J] do
        X := Grid[I, J].X * 10 + J;
      with Rows[I, J] do
        Y := J - I;
      with Rows[I][J] do
        X := Y + J;
    end;
  Total := 0;
  for I := 0 to 1 do
    for J := 0 to 1 do
      Total := Total + Cells[I, J].X + Rows[I][J].X + Rows[I, J].Y;
  WriteLn(Total, ' ', Grid[2, 2].X, ' ', Grid[2, 1].Y);
end.
