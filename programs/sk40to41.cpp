// sk40to41: the sysop runs it once in the game's directory after installing
// this release over release 4.0.
#include <unistd.h>

#include <iostream>

#include "convert/convert.h"

int main() { return RunConverter(std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1); }
