unit UPanels;

{$I inc\shared.inc}

interface

type
  TPanel = class
  private
    FTitle: string;
  public
    constructor Create(const ATitle: string);
    function Describe: string;
  end;

implementation

constructor TPanel.Create(const ATitle: string);
begin
  inherited Create;
  FTitle := ATitle;
end;

{$IFDEF PANEL_FRAMES}
function Framed(const S: string): string;
begin
  Result := '[' + S + ']';
end;
{$ENDIF}

function TPanel.Describe: string;
begin
{$IFDEF PANEL_FRAMES}
  Result := Framed(FTitle);
{$ELSE}
  Result := FTitle;
{$ENDIF}
end;

end.
