#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The device simulator the runner uses: gpsim, driven headless. The runner writes a script on the
// simulator's standard input that sets the clock, attaches a serial receiver (gpsim's USART module) to the
// device's transmit pin, runs the program for a number of instruction cycles (the budget, in device time) and
// quits. The receiver prints every byte it decodes from the pin as "<3C>"; everything else the simulator
// prints is its own talk. Its exit status says nothing (it is 0 after any error), so what it printed decides.

enum class TDeviceFamily { StandardCore, EnhancedCore, Pic18 };

// A device that the simulator models with a serial port, and the pin that port transmits on.
struct TSimulatedDevice {
    std::string_view Name; // "16F877"
    TDeviceFamily Family;
    std::string_view TxPin; // the simulator's name of the pin, "portc6"
};

// Every modelled device, family by family.
std::span<const TSimulatedDevice> SimulatedDevices();

// The modelled device of that name, in any case, with or without a leading "PIC" or "P" ("pic16f877",
// "P16F877"); null when the simulator models none by that name.
const TSimulatedDevice* FindSimulatedDevice(std::string_view name);

// The family that a device's name tells (12F/16F with four digits after "F1": enhanced; 18F: 18F; other
// 12F/16F: standard); false when the name tells none.
bool FamilyOfName(std::string_view name, TDeviceFamily& family);

// The words for a device the simulator does not model: "the simulator does not model the 16F1939; modelled
// enhanced 14-bit core devices: 12F1822 12F1840 ... (--device picks one)".
std::string UnmodelledDeviceMessage(std::string_view name);

// The arguments the simulator runs a device's program with (the script comes on its standard input).
std::vector<std::string> SimulatorArguments(const TSimulatedDevice& device, const std::string& hexPath);

// The script runs the budget in SimulatorTicks equal steps, each ending in a cycle break that the console
// reports at its place among the decoded bytes: the runner's clock of device time, the same in every run.
inline constexpr unsigned SimulatorTicks = 16;

// The script: clock, receiver at `baud` on the transmit pin, `cycles` instruction cycles (in SimulatorTicks
// steps), quit.
std::string SimulatorScript(const TSimulatedDevice& device, uint32_t clockHz, uint32_t baud, uint64_t cycles);

// The instruction cycles in `seconds` of device time at `clockHz` (four clock periods each, on every family).
uint64_t CyclesIn(double seconds, uint32_t clockHz);

// Reads the simulator's console as it arrives, in pieces of any size: the bytes the receiver decoded, and the
// rest (its own talk), of which it keeps the first lines for a message.
class TSimulatorConsole {
public:
    // Appends the decoded bytes of `piece` to `bytes`; where given, `ticks` receives the offset in `bytes` of
    // every step's end (a cycle break) the piece holds, and `stop` the offset where it first reported an
    // error (it halts there: the steps after would run the program on from a state it should not have).
    void Feed(std::string_view piece, std::string& bytes, std::vector<size_t>* ticks = nullptr,
              std::optional<size_t>* stop = nullptr);
    // Whether the simulator said that it ran the program ("running...").
    bool Ran() const { return ran_; }
    // Whether it said that it stopped at the end of its budget of cycles (the last step's "cycle break").
    bool BudgetRanOut() const { return ticks_ >= SimulatorTicks; }
    // The first line of its talk that reports a failure (an unknown processor, a file it could not open, a
    // script error, a write to a register the device does not have), or "" when none does.
    std::string FirstError() const;
    // What it said while it loaded the hex, when that failed (an empty or corrupt file: "Checksum error in
    // input file. Got 0xd1 want 0x01 at line 1"), its lines joined by a blank; "" when it loaded it. It runs
    // the device on regardless, as though nothing had been loaded.
    const std::string& LoadError() const { return loadError_; }

private:
    // True for a cycle break.
    bool TalkLine(std::string_view line);

    std::string pending_; // the start of a "<XX>" or of a line of talk, split across pieces
    std::string line_;
    std::vector<std::string> errors_;
    std::string loadError_;
    bool loading_ = true; // until it says it has left the loading of the program file, or runs
    bool ran_ = false;
    unsigned ticks_ = 0;
};
