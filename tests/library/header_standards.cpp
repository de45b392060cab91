// The public header alone, compiled as every C++ standard a host may use:
// the same translation unit as the C one.
#include "header_standards.c"
