unit UTypes;

interface

type
  TNode = class
  public
    Child: TNode;
    Value: Integer;
  end;

var
  Steps: Integer;

implementation

end.
