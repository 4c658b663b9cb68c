// The main window built offscreen: frame, menus, action list, start-up state,
// and one frame's way from a pseudo-terminal to the labels.
#include "app/MainForm.h"
#include "app/WindowSink.h"
#include "calibration/CalibrationPage.h"
#include "serial/CommDrv.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRawFont>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

QRgb textColour(const QWidget *widget)
{
    // A line edit draws its text in the Text role and a label in WindowText, so the role that
    // actually colours the text is the one read.
    const auto role = qobject_cast<const QLineEdit *>(widget) ? QPalette::Text : QPalette::WindowText;
    return widget->palette().color(role).rgb();
}

const QRgb kGray = qRgb(128, 128, 128);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// One row of the expected action list. A tag of 1 marks the write actions, which stay disabled
// even while a port is open.
struct SpecAction
{
    const char *name, *caption, *category;
    int tag;
};

// The action list, each action with its caption, category and tag at start.
const SpecAction kActions[] = {
    {"StopAction", "Стоп", "", 0},
    {"FindAction", "Обновить список", "", 0},
    {"CloseAcion", "Выход", "Common", 0},
    {"GoHome", "Домашняя страница", "Common", 0},
    {"StatClear", "Очистить", "", 0},
    {"SaveAction", "Сохранить лог-файл в..", "", 0},
    {"DoCommand", "Выполнить", "Device", 0},
    {"DeviceRestart", "P\xd0\xb5\xd1\x81\xd1\x82\xd0\xb0\xd1\x80\xd1\x82 устройства", "Device", 0}, // Latin P
    {"LogOn", "Включить лог с модуля", "Device", 0},
    {"LogOff", "Выключить лог с модуля", "Device", 0},
    {"UpdateState", "Обновить статус", "Device", 0},
    {"UpdateParam", "Обновить параметры", "Device", 0},
    {"GSMUpdate", "Обновить GSM", "Device", 0},
    {"GSMLogOn", "Включить лог GSM", "Device", 0},
    {"GSMLogOff", "Выключить лог GSM", "Device", 0},
    {"DeviceUpdateWeb", "Обновить ПО через WEB", "Device", 0},
    {"DeviceUpdateLocal", "Обновить ПО локально", "Device", 0},
    {"SettingsUpdateWeb", "Обновить настройки через WEB ", "Device", 0},
    {"CoordinatePack", "Пакет с координатами", "Device", 0},
    {"ClearMemory", "Очистить внешнюю память", "Device", 0},
    {"SettingsPinRead", "Прочитать", "Device", 0},
    {"SettingsPinWrite", "Записать", "Device", 1},
    {"SettinsPinWrite2", "Записать", "Device", 1},
    {"SettingsStrRead", "Прочитать", "Device", 0},
    {"SettingsStrRead2", "Прочитать", "Device", 0},
    {"SettingsStrWrite", "Записать", "Device", 1},
    {"SettingsStrWrite2", "Записать", "Device", 1},
    {"SettingsStrAuto", "Автоматический режим", "Device", 0},
    {"SettingsStrAuto2", "Автоматический режим", "Device", 0},
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frame();
    void actionList_data();
    void actionList();
    void actionListHoldsNoOthers();
    void menus_data();
    void menus();
    void startState();
    void startTextNeedsNoSecondFont();
    void pagesSwitchFromTheMenuOnly();
    void frameFromPtyReachesLabels();
    void decodedValuesReachLabelsWithColours();
    void readingsReachTheCalibrationPage();
    void exitClosesWindowAndPort();
};

void TestMainWindow::initTestCase()
{
    // Under the C locale, numbers are formatted with a dot, as the label texts in these tests
    // expect.
    QLocale::setDefault(QLocale::c());
    // An empty value means these tests offer no pseudo-terminal ports, so only the machine's own
    // ports are listed.
    qputenv("PROBEX_EXTRA_PORTS", "");
}

