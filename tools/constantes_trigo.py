#!/usr/bin/env python3
# Prints the double-double constants of pipeline/etape5/trigo.cpp: atan(k/64),
# sin(j/64), cos(j/64), pi/2, pi, 2/pi and the three-part split of pi/2,
# computed with 80 decimal digits (Python's decimal module) and rounded to a
# double plus the double nearest to the rest.
import math
from decimal import Decimal as D, getcontext

getcontext().prec = 80
PETIT = D(10) ** -78


def serie_atan(x):
    somme, terme, n, k, x2 = D(0), x, 1, 0, x * x
    while abs(terme) > PETIT:
        somme += terme / n if k % 2 == 0 else -terme / n
        terme *= x2
        n += 2
        k += 1
    return somme


def atan(x):
    # atan x = 2 atan(x / (1 + sqrt(1 + x^2))), three times, then the series.
    facteur = 1
    for _ in range(3):
        x = x / (1 + (1 + x * x).sqrt())
        facteur *= 2
    return facteur * serie_atan(x)


PI = 4 * (4 * serie_atan(D(1) / 5) - serie_atan(D(1) / 239))


def serie(x, terme, n):  # sin from (x, 1), cos from (1, 0)
    somme, k = D(0), 0
    while abs(terme) > PETIT:
        somme += terme if k % 2 == 0 else -terme
        terme = terme * x * x / ((n + 1) * (n + 2))
        n += 2
        k += 1
    return somme


def double_double(v):
    h = float(v)
    return h, float(v - D(h))


def tronque(v, bits):  # v cut to `bits` significant bits
    e = math.frexp(float(v))[1]
    echelle = D(2) ** (bits - e)
    return float((v * echelle).to_integral_value(rounding="ROUND_DOWN") / echelle)


def table(nom, valeurs):
    print(f"constexpr DD {nom}[{len(valeurs)}] = {{")
    for h, l in map(double_double, valeurs):
        print(f"    {{{h.hex()}, {l.hex()}}},")
    print("};")


table("ATAN_K", [atan(D(k) / 64) for k in range(65)])
table("SIN_J", [serie(D(j) / 64, D(j) / 64, 1) for j in range(52)])
table("COS_J", [serie(D(j) / 64, D(1), 0) for j in range(52)])
for nom, v in (("PI_2", PI / 2), ("PI", PI), ("DEUX_SUR_PI", 2 / PI)):
    h, l = double_double(v)
    print(f"{nom} = {h.hex()} + {l.hex()}")
c1 = tronque(PI / 2, 33)
c2 = tronque(PI / 2 - D(c1), 33)
c3 = float(PI / 2 - D(c1) - D(c2))
print(f"C1 = {c1.hex()}, C2 = {c2.hex()}, C3 = {c3.hex()}")
