unit UOpts;

interface

const
  Verbose = True;

implementation

end.
