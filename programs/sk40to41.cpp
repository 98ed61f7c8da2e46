// sk40to41: the sysop runs it once in the game's directory after installing
// this release over release 4.0.  It takes no arguments: any it is given but
// --help and --version is answered with its use, and nothing is converted.
#include <unistd.h>

#include <iostream>
#include <string>

#include "convert/convert.h"
#include "identity.h"  // beside this file: the programs share it

namespace {

std::string Usage(const std::string& program) {
    return "Usage: " + program +
           "\n"
           "Converts the champion file SKARNVLD.CHP of The Skarnvolden Card Game in the\n"
           "current directory from the layout of release 4.0 to that of 4.1, keeping the\n"
           "old file as SKARNVLD.OLD.  Run it once, in the game directory, while no node\n"
           "plays.  A file in the 4.1 layout already is left as it is.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "See sk40to41(6).\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = identity::ProgramName(argc, argv, "sk40to41");
    if (argc > 1) {
        const std::string word = argv[1];
        if (argc == 2 && word == "--help") {
            std::cout << Usage(program);
            return 0;
        }
        if (argc == 2 && word == "--version") {
            std::cout << identity::VersionLine(program);
            return 0;
        }
        std::cerr << program << ": it takes no arguments (\"" << word << "\"); nothing was changed\n\n"
                  << Usage(program);
        return 2;
    }
    return RunConverter(std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1);
}