void TestMainWindow::frame()
{
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Veltor Probex"));
    QCOMPARE(form.height(), 600);
    QCOMPARE(form.minimumSize(), QSize(1024, 600));
    auto *pc = form.findChild<QTabWidget *>(QStringLiteral("PC"));
    QVERIFY(pc);
    QCOMPARE(pc->count(), 2);
    QCOMPARE(pc->widget(0)->objectName(), QStringLiteral("tabLogger"));
    QCOMPARE(pc->widget(1)->objectName(), QStringLiteral("tabTar"));
    // Each of these objects must exist under exactly this name. The object name is passed as the
    // failure message, so the first missing one is named.
    for (const char *name : {"Panel5", "Panel456", "Panel119", "Panel125", "Panel126", "Panel255", "SpeedButton5",
                             "SaveDialog1", "SD", "Q", "ActionList", "MainMenu1"})
        QVERIFY2(form.findChild<QObject *>(QLatin1String(name)), name);
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("Panel5"))->height(), 40);
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("Panel126"))->width(), 126);
}

void TestMainWindow::actionList_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("tag");
    // The row name is the action's object name. actionList looks the action up again through
    // currentDataTag().
    for (const SpecAction &row : kActions)
        QTest::newRow(row.name) << QString::fromUtf8(row.caption) << QString::fromUtf8(row.category) << row.tag;
}

void TestMainWindow::actionList()
{
    QFETCH(QString, caption);
    QFETCH(QString, category);
    QFETCH(int, tag);
    TForm1 form;
    // The data tag doubles as the object name, so each row checks the action of the same name.
    auto *act = form.findChild<QAction *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(act);
    QCOMPARE(act->text(), caption);
    QCOMPARE(act->property("category").toString(), category);
    QCOMPARE(act->property("tag").toInt(), tag);
    // No port is open at start: device commands are disabled, the rest not.
    QCOMPARE(act->isEnabled(), category != QLatin1String("Device"));
}

void TestMainWindow::actionListHoldsNoOthers()
{
    TForm1 form;
    QStringList names;
    // Only actions parented to "ActionList" are counted, so actions created elsewhere, such as
    // menu items, do not count here.
    for (QAction *act : form.findChild<QObject *>(QStringLiteral("ActionList"))->findChildren<QAction *>())
        names << act->objectName();
    QStringList expected;
    for (const SpecAction &row : kActions)
        expected << QLatin1String(row.name);
    // Both lists are sorted because only the set of names must match, not the order in which they
    // were created.
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items"); // name=caption[@shortcut], "-" for separators
    // A row's tag is the menu's object name. The items give each entry as name=caption, with "-"
    // for a separator.
    QTest::newRow("FileItem") << "&Файл"
                              << QStringList{"N7=Очистить лог-файл", "N5=Сохранить лог-файл в..", "N3=-",
                                             "N21=Домашняя страница", "N20=-", "N2=Выход"};
    QTest::newRow("DeviceItem") << "&COM порт"
                                << QStringList{"StopItem=Стоп@Ctrl+Space", "N4=-", "N17=-",
                                               "br1=Скорость 115200 бит/с", "br2=Скорость 38400 бит/с",
                                               "br3=Скорость 19200 бит/с", "br4=Скорость 9600 бит/с",
                                               "br5=Скорость 4800 бит/с", "N1=-", "FindItem=Обновить список@Ctrl+R"};
    QTest::newRow("CommandsItem")
        << "Команды"
        << QStringList{QString::fromUtf8("P1=P\xd0\xb5\xd1\x81\xd1\x82\xd0\xb0\xd1\x80\xd1\x82 устройства"),
                       "N28=-", "N14=Включить лог с модуля", "N15=Выключить лог с модуля", "N27=-",
                       "GSMLogOn1=Включить лог GSM", "GSMLogOff1=Выключить лог GSM", "N16=-",
                       "N18=Обновить параметры", "N19=Обновить статус", "GSMUpdate1=Обновить GSM", "N22=-",
                       "WEB1=Обновить ПО через WEB", "N23=Обновить ПО локально",
                       "WEB2=Обновить настройки через WEB ", "N24=-", "N25=Пакет с координатами",
                       "N26=Очистить внешнюю память"};
}

