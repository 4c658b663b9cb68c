// The logger page's arrangement: column count and widths, which column
// holds which section, folding, fuel-level row columns, the connection
// title and the TMyPanel frame.
#include "../support/DashboardNames.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardLayout.h"
#include "widgets/MaskedEdit.h"
#include "widgets/TMyPanel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// Object names of the ten sections the checks below look up. arrangement requires every one of
// them to be out of the widget named Panel and visible. placementTable uses the list to pick
// sections out of a column's other direct children.
const QStringList kAllSections{"PanelA1", "PanelA2", "PanelA3", "PanelA4", "PanelB1",
                               "PanelB2", "PanelB3", "PanelC1", "PanelC2", "PanelC3"};
// Tall enough that no arrangement needs the page's vertical scroll bar, so
// the columns get the page's full width.
constexpr int kPageHeight = 1400;
// Used only with a 1024-wide page in the short-page checks. Those checks then wait for the page's
// vertical scroll bar to get a maximum above zero before going on.
constexpr int kDesignedPageHeight = 530;

// Renders the button's current icon at 16 by 16 and converts it to ARGB32. folding converts the
// dashboard's open and folded pictures to the same format, so the comparison is pixel for pixel.
QImage iconImage(const QToolButton *button)
{
    return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// One row of a section as text, its controls left to right and its height:
// a fixed-width caption "Модель:/120", a value control by name and left edge
// "LL_DI0+128", a read-only edit "LL_DN(ro)+128", a settings edit
// "LL_SS01*159+72", a bar "SB_ML[0-31]46", a button "SP_Write:Записать/75x22",
// an input marker "■ff8040", a separator line by its left edge "—128".
QString rowSignature(QWidget *row)
{
    // Tokens are built in layout order. The appended " @height" means a row with no recognised
    // part still yields a string such as " @6".
    QStringList tokens;
    QList<QWidget *> parts;
    // Only widget items of the row's own layout are read, so spacers and stretches never produce
    // tokens. A row without a layout gives only its height.
    if (QLayout *layout = row->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget *part = layout->itemAt(i)->widget())
                parts << part;
        }
    }
    for (QWidget *part : parts) {
        const QString name = part->objectName();
        // The order of the branches matters. QLabel is itself a QFrame, so the separator branch
        // must come first; it only takes frames whose shape is HLine, and ordinary labels pass on
        // to the label branch.
        if (auto *button = qobject_cast<QPushButton *>(part)) {
            tokens << QStringLiteral("%1:%2/%3x%4").arg(name, button->text()).arg(button->width()).arg(button->height());
        } else if (auto *bar = qobject_cast<QProgressBar *>(part)) {
            tokens << QStringLiteral("%1[%2-%3]%4").arg(name).arg(bar->minimum()).arg(bar->maximum()).arg(bar->width());
        } else if (auto *edit = qobject_cast<QLineEdit *>(part)) {
            // A MaskedEdit counts as a settings edit and reports its width and left edge, as in
            // "LL_SS01*159+72". Any other line edit reports only "(ro)" and its left edge.
            tokens << (qobject_cast<MaskedEdit *>(edit) ? QStringLiteral("%1*%2+%3").arg(name).arg(edit->width()).arg(edit->x())
                                                         : QStringLiteral("%1(ro)+%2").arg(name).arg(edit->x()));
        } else if (auto *frame = qobject_cast<QFrame *>(part); frame && frame->frameShape() == QFrame::HLine) {
            tokens << QStringLiteral("—%1").arg(frame->x());
        } else if (auto *label = qobject_cast<QLabel *>(part)) {
            // A label is a value label only when its name starts with "L" and contains an
            // underscore. So "LL_DI0" prints as name+x, while an unnamed or otherwise named label
            // is a caption.
            const bool caption = name.isEmpty() || !name.startsWith(QLatin1String("L"))
                                 || !name.contains(QLatin1Char('_'));
            // A caption gets "/width" only when its minimum and maximum widths match. That is why
            // "PIN2:" in the Настройки rows appears without a width.
            if (!caption)
                tokens << QStringLiteral("%1+%2").arg(name).arg(label->x());
            else if (label->minimumWidth() == label->maximumWidth())
                tokens << QStringLiteral("%1/%2").arg(name.isEmpty() ? label->text() : name).arg(label->width());
            else
                tokens << (name.isEmpty() ? label->text() : name);
        } else if (auto *marker = part->findChild<QFrame *>()) {
            tokens << QStringLiteral("■") + marker->palette().color(QPalette::Window).name().mid(1);
        }
    }
    // For example, a separator row whose line starts at x 128 and whose height is 6 yields "—128
    // @6".
    return tokens.join(QLatin1Char(' ')) + QStringLiteral(" @%1").arg(row->height());
}

} // namespace

// Every test function gets a fresh "tabLogger" page and a reset Dashboard from init. cleanup
// deletes the page and clears both pointers. showPage is the usual way to get the columns arranged
// before checking geometry.
class TestDashboardLayout : public QObject
{
    Q_OBJECT

private:
    // The top-level page that the dashboard is built on. Its resizes drive re-arrangement (see
    // countChangeMovesSections).
    QWidget *m_page = nullptr;
    // Created on m_page in init. It is never deleted directly here; cleanup deletes only the page.
    Dashboard *m_dashboard = nullptr;

