// The program entry: the application, the main window, the event loop until the window has closed.
//
// Before any window: --help and --version print and end the program; where there is no display to open the
// window on, the program says so in one line and ends with status 1 (Qt itself would abort with a page of
// advice about its plugins).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform_places.h"
#include "unit_main.h"

namespace {

constexpr const char* Usage =
    "Usage: Comparison_Generator [--help] [--version] [Qt options, such as -style NAME]\n"
    "\n"
    "Opens the window that writes self-checking test programs for the comparison operators of the Vesmar\n"
    "and Halvern BASIC compilers. Generate puts the program on the clipboard; the settings are kept in\n"
    "Comparison_Gen.ini beside the program, or for an installed copy in\n"
    "$XDG_CONFIG_HOME/Comparison_Generator (~/.config/Comparison_Generator).\n"
    "\n"
    "comparison-gen writes the same programs without a window (comparison-gen --help).\n";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The platform Qt was asked for by name, when it is none that shows windows on a display.
std::string& OtherPlatform() {
    static std::string name;
    return name;
}

// The one line that says why the window cannot open.
std::string NoDisplayLine() {
    const std::string display = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    std::string reason;
    if (!OtherPlatform().empty()) {
        reason = "the window's platform \"" + OtherPlatform() + "\" cannot be started";
    } else if (display.empty() && wayland.empty()) {
        reason = "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are empty)";
    } else {
        reason = "the display";
        reason.append(!display.empty() ? " " + display : "").append(!wayland.empty() ? " " + wayland : "");
        reason += " cannot be reached";
    }
    return "Comparison_Generator: " + reason + "; comparison-gen writes the same programs without one";
}

// The platform Qt will use: -platform NAME on the command line, else $QT_QPA_PLATFORM, else Qt's default.
std::string PlatformName(int argc, char* argv[]) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") {
            return argv[i + 1];
        }
    }
    return Environment("QT_QPA_PLATFORM");
}

// While the application starts, Qt's messages are held back: a platform that cannot start ends the program
// with the one line above (Qt would print its own lines, then abort); one that starts gets its messages out.
struct THeldMessage {
    QtMsgType Type;
    QString Text;
};
std::vector<THeldMessage>& HeldMessages() {
    static std::vector<THeldMessage> messages;
    return messages;
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        const std::string line = NoDisplayLine() + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    HeldMessages().push_back({type, text});
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(Usage, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        }
        if (argument == "--version") {
            std::fputs("Comparison_Generator " CG_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        }
    }
    // Without a display variable the usual platforms cannot start; Qt would abort (status 134).
    const std::string platform = PlatformName(argc, argv);
    const bool needsDisplay =
        platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
    if (!needsDisplay) {
        OtherPlatform() = platform;
    } else if (Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty()) {
        std::fputs((NoDisplayLine() + "\n").c_str(), stderr);
        return 1;
    }
    // A write beyond a file-size limit fails with "Unable to write to <path>" rather than ending the program.
    PrepareFileWrites();

    // The window was designed with classic Windows control metrics; Qt's "Windows" style has them, so every
    // value fits its box as designed. A style the user asks for (-style, QT_STYLE_OVERRIDE) still wins.
    // QApplication takes -style out of the arguments, so look before it does.
    bool styleChosen = !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        styleChosen = styleChosen || argument.starts_with("-style") || argument.starts_with("--style");
    }

    const QtMessageHandler previous = qInstallMessageHandler(&HoldMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    for (const THeldMessage& message : HeldMessages()) {
        qt_message_output(message.Type, QMessageLogContext(), message.Text);
    }
    HeldMessages().clear();

    if (!styleChosen) {
        QApplication::setStyle(QStringLiteral("Windows"));
    }
    TForm1 form1;
    form1.show();
    return QApplication::exec();
}
