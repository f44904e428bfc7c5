// The stand-in compiler of the tests. No compiler for the BASIC dialects exists here, so this program plays
// one: it reads a generated program, works out what a device running a correct compiler's build of it sends
// (each If evaluated on the values as the declared types hold them, the taken branch's text and its report),
// and writes PIC assembly that sends exactly those bytes through the hardware serial port as the program's
// header sets it up (clock, baud rate, TXSTA, RCSTA), then waits at its end. gpasm assembles it into the hex.
//
// Usage and options: kUsage below, which --help prints.
// Besides the hex it writes HEX with ".sends": the bytes its program sends, for the stand-in device.
// Environment: CG_STANDIN_GPASM names gpasm (default: gpasm on PATH); on Windows under Wine,
// CG_STANDIN_UNIX_GPASM names the host's gpasm, run through Wine's launcher of Unix programs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform_files.h"
#include "platform_places.h"
#include "platform_process.h"

namespace {

// Ends the process with status 1, so callers need no return after it: AsDeclared, for one,
// finishes on this call without giving a value.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "standin-compiler: error: %s\n", message.c_str());
    std::exit(1);
}

// For text of nothing but blanks, tabs and carriage returns both searches give npos; testing the
// first one returns an empty string before substr could start out of range.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Maps the ASCII letters alone, so the result does not depend on the locale. Header keywords and
// device names are compared in this form.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// "1,5,9" gives the set {1, 5, 9}; order and repeats in the list make no difference, as main only
// asks whether a block's number is in it.
std::set<long> NumberList(const std::string& text) {
    std::set<long> numbers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        numbers.insert(std::stol(item));
    }
    return numbers;
}

// A value as a variable of the declared type holds it, compared as a correct compiler compares it: by the
// number it stands for.
double AsDeclared(const std::string& type, long long value) {
    // The unsigned copy keeps the two's complement bits, so that masking cuts a value to the
    // variable's width whatever its sign: -1 as a Byte is 255, and 300 is 300 & 0xFF = 44.
    const auto bits = static_cast<uint64_t>(value);
    if (type == "Byte") {
        return static_cast<double>(bits & 0xFF);
    }
    if (type == "SByte") {
        // The low byte is read again as signed: 200 is 0xC8, which comes out as -56. SWord and
        // SDword do the same with 16 and 32 bits.
        return static_cast<double>(static_cast<int8_t>(bits & 0xFF));
    }
    if (type == "Word") {
        return static_cast<double>(bits & 0xFFFF);
    }
    if (type == "SWord") {
        return static_cast<double>(static_cast<int16_t>(bits & 0xFFFF));
    }
    if (type == "Dword") {
        return static_cast<double>(bits & 0xFFFFFFFF);
    }
    if (type == "SDword") {
        return static_cast<double>(static_cast<int32_t>(bits & 0xFFFFFFFF));
    }
    if (type == "Float") {
        // Rounding to float loses what a 24-bit significand cannot hold: 16777217 becomes
        // 16777216, and so compares equal to it. The integer types above lose nothing, as a double
        // holds every 32-bit integer exactly.
        return static_cast<double>(static_cast<float>(value));
    }
    Fail("unknown type " + type);
}

// Both sides come as doubles, so a signed and an unsigned variable compare by value, without the
// wrap of a mixed integer comparison. The last return serves ">=".
bool Holds(double a, const std::string& op, double b) {
    if (op == "=") {
        return a == b;
    }
    if (op == "<>") {
        return a != b;
    }
    if (op == "<") {
        return a < b;
    }
    if (op == ">") {
        return a > b;
    }
    if (op == "<=") {
        return a <= b;
    }
    return a >= b;
}

// The text between the quotes of an HRSOut line, "\r" read as a carriage return.
std::string QuotedText(const std::string& line) {
    // With no quote at all, open + 1 wraps to 0 and the second search fails as well. Both
    // positions are checked before substr uses them, so a line with a single quote also ends in
    // Fail.
    const size_t open = line.find('"');
    const size_t close = line.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) {
        Fail("no text in '" + line + "'");
    }
    std::string text = line.substr(open + 1, close - open - 1);
    // Two characters, a backslash and an r, shrink to one. The search goes on from the same place,
    // which now holds the carriage return and cannot match again.
    for (size_t at = text.find("\\r"); at != std::string::npos; at = text.find("\\r", at)) {
        text.replace(at, 2, "\r");
    }
    return text;
}

