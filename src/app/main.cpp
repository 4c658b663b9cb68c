#include "app/MainForm.h"
#include "app/StartupOptions.h"
#include "app/Translations.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Read before the application object exists: --help and --version need no display.
    const StartupOptions options = parseStartupOptions(startupArguments(argc, argv));
    if (options.outcome != StartupOptions::Outcome::Run)
        return reportStartupOutcome(options);

    QApplication app(argc, argv);
    installQtRussian(app);
    // The application's title. Not the display name: on X11 Qt would append
    // that to the window's own caption.
    QApplication::setApplicationName(QStringLiteral("Veltor Probex 0.91"));
    QApplication::setApplicationVersion(QStringLiteral("0.91"));
    // Ties the window to its desktop entry, for the icon on Wayland.
    QApplication::setDesktopFileName(QStringLiteral("com.veltor.Probex"));
    TForm1 form;
    form.show();
    QString problem;
    if (!applyStartupOptions(form, options, &problem))
        std::fprintf(stderr, "probex: %s\n", qPrintable(problem));
    return app.exec();
}
