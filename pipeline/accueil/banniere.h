// The title screen shown before the steps of the pipeline are run.
#pragma once

#include <string>

// The 25 lines of the banner, each ending with one line end.
std::string banniere();