// One arm of a block: the text its own line sends, and the name of the subroutine it calls, which
// is the key into TProgram::Reports for the text that follows.
struct TBranch {
    std::string Text;
    std::string Report; // "_Yes" or "_No"
};

// What ReadProgram gathers for main. Blocks and Wrong grow together, one entry each per block, so
// index i in both is block i + 1 of the options' numbering. A zero clock or baud rate, or an empty
// device, means that the header named none; main then needs the option. Txsta and Rcsta keep their
// defaults when the header does not declare them.
struct TProgram {
    std::string Device;
    double XtalMHz = 0;
    long Baud = 0;
    unsigned Txsta = 0x24;
    unsigned Rcsta = 0x90;
    std::map<std::string, std::string> Reports; // _Yes -> " Yes\r"
    std::vector<std::string> Blocks;            // what each block sends when compiled correctly
    std::vector<std::string> Wrong;             // what it sends when the other branch is taken
};

// Characters other than 0 and 1 are passed over, so a prefix such as "%" needs no handling:
// "%00100100" gives 36, which is 0x24.
unsigned Binary(const std::string& text) {
    unsigned value = 0;
    for (const char c : text) {
        if (c == '0' || c == '1') {
            value = value * 2 + static_cast<unsigned>(c - '0');
        }
    }
    return value;
}

// Runs through the lines once, in two phases parted by "Main:". Before it, the settings, variable
// types and report texts are collected; after it, assignments and If blocks are carried out in the
// order they stand. A block therefore sees the values last assigned above it, and the reports must
// be declared before the blocks that use them.
TProgram ReadProgram(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot read " + path);
    }
    TProgram program;
    std::map<std::string, std::string> types;
    std::map<std::string, long long> values;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so a CR LF line still has its carriage return here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    std::string subroutine;
    bool main = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (!main) {
            // Gives the text after the first "=" when the line begins with the name in any letter
            // case, and an empty string otherwise, which lets the chain below go on to the next
            // name. "Declare Xtal = 20" asked for "Declare Xtal" gives "20".
            const auto setting = [&](const std::string& name) -> std::string {
                const std::string lowered = Lower(line);
                if (lowered.rfind(Lower(name), 0) != 0) {
                    return "";
                }
                const size_t equals = line.find('=');
                return equals == std::string::npos ? "" : Trim(line.substr(equals + 1));
            };
            if (const std::string device = setting("Device"); !device.empty()) {
                program.Device = device;
            } else if (const std::string xtal = setting("Declare Xtal"); !xtal.empty()) {
                program.XtalMHz = std::stod(xtal);
            } else if (const std::string baud = setting("Declare Hserial_Baud"); !baud.empty()) {
                program.Baud = std::stol(baud);
            } else if (const std::string txsta = setting("Declare Hserial_TXSTA"); !txsta.empty()) {
                program.Txsta = Binary(txsta);
            } else if (const std::string rcsta = setting("Declare Hserial_RCSTA"); !rcsta.empty()) {
                program.Rcsta = Binary(rcsta);
            } else if (line.rfind("Dim ", 0) == 0) {
                // "Dim A As Byte" is split at blanks into name, keyword and type. The type is kept
                // as spelled, because AsDeclared compares it with exact letter case.
                std::stringstream words(line.substr(4));
                std::string name, as, type;
                words >> name >> as >> type;
                types[name] = type;
            } else if (line == "_Yes:" || line == "_No:") {
                // The label without its colon is the name a branch's Gosub gives. It stays pending
                // until the next HRSOut line supplies the text.
                subroutine = line.substr(0, line.size() - 1);
            } else if (line.rfind("HRSOut", 0) == 0 && !subroutine.empty()) {
                program.Reports[subroutine] = QuotedText(line);
                // Clearing the name ties just the first HRSOut after the label to it; later ones
                // are ignored until another label comes.
                subroutine.clear();
            } else if (line == "Main:") {
                main = true;
            }
            continue;
        }
        if (line.rfind("If ", 0) == 0) {
            // "If A op B Then" or "If A op B And A op B Then": the first comparison decides both.
            std::stringstream words(line.substr(3));
            std::string a, op, b;
            words >> a >> op >> b;
            // A declared name gives its value as its type holds it, any other operand is read as a
            // plain number and not narrowed. A Byte assigned 300 thus counts as 44 and is not
            // equal to a literal 300. The variable must have been assigned above the block, as
            // at() throws otherwise.
            const auto value = [&](const std::string& operand) {
                if (const auto type = types.find(operand); type != types.end()) {
                    return AsDeclared(type->second, values.at(operand));
                }
                return static_cast<double>(std::stoll(operand));
            };
            // The length test comes first, since the block takes four lines (If, then branch,
            // Else, else branch) and the reads below go as far as i + 3.
            if (i + 3 >= lines.size() || Trim(lines[i + 2]) != "Else") {
                continue; // an operator none of the six: the block reports nothing
            }
            const std::string thenLine = Trim(lines[i + 1]);
            const std::string elseLine = Trim(lines[i + 3]);
            // The quoted text is what the branch sends itself; 6 is the length of "Gosub ", so the
            // rest of the line is the subroutine's name.
            const auto branch = [](const std::string& text) {
                const size_t gosub = text.find("Gosub ");
                return TBranch{QuotedText(text), Trim(text.substr(gosub + 6))};
            };
            const TBranch thenBranch = branch(thenLine);
            const TBranch elseBranch = branch(elseLine);
            const bool holds = Holds(value(a), op, value(b));
            const TBranch& taken = holds ? thenBranch : elseBranch;
            const TBranch& other = holds ? elseBranch : thenBranch;
            // Both outcomes are stored, the right one and the opposite one, so main can play a
            // wrong branch without evaluating anything again. A report name with no text recorded
            // adds nothing.
            program.Blocks.push_back(taken.Text + program.Reports[taken.Report]);
            program.Wrong.push_back(other.Text + program.Reports[other.Report]);
            // Steps over the three lines already read; the loop's own increment passes the If
            // line.
            i += 3;
            continue;
        }
        // Only a line whose left side is exactly a declared name counts as an assignment. The
        // number is stored as written and narrowed to the type when a block compares it.
        const size_t equals = line.find(" = ");
        if (equals != std::string::npos && types.count(line.substr(0, equals)) > 0) {
            values[line.substr(0, equals)] = std::stoll(line.substr(equals + 3));
        }
    }
    return program;
}

