// One font for the whole window: every caption of the logger page fits the
// width it was designed for in it, so no caption is shrunk or cut.
#include "../support/DashboardNames.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardLayout.h"
#include "dashboard/DashboardTables.h"
#include "widgets/ElidedLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

using namespace DashboardTables;

namespace {

constexpr int kSectionBorder = 4;
constexpr int kTitleBarBorder = 2;
constexpr int kTitleButton = 24;
constexpr int kTitleGap = 4;

// The title's strip in a column of the narrowest comfortable width: the
// column less the section's and the bar's borders, the fold button and its
// gap, and each further button with its gap.
int designedTitleWidth(const SectionSpec &section)
{
    return DashboardLayout::kColumnUnit - 2 * kSectionBorder - 2 * kTitleBarBorder - kTitleButton - kTitleGap
        - int(section.titleButtons.size()) * (kTitleGap + kTitleButton);
}

bool hasCaption(RowKind kind)
{
    switch (kind) {
    case RowKind::Separator:
    case RowKind::FullSeparator:
    case RowKind::Gap:
    case RowKind::Buttons:
        return false;
    default:
        return true;
    }
}

} // namespace

class TestDashboardFont : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QFontInfo used(Dashboard::windowFont());
        qInfo("window font: %s, %d px", qPrintable(used.family()), used.pixelSize());
        QCOMPARE(used.pixelSize(), Dashboard::kFontPixelSize);
        QVERIFY(!used.bold());
    }

    void captionFitsItsDesignedWidth_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("bold");

        for (const SectionSpec &section : sections()) {
            // The connection title gives way to port buttons by its own rule.
            if (section.name != QLatin1String("PanelA1"))
                QTest::addRow("%s title", qPrintable(section.title)) << section.title << designedTitleWidth(section) << true;
            for (const RowSpec &row : section.rows) {
                const int width = row.captionWidth > 0 ? row.captionWidth : section.captionWidth;
                if (hasCaption(row.kind) && !row.caption.isEmpty())
                    QTest::addRow("%s: %s", qPrintable(section.name), qPrintable(row.caption)) << row.caption << width << false;
            }
        }
        constexpr int kSensorCaption = 150;
        for (const SensorGroupSpec &group : sensorGroups()) {
            for (const SensorRowSpec &row : group.rows) {
                if (!row.caption.isEmpty())
                    QTest::addRow("%s: %s", qPrintable(group.title), qPrintable(row.caption))
                        << row.caption << kSensorCaption << false;
            }
        }
        // The fuel-level titles, in a 223-pixel row.
        const DashboardLayout::FuelRowColumns fuel = DashboardLayout::fuelRowColumns(223);
        QTest::newRow("fuel №") << QStringLiteral("№") << fuel.captionWidth << false;
        QTest::newRow("fuel level") << QStringLiteral("уровень") << fuel.levelWidth << false;
        QTest::newRow("fuel frequency") << QStringLiteral("частота") << fuel.frequencyWidth << false;
        QTest::newRow("fuel temperature") << DashboardLayout::temperatureTitle(70) << 70 << false;
    }
    void captionFitsItsDesignedWidth()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(bool, bold);
        QFont font = Dashboard::windowFont();
        font.setBold(bold);
        const int advance = QFontMetrics(font).horizontalAdvance(caption);
        QVERIFY2(advance <= width, qPrintable(QStringLiteral("%1 px wide in %2 px").arg(advance).arg(width)));
    }

    // The built page in the window's font: no caption or title is shortened
    // and none is drawn in a font of its own.
    void noCaptionOfThePageIsShortened()
    {
        QWidget page;
        page.setFont(Dashboard::windowFont());
        Dashboard dashboard(&page);
        page.resize(1000, 1400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(dashboard.columnCount(), 4);

        int looked = 0;
        for (ElidedLabel *label : page.findChildren<ElidedLabel *>()) {
            if (label->objectName().startsWith(QLatin1String("LL_")) || !label->isVisible())
                continue;
            ++looked;
            QVERIFY2(!label->isElided(), qPrintable(label->text()));
            QCOMPARE(label->font().pixelSize(), Dashboard::kFontPixelSize);
            QCOMPARE(label->font().families(), Dashboard::windowFont().families());
            QCOMPARE(label->font().stretch(), Dashboard::windowFont().stretch());
        }
        QVERIFY(looked > 60);
    }

    // What the terminal names an input ("Дискретный Выход [МD] 0:") is shown
    // whole; the designed width comes back with the reset.
    void inputCaptionsMakeRoomForTheTerminalsNames()
    {
        QWidget page;
        page.setFont(Dashboard::windowFont());
        Dashboard dashboard(&page);
        page.resize(1000, 1400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *caption = qobject_cast<ElidedLabel *>(DashboardNames::control(dashboard, QStringLiteral("LL3")));
        auto *other = qobject_cast<ElidedLabel *>(DashboardNames::control(dashboard, QStringLiteral("LL5")));
        QVERIFY(caption && other);
        QCOMPARE(caption->width(), 84);
        DashboardNames::setCaption(dashboard, QStringLiteral("LL3"), QStringLiteral("Дискретный Выход [МD] 3:"));
        QTRY_VERIFY(!caption->isElided());
        QVERIFY(caption->width() > 84);
        // The rows keep one value column.
        QCOMPARE(other->width(), caption->width());
        QVERIFY(DashboardNames::control(dashboard, QStringLiteral("LL_I3"))->width() >= 60);
        dashboard.resetDashboard();
        QTRY_COMPARE(caption->width(), 84);
    }
};

QTEST_MAIN(TestDashboardFont)
#include "tst_dashboard_font.moc"
