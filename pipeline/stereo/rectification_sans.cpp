// Builds without OpenCV keep the views as they are.
#include "rectification.h"

bool rectifier(Photo&, Photo&, Rectification& r, std::string&) {
    r = Rectification{};
    r.alignement = Alignement::indisponible;
    return true;
}