// Chooses between the instruction sets where the assembly differs: the short jump, the interrupt
// address and the page selection. Assembly asks only whether the family is Pic18.
enum class TFamily { Standard, Enhanced, Pic18 };

// Goes by the name alone: 18F4550 is Pic18 by its start; 16F1937 has four characters after the "f"
// beginning with 1, so it is Enhanced; 16F877A also has four, but they begin with 8, so it is
// Standard. An "LF" name works alike, as the search stops at its "f".
TFamily FamilyOf(const std::string& device) {
    const std::string name = Lower(device);
    if (name.rfind("18", 0) == 0) {
        return TFamily::Pic18;
    }
    const size_t f = name.find('f');
    const std::string digits = f == std::string::npos ? "" : name.substr(f + 1);
    return digits.size() == 4 && digits[0] == '1' ? TFamily::Enhanced : TFamily::Standard;
}

// The assembly of a program that sends `bytes` and then waits for ever.
std::string Assembly(const std::string& device, long clockHz, long baud, unsigned txsta, unsigned rcsta,
                     const std::string& bytes, bool restart) {
    const std::string name = Lower(device);
    const TFamily family = FamilyOf(device);
    const bool high = (txsta & 0x04) != 0; // BRGH
    const long divisor = (high ? 16 : 64) * baud;
    // Rounds to the nearest divisor. At 20 MHz and 9600 baud with BRGH set, 20000000 / (16 * 9600)
    // is 130.2, so the register gets 130 - 1 = 129.
    const long brg = std::lround(static_cast<double>(clockHz) / static_cast<double>(divisor)) - 1;
    // The value has to fit SPBRG's single byte. At 20 MHz and 1200 baud with BRGH set it would be
    // 1041, which is refused.
    if (brg < 0 || brg > 255) {
        Fail("no baud rate generator value gives " + std::to_string(baud) + " baud at " +
             std::to_string(clockHz) + " Hz");
    }
    const std::string jump = family == TFamily::Pic18 ? "bra" : "goto";
    std::string s;
    const auto line = [&](const std::string& text) { s += "        " + text + "\n"; };
    line("list p=" + name);
    line("#include <p" + name + ".inc>");
    line("errorlevel -302, -306");
    line("org 0");
    // The reset address holds just this jump, which carries execution past the send routine placed
    // before start.
    line("goto start");
    line(family == TFamily::Pic18 ? "org 8" : "org 4");
    // The caller leaves the byte in W. The loop waits until the transmit flag says that TXREG can
    // take it, and clears the watchdog on each turn so that a slow baud rate cannot cause a reset.
    s += "send:\n";
    line("clrwdt");
    line("banksel PIR1");
    // The flag's name differs between the devices' include files, so the assembler picks the one
    // that is defined.
    s += "        ifdef TXIF\n        btfss PIR1, TXIF\n        else\n        btfss PIR1, TX1IF\n        "
         "endif\n";
    line(jump + " send");
    line("banksel TXREG");
    line("movwf TXREG");
    line("return");
    s += "start:\n";
    // Makes the pins digital and the ports outputs. Each register is guarded by ifdef because no
    // device need have them all, which lets one list serve every device.
    for (const char* reg : {"ANSEL", "ANSELH", "ANSELA", "ANSELB", "ANSELC", "ANSELD", "ANSELE", "TRISA",
                            "TRISB", "TRISC", "TRISD", "TRISE"}) {
        s += std::string("        ifdef ") + reg + "\n        banksel " + reg + "\n        clrf " + reg +
             "\n        endif\n";
    }
    s += "        ifdef RC4PPS\n        banksel RC4PPS\n        movlw 0x14\n        movwf RC4PPS\n        "
         "endif\n";
    line("banksel SPBRG");
    line("movlw d'" + std::to_string(brg) + "'");
    line("movwf SPBRG");
    // The divisor is at most 255, so where the generator has an upper byte it must be zero for the
    // rate to come out right.
    s += "        ifdef SPBRGH\n        banksel SPBRGH\n        clrf SPBRGH\n        endif\n";
    line("banksel TXSTA");
    // Masking to eight bits keeps the text at two digits, which with the terminator just fills the
    // three-character buffer.
    line("movlw 0x" + [&] {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", txsta & 0xFF);
        return std::string(hex);
    }());
    line("movwf TXSTA");
    line("banksel RCSTA");
    line("movlw 0x" + [&] {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", rcsta & 0xFF);
        return std::string(hex);
    }());
    line("movwf RCSTA");
    for (const char c : bytes) {
        char literal[8];
        // Without the unsigned cast, a byte such as the 0xFF of a garbled line could be negative
        // as a char and print as eight hex digits.
        std::snprintf(literal, sizeof literal, "0x%02X", static_cast<unsigned char>(c));
        line(std::string("movlw ") + literal);
        line("call send");
    }
    // Jumping to start repeats the whole setup and then every byte, so the passes go on without
    // end on the device.
    if (restart) {
        // The last byte leaves the shift register before the port is set up again.
        line("banksel TXSTA");
        s += "drain:\n";
        line("btfss TXSTA, TRMT");
        line(jump + " drain");
        if (family != TFamily::Pic18) {
            line("pagesel start");
        }
        line("goto start");
    }
    // A goto on these families carries 11 address bits, and the upper ones must be set beforehand.
    // Each sent byte takes at least two words, so little more than a thousand bytes push done past
    // the first 2048-word page. The bra of the PIC18 is relative and needs no page.
    if (family != TFamily::Pic18) {
        line("pagesel done");
    }
    // Clearing the watchdog in the closing loop keeps it from resetting the device, which would
    // send everything again.
    s += "done:\n";
    line("clrwdt");
    line(jump + " done");
    line("end");
    return s;
}