void TestMainWindow::menus()
{
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    TForm1 form;
    auto *menu = form.findChild<QMenu *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(menu);
    QCOMPARE(menu->title(), title);
    QStringList seen;
    for (QAction *item : menu->actions()) {
        if (item->property("tag").toInt() > 0)
            continue; // port entries of this machine
        // A separator is written as "-" whatever its text, matching the notation of the data rows.
        QString text = item->objectName() + QLatin1Char('=') + (item->isSeparator() ? QStringLiteral("-") : item->text());
        if (!item->shortcut().isEmpty())
            text += QLatin1Char('@') + item->shortcut().toString(QKeySequence::PortableText);
        seen << text;
    }
    QCOMPARE(seen, items);

    // The bar's titles in order; the two page titles act at once.
    const QList<QAction *> bar = form.menuBar()->actions();
    QStringList titles;
    for (QAction *title : bar)
        titles << title->text();
    QCOMPARE(titles, (QStringList{"&Файл", "&COM порт", "Команды", "Логгер", "Тарировка"}));
    // Index 3 is "Логгер". Neither it nor "Тарировка" may carry a submenu, because triggering them
    // switches the page directly.
    QVERIFY(!bar.at(3)->menu());
    QVERIFY(!bar.last()->menu());
}

void TestMainWindow::startState()
{
    TForm1 form;
    // With no port open, every speed entry must be selectable, and 115200 is the one chosen at
    // start.
    QVERIFY(form.findChild<QAction *>(QStringLiteral("br1"))->isChecked());
    for (const char *name : {"br2", "br3", "br4", "br5"})
        QVERIFY(form.findChild<QAction *>(QLatin1String(name))->isEnabled());
    QVERIFY(!form.driver()->Connected());
    auto *status = form.findChild<QLabel *>(QStringLiteral("L_PSTAT"));
    QCOMPARE(status->text(), QStringLiteral("Нет подключения"));
    QCOMPARE(textColour(status), kRed);
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("L_PNUM"))->text(), QStringLiteral("---"));
    int values = 0;
    // Only labels are checked; "LL_" line edits such as LL_DN are skipped by the cast. Every value
    // label must start as a grey dash.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (!w->objectName().startsWith(QLatin1String("LL_")))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            QCOMPARE(label->text(), QStringLiteral("-"));
            QCOMPARE(textColour(label), kGray);
            ++values;
        }
    }
    // The count guards against the loop passing without checking anything because names changed.
    QVERIFY(values > 100);
    QCOMPARE(form.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->toPlainText(), QString());
}

