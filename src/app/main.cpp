#include "app/MainForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltor Probex 0.91"));
    QApplication::setApplicationDisplayName(QStringLiteral("Veltor Probex 0.91"));
    TForm1 form;
    form.show();
    return app.exec();
}