const char* const kUsage =
    "usage: standin-compiler [OPTIONS] PROGRAM.bas HEX, or standin-compiler [OPTIONS] PROGRAM.bas -o HEX\n";

const char* const kHelp =
    "\n"
    "Plays a compiler of the BASIC dialects, for trying comparison-gen run without one and for its tests:\n"
    "writes PIC assembly that sends what a correct compiler's build of PROGRAM.bas sends (HEX with .asm),\n"
    "and assembles it with gpasm into HEX. Besides the hex it writes HEX with .sends: the bytes sent.\n"
    "\n"
    "  --device NAME         the device, in place of the header's (a Halvern program declares none)\n"
    "  --clock HZ            the clock, in place of \"Declare Xtal\"\n"
    "  --baud N              the serial rate, in place of \"Declare Hserial_Baud\"\n"
    "  --wrong-branch LIST   play a faulty compiler: take the other branch in these blocks (1,5,9)\n"
    "  --hang-after N        hang after block N: nothing more is sent\n"
    "  --garble LIST         send these blocks' lines garbled (a byte 0xFF in place of the blank after\n"
    "                        value 1)\n"
    "  --fail                fail as a compiler does on an error: a message, exit status 1, no hex\n"
    "  --no-assembler        write the assembly but no hex (where gpasm cannot run)\n"
    "  --delay-ms N          before writing anything, wait N ms (a slow compiler)\n"
    "  --restart             after its last block the program jumps back to its start, as a device\n"
    "                        that resets does (HEX.sends then holds two passes)\n"
    "  -o HEX                the hex, in place of the second file name\n"
    "  -h, --help            show this text\n"
    "\n"
    "Environment: CG_STANDIN_GPASM names gpasm (default: gpasm on PATH); on Windows under Wine,\n"
    "CG_STANDIN_UNIX_GPASM names the host's gpasm, run through Wine's launcher of Unix programs.\n"
    "\n"
    "Exit status: 0 the hex was written; 1 the program could not be compiled (or --fail); 2 a usage error.\n";

