// The window's size: the designed rectangle where the screen's available area holds it, else moved into
// that area and made shorter; a window shorter than designed (by the screen or the user) takes the height
// from the program pane alone, down to a minimum size at which every setting and button stays whole.
// Run on a 1600x1200 screen and again on a 1366x768 one (the offscreen platform's screen, CMakeLists.txt).

#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "form_test_support.h"

namespace {

// The frame the window's design allows around its client area (777 by 872 outside, 761 by 834 inside).
const QSize DesignedFrame(16, 38);

} // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QApplication::setStyle(QStringLiteral("Windows"));
        form_ = std::make_unique<TForm1>(dir_.filePath(QStringLiteral("Comparison_Gen.ini")).toStdString());
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() { form_.reset(); }

    // Where the designed rectangle fits the available area it stands; else the window is within the area,
    // as high as the area lets it be, and only the program pane is shorter than designed.
    void FitsTheScreensAvailableArea() {
        const QRect area = form_->screen()->availableGeometry();
        const QRect designed(QPoint(505, 148), QSize(777, 872));
        const QRect frame(form_->pos(), form_->size() + DesignedFrame);
        if (area.contains(designed)) {
            QCOMPARE(frame, designed);
        } else {
            QVERIFY(area.contains(frame));
            QCOMPARE(frame.height(), std::min(872, area.height()));
            QCOMPARE(form_->width(), 761);
        }
        QCOMPARE(Control<QWidget>(*form_, "Memo1")->height(), 469 - (834 - form_->height()));
        ExpectEveryControlWhole();
    }

    // The window cannot be made smaller than its minimum size; down to it, only the program pane gives up
    // height (to 120 pixels at the least).
    void ShorterWindowShrinksOnlyTheProgramPane() {
        QCOMPARE(form_->minimumSizeHint(), QSize(761, 834 - 469 + 120));
        for (const int height : {834, 760, 600, 834 - 469 + 120}) {
            form_->resize(761, height);
            QApplication::processEvents();
            QCOMPARE(form_->height(), height);
            QCOMPARE(Control<QWidget>(*form_, "Memo1")->height(), 469 - (834 - height));
            ExpectEveryControlWhole();
        }
        form_->resize(500, 400); // as a window manager would be asked to
        QApplication::processEvents();
        QVERIFY(form_->width() >= 761 && form_->height() >= 834 - 469 + 120);
    }

private:
    // Every control at its designed size (the program pane's height and the settings panel's aside), within
    // its parent and within the window; the settings panel and the buttons at least as designed.
    void ExpectEveryControlWhole() {
        const QRect window = form_->rect();
        for (QWidget* control : form_->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty() || !control->isVisible() ||
                control->objectName().startsWith(QLatin1String("qt_"))) {
                continue;
            }
            const QRect inWindow(control->mapTo(form_.get(), QPoint(0, 0)), control->size());
            QVERIFY2(window.contains(inWindow), qPrintable(control->objectName()));
            QVERIFY2(control->parentWidget()->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
        QCOMPARE(Control<QWidget>(*form_, "Memo2")->height(), 68);
        QVERIFY(Control<QWidget>(*form_, "Panel2")->height() >= 232);
        QCOMPARE(Control<QWidget>(*form_, "Panel1")->height(), 65);
        for (const char* name : {"GoButton", "CancelButton", "CloseButton"}) {
            QCOMPARE(Control<QPushButton>(*form_, name)->size(), QSize(75, 25));
        }
    }

    QTemporaryDir dir_;
    TErrorRecorder errors_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(WindowSizeTest)
#include "window_size_test.moc"