void TestMainWindow::startTextNeedsNoSecondFont()
{
    // A character the window's font lacks makes the first picture look up
    // and load a fallback font, a good part of the start.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QRawFont reports which characters the window's own font has; any character it lacks would
    // need a fallback font.
    const QRawFont font = QRawFont::fromFont(form.font());
    QVERIFY(font.isValid());
    QStringList lacking;
    // Each lacking character is recorded as widget name plus a four-digit hex code, so the failure
    // message lists where every gap is.
    const auto check = [&](const QWidget *widget, const QString &text) {
        for (const QChar c : text) {
            if (!c.isSpace() && !font.supportsCharacter(c))
                lacking.append(QStringLiteral("%1: U+%2").arg(widget->objectName()).arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
    };
    for (const QWidget *widget : form.findChildren<QWidget *>()) {
        // Hidden widgets are skipped because only text drawn on the first paint matters for
        // start-up.
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            check(widget, label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            check(widget, button->text());
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            check(widget, edit->displayText() + edit->placeholderText());
    }
    // Menu bar titles are checked too, since the bar is painted on start-up.
    for (const QAction *menu : form.menuBar()->actions())
        check(form.menuBar(), menu->text());
    QVERIFY2(lacking.isEmpty(), qPrintable(lacking.join(QStringLiteral(", "))));
}

void TestMainWindow::pagesSwitchFromTheMenuOnly()
{
    TForm1 form;
    form.show();
    auto *pc = form.findChild<QTabWidget *>(QStringLiteral("PC"));
    QCOMPARE(pc->currentIndex(), 0);
    // The tab bar is hidden, so the menu's "N9" and "N8" actions are the only way to switch pages.
    QVERIFY(!pc->tabBar()->isVisible());
    form.findChild<QAction *>(QStringLiteral("N9"))->trigger();
    QCOMPARE(pc->currentWidget()->objectName(), QStringLiteral("tabTar"));
    form.findChild<QAction *>(QStringLiteral("N8"))->trigger();
    QCOMPARE(pc->currentWidget()->objectName(), QStringLiteral("tabLogger"));
}

void TestMainWindow::frameFromPtyReachesLabels()
{
    ConnectedWindow window;
    // open() needs a working pseudo-terminal. Where none can be made, the test is skipped with the
    // reason rather than failed.
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    PtyPair &pty = window.pty;
    TForm1 &form = *window.form;
    QVERIFY(form.driver()->Connected());
    auto *pin = form.findChild<QLabel *>(QStringLiteral("LL_PIN"));
    auto *sats = form.findChild<QLabel *>(QStringLiteral("LL_GS0"));
    auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));

    // 21 bytes, then a frame split across two writes and one more: 21 + 8 + 8.
    QVERIFY(pty.write(">GS=9;45;120;12;270\r\n"));
    // The satellite label changing shows the frame was decoded. The byte counter must then show
    // all 21 bytes.
    QTRY_COMPARE(sats->text(), QStringLiteral("9"));
    QCOMPARE(pin->text(), QStringLiteral("21 B"));
    QCOMPARE(textColour(pin), kGray);
    QCOMPARE(textColour(sats), kBlack);
    // The first five bytes carry no line end. The 50 ms wait lets them arrive alone, so the rest
    // of the frame comes in a second read and must be joined to it.
    QVERIFY(pty.write(">ML=1"));
    QTest::qWait(50);
    QVERIFY(pty.write("7\r\n>DN=U7\r\n"));
    QTRY_COMPARE(form.findChild<QLabel *>(QStringLiteral("LL_ML"))->text(), QStringLiteral("[17]"));
    QTRY_COMPARE(form.findChild<QLineEdit *>(QStringLiteral("LL_DN"))->text(), QStringLiteral("U7"));
    // 21 + 5 + 11 = 37 bytes received so far.
    QCOMPARE(pin->text(), QStringLiteral("37 B"));
    QCOMPARE(form.receivedTotal(), qint64(37));
    // The memo follows at its own turn, a few ticks at most after the values.
    QTRY_VERIFY_WITH_TIMEOUT(memo->toPlainText().contains(QStringLiteral(">DN=U7")),
                             4 * WindowSink::kMemoEveryTicks * WindowSink::kDisplayIntervalMs);

    // The terminal restarts: everything is cleared, the total is not.
    QVERIFY(pty.write(">SERV=0\r\n"));
    // The restart frame sets values back to a grey dash and clears the memo. The total grows by
    // its own 9 bytes, 37 + 9 = 46.
    QTRY_COMPARE(sats->text(), QStringLiteral("-"));
    QCOMPARE(textColour(sats), kGray);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("LL_DN"))->text(), QStringLiteral("-"));
    QCOMPARE(form.receivedTotal(), qint64(46));
    QVERIFY(!memo->toPlainText().contains(QStringLiteral(">DN=U7")));

    // A command goes out as one line.
    form.findChild<QAction *>(QStringLiteral("UpdateState"))->trigger();
    // The status command must reach the terminal as exactly these six bytes, in one piece.
    QCOMPARE(pty.read(6), QByteArray("\r>I 1\n"));
}

