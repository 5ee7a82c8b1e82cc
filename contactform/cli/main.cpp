// SPDX-License-Identifier: MIT
#include "PelmoraCli.h"

#include <iostream>

int main(int argc, char** argv)
{
    // The markup's CR LF endings go out byte for byte.
    std::ios::sync_with_stdio(false);
    return contactform::cli::RunPelmoraCli({argv + 1, argv + argc}, std::cout, std::cerr);
}
