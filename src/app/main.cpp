#include "app/BenchViews.h"
#include "app/MainForm.h"
#include "app/ShownProbe.h"
#include "app/StartupOptions.h"
#include "app/Translations.h"
#include "dashboard/Dashboard.h"
#include "serial/PortDirectory.h"
#include "widgets/DeferredIconStyle.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QVariant>

#include <chrono>
#include <cstdio>

namespace {

// Test hook for tools/bench-window: with PROBEX_TEXT_PROBE=<object name>,
// every paint of that control that shows a new text prints
// "probex-probe <steady clock ns> <text>" (CLOCK_MONOTONIC on Linux) on stderr, so that a harness can
// time a value from the byte written to the pixels drawn. Nothing is installed
// when the variable is unset.
class TextProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString text = watched->property("text").toString();
            if (text != m_shown) {
                m_shown = text;
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::fprintf(stderr, "probex-probe %lld %s\n",
                             static_cast<long long>(std::chrono::nanoseconds(now).count()),
                             text.toUtf8().constData());
                std::fflush(stderr);
            }
        }
        return false;
    }

private:
    QString m_shown;
};

void installTextProbe(QWidget &window)
{
    const QString name = qEnvironmentVariable("PROBEX_TEXT_PROBE");
    if (name.isEmpty())
        return;
    if (QWidget *control = window.findChild<QWidget *>(name))
        control->installEventFilter(new TextProbe(control));
    else
        std::fprintf(stderr, "probex: PROBEX_TEXT_PROBE: no control %s\n", qPrintable(name));
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object exists: --help and --version need no display.
    const StartupOptions options = parseStartupOptions(startupArguments(argc, argv));
    if (options.outcome != StartupOptions::Outcome::Run)
        return reportStartupOutcome(options);

    // On X11 the window's pictures are small (a few values, the memo's new
    // lines) and come up to 30 times a second. Through shared memory Qt has
    // to wait for the X server to finish reading one picture before it
    // paints the next, a round trip per picture that costs more than sending
    // the few pixels over the connection. Whoever sets the variable keeps
    // their choice.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // The port listing's system calls run beside the window's building
    // (started once no more environment is set: libudev reads it).
    PortDirectory::startEarlySystemPorts();
    // Standard icons are read when first drawn, not while hidden dialogs are built.
    deferStandardIcons();
    // The window's font for its dialogs, menus and message boxes too: one
    // family at one size, loaded once, rather than the platform's as well.
    QApplication::setFont(Dashboard::windowFont());
    installQtRussian(app);
    // The application's title. Not the display name: on X11 Qt would append
    // that to the window's own caption.
    QApplication::setApplicationName(programNameAndVersion());
    QApplication::setApplicationVersion(programVersion());
    // Ties the window to its desktop entry, for the icon on Wayland.
    QApplication::setDesktopFileName(QStringLiteral("com.veltor.Probex"));
    TForm1 form;
    installTextProbe(form);
    ShownProbe::installOn(form);
    form.show();
    QString problem;
    if (!applyStartupOptions(form, options, &problem))
        std::fprintf(stderr, "probex: %s\n", qPrintable(problem));
    // Benchmark hooks (app/BenchViews.h): optional views opened once the
    // window is up, for tools/bench-pair.sh. Nothing happens when unset.
    const QString benchOpen = qEnvironmentVariable("PROBEX_BENCH_OPEN");
    const QString benchSearch = qEnvironmentVariable("PROBEX_BENCH_SEARCH");
    if (!benchOpen.isEmpty() || !benchSearch.isEmpty()) {
        QTimer::singleShot(0, &form, [&form, benchOpen, benchSearch] {
            for (const QString &problem : openBenchViews(form, benchOpen, benchSearch))
                std::fprintf(stderr, "probex: benchmark hook: %s\n", qPrintable(problem));
        });
    }
    return app.exec();
}
