// peak_memory FILE PROGRAM ARGS...: runs PROGRAM with ARGS, its standard streams as they are, and writes its
// largest resident size in kilobytes to FILE; exits with PROGRAM's status (127 when it could not start).
//
// The tests measure a child's peak memory through this small process: a child forked from a test process
// carries that process's resident size into its own peak (Linux counts the copy it made before its exec),
// which can be larger than what the measured program ever uses.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: peak_memory FILE PROGRAM ARGS...\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return 127;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr) {
        return 2;
    }
    std::fprintf(file, "%ld\n", usage.ru_maxrss);
    std::fclose(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
