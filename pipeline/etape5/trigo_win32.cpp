// The C runtime's atan2 and sin use the x87 instructions fpatan and fsin,
// several times slower than an evaluation in double-double: the correctly
// rounded versions, which also give the C library's results of the POSIX
// build wherever those are correctly rounded.
#include "trigo.h"

double arc_tangente(double y, double x) { return atan2_arrondi(y, x); }
double sinus(double z) { return sin_arrondi(z); }
