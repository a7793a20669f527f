// The C library's own functions: its atan2 and sin are fast and, but in
// rare cases, correctly rounded.
#include "trigo.h"

#include <cmath>

double arc_tangente(double y, double x) { return std::atan2(y, x); }
double sinus(double z) { return std::sin(z); }
