unit UFurther;

interface

uses
  UDerived;

type
  TFurther = class(TDerived)
  public
    procedure Report;
  end;

var
  Gauge: Integer = 7;

implementation

procedure TFurther.Report;
begin
  WriteLn(Gauge);
end;

end.
