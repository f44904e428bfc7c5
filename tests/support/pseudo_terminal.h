#pragma once

// A pseudo-terminal standing in for a serial port in the tests: the test writes to Master what a device would
// send, and the program under test opens Port. The port side is raw, as `stty raw` sets a real one up.
// POSIX only.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

struct TPseudoTerminal {
    int Master = -1;
    int Slave = -1; // held open by the test, so that the port stays set up between the program's opens
    std::string Port;
};

// Opens a pseudo-terminal with its port side raw; false (and nothing left open) when that fails.
inline bool OpenRawPseudoTerminal(TPseudoTerminal& terminal) {
    terminal.Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal.Master < 0) {
        return false;
    }
    termios settings{};
    const char* name = nullptr;
    if (grantpt(terminal.Master) == 0 && unlockpt(terminal.Master) == 0 &&
        (name = ptsname(terminal.Master)) != nullptr) {
        terminal.Port = name;
        terminal.Slave = open(name, O_RDWR | O_NOCTTY);
        if (terminal.Slave >= 0 && tcgetattr(terminal.Slave, &settings) == 0) {
            cfmakeraw(&settings);
            if (tcsetattr(terminal.Slave, TCSANOW, &settings) == 0) {
                return true;
            }
        }
    }
    if (terminal.Slave >= 0) {
        close(terminal.Slave);
    }
    close(terminal.Master);
    terminal = {};
    return false;
}
