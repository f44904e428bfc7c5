// The stand-in device programmer and device of the tests. Given the hex that the stand-in compiler made, it
// "programs the device", which then starts and sends, through the serial line PORT, the bytes that the
// compiled program sends (the stand-in compiler's HEX.sends beside the hex, which the simulator tests show to
// be what the hex itself sends); the programmer returns when the device has sent them. (A real device runs on
// by itself; a process that a programmer leaves running is ended with it, so the stand-in sends first.)
// In the tests PORT is one end of a pair of linked pseudo-terminals whose other end the runner reads (on
// Windows a COM port that Wine maps to it).
//
// Usage: fake-device [--delay-ms N] [--fail] HEX PORT
//        fake-device [--device NAME] --write HEX      (as a programmer's command line; PORT from the
//                                                     environment's CG_FAKE_DEVICE_PORT)
//   --delay-ms N   the device starts sending N ms after it was programmed (default 200)
//   --fail         the programmer cannot reach the device: a message and exit status 3, nothing sent

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Fail(const std::string& message, int status) {
    std::fprintf(stderr, "fake-device: %s\n", message.c_str());
    std::exit(status);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot read " + path, 2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The device: waits, then sends the bytes through the port and goes away.
int Serve(const std::string& sends, const std::string& port, int delayMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const std::string bytes = ReadAll(sends);
#ifdef _WIN32
    std::string name = port.rfind("COM", 0) == 0 ? "\\\\.\\" + port : port;
    const HANDLE handle =
        CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Fail("cannot open " + port, 4);
    }
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(handle);
    CloseHandle(handle);
#else
    const int fd = open(port.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) {
        Fail("cannot open " + port, 4);
    }
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + at, bytes.size() - at);
        if (written <= 0) {
            break;
        }
        at += static_cast<size_t>(written);
    }
    close(fd);
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int delayMs = 200;
    bool fail = false;
    std::string files[2];
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--delay-ms" && i + 1 < argc) {
            delayMs = std::atoi(argv[++i]);
        } else if (arg == "--fail") {
            fail = true;
        } else if (arg == "--device" && i + 1 < argc) {
            ++i; // the device is whatever is on the port
        } else if (arg == "--write" && i + 1 < argc && fileCount == 0) {
            files[fileCount++] = argv[++i];
            if (const char* port = std::getenv("CG_FAKE_DEVICE_PORT")) {
                files[fileCount++] = port;
            }
        } else if (fileCount < 2) {
            files[fileCount++] = arg;
        }
    }
    if (fileCount != 2) {
        Fail("usage: fake-device [--delay-ms N] [--fail] HEX PORT", 2);
    }
    const std::string& hex = files[0];
    const std::string& port = files[1];
    if (fail) {
        Fail("no device answers on the programmer", 3);
    }
    if (ReadAll(hex).rfind(':', 0) != 0) {
        Fail(hex + " is not a hex file", 2);
    }
    std::printf("fake-device: %s programmed\n", hex.c_str());
    std::fflush(stdout);
    return Serve(hex + ".sends", port, delayMs);
}
