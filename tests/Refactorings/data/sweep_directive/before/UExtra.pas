unit UExtra;

interface

const
  Extra = 2;

implementation

end.
