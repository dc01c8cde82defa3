program RemoveInterface;

type
  ISource = interface(IMissingBase)
    function Next: Integer;
  end;

  TPlain = class
    Size: Integer;
  end;

var
  S: ISource;
  P: TPlain;

procedure Run;
begin
  with S do
    P.Size := Count;
  with S do
    P.Size := S.Next;
end;

begin
  Run;
end.
