#include "app/MainForm.h"
#include "app/Translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installQtRussian(app);
    // The application's title. Not the display name: on X11 Qt would append
    // that to the window's own caption.
    QApplication::setApplicationName(QStringLiteral("Veltor Probex 0.91"));
    QApplication::setApplicationVersion(QStringLiteral("0.91"));
    TForm1 form;
    form.show();
    return app.exec();
}
