unit Listed;

interface

function Total: Integer; inline;

implementation

uses
  Calc;

{$I Listed.inc}

end.