    // Finds any named control through DashboardNames::control. Callers pass ASCII object names,
    // which fromLatin1 converts unchanged.
    QWidget *w(const char *name) const { return DashboardNames::control(*m_dashboard, QString::fromLatin1(name)); }
    // Shows the page at the given width and kPageHeight and waits until it is exposed. It then
    // calls Panel0Resize directly, so the column arrangement is in place before the caller's first
    // check.
    void showPage(int width)
    {
        m_page->resize(width, kPageHeight);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
        m_dashboard->Panel0Resize();
    }

private slots:
    // QtTest runs this before each test function. resetDashboard brings the new dashboard to its
    // starting state before any page is shown.
    void init()
    {
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("tabLogger"));
        m_dashboard = new Dashboard(m_page);
        m_dashboard->resetDashboard();
    }
    // Runs after each test function, so no page or section state carries from one test into the
    // next.
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
        m_dashboard = nullptr;
    }

    // Rows around the count boundaries. 749 still gives two columns, 999 three and 1000 four.
    // Column width is the page width divided by the count and truncated: 749/2 = 374, 999/3 = 333,
    // 10/2 = 5.
    void columnRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("narrow page keeps two") << 400 << 2 << 200;
        QTest::newRow("just under three") << 749 << 2 << 374;
        QTest::newRow("999 gives three") << 999 << 3 << 333;
        QTest::newRow("designed 1000 gives four") << 1000 << 4 << 250;
        QTest::newRow("wide page stays at four") << 2000 << 4 << 500;
        QTest::newRow("tiny page") << 10 << 2 << 5;
    }
    // Exercises the static rule alone, without building or showing a page.
    void columnRule()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, columnWidth);
        QCOMPARE(DashboardLayout::columnCount(width), count);
        QCOMPARE(DashboardLayout::columnWidth(width, count), columnWidth);
    }

    // Each row's width gives a distinct column count, so arrangement sees each arrangement on a
    // live page.
    void arrangement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("two columns") << 400 << 2 << 200;
        QTest::newRow("three columns") << 999 << 3 << 333;
        QTest::newRow("four columns") << 1000 << 4 << 250;
        QTest::newRow("four wide columns") << 2000 << 4 << 500;
    }
    void arrangement()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, columnWidth);
        // Before the page is first shown, no arrangement has been made and the count reads -1.
        QCOMPARE(m_dashboard->columnCount(), -1);
        showPage(width);
        QCOMPARE(m_dashboard->columnCount(), count);
        // Unused columns are 0 wide and sit at the right end of the used ones. For example, with
        // three columns of 333 the fourth is at x 999 with width 0.
        for (int c = 0; c < 4; ++c) {
            QWidget *column = w(QStringLiteral("Panel%1").arg(c + 1).toLatin1());
            QCOMPARE(column->width(), c < count ? columnWidth : 0);
            QCOMPARE(column->x(), c < count ? c * columnWidth : count * columnWidth);
        }
        // Columns 1 and 2 always hold sections; A1 and A2 head column 1.
        QCOMPARE(w("PanelA1")->parentWidget(), w("Panel1"));
        // A1 begins at the very top of column 1, and A2 follows it with no gap.
        QCOMPARE(w("PanelA1")->y(), 0);
        QCOMPARE(w("PanelA2")->y(), w("PanelA1")->height());
        // The loop checks the sections that placement(count) lists for each column. In column 1
        // they start right below PanelA2; in every other column they start at y 0.
        const DashboardLayout::Placement &placement = DashboardLayout::placement(count);
        for (int c = 0; c < 4; ++c) {
            QWidget *column = w(QStringLiteral("Panel%1").arg(c + 1).toLatin1());
            // geometry().bottom() is the last pixel row covered, so adding one gives the first
            // free row.
            int y = c == 0 ? w("PanelA2")->geometry().bottom() + 1 : 0;
            for (const QString &name : placement[c]) {
                QWidget *section = m_dashboard->section(name);
                QCOMPARE(section->parentWidget(), column);
                QCOMPARE(section->y(), y); // stacked without gaps or overlap
                QCOMPARE(section->width(), columnWidth);
                y += section->height();
            }
        }
        // A section still parented to the widget named Panel is reported as parked.
        for (const QString &name : kAllSections) {
            QWidget *section = m_dashboard->section(name);
            QVERIFY2(section->parentWidget() != w("Panel"), qPrintable(name + " is parked"));
            QVERIFY2(section->isVisible(), qPrintable(name + " is not shown"));
        }
        // The filling sections take the rest of their column.
        for (const char *filler : {"PanelA4", "PanelC3"}) {
            QWidget *section = w(filler);
            QCOMPARE(section->geometry().bottom() + 1, std::max(kPageHeight, section->y() + 34));
        }
    }

    // The columns and the order, top to bottom, each arrangement gives the
    // movable sections; "Навигация" and "Дискретные входы / выходы" also get
    // a place in the narrow ones.
    void placementTable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("column1");
        QTest::addColumn<QStringList>("column2");
        QTest::addColumn<QStringList>("column3");
        QTest::addColumn<QStringList>("column4");
        // In four columns, column 1 holds only A1 to A3, and A4 moves to column 3 under C2 and C1.
        QTest::newRow("four columns") << 1000 << QStringList{"PanelA1", "PanelA2", "PanelA3"}
                                      << QStringList{"PanelB2"} << QStringList{"PanelC2", "PanelC1", "PanelA4"}
                                      << QStringList{"PanelB1", "PanelB3", "PanelC3"};
        QTest::newRow("three columns") << 999 << QStringList{"PanelA1", "PanelA2", "PanelA3", "PanelA4"}
                                       << QStringList{"PanelB2", "PanelB3", "PanelB1"}
                                       << QStringList{"PanelC2", "PanelC1", "PanelC3"} << QStringList{};
        // In two columns, B1 and C1 join column 1 between A3 and A4, and column 2 collects the
        // rest.
        QTest::newRow("two columns") << 400
                                     << QStringList{"PanelA1", "PanelA2", "PanelA3", "PanelB1", "PanelC1", "PanelA4"}
                                     << QStringList{"PanelB2", "PanelB3", "PanelC2", "PanelC3"} << QStringList{}
                                     << QStringList{};
    }
    void placementTable()
    {
        QFETCH(int, width);
        QFETCH(QStringList, column1);
        QFETCH(QStringList, column2);
        QFETCH(QStringList, column3);
        QFETCH(QStringList, column4);
        // Indexed by column, so expected[0] is Panel1's list.
        const QList<QStringList> expected{column1, column2, column3, column4};
        showPage(width);
        for (int c = 0; c < 4; ++c) {
            QWidget *column = w(QStringLiteral("Panel%1").arg(c + 1).toLatin1());
            QList<QWidget *> held;
            // Only direct children named in kAllSections are kept, so title strips and other
            // column content are ignored. They are then sorted by y, because findChildren does not
            // return them in screen order.
            for (QWidget *child : column->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (kAllSections.contains(child->objectName()))
                    held << child;
            }
            std::sort(held.begin(), held.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            QStringList names;
            for (QWidget *section : held)
                names << section->objectName();
            QCOMPARE(names, expected[c]);
        }
    }

    // A borderless edit must stand out from its column in every arrangement,
    // also where a narrow one moves "Настройки" onto a light gray column.
    void editsStandOutFromTheirColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("four columns") << 1000;
        QTest::newRow("three columns") << 999;
        QTest::newRow("two columns") << 400;
    }
    // Covers the three column counts. A narrow page can put "Настройки" onto a light gray column.
    void editsStandOutFromTheirColumn()
    {
        QFETCH(int, width);
        showPage(width);
        // Resizing to 1000 and back moves the sections away and home again, so the palettes are
        // checked after a move and not only after the first arrangement.
        m_page->resize(1000, kPageHeight); // and back: grounds follow every move
        m_page->resize(width, kPageHeight);
        for (const char *name : {"LL_DN", "LL_MN", "LL_SP", "LL_SP2", "LL_SS01", "LL_SS12", "LL_SS22"}) {
            QWidget *edit = w(name);
            QWidget *column = edit;
            // Walks up the parent chain until it reaches a widget named exactly Panel1 to Panel4.
            // If none is found the pointer ends up null, and QVERIFY2 reports the edit's name.
            while (column && !column->objectName().contains(QRegularExpression(QStringLiteral("^Panel[1-4]$"))))
                column = column->parentWidget();
            QVERIFY2(column, name);
            // Compares the edit's Base color with the Window color of the column it currently sits
            // in.
            QVERIFY2(edit->palette().color(QPalette::Base) != column->palette().color(QPalette::Window), name);
        }
    }

    // Title bars: 28 pixels, the fold button, the bold title on its strip,
    // then the command buttons in order, each 24 by 24 with its hint.
    void titleBars_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("bar");
        QTest::newRow("Подключение COM")
            << "PanelA1" << QStringList{"cmdSCom:Скрыть", "[Подключение COM]", "SpeedButton9:Стоп"};
        QTest::newRow("Параметры устройства")
            << "PanelA2" << QStringList{"cmdSParam:Скрыть", "[Параметры устройства]", "SpeedButton3:Обновить параметры"};
        QTest::newRow("Статус") << "PanelA3"
                                << QStringList{"cmdSStat:Скрыть", "[Статус]", "SpeedButton2:Обновить статус"};
        QTest::newRow("GSM") << "PanelB2"
                             << QStringList{"cmdSGsm:Скрыть", "[GSM]", "SpeedButton7:Включить лог GSM",
                                            "SpeedButton6:Выключить лог GSM", "SpeedButton8:Обновить GSM"};
        QTest::newRow("Настройки") << "PanelC2" << QStringList{"cmdSNastr:Скрыть", "[Настройки]"};
        QTest::newRow("Дискретные входы / выходы")
            << "PanelC1" << QStringList{"cmdSDiskr:Скрыть", "[Дискретные входы / выходы]"};
        QTest::newRow("Цифровые входы / выходы")
            << "PanelA4" << QStringList{"cmdSCifr:Скрыть", "[Цифровые входы / выходы]"};
        QTest::newRow("Навигация") << "PanelB1"
                                   << QStringList{"cmdSNav:Скрыть", "[Навигация]",
                                                  "SpeedButton4:Включить лог с модуля ",
                                                  "SpeedButton1:Выключить лог с модуля "};
        QTest::newRow("Память") << "PanelB3" << QStringList{"cmdSPam:Скрыть", "[Память]"};
        QTest::newRow("Данные") << "PanelC3" << QStringList{"cmdSDan:Скрыть", "[Данные]"};
    }
    void titleBars()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, bar);
        showPage(1000);
        // Item 0 of a section's layout is its title bar. sectionRows takes item 1 as the rows.
        QWidget *title = m_dashboard->section(section)->layout()->itemAt(0)->widget();
        QCOMPARE(title->height(), 28);
        QStringList built;
        // Starts at -1 so that a first part at x 0 passes the ordering check.
        int right = -1;
        for (int i = 0; i < title->layout()->count(); ++i) {
            QWidget *part = title->layout()->itemAt(i)->widget();
            // Spacers and stretches in the bar have no widget and are skipped.
            if (!part)
                continue;
            if (auto *button = qobject_cast<QToolButton *>(part)) {
                built << button->objectName() + QLatin1Char(':') + button->toolTip();
                QCOMPARE(button->size(), QSize(24, 24));
            } else if (auto *label = qobject_cast<QLabel *>(part)) {
                built << QLatin1Char('[') + label->text() + QLatin1Char(']');
                QVERIFY(label->font().bold());
                QCOMPARE(label->textFormat(), Qt::PlainText);
                QCOMPARE(label->palette().color(QPalette::Window).rgba(), 0xFFC0DCC0u);
            } else {
                // Widgets other than tool buttons and labels are neither listed nor
                // position-checked.
                continue;
            }
            // Each listed part must start to the right of the previous part's last pixel, so the
            // parts are ordered left to right without overlap.
            QVERIFY2(part->x() > right, qPrintable(part->objectName())); // left to right, no overlap
            right = part->geometry().right();
        }
        QCOMPARE(built, bar);
    }

    // The sensor area top to bottom once every row shows: each group's header
    // with its title, then its rows (caption 150 wide and value label), the
    // fuel-level group with its column-title row and its own columns.
    void sensorAreaOrder()
    {
        showPage(1000);
        // The sensor rows live in the scroll area scbCDat. Its inner widget's layout gives the
        // top-to-bottom order.
        auto *area = qobject_cast<QScrollArea *>(w("scbCDat"));
        QVERIFY(area);
        // A group header row yields its own object name followed by its title label's text.
        QStringList expected{"Panel366 датчик CAN-LOG"};
        const char *can[][2] = {{"Номер программы CAN:", "LL_CV0"}, {"Валидные/невалидные:", "LL_CV1"},
                                {"Время работы двигателя (ч):", "LL_CA"}, {"Полный пробег ТС (км):", "LL_CC"},
                                {"Полный расход топлива (л):", "LL_CE"}, {"Уровень топлива в баке (%):", "LL_CG"},
                                {"Уровень топлива в баке (л):", "LL_CR"}, {"Обороты двигателя (rpm):", "LL_CH"},
                                {"Температура двигателя (°C):", "LL_CI"}, {"Скорость ТС (км/ч):", "LL_CJ"},
                                {"Контроллеры аварии:", "LL_CP"}, {"Состояние безопасности:", "LL_CS"},
                                {"Давление на ось 1 (кг):", "LL_CK"}, {"Давление на ось 2 (кг):", "LL_CL"},
                                {"Давление на ось 3 (кг):", "LL_CM"}, {"Давление на ось 4 (кг):", "LL_CN"},
                                {"Давление на ось 5 (кг):", "LL_CO"}, {"Мгновенный расход:", "LL_CT"},
                                {"Уровень AdBlue:", "LL_CU"}};
        // A CAN row yields its caption text with "/150" and then its value label's name, for
        // example "Номер программы CAN:/150 LL_CV0".
        for (const auto &row : can)
            expected << QString::fromUtf8(row[0]) + QStringLiteral("/150 ") + QLatin1String(row[1]);
        expected << "Panel375 датчик ICT"
                 << "Последняя купюра:/150 LL_ICT0" << "Сумма:/150 LL_ICT1" << "Количество купюр:/150 LL_ICT2";
        expected << "Panel365 датчик ГАНК"
                 << "Углерода оксид (CO):/150 LL_GAS1480" << "Азота диоксид (NO2):/150 LL_GAS10"
                 << "Азота оксид (NO):/150 LL_GAS20" << "Ангидрид сернистый (SO2):/150 LL_GAS70"
                 << "Формальдегид (HCOH):/150 LL_GAS1520" << "Гексан (C6H14):/150 LL_GAS340"
                 << "Метан (CH4):/150 LL_GAS960" << "Углеводороды (CnHm):/150 LL_GAS1460";
        expected << "Panel364 датчик 1-wire температура";
        // The 1-wire captions have object names, so they appear by name: "LLOWT0/150 LL_OW0".
        for (int n = 0; n < 6; ++n)
            expected << QStringLiteral("LLOWT%1/150 LL_OW%1").arg(n);
        expected << "Panel363 датчик MicroLink"
                 << "Return Temp:/150 LL_ML0" << "Supply Temp:/150 LL_ML1" << "Set Point:/150 LL_ML2"
                 << "ContainerID:/150 LL_ML3" << "SN:/150 LL_ML5";
        // The temperature title follows its width (fuelRowWidgetsFollowTheirRow).
        expected << "Panel332 датчик LLS" << "Panel42 № уровень частота";
        // A fuel-level row yields its row name and four label names, none of them 150 wide. For
        // example: "Panel338 LLS0 LL_LS0Y LL_LS0Z LL_LS0T".
        const char *fuelRows[] = {"Panel338", "Panel343", "Panel333", "Panel358", "Panel353", "Panel348"};
        for (int n = 0; n < 6; ++n)
            expected << QStringLiteral("%1 LLS%2 LL_LS%2Y LL_LS%2Z LL_LS%2T").arg(QLatin1String(fuelRows[n])).arg(n);

        // Every value label unfolds its row on its first value.
        for (QLabel *label : area->widget()->findChildren<QLabel *>()) {
            // Value labels are recognised by a "tag" property of 1. Each gets the value "1"
            // through SetV so that its row shows.
            if (label->property("tag").toInt() == 1)
                m_dashboard->SetV(label, QStringLiteral("1"), 0xFF000000u);
        }
        QStringList built;
        QLayout *rows = area->widget()->layout();
        for (int i = 0; i < rows->count(); ++i) {
            QWidget *row = rows->itemAt(i)->widget();
            if (!row)
                continue;
            // Every layout row must be showing and exactly 20 pixels tall.
            QVERIFY2(!row->isHidden() && row->height() == 20, qPrintable(row->objectName()));
            const QList<QLabel *> labels = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            QStringList tokens;
            if (!row->objectName().isEmpty())
                tokens << row->objectName();
            for (QLabel *label : labels) {
                // Panel42 and unnamed labels contribute their text. Other labels contribute their
                // object name, with "/150" when the minimum width is 150.
                if (row->objectName() == QLatin1String("Panel42") || label->objectName().isEmpty())
                    tokens << label->text() + (label->minimumWidth() == 150 ? QStringLiteral("/150") : QString());
                else
                    tokens << label->objectName() + (label->minimumWidth() == 150 ? QStringLiteral("/150") : QString());
            }
            // Panel42's last label is dropped because its text depends on width, as
            // fuelRowWidgetsFollowTheirRow shows.
            if (row->objectName() == QLatin1String("Panel42"))
                tokens.removeLast();
            // For rows of exactly two labels with an unnamed caption, the row's own name is
            // removed. That leaves "caption/150 value", as expected.
            if (tokens.size() == 3 && labels.size() == 2 && labels[0]->objectName().isEmpty())
                tokens.removeFirst(); // rows without a fixed name of their own
            built << tokens.join(QLatin1Char(' '));
        }
        QCOMPARE(built, expected);
    }

    // Every row of the sections built from rows, in order: caption text and
    // width, value control with the value column's left edge, row height,
    // separators under the value column (or across the row), bars, buttons.
    void sectionRows_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("rows");
        // Each string uses rowSignature's tokens, such as a caption 60 wide and a value at x 68.
        // In most rows the value column starts 8 pixels right of the caption width.
        QTest::newRow("Подключение COM") << "PanelA1" << QStringList{"Порт:/60 L_PNUM+68 @20", "Статус:/60 L_PSTAT+68 @22"};
        QTest::newRow("Параметры устройства")
            << "PanelA2"
            << QStringList{"Модель:/120 LL_DI0+128 @20", "ID блока:/120 LL_DN(ro)+128 @20",
                           "IMEI модема:/120 LL_MN(ro)+128 @20", "Версия ПО:/120 LL_DI1+128 @20", "—128 @6",
                           "Внутреннее время:/120 LL_TW0+128 @20", "Время работы:/120 LL_TW1+128 @20", "—128 @6",
                           "Обновление настроек:/120 LL_DF0+128 @22", "Обновление ПО:/120 LL_DF1+128 @20"};
        // The " @6" row holds no recognised widget, only its 6-pixel height.
        QTest::newRow("Статус") << "PanelA3"
                                << QStringList{"Внутренняя память:/150 LL_DS0+158 @20",
                                               "Внешняя память:/150 LL_DS1+158 @20",
                                               "Часы реального времени:/150 LL_DS2+158 @20",
                                               "Датчик движения:/150 LL_DS11+158 @20",
                                               " @6",
                                               "GPS / GLONASS модуль:/150 LL_DS10+158 @20",
                                               "GSM модем:/150 LL_DS4+158 @20",
                                               "SIM1 карта:/150 LL_DS6+158 @20",
                                               "PIN1 код:/150 LL_DS8+158 @20",
                                               "SIM2 карта:/150 LL_DS62+158 @20",
                                               "PIN2 код:/150 LL_DS82+158 @20"};
        // "—0 @6" is a separator across the whole row. In "Уровень сигнала" the 46-wide bar sits
        // before the value, which moves the value to x 192.
        QTest::newRow("GSM") << "PanelB2"
                             << QStringList{"AT команды:/130 LL_MS1+138 @20",
                                            "Регистрация в сети:/130 LL_MS2+138 @20",
                                            "GPRS сервис:/130 LL_MS4+138 @20",
                                            "Соединение с сервером:/130 LL_MS6+138 @20",
                                            "Подтверждение сервера:/130 LL_MS7+138 @20",
                                            "—0 @6",
                                            " @4",
                                            "Оператор:/130 LL_MO+138 @20",
                                            "Уровень сигнала:/130 SB_ML[0-31]46 LL_ML+192 @20",
                                            "Сервер:/130 LL_MD0+138 @20",
                                            "TCP сессий:/130 LL_MD2+138 @20",
                                            "Последний пакет:/130 LL_SS+138 @20",
                                            "Последний ответ:/130 LL_SA+138 @20",
                                            "Ожидание ответа:/130 LL_MT3+138 @20",
                                            "Очередь на отправку:/130 LL_MB+138 @20",
                                            "Прошло после отправки:/130 LL_MW1+138 @20",
                                            "—138 @6",
                                            "Передано по GPRS:/130 LL_MT1+138 @20",
                                            "Принято по GPRS:/130 LL_MT2+138 @20",
                                            "—138 @6",
                                            "SMS входящие/валидные/130 LL_SMSIN+138 @20",
                                            "SMS исходящие/130 LL_SMSOUT+138 @20"};
        // The PIN row holds two settings edits, 48 wide, at 72 and 183. The button rows are 29 and
        // 53 tall, and the "PIN2:" caption has no fixed width.
        QTest::newRow("Настройки")
            << "PanelC2"
            << QStringList{"PIN1:/64 LL_SP*48+72 PIN2: LL_SP2*48+183 @20",
                           "SP_Write:Записать/75x22 SP_Read:Прочитать/75x22 SP_Write2:Записать/75x22 @29",
                           "—72 @6",
                           "APN1:/64 LL_SS01*159+72 @20",
                           "Логин1:/64 LL_SS11*159+72 @20",
                           "Пароль1:/64 LL_SS21*159+72 @20",
                           "Button4:Записать/75x22 Button5:Прочитать/75x22 Button2:Авто/75x22 @53",
                           "APN2:/64 LL_SS02*159+72 @20",
                           "Логин2:/64 LL_SS12*159+72 @20",
                           "Пароль2:/64 LL_SS22*159+72 @20",
                           "Button3:Записать/75x22 Button6:Прочитать/75x22 Button7:Авто/75x22 @53"};
        // The eight input rows are built in a loop. For n = 0 the row is "■ff8040 LL0/84 LL_I0+112
        // @20": marker first, then an 84-wide caption, then the value at 112.
        QStringList discrete;
        const char *markers[] = {"ff8040", "ff8040", "ff8040", "ff8040", "00ff00", "00ff00", "ffff00", "ffff00"};
        for (int n = 0; n < 8; ++n)
            discrete << QStringLiteral("■%1 LL%2/84 LL_I%2+112 @20").arg(QLatin1String(markers[n])).arg(n);
        // The battery row puts a bar with range 0–4, 39 wide, after its value label.
        discrete << "—112 @6"
                 << "Внешнее питание:/104 LL_PB0+112 @20"
                 << "Аккумулятор:/104 LL_PB1+112 SB_PB[0-4]39 @20";
        QTest::newRow("Дискретные входы / выходы") << "PanelC1" << discrete;
        QTest::newRow("Навигация") << "PanelB1"
                                   << QStringList{"Широта:/80 LL_GK0+88 @20",   "Долгота:/80 LL_GK1+88 @20",
                                                  "—88 @6",                     "Скорость:/80 LL_GS1+88 @20",
                                                  "Высота:/80 LL_GS2+88 @20",   "Спутники:/80 LL_GS0+88 @20",
                                                  "Азимут:/80 LL_GS4+88 @20",   "HDOP:/80 LL_GS3+88 @20",
                                                  "—88 @6",                     "RMC пакеты:/80 LL_RMC+88 @20",
                                                  "GGA пакеты:/80 LL_GCA+88 @20"};
        QTest::newRow("Память") << "PanelB3"
                                << QStringList{"Записано:/100 LL_RW1+108 @20", "Прочитано:/100 LL_RW0+108 @20",
                                               "—108 @6", "Использовано:/100 LL_RWRES+108 @20"};
    }
    void sectionRows()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, rows);
        showPage(1000);
        QWidget *panel = m_dashboard->section(section);
        // Item 1 of the section's layout is the content widget. Its layout rows are what
        // rowSignature reads.
        QWidget *content = panel->layout()->itemAt(1)->widget();
        QVERIFY(content && content->layout());
        QStringList built;
        for (int i = 0; i < content->layout()->count(); ++i) {
            // Only widget items become rows. Spacers in the content layout do not.
            if (QWidget *row = content->layout()->itemAt(i)->widget())
                built << rowSignature(row);
        }
        QCOMPARE(built, rows);
    }

    // Going from 1000 to 2000 keeps four columns. Sections keep their parent and y, and only
    // widths change: 2000/4 = 500, with Panel4 at 3 × 500 = 1500.
    void sameCountOnlyResizes()
    {
        showPage(1000);
        QHash<QString, QPair<QWidget *, int>> before;
        for (const QString &name : kAllSections)
            before.insert(name, {m_dashboard->section(name)->parentWidget(), m_dashboard->section(name)->y()});
        // A plain resize of the page is enough here; Panel0Resize is not called directly.
        m_page->resize(2000, kPageHeight);
        QCOMPARE(m_dashboard->columnCount(), 4);
        for (const QString &name : kAllSections) {
            QWidget *section = m_dashboard->section(name);
            QCOMPARE(section->parentWidget(), before.value(name).first);
            QCOMPARE(section->y(), before.value(name).second);
            QCOMPARE(section->width(), 500);
        }
        QCOMPARE(w("Panel4")->x(), 1500);
    }

    // At 999 the count drops to three. B3 moves from Panel4 to Panel2, C3 ends in Panel3, and
    // Panel4 shrinks to 0 wide. Returning to 1000 puts B3 back in Panel4.
    void countChangeMovesSections()
    {
        showPage(1000);
        QCOMPARE(w("PanelB3")->parentWidget(), w("Panel4"));
        m_page->resize(999, kPageHeight); // the page's own resize runs Panel0Resize
        QCOMPARE(m_dashboard->columnCount(), 3);
        QCOMPARE(w("PanelB3")->parentWidget(), w("Panel2"));
        QCOMPARE(w("PanelC3")->parentWidget(), w("Panel3"));
        QCOMPARE(w("Panel4")->width(), 0);
        m_page->resize(1000, kPageHeight);
        QCOMPARE(w("PanelB3")->parentWidget(), w("Panel4"));
    }

    // The fold state belongs to the section, not to its position. After a resize to 800 the
    // section is still folded and still kFoldedSectionHeight tall.
    void sectionsKeepFoldStateWhenMoved()
    {
        showPage(1000);
        m_dashboard->setSectionFolded(w("PanelB3"), true);
        m_page->resize(800, kPageHeight);
        QVERIFY(m_dashboard->isSectionFolded(w("PanelB3")));
        QCOMPARE(w("PanelB3")->height(), Dashboard::kFoldedSectionHeight);
    }

    // A content-following section, and the two that fill their column.
    void folding_data()
    {
        // inside names a control that must hide while its section is folded. below names the
        // section expected to move up, and is empty for the two sections that fill their column.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("below");
        QTest::newRow("Параметры устройства") << "PanelA2" << "LL_DI0" << "PanelA3";
        QTest::newRow("Настройки") << "PanelC2" << "LL_SP" << "PanelC1";
        QTest::newRow("Данные") << "PanelC3" << "Memo" << "";
        QTest::newRow("Цифровые входы / выходы") << "PanelA4" << "scbCDat" << "";
    }
    void folding()
    {
        QFETCH(QString, section);
        QFETCH(QString, inside);
        QFETCH(QString, below);
        showPage(1000);
        QWidget *panel = m_dashboard->section(section);
        // The first tool button found in the section is taken as its fold button. value(0) gives
        // null when there is none, which the QVERIFY catches.
        auto *button = panel->findChildren<QToolButton *>().value(0);
        QVERIFY(button);
        QVERIFY(button->objectName().startsWith(QLatin1String("cmdS")));
        QCOMPARE(button->toolTip(), QStringLiteral("Скрыть"));
        QCOMPARE(iconImage(button), m_dashboard->openPicture().toImage().convertToFormat(QImage::Format_ARGB32));
        // The open geometry and column height are saved before folding, so that unfolding can be
        // checked against them.
        const QRect open = panel->geometry();
        const int columnHeight = panel->parentWidget()->height();
        QVERIFY(DashboardNames::control(*m_dashboard, inside)->isVisible());

        button->click();
        QVERIFY(m_dashboard->isSectionFolded(panel));
        QCOMPARE(panel->height(), Dashboard::kFoldedSectionHeight);
        QCOMPARE(panel->y(), open.y()); // the title bar stays where the section began
        QVERIFY(!DashboardNames::control(*m_dashboard, inside)->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Показать"));
        QCOMPARE(iconImage(button), m_dashboard->foldedPicture().toImage().convertToFormat(QImage::Format_ARGB32));
        // The section below must start right under the folded title bar: open y plus
        // kFoldedSectionHeight.
        if (!below.isEmpty())
            QCOMPARE(m_dashboard->section(below)->y(), open.y() + Dashboard::kFoldedSectionHeight);

        button->click();
        QVERIFY(!m_dashboard->isSectionFolded(panel));
        // Unfolding must restore exactly the geometry the section had before.
        QCOMPARE(panel->geometry(), open);
        QVERIFY(DashboardNames::control(*m_dashboard, inside)->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Скрыть"));
        QCOMPARE(iconImage(button), m_dashboard->openPicture().toImage().convertToFormat(QImage::Format_ARGB32));
        if (below.isEmpty()) // fills the rest, or overflows with its title bar alone
            QCOMPARE(panel->geometry().bottom() + 1, std::max(columnHeight, panel->y() + 34));
    }

    void foldPicturesPointDownAndUp()
    {
        const QImage folded = m_dashboard->foldedPicture().toImage();
        const QImage open = m_dashboard->openPicture().toImage();
        QCOMPARE(folded.size(), QSize(16, 16));
        QCOMPARE(open.size(), QSize(16, 16));
        QVERIFY(folded != open);
        // The triangle's wide side is at the top when it points down.
        auto inkInRow = [](const QImage &image, int y) {
            int ink = 0;
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            return ink;
        };
        // The folded picture has more ink in row 6 than in row 10. The open picture has the
        // reverse.
        QVERIFY(inkInRow(folded, 6) > inkInRow(folded, 10));
        QVERIFY(inkInRow(open, 10) > inkInRow(open, 6));
        // The top-left pixel must be fully transparent.
        QCOMPARE(qAlpha(folded.pixel(0, 0)), 0);
        // Both come from the image list: image 0 folded, image 1 open.
        QObject *imgList = m_page->findChild<QObject *>(QStringLiteral("imgList"));
        QVERIFY(imgList);
        const QVariantList images = imgList->property("images").toList();
        QCOMPARE(images.size(), 2);
        QCOMPARE(images[0].value<QPixmap>().toImage(), folded);
        QCOMPARE(images[1].value<QPixmap>().toImage(), open);
    }

    void fuelRowColumns_data()
    {
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("temperature");
        // The numbers fit a layout in which the temperature column ends 16 pixels short of the
        // row. For 223: 64 + 2×47 + 49 = 207 = 223 − 16, and for 290: 64 + 140 + 70 = 274. A
        // 60-pixel row leaves no room and gives 0.
        QTest::newRow("223 px row") << 223 << 47 << 49;
        QTest::newRow("exact thirds") << 290 << 70 << 70;
        QTest::newRow("too narrow for cells") << 60 << 0 << 0;
    }
    void fuelRowColumns()
    {
        QFETCH(int, rowWidth);
        QFETCH(int, cell);
        QFETCH(int, temperature);
        // This calls only the static calculation; no widget is involved.
        const auto c = DashboardLayout::fuelRowColumns(rowWidth);
        QCOMPARE(c.levelWidth, cell);
        QCOMPARE(c.frequencyWidth, cell);
        QCOMPARE(c.temperatureWidth, temperature);
        // Columns are spaced 8 pixels apart. Level starts at 48, frequency 8 past the end of
        // level, and temperature 8 past the end of frequency.
        QCOMPARE(c.levelX, 48);
        QCOMPARE(c.frequencyX, 56 + cell);
        QCOMPARE(c.temperatureX, 64 + 2 * cell);
    }

    void fuelRowWidgetsFollowTheirRow()
    {
        showPage(1000);
        // Setting a value on LL_LS0Y makes its row Panel338 show. QTRY_VERIFY waits for that to
        // take effect.
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_LS0Y"), QStringLiteral("1024"), 0xFF000000u);
        QTRY_VERIFY(w("Panel338")->isVisible());
        // At 223 pixels the row's widgets take the widths fuelRowColumns gives: 47, 47 and 49. The
        // LLS0 caption stays 40 wide.
        w("Panel338")->resize(223, 20);
        QCOMPARE(w("LL_LS0Y")->width(), 47);
        QCOMPARE(w("LL_LS0Z")->width(), 47);
        QCOMPARE(w("LL_LS0T")->width(), 49);
        QCOMPARE(w("LLS0")->width(), 40);

        // Column titles: "Температура" from 70 px on.
        auto *title = qobject_cast<QLabel *>(w("Panel42")->findChildren<QLabel *>().value(3));
        QVERIFY(title);
        w("Panel42")->resize(290, 20);
        QCOMPARE(title->width(), 70);
        QCOMPARE(title->text(), QStringLiteral("Температура"));
        // At 287 the same arithmetic gives 69 (287 − 80 = 207, minus 2×69). Below 70 the title
        // switches to "Темп.".
        w("Panel42")->resize(287, 20);
        QCOMPARE(title->width(), 69);
        QCOMPARE(title->text(), QStringLiteral("Темп."));
    }

    void connectionTitle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        // 125 pixels gives the short "COM", and 126 gives the full title. This is the boundary
        // that portButtonsNarrowTheConnectionTitle relies on.
        QTest::newRow("125 px") << 125 << "COM";
        QTest::newRow("126 px") << 126 << "Подключение COM";
    }
    void connectionTitle()
    {
        QFETCH(int, width);
        QFETCH(QString, title);
        // The static choice is checked first. Then the live strip Panel289 is checked; its tooltip
        // keeps the full title whatever text it shows.
        QCOMPARE(DashboardLayout::connectionTitle(width, QStringLiteral("Подключение COM")), title);
        showPage(1000);
        auto *strip = qobject_cast<QLabel *>(w("Panel289"));
        QCOMPARE(strip->toolTip(), QStringLiteral("Подключение COM"));
        strip->resize(width, strip->height());
        QCOMPARE(strip->text(), title);
    }

    void shortPageScrollsToEverySection()
    {
        // A 1024-wide page still gets four columns. At kDesignedPageHeight its content is taller
        // than the viewport, so the page scrolls.
        m_page->resize(1024, kDesignedPageHeight); // the window's minimum width
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
        auto *scroll = m_page->findChild<QScrollArea *>(QStringLiteral("scbLogger"));
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(m_dashboard->columnCount(), 4);
        // Every section lies inside Panel0, which the page can scroll through.
        for (const char *name : {"PanelC2", "PanelC1", "PanelA4", "PanelC3"}) {
            QWidget *section = w(name);
            const QPoint bottom = section->mapTo(m_dashboard->panel0(), QPoint(0, section->height()));
            QVERIFY2(bottom.y() <= m_dashboard->panel0()->height(), name);
            QVERIFY2(section->height() >= 34, name);
        }
        // Folding the tall sections above it brings everything into view.
        m_dashboard->setSectionFolded(w("PanelC2"), true);
        m_dashboard->setSectionFolded(w("PanelC1"), true);
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }

    // A page taller than the window (another column is long): the log
    // section still ends at the window's lower edge, so its newest line and
    // the console are in sight without scrolling the page; its column keeps
    // its order and nothing overlaps.
    void fillingSectionEndsInSight()
    {
        m_page->resize(1024, kDesignedPageHeight);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
        auto *scroll = m_page->findChild<QScrollArea *>(QStringLiteral("scbLogger"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The page is still scrolled to the top, so viewport height equals the visible extent in
        // Panel0 coordinates.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        const int visible = scroll->viewport()->height();
        QWidget *data = w("PanelC3");
        QWidget *panel0 = m_dashboard->panel0();
        // PanelC3's lower edge must fall inside the viewport, at most 4 pixels above its bottom.
        // QTRY_VERIFY waits for the arrangement to settle.
        QTRY_VERIFY(data->mapTo(panel0, QPoint(0, data->height())).y() <= visible);
        QVERIFY(data->mapTo(panel0, QPoint(0, data->height())).y() >= visible - 4);
        // The memo, the send box and Button1 inside C3 must each end within the visible height.
        for (const char *name : {"Memo", "SendBox", "Button1"}) {
            QWidget *control = w(name);
            QVERIFY2(control->mapTo(panel0, QPoint(0, control->height())).y() <= visible, name);
        }
        // C3 still sits below B3, so the order in their column is kept and they do not overlap.
        QVERIFY(data->y() >= w("PanelB3")->y() + w("PanelB3")->height());

        // Taller again: it fills the column as before.
        m_page->resize(1024, kPageHeight);
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QTRY_COMPARE(data->y() + data->height(), data->parentWidget()->height());
    }

    void portButtonsNarrowTheConnectionTitle()
    {
        showPage(1000);
        auto *strip = qobject_cast<QLabel *>(w("Panel289"));
        QCOMPARE(strip->text(), QStringLiteral("Подключение COM"));
        QList<QWidget *> ports;
        // Three plain 28×28 widgets, tagged 1 to 3, are inserted through insertPortButton in that
        // order.
        for (int n = 1; n <= 3; ++n) {
            auto *port = new QWidget;
            port->setProperty("tag", n);
            port->setFixedSize(28, 28);
            m_dashboard->insertPortButton(port);
            ports << port;
        }
        // The added buttons take room from the title strip. Once it is under 126 pixels, its text
        // becomes "COM".
        QTRY_VERIFY(strip->width() < 126);
        QCOMPARE(strip->text(), QStringLiteral("COM"));
        // In listing order, left of the stop button, inside PanelCOM.
        QWidget *stop = w("SpeedButton9");
        // The port widgets appear in insertion order, all left of the stop button and right of the
        // strip, and all are parented to PanelCOM.
        QVERIFY(ports[0]->x() < ports[1]->x() && ports[1]->x() < ports[2]->x());
        QVERIFY(ports[2]->geometry().right() < stop->x());
        QVERIFY(ports[0]->x() > strip->geometry().right());
        QCOMPARE(ports[0]->parentWidget(), w("PanelCOM"));
        // Deleting the port widgets frees the room again, and the full title returns.
        qDeleteAll(ports);
        QTRY_COMPARE(strip->text(), QStringLiteral("Подключение COM"));
    }

    void myPanelFrame_data()
    {
        // The two rows decide whether the ground color is filled by the cell itself or shows
        // through from the host behind it.
        QTest::addColumn<bool>("fillsItself");
        QTest::newRow("own ground") << true;
        QTest::newRow("ground of its container") << false;
    }
    void myPanelFrame()
    {
        QFETCH(bool, fillsItself);
        const QColor ground(200, 10, 10);
        QWidget host;
        QPalette palette = host.palette();
        // In the "own ground" row the host is white and the cell fills with the ground color.
        // Otherwise the host carries the ground and the cell draws no background.
        palette.setColor(QPalette::Window, fillsItself ? QColor(Qt::white) : ground);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto *cell = new TMyPanel(QStringLiteral("12,5"), &host);
        if (fillsItself) {
            palette.setColor(QPalette::Window, ground);
            cell->setPalette(palette);
            cell->setAutoFillBackground(true);
        }
        cell->setGeometry(0, 0, 60, 20);
        QCOMPARE(cell->text(), QStringLiteral("12,5"));
        // grab renders only the 60×20 cell, so pixel coordinates are the cell's own.
        const QImage image = cell->grab().toImage();
        const QColor rule = QColor::fromRgba(TMyPanel::kRuleColor);
        // The midpoints of the top and left edges show the ground. The bottom row (y 19) and right
        // column (x 59) show TMyPanel::kRuleColor.
        QCOMPARE(image.pixelColor(30, 0), ground); // top blends in
        QCOMPARE(image.pixelColor(0, 10), ground); // left blends in
        QCOMPARE(image.pixelColor(30, 19), rule);
        QCOMPARE(image.pixelColor(59, 10), rule);
    }
};

// QTEST_MAIN builds the application and runs every private slot with its _data rows. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestDashboardLayout)
#include "tst_dashboard_layout.moc"
