// Renders the calibration page, 1024 x 540 with rows in two columns, to a
// PNG file for looking at the layout; not a test.
// Usage: calibration-snapshot [out.png]

#include "calibration/CalibrationColumn.h"
#include "calibration/CalibrationPage.h"

#include <QApplication>
#include <QFileDialog>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The smaller font is set on the application before any widget is created, so every widget on
    // the page takes it.
    QFont font = app.font();
    font.setPointSize(8);
    app.setFont(font);

    QWidget window;
    window.resize(1024, 540);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scb2 = new QScrollArea(&window);
    scb2->setObjectName(QStringLiteral("scb2"));
    scb2->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scb2);
    // Handed to the page as its file dialog; it is never shown here.
    auto *sd = new QFileDialog(&window);

    CalibrationPage page(scb2, sd, &window);
    // The dashboard callback returns one fixed text for any query and the clock returns one fixed
    // time, so the picture comes out the same on every run.
    page.setDashboardText([](const QString &) { return QStringLiteral("512"); });
    page.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)); });
    page.InitTar();
    window.show();

    // Readings from two inputs create those sources before the columns choose them.
    page.SendTarDat(QStringLiteral("0"), QStringLiteral("Y"), QStringLiteral("512"));
    page.SendTarDat(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("3,25"));
    // Chooses a source the way a user does: open the drop-down, select by text, then call the
    // change handler.
    const auto choose = [&page](int k, const QString &source) {
        page.cmbDatDropDown(k);
        QComboBox *selector = page.column(k)->selector();
        selector->setCurrentIndex(selector->findText(source));
        page.cmbDatChange(k);
    };
    choose(1, QStringLiteral("LLS0 (уровень)"));
    choose(2, QStringLiteral("IN1 (аналоговый)"));
    // Column 1 gets six rows with times 14:00:00 to 14:05:00 and values 500 + 37i, that is 500 to
    // 685; column 2 gets twenty rows.
    for (int i = 0; i < 6; ++i)
        page.AddTarPanel(1, QStringLiteral("14:0%1:00").arg(i), QString::number(500 + 37 * i), QString::number(10 * i));
    page.column(1)->exportButton()->show();
    for (int i = 0; i < 20; ++i)
        page.AddTarPanel(2, QStringLiteral("14:%1:30").arg(10 + i), QStringLiteral("3,%1").arg(i), QString::number(5 * i));
    page.column(2)->exportButton()->show();
    page.column(1)->levelEdit()->setText(QStringLiteral("60"));
    page.SendTarDat(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("3,30"));
    page.column(2)->commentEdit()->setText(QStringLiteral("Бак 2, 400 л"));
    app.processEvents();

    // The output path is the first argument, or calibration.png if none is given; the exit status
    // is 1 when saving the grabbed image fails.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("calibration.png");
    return window.grab().save(out) ? 0 : 1;
}
