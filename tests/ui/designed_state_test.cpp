// The window as designed: every control's class, place, size, caption, presets, state and font; the tab
// order; captions and preset values that fit their boxes.

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include "form_test_support.h"

namespace {

// Controls compares each preset list with its box item by item, so order and count matter as much
// as the values. The two type boxes share this list.
const QStringList Kinds = {"byte", "word", "dword", "float", "sbyte", "sword", "sdword", "constant"};
const QStringList Operators = {"=", "<>", "<", ">", "<=", ">="};
// The order is the one the boxes show, not a numeric sort: "0" stands between "-128" and "-1024".
// Two steps down from the designed "-128" (index 2) therefore lead to "-1024" (index 4).
const QStringList Starts = {"-64",   "-100",   "-128",   "0",       "-1024",      "-2048",
                            "-8192", "-32768", "-65536", "-131072", "-2147483648"};
// Ten ends face eleven starts, so equal indexes do not pair up: index 3 is "0" in Starts and
// "1023" here. Leaving out that "0", each end is the matching start negated, less one: -64 gives
// 63, -2147483648 gives 2147483647.
const QStringList Ends = {"63",   "99",    "127",   "1023",   "2047",
                          "8191", "32767", "65535", "131071", "2147483647"};
const QStringList Increments = {"1",    "2",     "8",     "16",     "32",     "256",   "512",
                                "1024", "32768", "65536", "131072", "262144", "524288"};

// Clear and NotCheckable must stay apart: a Clear row demands a checkable button that is off, a
// NotCheckable row demands a control without a check state, such as a label or a push button. The
// values travel through the test table as int.
enum TCheck { Clear, Checked, NotCheckable };

} // namespace