void TestMainWindow::decodedValuesReachLabelsWithColours()
{
    ConnectedWindow window;
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    PtyPair &pty = window.pty;
    TForm1 &form = *window.form;
    QVERIFY(form.driver()->Connected());
    // Eight frames in one write test that several lines arriving together are each decoded.
    QVERIFY(pty.write(">PB=6999;3600\r\n>DS=1536\r\n>GS=5;60;150;31;90\r\n>MS=5\r\n>DF=1;2\r\n"
                      ">CA=123456\r\n>ID2=1\r\n>PIN1=9753\r\n"));
    const QRgb olive = qRgb(128, 128, 0);
    const QRgb green = qRgb(0, 128, 0);
    const struct { const char *control; const char *text; QRgb colour; } expected[] = {
        {"LL_PB0", "7.00 \u0412", kRed},    // the colour follows the millivolts, not the rounded text
        {"LL_PB1", " 3.60 \u0412", olive},
        {"LL_DS10", "Ok", kBlack},
        {"LL_DS0", "нет настроек", kRed},
        {"LL_GS0", "5", olive},
        {"LL_GS3", "3.1", kRed},
        {"LL_MS1", "\u041Ek", kBlack}, // Cyrillic O, Latin k
        {"LL_MS6", "Устанавливается", green},
        {"LL_DF0", "требуется", kRed},
        {"LL_DF1", "подтверждение", olive},
        {"LL_CA", "1234.56", kBlack},
        {"LL_I2", "замкнут", kBlack},
    };
    for (const auto &e : expected) {
        auto *label = form.findChild<QLabel *>(QLatin1String(e.control));
        QVERIFY2(label, e.control);
        // QTRY because values appear on the display tick, not at once.
        QTRY_COMPARE(label->text(), QString::fromUtf8(e.text));
        QVERIFY2(textColour(label) == e.colour, e.control);
    }
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("LL2"))->text(), QStringLiteral("Дискретный 2:"));
    QCOMPARE(form.findChild<QProgressBar *>(QStringLiteral("SB_PB"))->value(), 2);
    // The CAN row unfolded with its group; the placeholder went.
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("LL_CA"))->parentWidget()->isVisibleTo(&form));
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("LabelNo"))->isVisibleTo(&form));
    QTRY_COMPARE(form.findChild<QLineEdit *>(QStringLiteral("LL_SP"))->text(), QStringLiteral("9753"));
    // The session log shows the PIN masked.
    QTRY_VERIFY(form.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->toPlainText().contains(QStringLiteral(">PIN1=****")));
    QVERIFY(!form.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->toPlainText().contains(QStringLiteral("9753")));

    // A field that cannot be converted ends that frame's decoding and is
    // named in the footer, without a dialog; the next frame decodes again.
    QVERIFY(pty.write(">GAS=1480;7,5\r\n>GS=9;1;2;3;4\r\n"));
    auto *status = form.findChild<QLabel *>(QStringLiteral("StreamStatus"));
    QTRY_VERIFY(status->text().contains(QStringLiteral("\"7,5\"")));
    QVERIFY(status->text().contains(QStringLiteral(">GAS=1480;")));
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(form.findChild<QLabel *>(QStringLiteral("LL_GS0"))->text(), QStringLiteral("9"));
    // The failed frame left its own label untouched at "-".
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("LL_GAS1480"))->text(), QStringLiteral("-"));
}

void TestMainWindow::readingsReachTheCalibrationPage()
{
    ConnectedWindow window;
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    PtyPair &pty = window.pty;
    TForm1 &form = *window.form;
    QVERIFY(form.driver()->Connected());
    QVERIFY(pty.write(">LLS=1;5;1024;700;25\r\n>IA3=812\r\n"));
    CalibrationPage *page = form.calibrationPage();
    // A level-sensor frame and an analog-input frame together give the page three sources to
    // choose from.
    QTRY_COMPARE(page->sourceList(),
                 QStringList({"IN3 (аналоговый)", "LLS0 (уровень)", "LLS0 (частота)"}));

    // Column 1 follows the fuel level reading it is given.
    page->cmbDatDropDown(1);
    auto *selector = form.findChild<QComboBox *>(QStringLiteral("cmbDat1"));
    const int choice = selector->findText(QStringLiteral("LLS0 (уровень)"));
    // Index 0 is not a source, so a real match must come after it.
    QVERIFY(choice > 0);
    selector->setCurrentIndex(choice);
    // setCurrentIndex does not emit activated, so the signal is sent by hand.
    emit selector->activated(choice); // as the technician's pick does
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("pd13"))->text(), QStringLiteral("1024"));
    QVERIFY(pty.write(">LLS=1;5;1030;701;25\r\n"));
    // The third LLS field, 1024 and then 1030, is what pd13 shows for the chosen source.
    QTRY_COMPARE(form.findChild<QLabel *>(QStringLiteral("pd13"))->text(), QStringLiteral("1030"));

    // The terminal's restart empties the page with the dashboard.
    QVERIFY(pty.write(">SERV=0\r\n"));
    QTRY_VERIFY(page->sourceList().isEmpty());
    // The restart empties the source list and puts the selector back to its "выбрать" entry.
    QCOMPARE(selector->currentText(), QStringLiteral("выбрать"));
}

void TestMainWindow::exitClosesWindowAndPort()
{
    ConnectedWindow window;
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    TForm1 &form = *window.form;
    form.show();
    QVERIFY(form.isVisible());
    QVERIFY(form.driver()->Connected());
    // N2 is the File menu's Выход item. It must both hide the window and close the port.
    form.findChild<QAction *>(QStringLiteral("N2"))->trigger();
    QVERIFY(!form.isVisible());
    QVERIFY(!form.driver()->Connected());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
