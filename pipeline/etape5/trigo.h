// The arctangent and the sine of step 5's votes.
#pragma once

// Per system (trigo_<os>.cpp): the functions the votes use. The C library's
// atan2 and sin on POSIX systems; on Windows, where the C runtime computes
// them with the x87 instructions (several times slower), the correctly
// rounded versions below, which give the C library's results whenever
// those are correctly rounded.
double arc_tangente(double y, double x);
double sinus(double z);

// atan2(y, x) and sin(z) rounded to nearest, from an evaluation in
// double-double arithmetic whose error is far below the distance to the
// nearest rounding boundary; where that cannot be told (rare), for values
// outside the ranges the votes use (non-finite, zero, extreme ratios or
// angles), or on a processor without fused multiply-add, the C library's
// atan2 and sin give the result.
double atan2_arrondi(double y, double x);
double sin_arrondi(double z);

// How many results of atan2_arrondi and sin_arrondi came from the C
// library since the start (for the tests and the benchmark).
long long recours_bibliotheque();
