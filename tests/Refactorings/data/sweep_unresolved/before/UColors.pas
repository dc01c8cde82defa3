unit UColors;

interface

const
  Red = 1;
  ThousandSeparator = '.';

implementation

end.
