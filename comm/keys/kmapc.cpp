// kmapc: compiles the key map <base>.map into the key-program object
// <base>.kob. Usage: kmapc <base>, or kmapc --help
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "keys/key_map_compiler.h"

// Checks the command line, opens BASE.map and hands the open stream to KeyMapCompiler, whose
// status becomes the exit code. The name is tested in a fixed order, help first, then a leading
// dash, then the length, and no file is opened until it has passed. Arguments after the first are
// ignored, and all messages go to standard output.
int main(int argc, char** argv) {
    std::cout << "Key Compiler Version " << 0.5 << std::endl;
    if (argc < 2) {
        std::cout << "Error" << std::endl
                  << "Command line did not specify a file name base for the map and kob files" << std::endl
                  << "Example:  kmapc vt100" << std::endl
                  << "would read from vt100.map, and create binary kob file vt100.kob" << std::endl;
        return 1;
    }
    const std::string base = argv[1];
    if (base == "--help" || base == "-h") {
        std::cout << "Usage: kmapc BASE" << std::endl
                  << "Compiles the key map BASE.map into the key-program object BASE.kob, both in the current"
                  << std::endl
                  << "directory; kmaplink then links objects into the key file a terminal loads:" << std::endl
                  << "    kmapc pckeys; kmapc vt100; kmaplink pckeys vt100   (writes vt100.key)" << std::endl
                  << "The map language (Mode, VirtKey, KeyBlock, key statements, #define) is described in"
                  << std::endl
                  << "kmapc(1); the default maps are in the suite's share/kaltrix/keymaps." << std::endl;
        return 0;
    }
    // Comes after the help test, which would otherwise be reported as an unknown option. It also
    // means a base name cannot begin with a dash.
    if (base.rfind("-", 0) == 0) {
        std::cout << "Error" << std::endl << "Unknown option " << base << " (see kmapc --help)" << std::endl;
        return 1;
    }
    // The linker and the key file loader report the same limit of 35, so a longer name is turned
    // down before anything is compiled.
    if (base.size() > 35) {
        std::cout << "Error" << std::endl << "The file name base may have at most 35 characters" << std::endl;
        return 1;
    }
    const std::string map = base + ".map";
    std::cout << "map filename: " << map << std::endl;
    std::cout << "kob filename: " << base << ".kob" << std::endl;
    std::FILE* source = std::fopen(map.c_str(), "rb");
    if (!source) {
        std::cout << "Error" << std::endl << "Cannot open map file: " << map << std::endl;
        return 1;
    }
    KeyMapCompiler compiler(std::cout);
    const int status = compiler.Compile(source, base.c_str());
    // The stream was opened here and is closed here, whether or not compiling succeeded.
    std::fclose(source);
    return status;
}
