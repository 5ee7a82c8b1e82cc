// SPDX-License-Identifier: MIT
#include "OmbriskCli.h"

#include <iostream>

int main(int argc, char** argv)
{
    // The snippet's CR LF endings go out byte for byte.
    std::ios::sync_with_stdio(false);
    return snippets::cli::RunOmbriskCli({argv + 1, argv + argc}, std::cout, std::cerr);
}
