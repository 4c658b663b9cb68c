// Renders the logger page offscreen at several widths into PNG files, to
// look at the layout without a display:
//   QT_QPA_PLATFORM=offscreen dashboard-snapshot <folder> [--filled] [--fold <section>...]
#include "../support/DashboardNames.h"
#include "core/StatusColors.h"
#include "dashboard/Dashboard.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    // The font is set before any widget is built, so every label is laid out in it.
    font.setPointSize(8);
    QApplication::setFont(font);
    // The first argument is the output folder; with no arguments, the current folder is used.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const bool filled = app.arguments().contains(QStringLiteral("--filled"));

    for (int width : {1000, 999, 800, 600, 400}) {
        // Each width gets a fresh page and dashboard, so nothing from an earlier render carries
        // over.
        QWidget page;
        page.setObjectName(QStringLiteral("tabLogger"));
        Dashboard dashboard(&page);
        // Puts every caption and value in its reset state before anything is filled in.
        dashboard.resetDashboard();
        if (filled) {
            using namespace StatusColor;
            // Sample values with status colours, including long and Cyrillic texts, show how the
            // rows handle wide content.
            const struct { const char *name, *text; QRgb color; } values[] = {
                {"LL_DI0", "Veltor VT-300 GLONASS", clBlack}, {"LL_DI1", "3.14.15", clBlack},
                {"LL_DN", "123456", clBlack}, {"LL_MN", "356938035643809", clBlack},
                {"LL_DS0", "Ok", clBlack}, {"LL_DS1", "Не обнаружена", clRed}, {"LL_DS4", "Проверка", clGreen},
                {"LL_GS0", "9", clBlack}, {"LL_GK0", "55.755831", clBlack}, {"LL_MD0", "gps.veltor.example.com:20100", clBlack},
                {"LL_MS2", "Поиск", clGreen}, {"LL_ML", "-71 dBm", clBlack}, {"LL_I0", "замкнут", clBlack},
                {"LL_CV0", "12", clBlack}, {"LL_CI", "87", clOlive}, {"LL_LS0Y", "1024", clBlack},
                {"LL_LS0Z", "700", clBlack}, {"LL_LS0T", "+25", clBlack}, {"LL_OW1", "21.5", clBlack},
                {"LL_PIN", "1.2 КБ", clGray}, {"L_PSTAT", "Нет подключения", clRed}, {"L_PNUM", "ttyUSB0", clBlack},
            };
            for (const auto &v : values)
                DashboardNames::setValue(dashboard, QString::fromLatin1(v.name), QString::fromUtf8(v.text), v.color);
            // These captions are renamed as a terminal would rename them: a long input name, a
            // numbered fuel slot and a thermometer slot taken by an address.
            DashboardNames::setCaption(dashboard, QStringLiteral("LL0"), QStringLiteral("Дискретный Выход [МD] 0:"));
            DashboardNames::setCaption(dashboard, QStringLiteral("LLS0"), QStringLiteral("5:"));
            DashboardNames::setCaption(dashboard, QStringLiteral("LLOWT1"), QStringLiteral("28FF64A1B2C3D4E5:"));
            DashboardNames::setBar(dashboard, QStringLiteral("SB_ML"), 20);
            DashboardNames::setBar(dashboard, QStringLiteral("SB_PB"), 3);
        }
        const QStringList args = app.arguments();
        // indexOf gives -1 without --fold, so i starts at 0 and the i > 0 test skips the loop;
        // otherwise every later argument is a section name, so "--fold A B" folds both A and B.
        for (int i = args.indexOf(QStringLiteral("--fold")) + 1; i > 0 && i < args.size(); ++i)
            dashboard.setSectionFolded(dashboard.section(args[i]), true);
        // Only the width changes between renders; the height stays fixed.
        page.resize(width, 530);
        page.show();
        // The layout is resized explicitly after show, and processEvents lets pending layout and
        // paint work finish before the grab.
        dashboard.Panel0Resize();
        QApplication::processEvents();
        // The file name carries the width and the mode, for example dashboard-600-filled.png.
        const QString file = QDir(folder).filePath(QStringLiteral("dashboard-%1%2.png")
                                                       .arg(width)
                                                       .arg(filled ? QStringLiteral("-filled") : QString()));
        // The whole of Panel0, also what the page would scroll to.
        dashboard.panel0()->grab().save(file);
    }
    // No event loop is started; the processEvents calls were enough for the grabs.
    return 0;
}
