// What a bare Qt window costs on this display, for comparison with the probex
// window: a few small labels take a new text 30 times a second, optionally
// with a plain-text log taking lines, and the process's CPU seconds per
// second are printed. No decoding, no port: the cost of pictures alone, the
// floor below which a window that shows every value at display pace cannot
// go. Figures only, nothing asserted (tools/bench-window.sh runs it).
//
// With --start it only opens the window of the setup most like the probex
// window (24 labels and a memo) and runs until it is killed: the start
// benchmark (tools/bench-start.sh) times it from process start to its first
// picture, the way it times the probex window (app/ShownProbe.h).
#include "app/ShownProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kTickMs = 33;
constexpr int kWarmUpMs = 2000;

struct Setup
{
    const char *what;
    int labels;
    int memoLines; // lines a memo picture takes; 0: no memo
    int memoEvery; // the memo takes them every n-th tick
};

constexpr std::size_t kStartSetup = 3;
const Setup kSetups[] = {
    {"no label: the timer alone", 0, 0, 1},
    {"1 label of 60x20", 1, 0, 1},
    {"24 labels of 80x20", 24, 0, 1},
    {"24 labels, memo 19 lines every tick", 24, 19, 1},
    {"24 labels, memo 57 lines every 3rd tick", 24, 57, 3},
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One top-level window with the setup's labels in a grid (and the memo under
// them), changed by a precise 33 ms timer.
class FloorWindow : public QWidget
{
public:
    explicit FloorWindow(const Setup &setup) : m_setup(setup)
    {
        auto *grid = new QGridLayout(this);
        for (int i = 0; i < setup.labels; ++i) {
            auto *label = new QLabel(QStringLiteral("0"));
            label->setFixedSize(setup.labels == 1 ? 60 : 80, 20);
            grid->addWidget(label, i / 6, i % 6);
            m_labels.push_back(label);
        }
        if (setup.memoLines > 0) {
            m_memo = new QPlainTextEdit;
            m_memo->setReadOnly(true);
            m_memo->setUndoRedoEnabled(false);
            m_memo->setMaximumBlockCount(30000);
            grid->addWidget(m_memo, grid->rowCount(), 0, 1, 6);
        } else {
            grid->setRowStretch(grid->rowCount(), 1);
        }
        resize(1200, 900);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(kTickMs);
    }

private:
    void tick()
    {
        ++m_ticks;
        for (std::size_t i = 0; i < m_labels.size(); ++i)
            m_labels[i]->setText(QString::number(m_ticks * 7 + int(i)));
        if (!m_memo || m_ticks % m_setup.memoEvery != 0)
            return;
        QString lines;
        for (int i = 0; i < m_setup.memoLines; ++i) {
            if (i > 0)
                lines += QLatin1Char('\n');
            lines += QStringLiteral("02:14:34.713  >GK=55.755831;37.617673;%1").arg(m_ticks * 100 + i);
        }
        m_memo->appendPlainText(lines);
    }

    const Setup &m_setup;
    std::vector<QLabel *> m_labels;
    QPlainTextEdit *m_memo = nullptr;
    QTimer m_timer;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // The same X11 transport as the probex window (see its main).
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--start") == 0) {
        FloorWindow window(kSetups[kStartSetup]);
        ShownProbe::installOn(window);
        window.show();
        return app.exec();
    }
    // Each setup closes its window before the next one opens.
    app.setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    std::printf("%-44s %9s\n", "bare Qt window, 30 pictures a second", "CPU s/s");
    std::size_t next = 0;
    std::unique_ptr<FloorWindow> window;
    double cpuStart = 0;
    QElapsedTimer wall;
    // Each setup: a fresh window, a warm-up, then the measured span.
    std::function<void()> startNext = [&] {
        if (next == std::size(kSetups)) {
            app.quit();
            return;
        }
        const Setup &setup = kSetups[next];
        window = std::make_unique<FloorWindow>(setup);
        window->show();
        QTimer::singleShot(kWarmUpMs, [&] {
            cpuStart = cpuSeconds();
            wall.start();
            QTimer::singleShot(seconds * 1000, [&] {
                const double perSecond = (cpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9);
                std::printf("%-44s %9.3f\n", kSetups[next].what, perSecond);
                std::fflush(stdout);
                window.reset();
                ++next;
                QTimer::singleShot(0, startNext);
            });
        });
    };
    QTimer::singleShot(0, startNext);
    return app.exec();
}
