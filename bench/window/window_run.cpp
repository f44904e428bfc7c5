// One measurement of a 65,535-block run in the window, or of its floor, in a process of its own.
//
//   window_run window   press Generate with operand 1 "sword" -32768..32767 by 1 ascending and operand 2
//   "sbyte"
//                       -128..127 by 1 ascending; time until Generate returns with the program on the
//                       clipboard
//   window_run floor    the same program text, made beforehand, put into the same pane with one setPlainText
//                       and onto the clipboard
//
// Prints one line: mode, milliseconds, peak resident memory of the process (VmHWM, kB), the longest time the
// event loop went without handling events while the work ran (a 1 ms timer records its gaps), and the bytes
// put on the clipboard. The window's clipboard text is checked against the generator's text afterwards.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixed_settings_host.h"
#include "generator.h"
#include "unit_main.h"

namespace {

// The settings of the measured run.
TGeneratorSettings RunSettings() {
    TGeneratorSettings settings = DesignedSettings();
    settings.Var1Type = "sword";
    settings.Var1Start = "-32768";
    settings.Var1End = "32767";
    settings.Var1Up = true;
    settings.Var2Up = true;
    return settings;
}

// The program text as the window's clipboard should receive it, straight from the generator.
class TTextHost : public TFixedSettingsHost {
public:
    using TFixedSettingsHost::TFixedSettingsHost;
    void AddProgramLine(std::string_view line) override {
        Text.append(line.data(), static_cast<qsizetype>(line.size()));
        Text.append("\r\n", 2);
    }
    void AddMessage(std::string_view) override {}
    void ClearPanes() override { Text.clear(); }
    void ClearProgramPane() override { Text.clear(); }
    void CopyProgramToClipboard() override {}

    QByteArray Text;
};

QByteArray ProgramText() {
    TTextHost host(RunSettings());
    TComparisonGenerator generator;
    generator.Generate(RunSettings(), host);
    return host.Text;
}

long PeakResidentKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::atol(line + 6);
        }
    }
    std::fclose(status);
    return kb;
}

// Records the longest interval between two handlings of a 1 ms timer while it is on.
class TGapRecorder {
public:
    TGapRecorder() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        longestNs_ = 0;
        clock_.start();
        lastNs_ = 0;
        timer_.start(1);
    }
    double StopMs() {
        Tick();
        timer_.stop();
        return static_cast<double>(longestNs_) / 1e6;
    }

private:
    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        longestNs_ = std::max(longestNs_, now - lastNs_);
        lastNs_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

// 8-bit text with CR LF line ends as a text document takes it: LF alone.
QString PaneText(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        *out++ = QLatin1Char(bytes[i]);
    }
    text.truncate(out - text.constData());
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != QLatin1String("window") && mode != QLatin1String("floor")) {
        std::fprintf(stderr, "usage: window_run window|floor\n");
        return 2;
    }

    QTemporaryDir dir;
    TForm1 form(dir.filePath(QStringLiteral("Comparison_Gen.ini")).toStdString());
    form.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) {
        QCoreApplication::processEvents();
    }

    auto* memo1 = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    TGapRecorder gaps;
    QElapsedTimer clock;
    double gapMs = 0;
    qint64 ns = 0;

    if (mode == QLatin1String("window")) {
        const TGeneratorSettings settings = RunSettings();
        form.findChild<QComboBox*>(QStringLiteral("Varin1TypeEditBox"))
            ->setCurrentText(QString::fromStdString(settings.Var1Type));
        form.findChild<QComboBox*>(QStringLiteral("Var1StartFromEditBox"))
            ->setCurrentText(QString::fromStdString(settings.Var1Start));
        form.findChild<QComboBox*>(QStringLiteral("Var1EndAtEditBox"))
            ->setCurrentText(QString::fromStdString(settings.Var1End));
        form.findChild<QCheckBox*>(QStringLiteral("IncrementUp1"))->setChecked(settings.Var1Up);
        form.findChild<QCheckBox*>(QStringLiteral("IncrementUp2"))->setChecked(settings.Var2Up);
        if (form.ControlSettings() != settings) {
            std::fprintf(stderr, "the window does not hold the run's settings\n");
            return 1;
        }
        auto* go = form.findChild<QPushButton*>(QStringLiteral("GoButton"));
        gaps.Start();
        clock.start();
        go->click();
        ns = clock.nsecsElapsed();
        gapMs = gaps.StopMs();
    } else {
        QByteArray text = ProgramText();
        gaps.Start();
        clock.start();
        memo1->setPlainText(PaneText(text));
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), text);
        QGuiApplication::clipboard()->setMimeData(data);
        ns = clock.nsecsElapsed();
        gapMs = gaps.StopMs();
    }
    const long peakKb = PeakResidentKb();

    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const QByteArray copied =
        clipboard != nullptr ? clipboard->data(QStringLiteral("text/plain")) : QByteArray();
    if (mode == QLatin1String("window") && copied != ProgramText()) {
        std::fprintf(stderr, "the clipboard does not hold the generator's program\n");
        return 1;
    }
    std::printf("%s ms=%.1f peak_kb=%ld longest_gap_ms=%.1f bytes=%lld lines=%d\n", qPrintable(mode),
                static_cast<double>(ns) / 1e6, peakKb, gapMs, static_cast<long long>(copied.size()),
                memo1->blockCount() - 1);
    return 0;
}
