program Panels;

{$APPTYPE CONSOLE}

uses
  UPanels in 'UPanels.pas';

var
  P: TPanel;
begin
  P := TPanel.Create('main');
  WriteLn(P.Describe);
  P.Free;
end.
