// Fuzz target: any pair of files as the two input images of step 1, from the
// checks to the channel arrays. The first input byte chooses where the left
// file ends and the right one begins.
#include "atelier_fuzz.h"
#include "controle.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    entrer_atelier_fuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t coupure = 1 + (size - 1) * data[0] / 255;
    ecrire_fuzz(CHEMIN_IMAGE_G, data + 1, coupure - 1);
    ecrire_fuzz(CHEMIN_IMAGE_D, data + coupure, size - coupure);
    Description d;
    std::vector<uint8_t> g, dr;
    std::string message;
    if (!preparer_paire(d, g, dr, message)) return 0;
    const size_t n = nombre_pixels(d);
    std::vector<int> r(n), v(n), b(n);
    separer_canaux(g.data(), n, r.data(), v.data(), b.data());
    separer_canaux(dr.data(), n, r.data(), v.data(), b.data());
    return 0;
}
