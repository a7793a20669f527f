// accueil: prints the banner and waits for a key.
#include "banniere.h"
#include "espace.h"

#include <cstdio>

int main() try {
    std::fputs(banniere().c_str(), stdout);
    attendre_touche();
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