// A usage error: the message and the usage line on standard error, exit status 2.
[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "standin-compiler: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

} // namespace

// Works in a fixed order: options, delay, requested failure, reading the program, choosing each
// block's text, writing the assembly and the .sends file, and last running gpasm. Options given on
// the command line win over the program's header.
int main(int argc, char** argv) {
    std::string device;
    long clockHz = 0;
    long baud = 0;
    std::set<long> wrong;
    std::set<long> garbled;
    // Blocks are numbered from 1, so -1 matches none and the loop that collects the text runs to
    // the last block.
    long hangAfter = -1;
    long delayMs = 0;
    bool fail = false;
    bool assemble = true;
    bool restart = false;
    std::vector<std::string> files;
    std::string hexOption;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or file name.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                UsageError(arg + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::printf("%s%s", kUsage, kHelp);
            return 0;
        }
        if (arg == "--device") {
            device = value();
        } else if (arg == "--clock") {
            clockHz = std::stol(value());
        } else if (arg == "--baud") {
            baud = std::stol(value());
        } else if (arg == "--wrong-branch") {
            wrong = NumberList(value());
        } else if (arg == "--garble") {
            garbled = NumberList(value());
        } else if (arg == "--hang-after") {
            hangAfter = std::stol(value());
        } else if (arg == "--delay-ms") {
            delayMs = std::stol(value());
        } else if (arg == "--fail") {
            fail = true;
        } else if (arg == "--restart") {
            restart = true;
        } else if (arg == "--no-assembler") {
            assemble = false;
        } else if (arg == "-o") {
            hexOption = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            UsageError("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    // Appending the -o name last makes it the second file wherever the option stood. Together with
    // two plain file names it makes three, which is a usage error.
    if (!hexOption.empty()) {
        files.push_back(hexOption);
    }
    if (files.size() != 2) {
        UsageError(files.size() < 2 ? "a program and a hex to write are needed" : "too many file names");
    }
    // The wait comes before the --fail test, so the two options together play a compiler that is
    // slow and then fails.
    if (delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    const std::string& source = files[0];
    const std::string& hex = files[1];
    // Stops before the program is read or any output is written.
    if (fail) {
        Fail(source + ": the stand-in compiler was asked to fail");
    }
    TProgram program = ReadProgram(source);
    device = device.empty() ? program.Device : device;
    // The product of a fractional MHz figure and 1e6 can fall just beside the whole number;
    // rounding avoids losing a hertz, as with 3.6864, which must give 3686400.
    clockHz = clockHz > 0 ? clockHz : std::lround(program.XtalMHz * 1e6);
    baud = baud > 0 ? baud : program.Baud;
    if (device.empty() || clockHz <= 0 || baud <= 0) {
        Fail(source + ": no device, clock or baud rate (give --device, --clock, --baud)");
    }

    std::string sends;
    for (size_t i = 0; i < program.Blocks.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        // The branch is chosen before garbling, so a block named in both lists sends its wrong
        // text, garbled. Numbers beyond the last block have no effect.
        std::string text = wrong.count(number) > 0 ? program.Wrong[i] : program.Blocks[i];
        if (garbled.count(number) > 0) {
            // The search starts at the second character, so a blank at the very front is left
            // alone. In "5 > 3" the blank at index 1 becomes 0xFF, and the length stays the same.
            const size_t blank = text.find(' ', 1);
            text[blank] = '\xFF';
        }
        sends += text;
        // The test follows the append, so block N itself is still sent whole.
        if (number == hangAfter) {
            break;
        }
    }

    // "out.hex" gives "out", and so "out.asm"; a name without that ending is kept whole. The
    // .sends file is named after the full hex name instead.
    const std::string base =
        hex.size() > 4 && hex.substr(hex.size() - 4) == ".hex" ? hex.substr(0, hex.size() - 4) : hex;
    const std::string asmPath = base + ".asm";
    {
        // The enclosing braces matter: both streams are closed, and so written out, before gpasm
        // opens the assembly.
        std::ofstream out(asmPath, std::ios::binary);
        out << Assembly(device, clockHz, baud, program.Txsta, program.Rcsta, sends, restart);
        std::ofstream bytes(hex + ".sends", std::ios::binary);
        bytes << (restart ? sends + sends : sends);
    }
    if (!assemble) {
        return 0;
    }
    const char* gpasm = std::getenv("CG_STANDIN_GPASM");
    TChildSetup setup;
    // gpasm's messages are captured so that a failure can quote them.
    setup.CaptureOutput = true;
#ifdef _WIN32
    // Under Wine, where gpasm is no Windows program, the host's gpasm is run through Wine's launcher of Unix
    // programs, which neither waits for it, nor passes on its exit status, nor keeps blanks inside an
    // argument: the result is judged by the hex it leaves.
    if (const char* unixGpasm = std::getenv("CG_STANDIN_UNIX_GPASM")) {
        // Wine shows the host's root directory as drive Z:, so "Z:\home\a.hex" turns into
        // "/home/a.hex" once the drive is cut off and the slashes are turned.
        const auto unixPath = [](std::string path) {
            if (path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') {
                path.erase(0, 2);
            }
            std::replace(path.begin(), path.end(), '\\', '/');
            if (path.find(' ') != std::string::npos) {
                Fail("the host's gpasm takes no path with a blank: " + path);
            }
            return path;
        };
        TChildProcess start =
            TChildProcess::Start("start.exe",
                                 {"/wait", "/unix", unixGpasm, "-q", "-o", unixPath(AbsolutePath(hex)),
                                  unixPath(AbsolutePath(asmPath))},
                                 setup);
        if (!start.Started() || !start.Wait(120000)) {
            Fail("the host's gpasm does not run: " + start.Reason());
        }
        // The launcher returns before the program ends: the hex is whole once its end record is there.
        std::optional<std::string> made;
        // Looks up to 600 times, 100 ms apart, so about a minute at the most. The text looked for
        // is the end-of-file record of Intel HEX; a file still being written lacks it.
        for (int round = 0; round < 600; ++round) {
            made = ReadRegularFile(hex);
            if (made && made->find(":00000001FF") != std::string::npos) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // its listing and symbols come last
        for (const char* leftover : {".cod", ".lst"}) {
            RemoveFile(base + leftover);
        }
        // The loop also ends when its rounds run out, so the record is checked again. A partial
        // hex is removed so that it cannot pass for a result.
        if (!made || made->find(":00000001FF") == std::string::npos) {
            RemoveFile(hex);
            Fail("the host's gpasm made no hex of " + asmPath);
        }
        return 0;
    }
#endif
    TChildProcess child =
        TChildProcess::Start(gpasm != nullptr ? gpasm : "gpasm", {"-q", "-o", hex, asmPath}, setup);
    if (!child.Started()) {
        Fail("gpasm does not start: " + child.Reason());
    }
    std::string said;
    char buffer[4096];
    size_t count = 0;
    // The output is read before the wait, since a child whose pipe is full would block and not
    // come to its end.
    while (child.ReadOutput(buffer, sizeof buffer, count, 60000) == TChildRead::Data) {
        said.append(buffer, count);
    }
    child.Wait(-1);
    for (const char* leftover : {".cod", ".lst"}) {
        RemoveFile(base + leftover);
    }
    // Success needs both a zero exit status and a hex that is there. Otherwise whatever hex exists
    // is deleted, while the assembly stays for looking up the errors that gpasm reports.
    if (child.ExitCode() != 0 || PathKind(hex) != TPathKind::File) {
        RemoveFile(hex);
        Fail("gpasm failed (" + child.HowItEnded() + "): " + said);
    }
    return 0;
}
