// Prints each of its arguments on a line of its own, as the program received them (UTF-8), and the folder
// it runs in on the last line: for the tests of commands run through the system's shell.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform_places.h"

int main(int argc, char** argv) {
    for (const auto& argument : CommandLineArguments(argc, argv)) {
        std::printf("[%s]\n", argument.c_str());
    }
    std::printf("in %s\n", AbsolutePath(".").c_str());
    return 0;
}
