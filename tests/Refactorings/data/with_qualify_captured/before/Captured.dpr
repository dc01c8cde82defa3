program Captured;

{$APPTYPE CONSOLE}

uses
  UHandler;

var
  H: THandler;
  M: TMsgRec;

begin
  H := THandler.Create;
  M.Msg := 7;
  M.Size.X := 2;
  M.Size.Y := 3;
  M.Sender := 11;
  H.Handle(M);
  H.Fill(1);
  H.Print;
end.
