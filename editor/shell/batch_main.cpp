// vantrel-batch SCRIPT FILE: runs the editor on FILE driven by SCRIPT.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "batch.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-batch SCRIPT FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantrel-batch: cannot read %s\n", argv[1]);
        return 2;
    }
    std::ostringstream script;
    script << in.rdbuf();
    return runBatch(script.str(), argv[2], stdout, stderr);
}
