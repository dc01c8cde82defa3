unit UBig;

interface

uses
  Classes, UBtn;

type
  TBigBtn = class(TMyBtn)
  private
    FLevel: Integer;
  published
    property Level: Integer read FLevel write FLevel;
  end;

  TTag = class(TComponent)
  private
    FCaption: string;
  published
    property Caption: string read FCaption write FCaption;
  end;

  TShape = class(TPersistent)
  end;

  TFancyShape = class(TShape)
  private
    FLevel: Integer;
  published
    property Level: Integer read FLevel write FLevel;
  end;

  // Its shape is a TFancyShape, which the form's Shape.Level sets.
  TCanvasBox = class(TComponent)
  private
    FShape: TShape;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Shape: TShape read FShape;
  end;

implementation

constructor TCanvasBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FShape := TFancyShape.Create;
end;

destructor TCanvasBox.Destroy;
begin
  FShape.Free;
  inherited Destroy;
end;

initialization
  RegisterClass(TBigBtn);
  RegisterClass(TTag);
  RegisterClass(TCanvasBox);
end.
