// page_resultats WORKSPACE [QUERY]: writes the results page of a workspace
// after the steps ran, and prints its path. QUERY names the pixel whose
// disparity query answer console/disparite.txt holds ("x = 159, y = 40").
#include "page.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv) try {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: page_resultats WORKSPACE [QUERY]\n");
        return 2;
    }
    std::string page, erreur;
    if (!ecrire_page(argv[1], argc == 3 ? argv[2] : "", page, erreur)) {
        std::fprintf(stderr, "page_resultats: %s\n", erreur.c_str());
        return 1;
    }
    std::printf("%s\n", page.c_str());
    return 0;
} catch (const std::bad_alloc&) {
    std::fprintf(stderr, "page_resultats: not enough memory\n");
    return 1;
}
