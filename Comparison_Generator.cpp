// The program entry: the application, the main window, the event loop until the window has closed.
#include <QApplication>

#include <string_view>

#include "unit_main.h"

int main(int argc, char* argv[]) {
    // The window was designed with classic Windows control metrics; Qt's "Windows" style has them, so every
    // value fits its box as designed. A style the user asks for (-style, QT_STYLE_OVERRIDE) still wins.
    // QApplication takes -style out of the arguments, so look before it does.
    bool styleChosen = !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        styleChosen = styleChosen || argument.starts_with("-style") || argument.starts_with("--style");
    }

    QApplication application(argc, argv);
    if (!styleChosen) {
        QApplication::setStyle(QStringLiteral("Windows"));
    }
    TForm1 form1;
    form1.show();
    return QApplication::exec();
}
