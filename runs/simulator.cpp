/*
 * Prepares runs of a hex file in gpsim and reads back what gpsim prints. A device name is looked
 * up in a fixed table, whose entry gives the processor argument and the transmit pin for the
 * command script; the script stops at evenly spaced cycle counts and then quits. TSimulatorConsole
 * takes the output in pieces of any size and parts the device's bytes, written as <XX>, from
 * gpsim's own lines. Those lines tell it about breaks reached, load failures and errors, and it
 * gives the place of a break or of the first error as an offset into the device's bytes.
 */
#include "simulator.h"

#include <algorithm>
#include <cmath>

namespace {

using enum TDeviceFamily;

// The devices the simulator models with a serial port, each found sending through its transmit pin to the
// simulator's receiver with the port set up as a generated program's header sets it.
constexpr TSimulatedDevice Devices[] = {
    {"16F627", StandardCore, "portb2"},  {"16F627A", StandardCore, "portb2"},
    {"16F628", StandardCore, "portb2"},  {"16F628A", StandardCore, "portb2"},
    {"16F648A", StandardCore, "portb2"}, {"16F87", StandardCore, "portb5"},
    {"16F88", StandardCore, "portb5"},   {"16F73", StandardCore, "portc6"},
    {"16F74", StandardCore, "portc6"},   {"16F871", StandardCore, "portc6"},
    {"16F873", StandardCore, "portc6"},  {"16F873A", StandardCore, "portc6"},
    {"16F874", StandardCore, "portc6"},  {"16F874A", StandardCore, "portc6"},
    {"16F876", StandardCore, "portc6"},  {"16F876A", StandardCore, "portc6"},
    {"16F877", StandardCore, "portc6"},  {"16F877A", StandardCore, "portc6"},
    {"16F882", StandardCore, "portc6"},  {"16F883", StandardCore, "portc6"},
    {"16F884", StandardCore, "portc6"},  {"16F886", StandardCore, "portc6"},
    {"16F887", StandardCore, "portc6"},  {"16F687", StandardCore, "portb7"},
    {"16F689", StandardCore, "portb7"},  {"16F690", StandardCore, "portb7"},
    {"16F913", StandardCore, "portc6"},  {"16F914", StandardCore, "portc6"},
    {"16F916", StandardCore, "portc6"},  {"16F917", StandardCore, "portc6"},
    {"12F1822", EnhancedCore, "porta0"}, {"12F1840", EnhancedCore, "porta0"},
    {"16F1705", EnhancedCore, "portc4"}, {"16F1709", EnhancedCore, "portc4"},
    {"16F1788", EnhancedCore, "portc4"}, {"16F1823", EnhancedCore, "portc4"},
    {"16F1825", EnhancedCore, "portc4"}, {"18F1220", Pic18, "portb1"},
    {"18F1320", Pic18, "portb1"},        {"18F14K22", Pic18, "portb7"},
    {"18F242", Pic18, "portc6"},         {"18F248", Pic18, "portc6"},
    {"18F252", Pic18, "portc6"},         {"18F258", Pic18, "portc6"},
    {"18F442", Pic18, "portc6"},         {"18F448", Pic18, "portc6"},
    {"18F452", Pic18, "portc6"},         {"18F458", Pic18, "portc6"},
    {"18F2221", Pic18, "portc6"},        {"18F2321", Pic18, "portc6"},
    {"18F2420", Pic18, "portc6"},        {"18F2455", Pic18, "portc6"},
    {"18F2520", Pic18, "portc6"},        {"18F2525", Pic18, "portc6"},
    {"18F2550", Pic18, "portc6"},        {"18F2620", Pic18, "portc6"},
    {"18F26K22", Pic18, "portc6"},       {"18F4221", Pic18, "portc6"},
    {"18F4321", Pic18, "portc6"},        {"18F4420", Pic18, "portc6"},
    {"18F4455", Pic18, "portc6"},        {"18F4520", Pic18, "portc6"},
    {"18F4550", Pic18, "portc6"},        {"18F4620", Pic18, "portc6"},
    {"18F6520", Pic18, "portc6"},
};

// Upper and Lower change ASCII letters only and do not depend on the locale.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name without a leading "PIC" or "P", in upper case: "pic16f877" gives "16F877".
std::string Normalised(std::string_view name) {
    std::string upper;
    for (const char c : name) {
        upper += Upper(c);
    }
    // The longer prefix has to be tested first: with "P" first, "PIC16F877" would become
    // "IC16F877" and match no device.
    if (upper.starts_with("PIC")) {
        upper.erase(0, 3);
    } else if (upper.starts_with("P")) {
        upper.erase(0, 1);
    }
    return upper;
}

std::string_view FamilyWords(TDeviceFamily family) {
    switch (family) {
    case StandardCore:
        return "standard 14-bit core";
    case EnhancedCore:
        return "enhanced 14-bit core";
    case Pic18:
        return "18F";
    }
    return "";
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a character that IsHexDigit accepts. Digits sort before letters in ASCII, so one
// comparison tells them apart; 'f' gives 'F' - 'A' + 10 = 15.
int HexValue(char c) {
    return c <= '9' ? c - '0' : (Upper(c) - 'A' + 10);
}

// The budget run in SimulatorTicks steps: "break c N" (an absolute cycle) and "run" for each.
std::string Steps(uint64_t cycles) {
    std::string steps;
    for (unsigned tick = 1; tick <= SimulatorTicks; ++tick) {
        // Multiplying before dividing keeps the steps even: 1000 cycles in 4 steps would break at
        // 250, 500, 750 and 1000. The lower bound of `tick` keeps the breaks above 0 and rising
        // when there are fewer cycles than steps; the last one then lies past `cycles`.
        const uint64_t at = std::max<uint64_t>(cycles * tick / SimulatorTicks, tick);
        steps += "break c " + std::to_string(at) + "\nrun\n";
    }
    return steps;
}

} // namespace

std::span<const TSimulatedDevice> SimulatedDevices() {
    return Devices;
}

// Matches the whole normalised name, so "pic16f877a" is found but "18LF452" is not, as the table
// holds no LF names. The pointer is into the constant table and stays valid; null means not
// modelled.
const TSimulatedDevice* FindSimulatedDevice(std::string_view name) {
    const std::string wanted = Normalised(name);
    for (const auto& device : Devices) {
        if (device.Name == wanted) {
            return &device;
        }
    }
    return nullptr;
}

// Judges by the form of the name, not by the table, so it also answers for devices that are not
// modelled. `family` is left untouched when the result is false.
bool FamilyOfName(std::string_view name, TDeviceFamily& family) {
    const std::string device = Normalised(name);
    const auto digitsFrom = [&](size_t at) {
        size_t end = at;
        while (end < device.size() && device[end] >= '0' && device[end] <= '9') {
            ++end;
        }
        return end - at;
    };
    if (device.starts_with("18F") || device.starts_with("18LF")) {
        family = Pic18;
        return true;
    }
    for (const std::string_view prefix : {"12F", "16F", "12LF", "16LF"}) {
        if (!device.starts_with(prefix)) {
            continue;
        }
        const size_t digits = digitsFrom(prefix.size());
        if (digits == 0) {
            return false;
        }
        // Counts only the digits right after the prefix: "16F1825" has four and begins with 1, so
        // it is enhanced; "16F877A" has three, so it is standard.
        family = digits == 4 && device[prefix.size()] == '1' ? EnhancedCore : StandardCore;
        return true;
    }
    return false;
}

std::string UnmodelledDeviceMessage(std::string_view name) {
    TDeviceFamily family{};
    const bool known = FamilyOfName(name, family);
    std::string message = "the simulator does not model the " + std::string(name) + "; modelled ";
    // A name whose family is known lists that family's devices alone: "16F1503" gets the enhanced
    // ones. For other names all three families are listed, parted by "; ".
    for (const TDeviceFamily shown : {StandardCore, EnhancedCore, Pic18}) {
        if (known && shown != family) {
            continue;
        }
        message +=
            (known || shown == StandardCore ? "" : "; ") + std::string(FamilyWords(shown)) + " devices:";
        for (const auto& device : Devices) {
            if (device.Family == shown) {
                message += " " + std::string(device.Name);
            }
        }
    }
    return message + " (--device names the one to simulate)";
}

std::vector<std::string> SimulatorArguments(const TSimulatedDevice& device, const std::string& hexPath) {
    // Builds the simulator's spelling of the processor: "16F877A" becomes "p16f877a".
    std::string processor = "p";
    for (const char c : device.Name) {
        processor += Lower(c);
    }
    return {"-i", "-p", processor, hexPath};
}

// The order of the commands matters: the library is loaded before its usart module, the node
// exists before the pins are attached to it, and the wiring is complete before the first "run".
// The console and hex settings make the receiver print what it gets in the <XX> form that Feed
// decodes.
std::string SimulatorScript(const TSimulatedDevice& device, uint32_t clockHz, uint32_t baud,
                            uint64_t cycles) {
    return "frequency " + std::to_string(clockHz) +
           "\n"
           "module library libgpsim_modules\n"
           "module load usart U1\n"
           "U1.rxbaud = " +
           std::to_string(baud) +
           "\n"
           "U1.console = true\n"
           "U1.hex = true\n"
           "node n1\n"
           "attach n1 " +
           std::string(device.TxPin) + " U1.RXPIN\n" + Steps(cycles) + "quit\n";
}

// A PIC takes four clock periods for an instruction cycle, hence the 4. Half a second at 20000000
// Hz is 2500000 cycles; a fraction is rounded up.
uint64_t CyclesIn(double seconds, uint32_t clockHz) {
    return static_cast<uint64_t>(std::ceil(seconds * clockHz / 4.0));
}

// Appends to `bytes` and `ticks` without clearing them, so the offsets count from the start of the
// caller's buffer. An unfinished line and a split <XX> are held in the object between calls, so
// one object must get the pieces of one run in order.
void TSimulatorConsole::Feed(std::string_view piece, std::string& bytes, std::vector<size_t>* ticks,
                             std::optional<size_t>* stop) {
    // Declared outside the `if` because `piece` may point into it for the rest of the call.
    std::string joined;
    if (!pending_.empty()) {
        joined = pending_ + std::string(piece);
        pending_.clear();
        piece = joined;
    }
    for (size_t at = 0; at < piece.size(); ++at) {
        const char c = piece[at];
        if (c == '<') {
            // Too short to tell whether it is a byte: "<4" at the end of one piece and "1>" at the
            // start of the next are joined to "<41>".
            if (piece.size() - at < 4) {
                pending_ = std::string(piece.substr(at));
                return;
            }
            if (IsHexDigit(piece[at + 1]) && IsHexDigit(piece[at + 2]) && piece[at + 3] == '>') {
                // "<4F>" gives 4 * 16 + 15 = 79. The bytes stay out of line_, so a message with
                // device output in its midst is still read as one line.
                bytes += static_cast<char>(HexValue(piece[at + 1]) * 16 + HexValue(piece[at + 2]));
                at += 3;
                continue;
            }
        }
        if (c == '\n') {
            // Taken before TalkLine, so that only the line that brings the first error sets
            // `stop`.
            const bool hadError = !errors_.empty();
            if (TalkLine(line_) && ticks != nullptr) {
                ticks->push_back(bytes.size());
            }
            if (!hadError && !errors_.empty() && stop != nullptr && !*stop) {
                *stop = bytes.size();
            }
            line_.clear();
        } else if (line_.size() < 1024) {
            line_ += c;
        }
    }
}

bool TSimulatorConsole::TalkLine(std::string_view line) {
    // Does not return: the same line may also hold a break or an error, and with loading_ now off
    // it is not searched for the hex reader's words.
    if (line.find("running...") != std::string_view::npos) {
        ran_ = true;
        loading_ = false;
    }
    if (line.find("Leaving pic_processor::LoadProgramFile") != std::string_view::npos) {
        loading_ = false;
        return false;
    }
    if (loading_) {
        // Its hex reader's words for a file it cannot read.
        for (const std::string_view sign :
             {"Need a colon", "Colon missing", "Checksum error", "Got 0x", "Bad record", "failed to open"}) {
            // The limit is tested before the line is added, so the text can pass 400 characters by
            // one line. The line then goes on to the checks below, where "failed to open" is kept
            // as an error too.
            if (line.find(sign) != std::string_view::npos && loadError_.size() < 400) {
                loadError_ += (loadError_.empty() ? "" : " ") + std::string(line);
                break;
            }
        }
    }
    if (line.find("cycle break") != std::string_view::npos) {
        ++ticks_;
        return true;
    }
    // "rror:" covers both "Error:" and "error:". The first four lines that match are kept, and
    // FirstError gives the earliest.
    for (const std::string_view sign : {"not a valid processor", "failed to open", "ERROR",
                                        "No cpu has been selected", "rror:", "invalid file register"}) {
        if (line.find(sign) != std::string_view::npos && errors_.size() < 4) {
            std::string kept(line);
            // The last prompt is the one looked for, since several can pile up on a line: "gpsim>
            // gpsim> ERROR" is kept as "ERROR". The prompt is 7 characters long with its space.
            const size_t prompt = kept.rfind("gpsim> ");
            if (prompt != std::string::npos) {
                kept.erase(0, prompt + 7);
            }
            errors_.push_back(kept);
            return false;
        }
    }
    return false;
}

std::string TSimulatorConsole::FirstError() const {
    return errors_.empty() ? std::string() : errors_.front();
}
