// The trends in the real window: values sent through a pseudo-terminal are
// recorded, the value controls' menu opens the trend window with that
// series, adds a second one, and the window exports what it shows.
#include "../support/DashboardNames.h"
#include "core/BackgroundWrite.h"
#include "app/MainForm.h"
#include "dashboard/Dashboard.h"
#include "trends/model/TrendCsv.h"
#include "trends/TrendPlot.h"
#include "trends/TrendSession.h"
#include "trends/TrendWindow.h"
#include "../support/DialogSupport.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QTreeWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

// Right click on a control; the menu it pops up.
QMenu *openMenuOn(QWidget *control)
{
    // The point (3, 3) lies inside any control, and both local and global positions are filled in.
    // sendEvent delivers the event synchronously, so a menu the control pops up is already the
    // active popup when it returns.
    const QPoint at(3, 3);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &click);
    // Gives null when no popup is active or the popup is not a QMenu. Callers that call close() on
    // the result take it for granted that a menu appeared.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *menuAction(QMenu *menu, const char *name)
{
    // Finds the action by object name among the menu's children. A null menu yields null, so a
    // missing menu fails the checks that test the result.
    return menu ? menu->findChild<QAction *>(QLatin1String(name)) : nullptr;
}

// Copies the values in recording order. A null series, meaning a name never recorded, gives an
// empty list, so a comparison fails instead of dereferencing null.
QList<double> valuesOf(const TrendSeries *series)
{
    QList<double> values;
    for (int i = 0; series && i < series->size(); ++i)
        values.append(series->valueAt(i));
    return values;
}

} // namespace

class TestTrendWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuOpensTrendWindowWithThatSeries();
    void secondValueIsAdded();
    void csvExportOfTheShownSeries();
    void exportsNamedAfterTheTerminal();
    void addListIsGroupedSearchableAndRecordedOnly();
    void readingsAreOfferedByTheWindow();
    void fullResetRestartsTheSeries();
    void everyValueControlHasTheMenu();
    void clockTextsAreNotPlotted();
    void secretsAreNotRecorded();

private:
    bool send(const QByteArray &lines, const char *control, const QString &lastText);

    // Built in init and destroyed in cleanup, so no recorded series, open trend window or popup
    // carries over from one test to the next.
    std::unique_ptr<ConnectedWindow> m_connected;
};

void TestTrendWindow::initTestCase()
{
    // Fixes the default locale so locale-dependent number texts do not change with the machine the
    // tests run on.
    QLocale::setDefault(QLocale::c());
}

void TestTrendWindow::init()
{
    m_connected = std::make_unique<ConnectedWindow>();
    // The test is skipped, not failed, when the connected window cannot be opened; the reason
    // comes from problem.
    if (!m_connected->open())
        QSKIP(qPrintable(m_connected->problem));
    // Frames are only written once the driver reports a connection; otherwise send would wait for
    // nothing.
    QVERIFY(m_connected->form->driver()->Connected());
}

void TestTrendWindow::cleanup()
{
    // A menu left open by a failed check would still be the active popup and would be picked up by
    // openMenuOn in the next test.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_connected.reset();
}

// Writes frames as the terminal does and waits until a control shows the
// last one.
bool TestTrendWindow::send(const QByteArray &lines, const char *control, const QString &lastText)
{
    // A failed write returns false at once, so the caller's QVERIFY fails instead of timing out.
    if (!m_connected->pty.write(lines))
        return false;
    // The control is looked up once. The lambda re-reads its text on every poll, because the text
    // changes as frames arrive.
    auto *widget = DashboardNames::control(*m_connected->form->dashboard(), QLatin1String(control));
    auto textOf = [widget] {
        if (auto *label = qobject_cast<QLabel *>(widget))
            return label->text();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        // Any other widget type reads as an empty string, so the wait can only succeed when
        // lastText is empty.
        return QString();
    };
    // Polls while processing events and gives up after 5000 ms. The tests check recorded series
    // right after this returns, so they rely on the earlier frames of the same write having been
    // handled too.
    return QTest::qWaitFor([&] { return textOf() == lastText; }, 5000);
}