// One window is built in initTestCase and shared by the tests, which only read it, so they need no
// reset between them and do not depend on each other's order. Qt Test calls a slot ending in _data
// first and then runs its namesake once for each row. The table in Controls_data holds the
// expected design, Controls checks it against the live widgets, and the remaining tests cover what
// the table has no column for: pane options, frames, tab order and room for text.
class DesignedStateTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the tests; a failed check here makes Qt Test skip them.
    void initTestCase() {
        // The program entry chooses the style whose control metrics the window was designed with.
        QApplication::setStyle(QStringLiteral("Windows"));
        // The settings path lies in a new temporary folder where no file has been put, so the
        // controls show their designed values and not somebody's saved settings.
        form_ = std::make_unique<TForm1>(dir_.filePath(QStringLiteral("Comparison_Gen.ini")).toStdString());
        // Panes relies on the window being shown: a child of a hidden window reports itself as not
        // visible whatever its own state, so its check of the progress bar would prove nothing.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanupTestCase() { form_.reset(); }

    void TheWindow() {
        QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Vesmar Comparison Generator"));
        QCOMPARE(form_->size(), QSize(761, 834));
        // QFont::family() returns the family that was asked for, not the one the system found, so
        // this passes even where the font is not installed. Measured text widths do depend on the
        // font found.
        QCOMPARE(form_->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form_->font().pointSize(), 8);
        QVERIFY(!form_->font().bold());
        // The recorder exists before the window does, so this also covers errors reported while
        // the window was being built without a settings file.
        QVERIFY(errors_.Errors.empty());
    }

    // The column names must match the QFETCH names in Controls, and the order and types must match
    // what the row lambda streams; Qt Test aborts on a type mismatch.
    void Controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("check");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<QString>("fontFamily");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");

        const QString sans = QStringLiteral("MS Sans Serif");
        const QString courier = QStringLiteral("Courier New");
        // The name serves twice, as the row's tag in the test report and as the object name to
        // look up. The enum is cast because its column is declared as int.
        auto row = [&](const char* name, const char* className, const char* parent, QRect geometry,
                       QString text, bool enabled, TCheck check, QStringList presets, const QString& family,
                       int points, bool bold) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                                << QString::fromLatin1(parent) << geometry << text << enabled << int(check)
                                << presets << family << points << bold;
        };

        // Geometry is x, y, width, height relative to the parent. The four direct children of the
        // form stack without gaps: 469 + 68 = 537, + 232 = 769, + 65 = 834, the height TheWindow
        // expects.
        row("Memo1", "QPlainTextEdit", "Form1", {0, 0, 761, 469}, "", true, NotCheckable, {}, courier, 9,
            false);
        row("Memo2", "QPlainTextEdit", "Form1", {0, 469, 761, 68}, "", true, NotCheckable, {}, courier, 9,
            false);
        row("Panel2", "QFrame", "Form1", {0, 537, 761, 232}, "", true, NotCheckable, {}, sans, 8, false);
        row("Panel1", "QFrame", "Form1", {0, 769, 761, 65}, "", true, NotCheckable, {}, sans, 8, false);

        row("GoButton", "QPushButton", "Panel1", {420, 16, 75, 25}, "Generate", true, NotCheckable, {}, sans,
            8, false);
        row("CancelButton", "QPushButton", "Panel1", {512, 16, 75, 25}, "Cancel", true, NotCheckable, {},
            sans, 8, false);
        row("CloseButton", "QPushButton", "Panel1", {604, 16, 75, 25}, "Close", true, NotCheckable, {}, sans,
            8, false);

        row("Label1", "QLabel", "Panel2", {12, 12, 69, 13}, "Varin1 Type", true, NotCheckable, {}, sans, 8,
            true);
        row("Label2", "QLabel", "Panel2", {12, 36, 69, 13}, "Varin2 Type", true, NotCheckable, {}, sans, 8,
            true);
        row("Label3", "QLabel", "Panel2", {12, 60, 98, 13}, "Comparison Type", true, NotCheckable, {}, sans,
            8, true);
        row("Label5", "QLabel", "Panel2", {172, 12, 59, 13}, "Start From", true, NotCheckable, {}, sans, 8,
            true);
        row("Label6", "QLabel", "Panel2", {172, 36, 59, 13}, "Start From", true, NotCheckable, {}, sans, 8,
            true);
        row("Label7", "QLabel", "Panel2", {344, 12, 39, 13}, "End At", true, NotCheckable, {}, sans, 8, true);
        row("Label8", "QLabel", "Panel2", {344, 36, 39, 13}, "End At", true, NotCheckable, {}, sans, 8, true);
        row("Label9", "QLabel", "Panel2", {496, 12, 63, 13}, "Increments", true, NotCheckable, {}, sans, 8,
            true);
        row("Label10", "QLabel", "Panel2", {496, 36, 63, 13}, "Increments", true, NotCheckable, {}, sans, 8,
            true);

        // For a box the text column is the value shown at the start, separate from the preset list
        // in the same row.
        row("Varin1TypeEditBox", "QComboBox", "Panel2", {84, 8, 77, 22}, "sbyte", true, NotCheckable, Kinds,
            courier, 8, true);
        row("Varin2TypeEditBox", "QComboBox", "Panel2", {84, 32, 77, 22}, "sbyte", true, NotCheckable, Kinds,
            courier, 8, true);
        row("ComparisonTypeEditBox", "QComboBox", "Panel2", {112, 56, 45, 22}, ">=", true, NotCheckable,
            Operators, courier, 8, true);
        row("Var1StartFromEditBox", "QComboBox", "Panel2", {236, 8, 101, 22}, "-128", true, NotCheckable,
            Starts, courier, 8, true);
        // The second row of boxes has no common top edge: the type and end boxes sit at 32, the
        // start and increment boxes at 36. Each row states its own numbers, so do not derive one
        // from its neighbour.
        row("Var2StartFromEditBox", "QComboBox", "Panel2", {236, 36, 101, 22}, "-128", true, NotCheckable,
            Starts, courier, 8, true);
        row("Var1EndAtEditBox", "QComboBox", "Panel2", {388, 8, 97, 22}, "127", true, NotCheckable, Ends,
            courier, 8, true);
        row("Var2EndAtEditBox", "QComboBox", "Panel2", {388, 32, 97, 22}, "127", true, NotCheckable, Ends,
            courier, 8, true);
        // The increment boxes differ from the other boxes in font, weight and height: sans, not
        // bold, 21 pixels instead of 22.
        row("Var1IncrementsEditBox", "QComboBox", "Panel2", {564, 8, 89, 21}, "1", true, NotCheckable,
            Increments, sans, 8, false);
        row("Var2IncrementsEditBox", "QComboBox", "Panel2", {564, 36, 89, 21}, "1", true, NotCheckable,
            Increments, sans, 8, false);

        row("IncrementUp1", "QCheckBox", "Panel2", {664, 12, 85, 17}, "Ascending", true, Clear, {}, sans, 8,
            true);
        row("IncrementUp2", "QCheckBox", "Panel2", {664, 36, 85, 17}, "Ascending", true, Clear, {}, sans, 8,
            true);
        row("BooleanCheckBox", "QCheckBox", "Panel2", {12, 88, 149, 17}, "Boolean Comparison", true, Clear,
            {}, sans, 8, true);

        row("CompilerBox", "QGroupBox", "Panel2", {8, 116, 129, 69}, "Compiler", true, NotCheckable, {}, sans,
            8, true);
        // The parent here is the group box, so positions count from its corner: 8, 20 inside a
        // group at 8, 116 is 16, 136 on Panel2.
        row("HalvernRadioButton", "QRadioButton", "CompilerBox", {8, 20, 85, 17}, "Halvern", true, Checked,
            {}, sans, 8, true);
        row("VesmarRadioButton", "QRadioButton", "CompilerBox", {8, 40, 85, 17}, "Vesmar", true, Clear, {},
            sans, 8, true);
        // The group is disabled, and isEnabled() is false for a child of a disabled parent, so its
        // three buttons expect false as well. Being disabled does not clear a choice: the enhanced
        // core stays checked.
        row("DeviceGroupBox", "QGroupBox", "Panel2", {152, 116, 157, 85}, "Device", false, NotCheckable, {},
            sans, 8, true);
        row("Core14RadioButton", "QRadioButton", "DeviceGroupBox", {8, 20, 145, 17}, "Standard 14-bit Core",
            false, Clear, {}, sans, 8, true);
        row("Core14eRadioButton", "QRadioButton", "DeviceGroupBox", {8, 40, 145, 17}, "Enhanced 14-bit Core",
            false, Checked, {}, sans, 8, true);
        row("Core16RadioButton", "QRadioButton", "DeviceGroupBox", {8, 60, 85, 17}, "18F", false, Clear, {},
            sans, 8, true);
    }

    void Controls() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(int, check);
        QFETCH(QStringList, presets);
        QFETCH(QString, fontFamily);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);

        // The search goes through the whole widget tree, so finding the name says nothing about
        // where the control sits; the parent is compared separately below.
        const QWidget* control = form_->findChild<QWidget*>(name);
        // QVERIFY2 leaves the function on failure, which keeps the lines below from using a null
        // pointer.
        QVERIFY2(control != nullptr, qPrintable(name));
        // This wants the exact class: a subclass with its own Q_OBJECT would report its own name
        // and fail, although the qobject_casts below would accept it.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isEnabled(), enabled);
        QCOMPARE(control->font().family(), fontFamily);
        QCOMPARE(control->font().pointSize(), pointSize);
        QCOMPARE(control->font().bold(), bold);

        // Stays empty for a plain QFrame, which matches the "" in the rows of Panel1 and Panel2.
        QString shown;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            shown = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            shown = button->text();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            shown = group->title();
        } else if (const auto* box = qobject_cast<const QComboBox*>(control)) {
            shown = box->currentText();
        } else if (const auto* pane = qobject_cast<const QPlainTextEdit*>(control)) {
            shown = pane->toPlainText();
        }
        QCOMPARE(shown, text);

        const auto* button = qobject_cast<const QAbstractButton*>(control);
        // A label gives a null button and a push button is not checkable; both come out false and
        // agree with NotCheckable.
        QCOMPARE(button != nullptr && button->isCheckable(), check != NotCheckable);
        if (check != NotCheckable) {
            // The button cannot be null here, because the comparison above has already ended the
            // test for a row that expects a check state on something else.
            QCOMPARE(button->isChecked(), check == Checked);
        }

        if (const auto* box = qobject_cast<const QComboBox*>(control)) {
            QVERIFY(box->isEditable());
            QStringList items;
            for (int i = 0; i < box->count(); ++i) {
                items << box->itemText(i);
            }
            QCOMPARE(items, presets);
        } else {
            // Guards the table itself: presets given to a control that is not a box would
            // otherwise go unchecked.
            QVERIFY(presets.isEmpty());
        }
    }

    void Panes() {
        const auto* memo1 = Control<QPlainTextEdit>(*form_, "Memo1");
        const auto* memo2 = Control<QPlainTextEdit>(*form_, "Memo2");
        QCOMPARE(memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!memo1->isReadOnly());
        QVERIFY(!memo2->isReadOnly());
        // Panel2's bevel: a lowered outer and a raised inner line.
        const auto* panel2 = Control<QFrame>(*form_, "Panel2");
        QCOMPARE(panel2->frameShape(), QFrame::Box);
        QCOMPARE(panel2->frameShadow(), QFrame::Sunken);
        QCOMPARE(Control<QFrame>(*form_, "Panel1")->frameShape(), QFrame::NoFrame);
        // The progress bar has no row in the Controls table; this is where its idle state is
        // checked.
        QVERIFY(!Control<QProgressBar>(*form_, "RunProgressBar")->isVisible());
    }

    // Memo1, then the button bar (Generate, Close, Cancel), Memo2, then the settings panel.
    void TabOrder() {
        // Only these 22 names are compared. Close comes before Cancel here although Cancel stands
        // to its left in the window.
        const QStringList expected = {"Memo1",
                                      "GoButton",
                                      "CloseButton",
                                      "CancelButton",
                                      "Memo2",
                                      "Varin1TypeEditBox",
                                      "Varin2TypeEditBox",
                                      "ComparisonTypeEditBox",
                                      "IncrementUp1",
                                      "IncrementUp2",
                                      "BooleanCheckBox",
                                      "Var1StartFromEditBox",
                                      "Var2StartFromEditBox",
                                      "Var1EndAtEditBox",
                                      "Var2EndAtEditBox",
                                      "HalvernRadioButton",
                                      "VesmarRadioButton",
                                      "Core14RadioButton",
                                      "Core14eRadioButton",
                                      "Core16RadioButton",
                                      "Var1IncrementsEditBox",
                                      "Var2IncrementsEditBox"};
        QStringList chain;
        // The focus chain is a ring, so the walk can start at Memo1 wherever Qt begins it.
        QWidget* widget = Control<QWidget>(*form_, "Memo1");
        // The walk ends on returning to Memo1. The size limit ends it too if named controls repeat
        // without coming back there: it stops at 23 names, one more than expected, and the
        // comparison then fails.
        do {
            // The chain also holds widgets that are no tab stops or have no entry in the list,
            // such as frames and the inner parts of boxes. It keeps disabled widgets as well, so
            // the device buttons are found.
            if (expected.contains(widget->objectName())) {
                chain << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != Control<QWidget>(*form_, "Memo1") && chain.size() <= expected.size());
        QCOMPARE(chain, expected);
    }

    // Nothing is cut off: captions fit their controls, and every preset fits the text area of its box.
    void CaptionsFit_data() {
        QTest::addColumn<QString>("name");
        // The boxes are absent because their presets are measured in PresetsFit.
        for (const char* name : {"Label1",
                                 "Label2",
                                 "Label3",
                                 "Label5",
                                 "Label6",
                                 "Label7",
                                 "Label8",
                                 "Label9",
                                 "Label10",
                                 "IncrementUp1",
                                 "IncrementUp2",
                                 "BooleanCheckBox",
                                 "HalvernRadioButton",
                                 "VesmarRadioButton",
                                 "Core14RadioButton",
                                 "Core14eRadioButton",
                                 "Core16RadioButton",
                                 "GoButton",
                                 "CancelButton",
                                 "CloseButton"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void CaptionsFit() {
        QFETCH(QString, name);
        const QWidget* control = form_->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // The size hint includes what the style adds around the caption, such as a check box's
        // indicator, so the result depends on the style set in initTestCase. Only the width is
        // checked.
        QVERIFY2(
            control->sizeHint().width() <= control->width(),
            qPrintable(
                QStringLiteral("needs %1, has %2").arg(control->sizeHint().width()).arg(control->width())));
    }

    void PresetsFit_data() {
        QTest::addColumn<QString>("name");
        // The list pairs each box with a settings field; only the name is needed here.
        for (const auto& [name, field] : TextControlNames()) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void PresetsFit() {
        QFETCH(QString, name);
        const auto* box = form_->findChild<QComboBox*>(name);
        QVERIFY(box != nullptr);
        // lineEdit() is null for a box that is not editable; Controls checks that the nine boxes
        // are.
        const QLineEdit* edit = box->lineEdit();
        // The line edit's text area; the text needs its width, one pixel for the cursor and any overhang of
        // its glyphs. (Where there is room, two pixels stay free on either side as well.)
        const int room =
            edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
        const QFontMetrics metrics(edit->font());
        // A negative bearing means that a glyph reaches beyond its advance. Both values are the
        // minimum over the whole font, so this is the worst case: -1 and 0 give 1 pixel. Positive
        // bearings count as 0 and do not reduce the need.
        const int overhang = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
        for (int i = 0; i < box->count(); ++i) {
            // For example, "-2147483648" has 11 characters; at 7 pixels each and no overhang it
            // needs 77 + 1 = 78 pixels.
            const int needed = metrics.horizontalAdvance(box->itemText(i)) + 1 + overhang;
            QVERIFY2(needed <= room, qPrintable(QStringLiteral("'%1' needs %2 pixels, the box has %3")
                                                    .arg(box->itemText(i))
                                                    .arg(needed)
                                                    .arg(room)));
        }
    }

private:
    // Members are destroyed in reverse order: the window first, then the recorder, which puts the
    // normal error display back, then the folder with its files. Keep this order so that the
    // window never outlives what it uses.
    QTemporaryDir dir_;
    TErrorRecorder errors_;
    std::unique_ptr<TForm1> form_;
};

// Creates the QApplication before the test object and runs the slots. The class is declared in a
// .cpp file, so the .moc include below has to bring in its generated meta-object code.
QTEST_MAIN(DesignedStateTest)
#include "designed_state_test.moc"