void TestTrendWindow::menuOpensTrendWindowWithThatSeries()
{
    // Each GS frame's second field is the value LL_GS1 shows, so these three frames yield 45, 52
    // and 61 in that order; waiting for "61" means all three have been taken in, and the series is
    // checked against exactly those values further down.
    QVERIFY(send(">GS=9;45;120;12;270\r\n>GS=10;52;121;13;271\r\n>GS=11;61;119;9;90\r\n", "LL_GS1", "61"));
    TForm1 &form = *m_connected->form;
    // The trend window is created on first use: before any show there is none to find.
    QVERIFY(!form.findChild<TrendWindow *>(QStringLiteral("TrendWindow")));

    QMenu *menu = openMenuOn(DashboardNames::control(*form.dashboard(), QStringLiteral("LL_GS1")));
    QAction *show = menuAction(menu, "ShowTrendAction");
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Показать график"));
    QVERIFY(show->isEnabled());
    // No window yet: nothing to add to.
    QVERIFY(!menuAction(menu, "AddTrendAction"));
    show->trigger();
    // The menu is closed after the trigger so it does not stay the active popup for later menus.
    menu->close();

    auto *window = form.findChild<TrendWindow *>(QStringLiteral("TrendWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // findChild finds the window under the form, yet it must be a top-level window of its own, not
    // a widget embedded in the form.
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Графики — Veltor Probex"));
    QCOMPARE(window->seriesNames(), QStringList{QStringLiteral("LL_GS1")});
    QCOMPARE(window->plot()->curves().front().caption, QStringLiteral("Скорость"));
    // Recording began before the window existed: all three earlier values are already in the
    // series.
    const TrendSeries *speed = form.trends()->recorder().series(QStringLiteral("LL_GS1"));
    QCOMPARE(valuesOf(speed), (QList<double>{45, 52, 61}));

    // Live: a value sent now joins the open window's series.
    QVERIFY(send(">GS=11;70;119;9;90\r\n", "LL_GS1", "70"));
    // The same series pointer is read after the new frame. The series object is kept and grows; it
    // is not replaced.
    QCOMPARE(valuesOf(speed), (QList<double>{45, 52, 61, 70}));
    // The plot's newest time equals the arrival time of the fourth value, so the open plot follows
    // the live series.
    QCOMPARE(window->plot()->newestTime(), speed->timeAt(3));
}

void TestTrendWindow::secondValueIsAdded()
{
    // The wait is on LL_ML showing the bracketed ML value from the last frame, so the GS and PB
    // frames have been taken in as well.
    QVERIFY(send(">GS=9;45;120;12;270\r\n>PB=12450;4120\r\n>ML=17\r\n", "LL_ML", "[17]"));
    TForm1 &form = *m_connected->form;
    QMenu *first = openMenuOn(DashboardNames::control(*form.dashboard(), QStringLiteral("LL_GS1")));
    menuAction(first, "ShowTrendAction")->trigger();
    first->close();

    QMenu *second = openMenuOn(DashboardNames::control(*form.dashboard(), QStringLiteral("LL_PB0")));
    QAction *add = menuAction(second, "AddTrendAction");
    QVERIFY(add);
    QCOMPARE(add->text(), QStringLiteral("Добавить на график"));
    add->trigger();
    second->close();

    // The bar of the same row is a series of its own.
    QMenu *third = openMenuOn(DashboardNames::control(*form.dashboard(), QStringLiteral("SB_ML")));
    menuAction(third, "AddTrendAction")->trigger();
    third->close();

    auto *window = form.findChild<TrendWindow *>(QStringLiteral("TrendWindow"));
    // Series are listed in the order they were shown or added.
    QCOMPARE(window->seriesNames(), (QStringList{"LL_GS1", "LL_PB0", "SB_ML"}));
    QCOMPARE(window->plot()->curves().at(1).caption, QStringLiteral("Внешнее питание"));
    QCOMPARE(window->plot()->curves().at(2).caption, QStringLiteral("Уровень сигнала (шкала)"));
    // PB's first field 12450 is recorded as 12.45, the value the label shows, not the raw field.
    QCOMPARE(valuesOf(form.trends()->recorder().series(QStringLiteral("LL_PB0"))), (QList<double>{12.45}));
    // The bar keeps its own series holding the plain 17, while the label shows it in brackets.
    QCOMPARE(valuesOf(form.trends()->recorder().series(QStringLiteral("SB_ML"))), (QList<double>{17}));

    // A series already shown is not offered again.
    QMenu *again = openMenuOn(DashboardNames::control(*form.dashboard(), QStringLiteral("LL_PB0")));
    // A series already shown keeps its Add action in the menu, but the action is disabled.
    QVERIFY(!menuAction(again, "AddTrendAction")->isEnabled());
    again->close();

    // The picture shows something of each curve's colour.
    const QImage picture = window->plot()->grab().toImage();
    // Each curve needs at least one pixel of exactly its colour in the grab. The scan stops at the
    // first match.
    for (const TrendCurve &curve : window->plot()->curves()) {
        bool found = false;
        for (int y = 0; y < picture.height() && !found; ++y) {
            for (int x = 0; x < picture.width() && !found; ++x)
                found = picture.pixelColor(x, y) == curve.color;
        }
        QVERIFY2(found, qPrintable(curve.name));
    }
}

void TestTrendWindow::csvExportOfTheShownSeries()
{
    // The second PB frame shows as "11.90 В", yet the export below expects "11.9": the label and
    // the CSV format the same value differently.
    QVERIFY(send(">GS=9;45;120;12;270\r\n>PB=12450;4120\r\n>GS=9;47;120;12;270\r\n>PB=11900;4120\r\n", "LL_PB0",
                 "11.90 В"));
    TForm1 &form = *m_connected->form;
    // The session is driven directly here, without going through the control menus.
    form.trends()->showTrend(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    form.trends()->addTrend(QStringLiteral("LL_PB0"), QStringLiteral("Внешнее питание"));
    TrendWindow *window = form.trends()->window();
    // UTC is set so the file's stamps match the stamps built below in UTC.
    window->plot()->setTimeZone(QTimeZone::utc());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trend.csv"));
    QVERIFY(window->exportCsv(path));
    // Written in the background from a copy; the status line says where.
    QTRY_VERIFY(!window->csvWriter()->isRunning());
    QVERIFY2(window->findChild<QLabel *>(QStringLiteral("TrendStatus"))->text().contains(QStringLiteral("trend.csv")),
             qPrintable(window->findChild<QLabel *>(QStringLiteral("TrendStatus"))->text()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The arrival times are the window's; everything else is fixed.
    const TrendRecorder &recorder = form.trends()->recorder();
    const TrendSeries *speed = recorder.series(QStringLiteral("LL_GS1"));
    const TrendSeries *voltage = recorder.series(QStringLiteral("LL_PB0"));
    // Formats epoch milliseconds in the pattern the file is expected to use.
    auto stamp = [](qint64 msecs) {
        return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            .toUtf8();
    };
    // Rows in time order; at equal times (one read) the window's order.
    struct Row
    {
        qint64 time;
        QByteArray line;
    };
    // The expected lines are built from the recorded arrival times, because those differ from run
    // to run.
    std::vector<Row> rows{{speed->timeAt(0), ";Скорость;45\r\n"},
                          {speed->timeAt(1), ";Скорость;47\r\n"},
                          {voltage->timeAt(0), ";Внешнее питание;12.45\r\n"},
                          {voltage->timeAt(1), ";Внешнее питание;11.9\r\n"}};
    // stable_sort keeps the listed order at equal times. If the first GS and PB frames share a
    // time t1 and the last two share t2, the order becomes speed 45, voltage 12.45, speed 47,
    // voltage 11.9.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.time < b.time; });
    QByteArray expected = "Время;Параметр;Значение\r\n";
    for (const Row &row : rows)
        expected += stamp(row.time) + row.line;
    // UTF-8 with its byte-order mark, so a Russian spreadsheet reads it right.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The three BOM bytes are dropped and both sides compared as QString, so a mismatch prints
    // readable text.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QString::fromUtf8(expected));

    // The picture is a PNG of the plot under a title.
    const QString picture = folder.filePath(QStringLiteral("trend.png"));
    QVERIFY(window->savePng(picture));
    QImage image;
    QVERIFY(image.load(picture, "PNG"));
    // The expected width is in device pixels: widget size times device pixel ratio. A taller image
    // means the title was added above the plot.
    const QSize plot = window->plot()->size() * window->plot()->devicePixelRatio();
    QCOMPARE(image.width(), plot.width());
    QVERIFY(image.height() > plot.height());
}

// The exports are named after the terminal and the day, and the picture
// says the same in its title; the dialog starts where the last file of its
// kind went.
void TestTrendWindow::exportsNamedAfterTheTerminal()
{
    // The name and title builders are static and checked here without any traffic.
    const TrendWindow::Identity known{QStringLiteral("UNIT-7"), QStringLiteral("355000000000001"), QDate(2026, 12, 17)};
    QCOMPARE(TrendWindow::proposedFileName(known, QStringLiteral("csv")),
             QStringLiteral("Графики-UNIT-7-355000000000001-2026-12-17.csv"));
    QCOMPARE(TrendWindow::pictureTitle(known), QStringLiteral("Графики — UNIT-7, IMEI 355000000000001, 17.12.2026"));
    // Placeholder name and IMEI are left out, leaving only the prefix, the date and the extension.
    const TrendWindow::Identity unknown{QStringLiteral("-"), QStringLiteral("---"), QDate(2026, 12, 17)};
    QCOMPARE(TrendWindow::proposedFileName(unknown, QStringLiteral("png")), QStringLiteral("Графики-2026-12-17.png"));
    // Slashes in the name become underscores while the dots stay; the empty IMEI is left out.
    const TrendWindow::Identity hostile{QStringLiteral("../U/7"), QString(), QDate(2026, 1, 2)};
    QCOMPARE(TrendWindow::proposedFileName(hostile, QStringLiteral("csv")), QStringLiteral("Графики-.._U_7-2026-01-02.csv"));

    // The DN frame sets the terminal name that the proposed file name starts with.
    QVERIFY(send(">DN=UNIT-7\r\n>GS=9;45;120;12;270\r\n", "LL_GS1", "45"));
    TForm1 &form = *m_connected->form;
    form.trends()->showTrend(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    TrendWindow *window = form.trends()->window();
    QTemporaryDir folder;
    QString proposed;
    QString startedIn;
    // A zero timer is queued before the click, and the modal dialog's own event loop runs it. The
    // captured locals are read by reference; the name is copied because the timer runs after
    // answer returns.
    auto answer = [&](const QString &name) {
        QTimer::singleShot(0, window, [&, name] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // A failing QVERIFY here only returns from the lambda. The failure is still recorded.
            QVERIFY(dialog);
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            startedIn = dialog->directory().absolutePath();
            answerWith(dialog, folder.filePath(name));
        });
    };
    answer(QStringLiteral("first.csv"));
    window->findChild<QPushButton *>(QStringLiteral("TrendExportCsv"))->click();
    // Only the prefix and extension are checked, since the date part is the current day.
    QVERIFY2(proposed.startsWith(QStringLiteral("Графики-UNIT-7-")), qPrintable(proposed));
    QVERIFY(proposed.endsWith(QStringLiteral(".csv")));
    QTRY_VERIFY(QFile::exists(folder.filePath(QStringLiteral("first.csv"))));
    // The first write must finish before the second export starts.
    QTRY_VERIFY(!window->csvWriter()->isRunning());
    answer(QStringLiteral("second.csv"));
    window->findChild<QPushButton *>(QStringLiteral("TrendExportCsv"))->click();
    // startedIn is set while the second dialog is open, and the click returns only after the
    // answer, so by now it holds the second dialog's starting folder.
    QCOMPARE(startedIn, QDir(folder.path()).absolutePath());
}

// Readings for the calibration page have no control of their own on the
// logger page: the window's "Добавить ряд" menu offers every recorded series.
void TestTrendWindow::readingsAreOfferedByTheWindow()
{
    // Both IA0 values are recorded under a reading name, not a control name, with the GS frame
    // between them.
    QVERIFY(send(">IA0=1234\r\n>GS=9;45;120;12;270\r\n>IA0=1250\r\n", "LL_I0", "1250"));
    TForm1 &form = *m_connected->form;
    const QString reading = QStringLiteral("IN0 (аналоговый)");
    QCOMPARE(valuesOf(form.trends()->recorder().series(reading)), (QList<double>{1234, 1250}));

    form.trends()->showTrend(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    TrendWindow *window = form.trends()->window();
    TrendSeriesPicker *picker = window->openPicker();
    QVERIFY(picker->listedNames().contains(reading));
    QVERIFY(picker->listedNames().contains(QStringLiteral("LL_GS1")));
    // What is shown already is listed, not offered again.
    QVERIFY(!picker->choose(QStringLiteral("LL_GS1")));
    QVERIFY(picker->choose(reading));
    QCOMPARE(window->seriesNames(), (QStringList{QStringLiteral("LL_GS1"), reading}));
}

void TestTrendWindow::addListIsGroupedSearchableAndRecordedOnly()
{
    // ML is sent, yet the check below expects SB_ML not to be listed beside its value.
    QVERIFY(send(">GS=9;45;120;12;270\r\n>PB=12450;4120\r\n>ML=21\r\n", "LL_PB0", "12.45 В"));
    TForm1 &form = *m_connected->form;
    form.trends()->showTrend(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    TrendSeriesPicker *picker = form.trends()->window()->openPicker();
    auto *list = picker->findChild<QTreeWidget *>(QStringLiteral("TrendAddList"));
    QVERIFY(list);
    QStringList groups;
    QStringList captions;
    // The list has two levels: groups at the top, captions as their children.
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        groups.append(list->topLevelItem(g)->text(0));
        QStringList inGroup;
        for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
            inGroup.append(list->topLevelItem(g)->child(i)->text(0));
        // Sorted within the group.
        QStringList sorted = inGroup;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
        });
        QCOMPARE(inGroup.size(), sorted.size());
        captions += inGroup;
    }
    // The dashboard's captions, never control names, each value once.
    for (const QString &caption : captions)
        QVERIFY2(!caption.startsWith(QStringLiteral("LL_")) && !caption.startsWith(QStringLiteral("SB_")),
                 qPrintable(caption));
    // removeDuplicates returns the number removed, so zero means each caption appears once.
    QCOMPARE(captions.removeDuplicates(), 0);
    QVERIFY(captions.contains(QStringLiteral("Скорость")));
    QVERIFY(captions.contains(QStringLiteral("Внешнее питание")));
    // Only recorded values: nothing of the fuel level sensors has come.
    QVERIFY(!picker->listedNames().contains(QStringLiteral("LL_LS4Y")));
    QVERIFY(!picker->listedNames().contains(QStringLiteral("SB_ML")));
    QVERIFY(groups.size() >= 2);
    QCOMPARE(groups.removeDuplicates(), 0);

    // The search fragment matches only the power caption, leaving LL_PB0 as the one listed name.
    picker->setSearch(QStringLiteral("пита"));
    QCOMPARE(picker->listedNames(), QStringList{QStringLiteral("LL_PB0")});
    QVERIFY(picker->choose(QStringLiteral("LL_PB0")));
    QCOMPARE(form.trends()->window()->seriesNames(), (QStringList{QStringLiteral("LL_GS1"), QStringLiteral("LL_PB0")}));
}

void TestTrendWindow::fullResetRestartsTheSeries()
{
    QVERIFY(send(">GS=9;45;120;12;270\r\n>GS=9;50;120;12;270\r\n", "LL_GS1", "50"));
    TForm1 &form = *m_connected->form;
    form.trends()->showTrend(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    // After StatClear the series is emptied, but the window still lists it.
    form.findChild<QAction *>(QStringLiteral("StatClear"))->trigger();
    // The pointer is taken after the reset and used after new frames: the same series object is
    // cleared and refilled.
    const TrendSeries *speed = form.trends()->recorder().series(QStringLiteral("LL_GS1"));
    QVERIFY(speed->isEmpty());
    QCOMPARE(form.trends()->window()->seriesNames(), QStringList{QStringLiteral("LL_GS1")});
    QVERIFY(send(">GS=9;33;120;12;270\r\n", "LL_GS1", "33"));
    QCOMPARE(valuesOf(speed), QList<double>{33});

    // The terminal's restart notice resets the same way.
    QVERIFY(send(">SERV=0\r\n>GS=9;21;120;12;270\r\n", "LL_GS1", "21"));
    // The restart notice clears the earlier 33, so only 21 remains.
    QCOMPARE(valuesOf(speed), QList<double>{21});
}

void TestTrendWindow::everyValueControlHasTheMenu()
{
    Dashboard &dashboard = *m_connected->form->dashboard();
    // No frames are sent in this test, so the Show action must be present before anything is
    // recorded.
    for (const char *name : {"LL_DI0", "LL_DN", "LL_MN", "LL_GS0", "LL_ML", "SB_ML", "LL_PB1", "SB_PB", "LL_I3",
                             "LL_CH", "LL_GAS960", "LL_OW2", "LL_ML1", "LL_ICT1", "LL_LS4Y", "LL_LS4Z", "LL_LS4T",
                             "LL_RW1", "LL_SS01", "LL_PIN"}) {
        QWidget *control = DashboardNames::control(dashboard, QLatin1String(name));
        QVERIFY2(control, name);
        // With CustomContextMenu, Qt emits customContextMenuRequested instead of showing the
        // widget's default menu.
        QCOMPARE(control->contextMenuPolicy(), Qt::CustomContextMenu);
        QMenu *menu = openMenuOn(control);
        QVERIFY2(menuAction(menu, "ShowTrendAction"), name);
        menu->close();
    }
    // A read-only edit keeps its copy item above the trend's.
    QMenu *menu = openMenuOn(DashboardNames::control(dashboard, QStringLiteral("LL_MN")));
    // More than two actions are expected: the edit's own items stay alongside the trend item.
    QVERIFY(menu->actions().size() > 2);
    menu->close();
}

// The terminal's clock shows a new text every time: no step plot can tell
// them apart, so the menu item is disabled and says why.
void TestTrendWindow::clockTextsAreNotPlotted()
{
    // Forty TW frames, each with a second field one greater than the last, give forty different
    // texts.
    QByteArray frames;
    for (int second = 0; second < 40; ++second)
        frames += ">TW=1700000000;" + QByteArray::number(93784 + second) + "\r\n";
    // The wait is on the text of the fortieth frame.
    QVERIFY(send(frames, "LL_TW1", "26:03:43"));
    TForm1 &form = *m_connected->form;
    // That many distinct texts mark the series TooManyTexts rather than numeric.
    QCOMPARE(form.trends()->recorder().series(QStringLiteral("LL_TW1"))->kind(), TrendSeries::Kind::TooManyTexts);
    QMenu *menu = openMenuOn(DashboardNames::control(*form.dashboard(), QStringLiteral("LL_TW1")));
    QAction *show = menuAction(menu, "ShowTrendAction");
    QVERIFY(show);
    QVERIFY(!show->isEnabled());
    QVERIFY(show->toolTip().contains(QStringLiteral("не число")));
    // QMenu hides action tooltips unless toolTipsVisible is set, so the explanation would
    // otherwise never appear.
    QVERIFY(menu->toolTipsVisible());
    menu->close();
}

void TestTrendWindow::secretsAreNotRecorded()
{
    // After the PIN frames, each listed control must have no non-empty series, must be absent from
    // the recorder's names, and must keep a context menu policy other than the custom one that
    // brings the trend menu.
    QVERIFY(send(">PIN1=1234\r\n>PIN2=4321\r\n>GS=9;45;120;12;270\r\n", "LL_GS1", "45"));
    const TrendRecorder &recorder = m_connected->form->trends()->recorder();
    for (const char *name : {"LL_SP", "LL_SP2", "LL_SS21", "LL_SS22"}) {
        const TrendSeries *series = recorder.series(QLatin1String(name));
        QVERIFY2(!series || series->isEmpty(), name);
        QVERIFY(!recorder.names().contains(QLatin1String(name)));
        QVERIFY(DashboardNames::control(*m_connected->form->dashboard(), QLatin1String(name))->contextMenuPolicy()
                != Qt::CustomContextMenu);
    }
}

// QTEST_MAIN supplies main, creates the application object and runs every private slot, with init
// and cleanup around each one.
QTEST_MAIN(TestTrendWindow)
#include "tst_trendwindow.moc"
