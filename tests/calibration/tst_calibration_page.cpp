// The calibration page built offscreen in a window of its own: sources from
// the feed, the selectors, holding a reading while a level is typed, saving,
// numbering and deleting rows, the geometry that keeps titles and rows in
// line, the full reset, and the export through the dialog SD into real files.

#include "calibration/CalibrationColumn.h"
#include "calibration/CalibrationCurveView.h"
#include "calibration/CalibrationPage.h"
#include "core/StartFolders.h"
#include "calibration/model/CalibrationTable.h"
#include "widgets/TMyPanel.h"
#include "../support/DialogSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QSet>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// kChoose is the placeholder every selector starts with and offers first. The other constants are
// source names exactly as the feed codes produce them.
const QString kChoose = QStringLiteral("выбрать");
const QString kIn0A = QStringLiteral("IN0 (аналоговый)");
const QString kIn1F = QStringLiteral("IN1 (частотный)");
const QString kIn2A = QStringLiteral("IN2 (аналоговый)");
const QString kLls0Y = QStringLiteral("LLS0 (уровень)");
const QString kLls1Z = QStringLiteral("LLS1 (частота)");

// On failure it returns a marker naming the path instead of empty bytes, so comparing two
// unreadable files can never pass by accident.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable ") + path.toUtf8() + '>';
    return f.readAll();
}

// Runs `answer` once a modal widget of kind T is the active one. The watch
// belongs to `context`, so an unused answer ends with its test.
template <typename T>
void whenModal(QObject *context, std::function<void(T *)> answer)
{
    auto *watch = new QTimer(context);
    watch->setInterval(5);
    // Using context as the connection's receiver also ends the connection when context is
    // destroyed.
    QObject::connect(watch, &QTimer::timeout, context, [watch, answer = std::move(answer)] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        watch->stop();
        watch->deleteLater();
        answer(modal);
    });
    watch->start();
}

} // namespace

// Builds a real CalibrationPage in an offscreen window for each test and drives it as a technician
// would: feed readings, popup clicks, typed keys and button clicks. Modal dialogs are answered
// through watchers owned by m_answers.
class TestCalibrationPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls_carryTheirNamesAndKinds_data();
    void controls_carryTheirNamesAndKinds();
    void columns_followThePagesWidth_data();
    void columns_followThePagesWidth();
    void feed_addsSourcesThatSelectorsOffer();
    void selector_doesNotOfferAnotherColumnsChoice();
    void choosing_showsDashboardTextThenFollowsFeed();
    void choosing_fromCodeAppliesLikeAPick();
    void levelEdit_holdsTheReadingWhileItHasText();
    void levelEdit_takesDigitsOnly_data();
    void levelEdit_takesDigitsOnly();
    void save_numbersRowsAndDeleteRenumbers();
    void delete_inOneColumnLeavesOthers();
    void changeOfSource_discardsTableAndComment();
    void geometry_titlesAndEntryFollowTheRows();
    void initTar_resetsEveryColumn();
    void export_writesTheTableAndEmptiesTheColumn();
    void export_cancelKeepsTheColumn();
    void export_replacesAnExistingFileOnlyAfterAsking();
    void export_writeFailure_showsReasonAndKeepsRows_data();
    void export_writeFailure_showsReasonAndKeepsRows();
    void export_saysWhereTheFileWent();
    void export_startsInDocumentsWhenTheProgramFolderCannotBeWritten_data();
    void export_startsInDocumentsWhenTheProgramFolderCannotBeWritten();
    void levelEdit_enterSavesOnlyWhileSaveMayBeUsed();
    void curve_pointsFollowSavesDeletionsAndClearing();
    void warnings_markTheRowAndItsPointButNotItsText();
    void warnings_unsettledSourceByThePagesClock();
    void layouts_writeEveryLayoutAndProveIt_data();
    void layouts_writeEveryLayoutAndProveIt();
    void layouts_offerTheTableJustExported();
    void layouts_fallingReadingsWarnNamingTheRows();
    void openTable_loadsRowsSourceAndComment();
    void openTable_refusesWhatIsNoTable();
    void openTable_rowsAndTabOrderFollowTheFile_data();
    void openTable_rowsAndTabOrderFollowTheFile();
    void restore_bringsBackWhatASourceChangeResetOrExportTook_data();
    void restore_bringsBackWhatASourceChangeResetOrExportTook();
    void restore_resetNamesEveryEmptiedColumnInOneLine();
    void keyboard_tabOrderEnterAndNextColumn();
    void portion_marksRowsOffByAPortion();
    void curvePane_showsAndHidesWithoutMovingAnyControl();
    void xyExport_writesCsvOrXmlAndKeepsTheColumn_data();
    void xyExport_writesCsvOrXmlAndKeepsTheColumn();

private:
    template <typename T> T *control(const QString &name) const;
    CalibrationColumn *column(int k) const { return m_page->column(k); }
    QStringList offered(int k);
    void choose(int k, const QString &source);
    void typeLevel(int k, const QString &keys);
    void save(int k);
    void saveRow(int k, const QString &time, const QString &value, const QString &level);
    QVector<QWidget *> shownRows(int k) const;
    QStringList rowTexts(int k) const;
    QList<TMyPanel *> cellsOf(QWidget *row) const;

    // m_scb2 is the scroll area the page places its four columns in. m_sd is the shared save
    // dialog the page is given. m_dashboard answers the page's dashboard text lookups, and m_now
    // is the page's clock. m_answers owns the modal watchers and the guard timer. m_strandedModal
    // records that the guard had to close a dialog nobody answered.
    QWidget *m_window = nullptr;
    QScrollArea *m_scb2 = nullptr;
    QFileDialog *m_sd = nullptr;
    CalibrationPage *m_page = nullptr;
    QHash<QString, QString> m_dashboard;
    QDateTime m_now;
    QObject *m_answers = nullptr;
    QTemporaryDir *m_dir = nullptr;
    bool m_strandedModal = false;
};

void TestCalibrationPage::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// Builds a fresh 1024 by 540 window for every test. The frameless scroll area fills it, so scb2's
// width equals the window's width. The save dialog is Qt's own rather than the native one, so the
// test can find and answer it. The page is then wired to the temporary folder, the dashboard
// lookup and the clock, and reset.
void TestCalibrationPage::init()
{
    m_window = new QWidget;
    m_window->resize(1024, 540);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scb2 = new QScrollArea(m_window);
    m_scb2->setObjectName(QStringLiteral("scb2"));
    m_scb2->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scb2);
    m_sd = new QFileDialog(m_window);
    m_sd->setObjectName(QStringLiteral("SD"));
    m_sd->setOption(QFileDialog::DontUseNativeDialog);
    m_sd->setAcceptMode(QFileDialog::AcceptSave);
    m_sd->setNameFilter(QStringLiteral("TXT (*.txt)"));

    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The dashboard shows a unit ID under LL_DN, a discrete text under LL_I2 and 512 under
    // LL_LS0Y. Tests expect these texts whenever a source is picked before its next reading.
    m_dashboard = {{"LL_DN", "U1"}, {"LL_I2", "замкнут"}, {"LL_LS0Y", "512"}};
    // Every entry time a test expects, such as 14:05:09, comes from this clock and its later
    // steps, never from the system time.
    m_now = QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9));

    m_page = new CalibrationPage(m_scb2, m_sd, m_window);
    // The program folder ends with a slash and is the writable temporary folder, so exports
    // propose and start there unless a test changes it.
    m_page->setAppFolder(m_dir->path() + QLatin1Char('/'));
    m_page->setDashboardText([this](const QString &name) { return m_dashboard.value(name); });
    m_page->setClock([this] { return m_now; });
    m_page->InitTar();

    m_answers = new QObject;
    // A dialog nobody answers would hang the test: close it and fail.
    auto *guard = new QTimer(m_answers);
    guard->setSingleShot(true);
    connect(guard, &QTimer::timeout, m_answers, [this] {
        if (auto *modal = QApplication::activeModalWidget()) {
            m_strandedModal = true;
            modal->close();
        }
    });
    guard->start(10000);
    // Cleared after the guard is set up, so a flag from an earlier test can never carry over.
    m_strandedModal = false;

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// The watchers and the guard go first, so none of them fires while the window is torn down. The
// page is only nulled because the window owned it. The stranded-dialog check comes last, so a
// failure there still leaves everything freed.
void TestCalibrationPage::cleanup()
{
    delete m_answers;
    m_answers = nullptr;
    delete m_window;
    m_window = nullptr;
    m_page = nullptr;
    delete m_dir;
    m_dir = nullptr;
    QVERIFY2(!m_strandedModal, "a dialog was left open");
}

// Finds a control anywhere in the window by its object name; returns null when none has that name
// and type.
template <typename T> T *TestCalibrationPage::control(const QString &name) const
{
    return m_window->findChild<T *>(name);
}

// Reads the items while the popup is open, the state the technician sees. hidePopup then closes
// the list without changing the current item.
QStringList TestCalibrationPage::offered(int k)
{
    QComboBox *selector = column(k)->selector();
    selector->showPopup();
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items << selector->itemText(i);
    selector->hidePopup();
    return items;
}

// As the technician does it: open the list, click the item.
void TestCalibrationPage::choose(int k, const QString &source)
{
    QComboBox *selector = column(k)->selector();
    selector->showPopup();
    const int index = selector->findText(source, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(source + " not offered"));
    QAbstractItemView *view = selector->view();
    QTRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(selector->currentText(), source);
}

// Key by key, as typed; characters without a key of their own on the test
// keyboard arrive as text.
void TestCalibrationPage::typeLevel(int k, const QString &keys)
{
    QLineEdit *edit = column(k)->levelEdit();
    for (const QChar ch : keys) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Save is clicked only while visible. The page hides it whenever the level edit is empty, so a
// test that forgot to type a level fails here.
void TestCalibrationPage::save(int k)
{
    QPushButton *button = control<QPushButton>(QStringLiteral("cmdS%1").arg(k));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

// setEntry puts a time and value straight into the entry line, bypassing the feed. The typed level
// and the Save click then store the row as a user would.
void TestCalibrationPage::saveRow(int k, const QString &time, const QString &value, const QString &level)
{
    column(k)->setEntry(time, value);
    typeLevel(k, level);
    save(k);
}

// A row is a direct child of the row area's content widget that carries a "tag" property and is
// not hidden. isHidden is used rather than isVisible, so the result does not depend on scrolling
// or exposure. Rows are sorted by y because child order is not row order once rows are deleted and
// added.
QVector<QWidget *> TestCalibrationPage::shownRows(int k) const
{
    QVector<QWidget *> rows;
    const QScrollArea *area = control<QScrollArea>(QStringLiteral("scbDat%1").arg(k));
    for (QWidget *w : area->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->property("tag").isValid() && !w->isHidden())
            rows << w;
    }
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

// A row's cells are its direct TMyPanel children, sorted left to right by x.
QList<TMyPanel *> TestCalibrationPage::cellsOf(QWidget *row) const
{
    QList<TMyPanel *> cells = row->findChildren<TMyPanel *>(Qt::FindDirectChildrenOnly);
    std::sort(cells.begin(), cells.end(), [](TMyPanel *a, TMyPanel *b) { return a->x() < b->x(); });
    return cells;
}

// Each shown row, top down, as "number|time|value|level".
QStringList TestCalibrationPage::rowTexts(int k) const
{
    QStringList texts;
    for (QWidget *row : shownRows(k)) {
        const QList<TMyPanel *> cells = cellsOf(row);
        if (cells.size() != 5)
            return {QStringLiteral("<row with %1 cells>").arg(cells.size())};
        texts << cells.at(0)->text() + '|' + cells.at(1)->text() + '|' + cells.at(2)->text() + '|'
                + cells.at(3)->text();
    }
    return texts;
}

// One row per column, 1 to 4.
void TestCalibrationPage::controls_carryTheirNamesAndKinds_data()
{
    QTest::addColumn<int>("k");
    for (int k = 1; k <= 4; ++k)
        QTest::addRow("sensor %d", k) << k;
}

// Checks each column's controls by name: role, column number and, where given, cell number, so
// named("pd", 4) is "pd14" for column 1. At the window's 1024 pixels each column keeps the
// narrowest width, 336, and stands at (k - 1) * 336 inside a content widget of scb2's viewport.
void TestCalibrationPage::controls_carryTheirNamesAndKinds()
{
    QFETCH(int, k);
    const auto named = [k](const char *role, int cell = 0) {
        return QLatin1String(role) + QString::number(k) + (cell ? QString::number(cell) : QString());
    };
    auto *panDat = control<QFrame>(named("panDat"));
    QVERIFY(panDat);
    QCOMPARE(panDat->parentWidget()->parentWidget(), m_scb2->viewport());
    QCOMPARE(panDat->width(), 336);
    QCOMPARE(panDat->x(), (k - 1) * 336);

    auto *selector = control<QComboBox>(named("cmbDat"));
    QVERIFY(selector);
    // A non-editable selector lets the technician pick only offered items.
    QVERIFY(!selector->isEditable());
    QCOMPARE(selector->width(), 217);
    QCOMPARE(selector->currentText(), kChoose);
    for (int cell = 1; cell <= 3; ++cell) {
        auto *entry = control<QLabel>(named("pd", cell));
        QVERIFY(entry);
        QVERIFY(entry->text().isEmpty());
        // Plain text keeps a reading that looks like markup from being rendered.
        QCOMPARE(entry->textFormat(), Qt::PlainText);
    }
    QVERIFY(control<QLineEdit>(named("pd", 4)));
    const QStringList titles{"№", "Время", "Значение", "Уровень", "Действие"};
    for (int cell = 1; cell <= 5; ++cell) {
        auto *title = control<QLabel>(named("t", cell));
        QVERIFY(title);
        QCOMPARE(title->text(), titles.at(cell - 1));
    }
    auto *saveButton = control<QPushButton>(named("cmdS"));
    QVERIFY(saveButton);
    QCOMPARE(saveButton->text(), QStringLiteral("Сохранить"));
    // Save stays hidden until a level is typed, and export stays hidden until the column has a
    // row.
    QVERIFY(saveButton->isHidden());
    auto *exportButton = control<QAbstractButton>(named("cmdSE"));
    QVERIFY(exportButton);
    QCOMPARE(exportButton->toolTip(), QStringLiteral("Записать тарировочную таблицу в файл"));
    QVERIFY(exportButton->isHidden());
    QCOMPARE(exportButton->size(), QSize(30, 30));

    auto *entryLine = control<QWidget>(named("panStat"));
    QVERIFY(entryLine);
    // The entry line starts disabled and is enabled only once a source is chosen.
    QVERIFY(!entryLine->isEnabled());
    QCOMPARE(entryLine->height(), 25);
    QCOMPARE(control<QWidget>(named("panTitle"))->height(), 25);
    auto *commentBar = control<QWidget>(named("panCom"));
    QVERIFY(commentBar);
    QCOMPARE(commentBar->height(), 41);
    auto *comment = control<QLineEdit>(named("txtCom"));
    QVERIFY(comment);
    // Bar width less 95, unless the platform's font needs more for the label.
    auto *commentLabel = commentBar->findChild<QLabel *>();
    QVERIFY(commentLabel);
    QCOMPARE(commentLabel->text(), QStringLiteral("Комментарий :"));
    QVERIFY(commentLabel->geometry().right() < comment->x());
    QVERIFY(commentLabel->width() >= commentLabel->sizeHint().width());
    QVERIFY(comment->width() <= commentBar->width() - 95);
    QVERIFY(comment->width() >= commentBar->width() - 95 - commentLabel->width());
    QVERIFY(comment->geometry().right() < commentBar->width());
    auto *rowArea = control<QScrollArea>(named("scbDat"));
    QVERIFY(rowArea);
    // The row area takes what the heading and the comment bar leave.
    auto *heading = control<QWidget>(named("panHead"));
    QVERIFY(heading);
    QCOMPARE(heading->height(), 100);
    QCOMPARE(rowArea->y(), heading->geometry().bottom() + 1);
    QCOMPARE(rowArea->geometry().bottom() + 1, commentBar->y());
    // The comment bar ends three pixel rows above the column's lower edge: its bottom plus 3 is
    // the column's last row.
    QCOMPARE(commentBar->geometry().bottom() + 3, panDat->height() - 1);
}

// columnWidthFor gives a quarter of the page's width, rounded down, but never less than 336. 1344
// / 4 = 336, 1348 / 4 = 337, 2001 / 4 = 500 after rounding down, and 800 stays at 336.
void TestCalibrationPage::columns_followThePagesWidth_data()
{
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("columnWidth");
    QTest::newRow("narrow page keeps 336") << 800 << 336;
    QTest::newRow("1344 gives 336") << 1344 << 336;
    QTest::newRow("1348 gives 337") << 1348 << 337;
    QTest::newRow("wide page rounds down") << 2001 << 500;
}

// The page sizes its own columns from scb2's width, on every resize, both
// ways: wider than four narrowest columns, then back.
void TestCalibrationPage::columns_followThePagesWidth()
{
    QFETCH(int, pageWidth);
    QFETCH(int, columnWidth);
    QCOMPARE(CalibrationPage::columnWidthFor(pageWidth), columnWidth);

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const int otherWidth = pageWidth > 1600 ? 1000 : 1800;
    m_window->resize(otherWidth, 540);
    QTRY_COMPARE(m_scb2->width(), otherWidth);
    QCOMPARE(column(1)->width(), CalibrationPage::columnWidthFor(otherWidth));

    m_window->resize(pageWidth, 540);
    QTRY_COMPARE(m_scb2->width(), pageWidth);
    for (int k = 1; k <= CalibrationPage::kSensors; ++k) {
        QCOMPARE(column(k)->width(), columnWidth);
        QCOMPARE(column(k)->x(), (k - 1) * columnWidth);
    }
}

// SendTarDat takes an index, a kind code and a reading. A calibration kind adds its source to the
// sorted list, and every column offers the addition at once.
void TestCalibrationPage::feed_addsSourcesThatSelectorsOffer()
{
    QCOMPARE(offered(1), QStringList{kChoose});
    m_page->SendTarDat("0", "Y", "512");
    QCOMPARE(m_page->sourceList(), QStringList{kLls0Y});
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(offered(k), (QStringList{kChoose, kLls0Y}));

    // Not a calibration kind: neither a source nor a reading anywhere.
    m_page->SendTarDat("2", "D", "замкнут");
    // LLS1 frequency and IN0 analog enter the sorted list around LLS0 level. The discrete reading
    // above added nothing.
    m_page->SendTarDat("1", "Z", "700");
    m_page->SendTarDat("0", "A", "3.3");
    QCOMPARE(m_page->sourceList(), (QStringList{kIn0A, kLls0Y, kLls1Z}));
    QCOMPARE(offered(3), (QStringList{kChoose, kIn0A, kLls0Y, kLls1Z}));
    // Opening the list keeps the column unselected.
    QCOMPARE(column(3)->selector()->currentText(), kChoose);
}

// Once column 1 takes IN0, column 2's own list holds only the placeholder and IN1. Three Down
// presses on the closed selector therefore stop at IN1 and never reach IN0. A key step applies the
// choice like a pick: it is recorded and it enables the entry line.
void TestCalibrationPage::selector_doesNotOfferAnotherColumnsChoice()
{
    m_page->SendTarDat("0", "A", "1.0");
    m_page->SendTarDat("1", "F", "50");
    QCOMPARE(offered(2), (QStringList{kChoose, kIn0A, kIn1F}));
    choose(1, kIn0A);
    // Stepping the closed selector of column 2 never reaches column 1's source.
    QComboBox *second = column(2)->selector();
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(second, Qt::Key_Down);
        QVERIFY(second->currentText() != kIn0A);
    }
    QCOMPARE(second->currentText(), kIn1F);
    QCOMPARE(m_page->selected(2), kIn1F);
    QVERIFY(column(2)->entryLine()->isEnabled());
    QCOMPARE(offered(2), (QStringList{kChoose, kIn1F}));
    // With IN0 and IN1 both taken, column 3 has nothing to offer but the placeholder.
    QCOMPARE(offered(3), QStringList{kChoose});
    // A column's own choice stays offered and selected in its own list.
    QCOMPARE(offered(1), (QStringList{kChoose, kIn0A}));
    QCOMPARE(column(1)->selector()->currentText(), kIn0A);
    QCOMPARE(m_page->selected(1), kIn0A);
}

// On a pick the entry line shows the dashboard's current text for the source's control, here the
// discrete text under LL_I2, with the page clock's time. It does not show the last feed reading,
// 4.5. Later readings of that source then replace both value and time.
void TestCalibrationPage::choosing_showsDashboardTextThenFollowsFeed()
{
    m_page->SendTarDat("2", "A", "4.5");
    m_now = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
    // The dashboard last showed input 2 as a discrete input.
    choose(1, kIn2A);
    QVERIFY(column(1)->entryLine()->isEnabled());
    QCOMPARE(control<QLabel>("pd13")->text(), QStringLiteral("замкнут"));
    QCOMPARE(control<QLabel>("pd12")->text(), QStringLiteral("10:00:00"));

    m_now = m_now.addSecs(5);
    m_page->SendTarDat("2", "A", "4.6");
    QCOMPARE(control<QLabel>("pd13")->text(), QStringLiteral("4.6"));
    QCOMPARE(control<QLabel>("pd12")->text(), QStringLiteral("10:00:05"));
    // Another source's reading and another column are left alone.
    m_page->SendTarDat("3", "A", "9.9");
    QCOMPARE(control<QLabel>("pd13")->text(), QStringLiteral("4.6"));
    QVERIFY(control<QLabel>("pd23")->text().isEmpty());
    // An empty reading shows as it is.
    m_page->SendTarDat("2", "A", "");
    QVERIFY(control<QLabel>("pd13")->text().isEmpty());
}

// Setting the current index from code must have the same effects as a click. The source is
// recorded, the entry line is enabled, the dashboard value 512 appears, and the source disappears
// from other columns' lists. offered(2) first fills column 2's list so the index can be found.
void TestCalibrationPage::choosing_fromCodeAppliesLikeAPick()
{
    m_page->SendTarDat("0", "Y", "100");
    m_page->SendTarDat("2", "A", "4.5");
    offered(2);
    QComboBox *selector = column(2)->selector();
    selector->setCurrentIndex(selector->findText(kLls0Y));
    QCOMPARE(m_page->selected(2), kLls0Y);
    QVERIFY(column(2)->entryLine()->isEnabled());
    QCOMPARE(column(2)->entryValue(), QStringLiteral("512"));
    QCOMPARE(offered(1), (QStringList{kChoose, kIn2A}));
    saveRow(2, "14:00:00", "512", "10");

    // The technician's pick raises both signals: the row survives the same
    // choice, and a new one discards it once.
    choose(2, kLls0Y);
    QCOMPARE(rowTexts(2), QStringList{"1|14:00:00|512|10"});
    selector->setCurrentIndex(0);
    QCOMPARE(m_page->selected(2), kChoose);
    QVERIFY(rowTexts(2).isEmpty());
    QVERIFY(!column(2)->entryLine()->isEnabled());
    QVERIFY(column(2)->entryTime().isEmpty());
}

// While the level edit has text, readings are held. With "35" typed, 102 arrives but 101 and its
// time stay, so the saved row matches the reading the level was read against. Only when the last
// character is deleted does Save hide and the next reading, 103, show with the clock's new time,
// one second later.
void TestCalibrationPage::levelEdit_holdsTheReadingWhileItHasText()
{
    m_page->SendTarDat("0", "Y", "100");
    choose(2, kLls0Y);
    m_page->SendTarDat("0", "Y", "101");
    auto *save = control<QPushButton>("cmdS2");
    QVERIFY(save->isHidden());

    typeLevel(2, "35");
    QVERIFY(save->isVisible());
    m_now = m_now.addSecs(1);
    m_page->SendTarDat("0", "Y", "102");
    QCOMPARE(control<QLabel>("pd23")->text(), QStringLiteral("101"));
    QCOMPARE(control<QLabel>("pd22")->text(), QStringLiteral("14:05:09"));

    QTest::keyClick(column(2)->levelEdit(), Qt::Key_Backspace);
    QVERIFY(save->isVisible());
    QTest::keyClick(column(2)->levelEdit(), Qt::Key_Backspace);
    QVERIFY(save->isHidden());
    m_page->SendTarDat("0", "Y", "103");
    QCOMPARE(control<QLabel>("pd23")->text(), QStringLiteral("103"));
    QCOMPARE(control<QLabel>("pd22")->text(), QStringLiteral("14:05:10"));
}

// The level edit keeps digits only, whether typed or pasted. Letters, signs, blanks, commas and
// points are dropped, so "5,.7" becomes 57 and a pasted "4a-5 6" after a typed 1 becomes 1456.
void TestCalibrationPage::levelEdit_takesDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("level");
    QTest::newRow("letter between digits") << "12a3" << "" << "123";
    QTest::newRow("minus") << "-" << "" << "";
    QTest::newRow("comma and point") << "5,.7" << "" << "57";
    QTest::newRow("blank and plus") << " +8" << "" << "8";
    QTest::newRow("cyrillic") << "9ж" << "" << "9";
    QTest::newRow("pasted mixture") << "1" << "4a-5 6" << "1456";
    QTest::newRow("pasted letters only") << "" << "abc" << "";
}

// Enter either saves the filtered level as a row and empties the edit, or, with nothing left, does
// nothing. The saved value is 512 because the pick showed the dashboard text and no later reading
// arrived.
void TestCalibrationPage::levelEdit_takesDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, level);
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    QLineEdit *edit = column(1)->levelEdit();
    typeLevel(1, typed);
    if (!pasted.isEmpty())
        edit->insert(pasted); // what a paste does
    QCOMPARE(edit->text(), level);
    QCOMPARE(control<QPushButton>("cmdS1")->isVisible(), !level.isEmpty());
    // Enter adds no character: it saves the level, when there is one.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(rowTexts(1), level.isEmpty() ? QStringList() : QStringList{"1|14:05:09|512|" + level});
}

// After a save the entry line is emptied and waits for the next reading. A level typed before that
// reading holds it off, so row 2 is saved with no time and no value. Deleting a row renumbers the
// rows below it.
void TestCalibrationPage::save_numbersRowsAndDeleteRenumbers()
{
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    m_page->SendTarDat("0", "Y", "110");
    typeLevel(1, "10");
    save(1);
    QCOMPARE(rowTexts(1), QStringList{"1|14:05:09|110|10"});
    // After a save the entry line waits for the next reading.
    QVERIFY(control<QLabel>("pd12")->text().isEmpty());
    QVERIFY(control<QLabel>("pd13")->text().isEmpty());
    QVERIFY(column(1)->levelEdit()->text().isEmpty());
    QVERIFY(control<QPushButton>("cmdS1")->isHidden());
    QVERIFY(control<QToolButton>("cmdSE1")->isVisible());

    // A level typed before the next reading gives a row without time and value.
    typeLevel(1, "20");
    m_page->SendTarDat("0", "Y", "120");
    save(1);
    saveRow(1, "14:06:00", "130", "30");
    QCOMPARE(rowTexts(1), (QStringList{"1|14:05:09|110|10", "2|||20", "3|14:06:00|130|30"}));

    QTest::mouseClick(shownRows(1).at(1)->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(rowTexts(1), (QStringList{"1|14:05:09|110|10", "2|14:06:00|130|30"}));
    saveRow(1, "14:07:00", "140", "40");
    QCOMPARE(rowTexts(1), (QStringList{"1|14:05:09|110|10", "2|14:06:00|130|30", "3|14:07:00|140|40"}));
    // Hidden rows stay in the table with their index as tag.
    QCOMPARE(column(1)->table().size(), 4);
    QCOMPARE(shownRows(1).at(2)->property("tag").toInt(), 3);

    // Each click deletes the current first row, so the loop ends when no row is shown. That hides
    // the export button, and the next row is numbered 1 again.
    while (!shownRows(1).isEmpty())
        QTest::mouseClick(shownRows(1).constFirst()->findChild<QPushButton *>(), Qt::LeftButton);
    QVERIFY(control<QToolButton>("cmdSE1")->isHidden());
    saveRow(1, "14:08:00", "150", "50");
    QCOMPARE(rowTexts(1), QStringList{"1|14:08:00|150|50"});
    QVERIFY(control<QToolButton>("cmdSE1")->isVisible());
}

// Deleting column 3's only row hides column 3's export button and leaves column 1's rows and
// button as they were.
void TestCalibrationPage::delete_inOneColumnLeavesOthers()
{
    m_page->SendTarDat("0", "A", "1");
    m_page->SendTarDat("1", "F", "2");
    choose(1, kIn0A);
    choose(3, kIn1F);
    saveRow(1, "14:00:00", "1", "10");
    saveRow(1, "14:00:01", "2", "20");
    saveRow(3, "14:00:02", "3", "30");
    QTest::mouseClick(shownRows(3).at(0)->findChild<QPushButton *>(), Qt::LeftButton);
    QVERIFY(rowTexts(3).isEmpty());
    QVERIFY(control<QToolButton>("cmdSE3")->isHidden());
    QCOMPARE(rowTexts(1), (QStringList{"1|14:00:00|1|10", "2|14:00:01|2|20"}));
    QVERIFY(control<QToolButton>("cmdSE1")->isVisible());
}

// Picking the same item again changes nothing. Picking another source destroys the row widgets,
// empties the table and the comment, and hides export. The entry shows the new source's dashboard
// text, empty here because LL_I0 has none, with the clock's time.
void TestCalibrationPage::changeOfSource_discardsTableAndComment()
{
    m_page->SendTarDat("0", "Y", "100");
    m_page->SendTarDat("0", "A", "3");
    choose(4, kLls0Y);
    saveRow(4, "14:00:00", "100", "10");
    column(4)->commentEdit()->setText(QStringLiteral("бак 1"));

    // The same item again keeps everything.
    choose(4, kLls0Y);
    QCOMPARE(rowTexts(4).size(), 1);
    QCOMPARE(column(4)->commentEdit()->text(), QStringLiteral("бак 1"));

    QPointer<QWidget> row = shownRows(4).at(0);
    choose(4, kIn0A);
    QVERIFY(row.isNull()); // destroyed, not just hidden
    QCOMPARE(column(4)->table().size(), 0);
    QVERIFY(column(4)->commentEdit()->text().isEmpty());
    QVERIFY(control<QToolButton>("cmdSE4")->isHidden());
    QCOMPARE(control<QLabel>("pd43")->text(), QString()); // LL_I0 shows nothing yet
    QCOMPARE(control<QLabel>("pd42")->text(), QStringLiteral("14:05:09"));

    saveRow(4, "14:00:00", "3", "10");
    typeLevel(4, "7");
    // Going back to the placeholder also clears the entry line, the typed level and Save, and
    // disables the line.
    choose(4, kChoose);
    QVERIFY(rowTexts(4).isEmpty());
    QVERIFY(!column(4)->entryLine()->isEnabled());
    QVERIFY(control<QLabel>("pd42")->text().isEmpty());
    QVERIFY(control<QLabel>("pd43")->text().isEmpty());
    QVERIFY(column(4)->levelEdit()->text().isEmpty());
    QVERIFY(control<QPushButton>("cmdS4")->isHidden());
}

// Widths are derived from the inner width w: 40 for the number, 75 for the action, and three equal
// parts for time, value and level. For w = 330 the entry line gets c = (330 - 115) / 3 = 71, and
// rows get (330 - 113) / 3 = 72. Titles are a little narrower than their cells.
void TestCalibrationPage::geometry_titlesAndEntryFollowTheRows()
{
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    QWidget *entry = column(1)->entryLine();
    const int w = entry->width();
    // A column of 336 pixels leaves 330 inside its border for the title and
    // entry lines and the rows: c = 71 there, 72 in a row.
    QCOMPARE(w, 330);
    int c = (w - 40 - 75) / 3;
    QCOMPARE(c, 71);
    QCOMPARE(control<QLabel>("t11")->width(), 38);
    QCOMPARE(control<QLabel>("pd11")->width(), 38);
    QCOMPARE(control<QLabel>("t12")->width(), c - 2);
    QCOMPARE(control<QLabel>("pd12")->width(), c);
    QCOMPARE(control<QLabel>("t13")->width(), c - 4);
    QCOMPARE(control<QLabel>("t14")->width(), c - 4);
    QCOMPARE(control<QLineEdit>("pd14")->geometry().left(), 40 + 2 * c + 1);
    QCOMPARE(control<QLineEdit>("pd14")->width(), c - 1);
    typeLevel(1, "1");
    auto *save = control<QPushButton>("cmdS1");
    // Save takes what is left after the number and three cells: 330 - 40 - 213 - 1 = 76, ending at
    // the line's last pixel.
    QCOMPARE(save->width(), w - 40 - 3 * c - 1);
    QCOMPARE(save->geometry().right(), w - 1);
    save->click();

    QWidget *row = shownRows(1).at(0);
    const int rowWidth = row->width();
    QCOMPARE(rowWidth, 330);
    const QList<TMyPanel *> cells = cellsOf(row);
    QCOMPARE(cells.at(0)->width(), 40);
    QCOMPARE(cells.at(1)->width(), 72);
    QCOMPARE(control<QLabel>("t12")->width(), 69);
    QCOMPARE(cells.at(1)->width(), (rowWidth - 40 - 73) / 3);
    QCOMPARE(cells.at(2)->width(), (rowWidth - 40 - 73) / 3);
    QCOMPARE(cells.at(4)->width(), 75);
    QCOMPARE(cells.at(4)->geometry().right(), rowWidth - 1);
    QCOMPARE(cells.at(3)->geometry().right() + 1, cells.at(4)->x());
    QCOMPARE(row->height(), 25);

    // Enough rows for the scroll bar: rows narrow, and the titles follow.
    const QScrollArea *area = control<QScrollArea>("scbDat1");
    // Rows are added until the vertical scroll bar shows, with a cap of 100 so a bar that never
    // appears fails instead of looping. The rows then narrow to the viewport, and the titles and
    // entry cells are recomputed from that narrower width.
    while (!area->verticalScrollBar()->isVisible()) {
        QVERIFY(column(1)->table().size() < 100);
        column(1)->addRow("14:00:00", "1", "1");
        QApplication::processEvents();
    }
    QTRY_COMPARE(row->width(), area->viewport()->width());
    QVERIFY(row->width() < rowWidth);
    c = (row->width() - 40 - 75) / 3;
    QCOMPARE(control<QLabel>("t12")->width(), c - 2);
    QCOMPARE(control<QLabel>("pd13")->width(), c);
    QCOMPARE(cellsOf(row).at(1)->width(), (row->width() - 40 - 73) / 3);
}

// InitTar empties the source list and puts each of the four columns back to its first state. A
// reading afterwards only returns its source to the lists and fills no entry, because no column
// has a source chosen.
void TestCalibrationPage::initTar_resetsEveryColumn()
{
    m_page->SendTarDat("0", "Y", "100");
    m_page->SendTarDat("1", "F", "5");
    choose(1, kLls0Y);
    choose(2, kIn1F);
    saveRow(1, "14:00:00", "100", "10");
    saveRow(2, "14:00:00", "5", "20");
    typeLevel(2, "3");
    column(2)->commentEdit()->setText(QStringLiteral("x"));

    m_page->InitTar();
    QVERIFY(m_page->sourceList().isEmpty());
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(column(k)->selector()->currentText(), kChoose);
        QCOMPARE(m_page->selected(k), kChoose);
        QVERIFY(!column(k)->entryLine()->isEnabled());
        QVERIFY(rowTexts(k).isEmpty());
        QCOMPARE(column(k)->table().size(), 0);
        QVERIFY(column(k)->commentEdit()->text().isEmpty());
        QVERIFY(column(k)->levelEdit()->text().isEmpty());
        QVERIFY(column(k)->exportButton()->isHidden());
        QVERIFY(column(k)->saveButton()->isHidden());
        QVERIFY(column(k)->entryTime().isEmpty());
        QVERIFY(column(k)->entryValue().isEmpty());
        QCOMPARE(offered(k), QStringList{kChoose});
    }
    // A reading after the reset only enters the list.
    m_page->SendTarDat("0", "Y", "100");
    QVERIFY(column(1)->entryValue().isEmpty());
    QCOMPARE(offered(1), (QStringList{kChoose, kLls0Y}));
}

// The deleted row is not written. The row without time and value and the row with a 12-digit value
// are written as in the stored three-row file. The dialog is the page's SD, opened in the writable
// program folder with the proposed name already selected.
void TestCalibrationPage::export_writesTheTableAndEmptiesTheColumn()
{
    m_page->SendTarDat("0", "Y", "1234");
    m_page->SendTarDat("0", "A", "1");
    choose(1, kIn0A);
    saveRow(1, "13:00:00", "1", "5");
    choose(2, kLls0Y);
    saveRow(2, "14:05:09", "1234", "50");
    saveRow(2, "14:05:30", "1300", "55"); // deleted below: not exported
    saveRow(2, "", "", "60");
    saveRow(2, "14:06:00", "123456789012", "70");
    QTest::mouseClick(shownRows(2).at(1)->findChild<QPushButton *>(), Qt::LeftButton);
    QVERIFY(column(2)->exportButton()->isVisible());

    const QString path = m_dir->filePath(QStringLiteral("out.txt"));
    QString proposed;
    QString folder;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        QCOMPARE(dialog, m_sd);
        proposed = dialog->selectedFiles().value(0);
        folder = dialog->directory().absolutePath();
        answerWith(dialog, path);
    });
    QTest::mouseClick(column(2)->exportButton(), Qt::LeftButton);

    QCOMPARE(proposed, m_dir->filePath(QStringLiteral("U1_LLS0(уровень)_14-12-26.txt")));
    QCOMPARE(folder, QDir(m_dir->path()).absolutePath());
    // The written file must equal the stored three-row file byte for byte, the same one the model
    // test builds from lines.
    QCOMPARE(readFile(path), readFile(QStringLiteral(PROBEX_TEST_DATA "/calibration/lls0-three-rows.txt")));

    // A successful export empties the column back to the placeholder. Its source returns to the
    // other columns' lists, while column 1 keeps its row.
    QCOMPARE(column(2)->selector()->currentText(), kChoose);
    QCOMPARE(m_page->selected(2), kChoose);
    QVERIFY(rowTexts(2).isEmpty());
    QCOMPARE(column(2)->table().size(), 0);
    QVERIFY(column(2)->exportButton()->isHidden());
    QVERIFY(!column(2)->entryLine()->isEnabled());
    QVERIFY(column(2)->entryTime().isEmpty());
    // The other column is untouched, and the source is offered again.
    QCOMPARE(rowTexts(1), QStringList{"1|13:00:00|1|5"});
    QCOMPARE(offered(3), (QStringList{kChoose, kLls0Y}));
}

// Rejecting the dialog writes nothing and keeps the rows, the source, the comment and the export
// button.
void TestCalibrationPage::export_cancelKeepsTheColumn()
{
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "1", "10");
    column(1)->commentEdit()->setText(QStringLiteral("бак"));
    whenModal<QFileDialog>(m_answers, [](QFileDialog *dialog) { dialog->reject(); });
    m_page->SaveTarFile(1);
    QCOMPARE(rowTexts(1), QStringList{"1|14:00:00|1|10"});
    QCOMPARE(column(1)->selector()->currentText(), kLls0Y);
    QCOMPARE(column(1)->commentEdit()->text(), QStringLiteral("бак"));
    QVERIFY(column(1)->exportButton()->isVisible());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// Replacing an existing file needs a Yes. After No, the dialog stays open: the inner watcher
// rejects it on the next event-loop turn, after the message box has closed. The old bytes and the
// row stay. After Yes, the file is rewritten and the column is emptied as after any export.
void TestCalibrationPage::export_replacesAnExistingFileOnlyAfterAsking()
{
    const QString path = m_dir->filePath(QStringLiteral("table.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old table\r\n");
    }
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "1", "10");

    // Refused: the dialog stays open and is then cancelled.
    bool asked = false;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        whenModal<QMessageBox>(m_answers, [&, dialog](QMessageBox *box) {
            asked = true;
            box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        });
        answerWith(dialog, path);
    });
    m_page->SaveTarFile(1);
    QVERIFY(asked);
    QCOMPARE(readFile(path), QByteArray("old table\r\n"));
    QCOMPARE(rowTexts(1).size(), 1);

    // Confirmed: replaced.
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        whenModal<QMessageBox>(m_answers, [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        answerWith(dialog, path);
    });
    m_page->SaveTarFile(1);
    QVERIFY(readFile(path).startsWith("ID "));
    QVERIFY(rowTexts(1).isEmpty());
}

// Both exports, the fixed-width table and the X/Y pairs, fail the same way
// when the file cannot be written: the system's reason under the file's name,
// nothing claimed as written, and the column as it was.
void TestCalibrationPage::export_writeFailure_showsReasonAndKeepsRows_data()
{
    QTest::addColumn<bool>("pairs");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("fixed-width table") << false << 3 << "table.txt";
    QTest::newRow("X/Y pairs") << true << 2 << "pairs.csv";
}

// The chosen path's parent is made a regular file, so opening the path fails. The table export is
// started through SaveTarFile and the pairs export through SaveXyFile, which must return false.
// Either way a critical box names the native path followed by the system's reason, no file
// appears, fileWritten is not emitted, and the column keeps its row, curve point, source, comment
// and enabled entry line.
void TestCalibrationPage::export_writeFailure_showsReasonAndKeepsRows()
{
    QFETCH(bool, pairs);
    QFETCH(int, sensor);
    QFETCH(QString, fileName);
    // The parent of the chosen path is a regular file: no permission trick,
    // so it fails for root as well.
    const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + QLatin1Char('/') + fileName;
    m_page->SendTarDat("0", "Y", "1");
    choose(sensor, kLls0Y);
    saveRow(sensor, "14:00:00", "1", "10");
    column(sensor)->commentEdit()->setText(QStringLiteral("бак"));

    QSignalSpy written(m_page, &CalibrationPage::fileWritten);
    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        whenModal<QMessageBox>(m_answers, [&](QMessageBox *box) {
            message = box->text();
            icon = box->icon();
            box->accept();
        });
        answerWith(dialog, path);
    });
    if (pairs)
        QVERIFY(!m_page->SaveXyFile(sensor));
    else
        m_page->SaveTarFile(sensor);

    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    // The system's reason follows the name.
    QVERIFY2(message.section(QDir::toNativeSeparators(path), 1).trimmed().size() > 0, qPrintable(message));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(written.isEmpty());
    QCOMPARE(rowTexts(sensor), QStringList{"1|14:00:00|1|10"});
    QCOMPARE(column(sensor)->curve().points(), QVector<QPointF>{QPointF(1, 10)});
    QCOMPARE(column(sensor)->selector()->currentText(), kLls0Y);
    QCOMPARE(column(sensor)->commentEdit()->text(), QStringLiteral("бак"));
    QVERIFY(column(sensor)->exportButton()->isVisible());
    QVERIFY(column(sensor)->entryLine()->isEnabled());
}

// fileWritten carries the sentence naming the native path of the written file. After the export
// emptied the column, the source is picked again for a second table, and cancelling that one emits
// nothing.
void TestCalibrationPage::export_saysWhereTheFileWent()
{
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "1", "10");
    QSignalSpy written(m_page, &CalibrationPage::fileWritten);
    const QString path = m_dir->filePath(QStringLiteral("table.txt"));
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) { answerWith(dialog, path); });
    m_page->SaveTarFile(1);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toString(),
             QStringLiteral("Тарировочная таблица записана в файл ") + QDir::toNativeSeparators(path));

    // Cancelled: nothing is said.
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "1", "10");
    whenModal<QFileDialog>(m_answers, [](QFileDialog *dialog) { dialog->reject(); });
    m_page->SaveTarFile(1);
    QCOMPARE(written.size(), 1);
}

// Each program folder lies under the test's temporary folder. Only a writable existing folder is
// used as the start. A missing folder or a file there makes the dialog start in the documents
// folder.
void TestCalibrationPage::export_startsInDocumentsWhenTheProgramFolderCannotBeWritten_data()
{
    QTest::addColumn<QString>("programFolder"); // under the test's folder
    QTest::addColumn<bool>("inDocuments");
    QTest::newRow("writable program folder") << "bin" << false;
    QTest::newRow("missing program folder") << "missing" << true;
    QTest::newRow("program folder is a file") << "a-file" << true;
}

// HOME and XDG_CONFIG_HOME point into the temporary folder, so the documents folder resolves to a
// known path inside it, not the user's. The scope guard puts both back even when a check returns
// early, and unsets XDG_CONFIG_HOME if it was not set before.
void TestCalibrationPage::export_startsInDocumentsWhenTheProgramFolderCannotBeWritten()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, inDocuments);
    // A home of the test's own, so the documents folder is known.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("bin"))));
    {
        QFile file(m_dir->filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString program = m_dir->filePath(programFolder) + QLatin1Char('/');
    m_page->setAppFolder(program);
    const QString expected = inDocuments ? home + QStringLiteral("/Documents") : m_dir->filePath(programFolder);

    // Forgetting remembered start folders makes this test see the defaults, and forgetting them
    // again at the end keeps later tests from inheriting them.
    StartFolders::forgetAll();
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "1", "10");
    QStringList folders;
    const auto answerCancel = [&](QFileDialog *dialog) {
        folders << dialog->directory().absolutePath();
        dialog->reject();
    };
    whenModal<QFileDialog>(m_answers, answerCancel);
    m_page->SaveTarFile(1);
    // The X/Y pairs are an export of their own: they start in the documents
    // folder, then where the last X/Y file went in this run.
    whenModal<QFileDialog>(m_answers, answerCancel);
    m_page->SaveXyFile(1);
    QCOMPARE(folders, (QStringList{expected, home + QStringLiteral("/Documents")}));

    const QString elsewhere = m_dir->filePath(QStringLiteral("xy-out"));
    QVERIFY(QDir().mkpath(elsewhere));
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        answerWith(dialog, elsewhere + QStringLiteral("/pairs.csv"));
    });
    QVERIFY(m_page->SaveXyFile(1));
    whenModal<QFileDialog>(m_answers, answerCancel);
    m_page->SaveXyFile(1);
    QCOMPARE(folders.last(), elsewhere);
    StartFolders::forgetAll();
}

// With no source the level edit is disabled and takes no keys. Once a source is chosen, Enter
// saves only while Save is shown, that is, while a level is typed. Both Return and the keypad's
// Enter save. A second level typed after a save gets no time or value, because the entry line was
// emptied.
void TestCalibrationPage::levelEdit_enterSavesOnlyWhileSaveMayBeUsed()
{
    // No source chosen: the entry line and its edit take no keys.
    QLineEdit *edit = column(1)->levelEdit();
    QVERIFY(!edit->isEnabled());

    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    m_page->SendTarDat("0", "Y", "120");
    QTest::keyClick(edit, Qt::Key_Return); // nothing typed: Save is hidden
    QVERIFY(rowTexts(1).isEmpty());

    typeLevel(1, "15");
    QTest::keyClick(edit, Qt::Key_Enter); // the keypad's Enter too
    QCOMPARE(rowTexts(1), QStringList{"1|14:05:09|120|15"});
    QVERIFY(edit->text().isEmpty());
    QVERIFY(column(1)->exportButton()->isVisible());
    QVERIFY(column(1)->entryValue().isEmpty());

    typeLevel(1, "25");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(rowTexts(1), (QStringList{"1|14:05:09|120|15", "2|||25"}));
}

// Each row with a reading gives a point (reading, level). "3,5" is read with a comma as 3.5, and a
// row without a reading gives none. After the 3.5 row is deleted, the curve still counts 4 rows,
// and pointRows lists the shown positions holding points: 0, 1 and 3, the blank row being 2.
void TestCalibrationPage::curve_pointsFollowSavesDeletionsAndClearing()
{
    m_page->SendTarDat("0", "Y", "1");
    m_page->SendTarDat("0", "A", "1");
    choose(2, kLls0Y);
    saveRow(2, "14:00:00", "100", "10");
    saveRow(2, "14:00:10", "150", "20");
    saveRow(2, "14:00:20", "3,5", "30");
    saveRow(2, "", "", "40"); // no reading: no point
    saveRow(2, "14:00:40", "250", "50");
    const CalibrationCurve::Model &curve = column(2)->curve();
    QCOMPARE(curve.points(), (QVector<QPointF>{{100, 10}, {150, 20}, {3.5, 30}, {250, 50}}));

    QTest::mouseClick(shownRows(2).at(2)->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(curve.points(), (QVector<QPointF>{{100, 10}, {150, 20}, {250, 50}}));
    QCOMPARE(curve.rowCount(), 4);
    QCOMPARE(curve.pointRows(), (QVector<int>{0, 1, 3}));
    saveRow(2, "14:00:50", "300", "60");
    QCOMPARE(curve.points().constLast(), QPointF(300, 60));
    // The curve is the shown rows, row for row.
    QStringList fromRows;
    for (const QString &row : rowTexts(2)) {
        const QStringList cells = row.split(QLatin1Char('|'));
        if (!cells.at(2).isEmpty())
            fromRows << cells.at(2) + QLatin1Char('/') + cells.at(3);
    }
    QStringList fromCurve;
    for (const QPointF &p : curve.points())
        fromCurve << QString::number(p.x()) + QLatin1Char('/') + QString::number(p.y());
    QCOMPARE(fromCurve, fromRows);

    // Another column's rows stay out of it.
    choose(1, kIn0A);
    saveRow(1, "14:00:00", "7", "70");
    QCOMPARE(curve.points().size(), 4);
    QCOMPARE(column(1)->curve().points(), QVector<QPointF>{QPointF(7, 70)});

    // Emptied with the column, by a change of source and by an export.
    choose(2, kChoose);
    QCOMPARE(curve.rowCount(), 0);
    QVERIFY(curve.points().isEmpty());
    QVERIFY(!column(2)->xyExportButton()->isEnabled());
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        answerWith(dialog, m_dir->filePath(QStringLiteral("t.txt")));
    });
    m_page->SaveTarFile(1);
    QVERIFY(column(1)->curve().points().isEmpty());
}

// Row 3 gets two warnings: its reading fell from 150 to 140 while the level grew, and its level 30
// repeats row 4's. Row 4 gets the repeat warning. Rows 1, 2 and 5 have none. rowWarning takes a
// shown position, 0-based, and returns the same text as that row's tooltip.
void TestCalibrationPage::warnings_markTheRowAndItsPointButNotItsText()
{
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "100", "10");
    saveRow(1, "14:00:10", "150", "20");
    saveRow(1, "14:00:20", "140", "30"); // reading fell while the level grew
    saveRow(1, "14:00:30", "200", "30"); // level typed twice
    saveRow(1, "14:00:40", "250", "50");
    const QVector<QWidget *> rows = shownRows(1);
    QCOMPARE(rows.size(), 5);
    const QStringList good{rows.at(0)->toolTip(), rows.at(1)->toolTip(), rows.at(4)->toolTip()};
    QCOMPARE(good, (QStringList{QString(), QString(), QString()}));
    QCOMPARE(rows.at(2)->toolTip(),
             QStringLiteral("Уровень больше, чем в строке 2, а показание не больше (150 → 140): "
                            "кривая должна расти.\nУровень 30 такой же, как в строке 4."));
    QCOMPARE(rows.at(3)->toolTip(), QStringLiteral("Уровень 30 такой же, как в строке 3."));
    QCOMPARE(column(1)->rowWarning(3), rows.at(3)->toolTip());

    // A warning icon on the marked rows only; the cells keep their texts
    // and colours.
    const auto iconShown = [](QWidget *row) {
        for (QLabel *label : row->findChildren<QLabel *>()) {
            if (!qobject_cast<TMyPanel *>(label) && !label->pixmap().isNull() && label->isVisible())
                return true;
        }
        return false;
    };
    QCOMPARE((QVector<bool>{iconShown(rows.at(0)), iconShown(rows.at(1)), iconShown(rows.at(2)),
                            iconShown(rows.at(3)), iconShown(rows.at(4))}),
             (QVector<bool>{false, false, true, true, false}));
    const QList<TMyPanel *> goodCells = cellsOf(rows.at(0));
    const QList<TMyPanel *> markedCells = cellsOf(rows.at(2));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(markedCells.at(i)->palette().color(QPalette::WindowText),
                 goodCells.at(i)->palette().color(QPalette::WindowText));
    QCOMPARE(rowTexts(1).at(2), QStringLiteral("3|14:00:20|140|30"));

    // The curve marks the same rows.
    const CalibrationCurve::Model &curve = column(1)->curve();
    QCOMPARE((QVector<bool>{curve.hasWarnings(0), curve.hasWarnings(1), curve.hasWarnings(2),
                            curve.hasWarnings(3), curve.hasWarnings(4)}),
             (QVector<bool>{false, false, true, true, false}));

    // Deleting the repeated level clears both rows of that warning.
    QTest::mouseClick(rows.at(3)->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(rows.at(2)->toolTip(),
             QStringLiteral("Уровень больше, чем в строке 2, а показание не больше (150 → 140): "
                            "кривая должна расти."));
    QVERIFY(!iconShown(rows.at(3)) || rows.at(3)->isHidden());
    // The export writes the rows, not the warnings.
    const QString path = m_dir->filePath(QStringLiteral("marked.txt"));
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) { answerWith(dialog, path); });
    m_page->SaveTarFile(1);
    const QByteArray file = readFile(path);
    QVERIFY(file.contains("140"));
    QVERIFY(!file.contains(QStringLiteral("кривая").toUtf8()));
    QVERIFY(!file.contains(QByteArray("\xEA\xF0\xE8\xE2\xE0\xFF"))); // "кривая" in Windows-1251
}

// Whether a source has settled is judged by the page's clock, at the moment of the save. 530 then
// 540 one second before the first save marks row 1. An unchanged 600 for three seconds leaves row
// 2 clean. For row 3, 700 is held by the typed level, and 705 arrived five seconds before the
// save, so the row stays clean. Each row's time is that of its last reading shown: start +2, +7
// and +13 seconds.
void TestCalibrationPage::warnings_unsettledSourceByThePagesClock()
{
    const QDateTime start = m_now;
    m_page->SendTarDat("0", "Y", "500");
    choose(1, kLls0Y); // the dashboard shows 512
    // Moving: 540 arrives 1 s before the level is saved.
    m_now = start.addSecs(1);
    m_page->SendTarDat("0", "Y", "530");
    m_now = start.addSecs(2);
    m_page->SendTarDat("0", "Y", "540");
    m_now = start.addSecs(3);
    typeLevel(1, "10");
    save(1);
    // Settled: the same reading for 3 s, then a level typed and saved.
    m_now = start.addSecs(4);
    m_page->SendTarDat("0", "Y", "600");
    for (int s = 5; s <= 7; ++s) {
        m_now = start.addSecs(s);
        m_page->SendTarDat("0", "Y", "600");
    }
    typeLevel(1, "20");
    m_now = start.addSecs(9);
    save(1);
    // Held at a settled reading, but the source moved before the save.
    for (int s = 10; s <= 13; ++s) {
        m_now = start.addSecs(s);
        m_page->SendTarDat("0", "Y", "700");
    }
    typeLevel(1, "30");
    m_now = start.addSecs(15);
    m_page->SendTarDat("0", "Y", "705");
    m_now = start.addSecs(20);
    save(1);

    QCOMPARE(rowTexts(1), (QStringList{"1|14:05:11|540|10", "2|14:05:16|600|20", "3|14:05:22|700|30"}));
    const QVector<QWidget *> rows = shownRows(1);
    // 530 -> 540 one second before the first save: judged at the save.
    QCOMPARE(rows.at(0)->toolTip(),
             QStringLiteral("Датчик не успокоился: показание изменилось на 10 (530 → 540) за 1,0 с до "
                            "сохранения, обычный разброс не больше 2."));
    QCOMPARE(rows.at(1)->toolTip(), QString());
    // 700 -> 705 came 5 s before the third save: settled by then.
    QCOMPARE(rows.at(2)->toolTip(), QString());
    QVERIFY(column(1)->table().shownRows().at(0).unsettled);
    QVERIFY(!column(1)->table().shownRows().at(2).unsettled);
}

// One data row for each layout CalibrationTable knows, named after the layout.
void TestCalibrationPage::layouts_writeEveryLayoutAndProveIt_data()
{
    QTest::addColumn<int>("layoutIndex");
    for (int i = 0; i < CalibrationTable::layouts().size(); ++i)
        QTest::newRow(CalibrationTable::layouts().at(i).name) << i;
}

// The layouts action opens its own dialog, SDFMT, offering one filter per layout. The chosen
// layout is written, read back by CalibrationTable::read and must give the two saved pairs, the
// second with reading 515. Writing a layout leaves the column's rows in place.
void TestCalibrationPage::layouts_writeEveryLayoutAndProveIt()
{
    QFETCH(int, layoutIndex);
    const CalibrationTable::LayoutInfo layout = CalibrationTable::layouts().at(layoutIndex);
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    saveRow(1, "14:05:09", "100", "0");
    saveRow(1, "14:05:19", "515", "10");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.") + QLatin1String(layout.extension));
    QSignalSpy written(m_page, &CalibrationPage::fileWritten);
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("SDFMT"));
        QCOMPARE(dialog->nameFilters().size(), CalibrationTable::layouts().size());
        dialog->selectNameFilter(QString::fromUtf8(layout.filter));
        answerWith(dialog, path);
    });
    column(1)->updateMenuActions();
    QVERIFY(column(1)->writeLayoutsAction()->isEnabled());
    column(1)->writeLayoutsAction()->trigger();
    QCOMPARE(written.size(), 1);
    const CalibrationTable::ReadResult back = CalibrationTable::read(readFile(path));
    QVERIFY2(back.ok, qPrintable(back.error));
    QCOMPARE(CalibrationTable::points(back.table.rows).size(), 2);
    QCOMPARE(CalibrationTable::points(back.table.rows).at(1).x, QStringLiteral("515"));
    // The column keeps its rows.
    QCOMPARE(column(1)->table().shownCount(), 2);
}

// After the table export empties the column, the layouts action stays enabled and writes the table
// just exported. As JSON this is the single pair, in 100 and out 0, followed by CR LF.
void TestCalibrationPage::layouts_offerTheTableJustExported()
{
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    saveRow(1, "14:05:09", "100", "0");
    column(1)->updateMenuActions();
    QVERIFY(column(1)->writeLayoutsAction()->isEnabled());
    QTemporaryDir dir;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        answerWith(dialog, dir.filePath(QStringLiteral("t.txt")));
    });
    m_page->SaveTarFile(1);
    QCOMPARE(column(1)->table().shownCount(), 0);
    column(1)->updateMenuActions();
    QVERIFY(column(1)->writeLayoutsAction()->isEnabled());
    const QString json = dir.filePath(QStringLiteral("t.json"));
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        dialog->selectNameFilter(QString::fromUtf8(CalibrationTable::info(CalibrationTable::Layout::Json).filter));
        answerWith(dialog, json);
    });
    QVERIFY(m_page->SaveLayoutFile(1));
    QCOMPARE(readFile(json), QByteArray("[{\"in\":100,\"out\":0}]\r\n"));
}

// Writing the pairs layout with a reading that falls from 300 to 200 asks first, naming row 2 and
// row 1. Answering No writes nothing, and SaveLayoutFile returns false.
void TestCalibrationPage::layouts_fallingReadingsWarnNamingTheRows()
{
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    saveRow(1, "14:05:09", "300", "0");
    saveRow(1, "14:05:19", "200", "10");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xy"));
    QString warning;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        dialog->selectNameFilter(QString::fromUtf8(CalibrationTable::info(CalibrationTable::Layout::Xy).filter));
        whenModal<QMessageBox>(m_answers, [&](QMessageBox *box) {
            warning = box->text();
            box->button(QMessageBox::No)->click();
        });
        answerWith(dialog, path);
    });
    QVERIFY(!m_page->SaveLayoutFile(1));
    QVERIFY2(warning.contains(QStringLiteral("строка 2: показание 200 меньше, чем в строке 1")), qPrintable(warning));
    QVERIFY(!QFile::exists(path));
}

// Loading a stored table fills column 2 with its seven rows, its source, its comment and its file
// name. A level with a comma is kept as written. The entry line is enabled and export is shown,
// and one notice is emitted. Feed readings of that source then go into the entry line as for a
// picked source.
void TestCalibrationPage::openTable_loadsRowsSourceAndComment()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    QFile::copy(QStringLiteral(PROBEX_TEST_DATA "/calibration/comma-seven-rows.txt"), path);
    QSignalSpy notice(m_page, &CalibrationPage::notice);
    QVERIFY(m_page->loadTable(2, path));
    QCOMPARE(column(2)->table().shownCount(), 7);
    QCOMPARE(column(2)->selector()->currentText(), kLls0Y);
    QCOMPARE(m_page->selected(2), kLls0Y);
    QCOMPARE(column(2)->commentEdit()->text(), QStringLiteral("бак 60 л, порции по 10 л"));
    QCOMPARE(column(2)->table().shownRows().at(5).level, QStringLiteral("55,5"));
    QCOMPARE(column(2)->loadedFrom(), QStringLiteral("old.txt"));
    QVERIFY(column(2)->entryLine()->isEnabled());
    QVERIFY(!column(2)->exportButton()->isHidden());
    QCOMPARE(notice.size(), 1);
    // The feed continues the loaded table: the source reports again.
    m_page->SendTarDat("0", "Y", "2800");
    QCOMPARE(column(2)->entryValue(), QStringLiteral("2800"));
    // Not into a column that has rows.
    whenModal<QMessageBox>(m_answers, [](QMessageBox *box) { box->accept(); });
    // A column that already has rows refuses a load after a message, keeping its seven rows.
    QVERIFY(!m_page->loadTable(2, path));
    QCOMPARE(column(2)->table().shownCount(), 7);
}

// A file that is not a calibration table is refused with a message saying so, and the column stays
// empty.
void TestCalibrationPage::openTable_refusesWhatIsNoTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("hello\n");
    f.close();
    QString text;
    whenModal<QMessageBox>(m_answers, [&](QMessageBox *box) {
        text = box->text();
        box->accept();
    });
    QVERIFY(!m_page->loadTable(1, path));
    QVERIFY2(text.contains(QStringLiteral("не тарировочная таблица")), qPrintable(text));
    QCOMPARE(column(1)->table().shownCount(), 0);
}

namespace {

// The heights at which rows of one row area were placed, row by row.
class RowMoves : public QObject
{
public:
    // Watches, through an application-wide filter, each Move event of a tagged row of one row
    // area. For every row it records the set of distinct y positions it was moved to. The filter
    // is removed in the destructor.
    explicit RowMoves(QWidget *rowHost) : m_host(rowHost) { qApp->installEventFilter(this); }
    ~RowMoves() override { qApp->removeEventFilter(this); }
    // The most places any one row took.
    int mostPlaces() const
    {
        int most = 0;
        for (const QSet<int> &places : m_places)
            most = qMax(most, int(places.size()));
        return most;
    }

protected:
    // Returns false, so the page still receives every event it watches.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move && watched->parent() == m_host && watched->property("tag").isValid())
            m_places[watched].insert(static_cast<QMoveEvent *>(event)->pos().y());
        return false;
    }

private:
    QWidget *m_host;
    QHash<QObject *, QSet<int>> m_places;
};

} // namespace

// Three rows are drawn at once. 600 rows leave row widgets pending, and one variant saves a row
// while they are still pending.
void TestCalibrationPage::openTable_rowsAndTabOrderFollowTheFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("saveWhileReading");
    QTest::newRow("3 rows") << 3 << false;
    QTest::newRow("600 rows") << 600 << false;
    QTest::newRow("600 rows, one saved meanwhile") << 600 << true;
}

// The pairs file holds "reading level" per line with no time. The reading is 10 * i, except when i
// % 50 == 7, where it is 10 * i - 15. For i = 7 that gives 55 after 60, a falling reading that
// warns. So only files of more than 7 rows carry warnings.
void TestCalibrationPage::openTable_rowsAndTabOrderFollowTheFile()
{
    QFETCH(int, rows);
    QFETCH(bool, saveWhileReading);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xy"));
    QStringList expected;
    {
        QByteArray bytes;
        for (int i = 0; i < rows; ++i) {
            // Readings out of step now and then, so some rows carry a warning.
            const int reading = i % 50 == 7 ? 10 * i - 15 : 10 * i;
            bytes += QByteArray::number(reading) + ' ' + QByteArray::number(i) + "\r\n";
            expected << QStringLiteral("%1||%2|%3").arg(i + 1).arg(reading).arg(i);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    QWidget *rowHost = control<QScrollArea>(QStringLiteral("scbDat2"))->widget();
    const RowMoves moves(rowHost);
    QVERIFY(m_page->loadTable(2, path));
    // The table is whole at once, whatever its lines still wait for.
    QCOMPARE(column(2)->table().shownCount(), rows);
    if (saveWhileReading) {
        column(2)->addRow(QStringLiteral("14:10:00"), QStringLiteral("99999"), QStringLiteral("9999"));
        expected << QStringLiteral("%1|14:10:00|99999|9999").arg(rows + 1);
    }
    QTRY_COMPARE(column(2)->rowsPending(), 0);
    QTRY_COMPARE(rowTexts(2), expected);
    // A row once in its place stays there while the rest come: made at the
    // top, then put in its place, never squeezed up and back.
    QVERIFY2(moves.mostPlaces() <= 2, qPrintable(QString::number(moves.mostPlaces())));

    // Tab from Save runs through every delete button in row order, then
    // the comment.
    const QVector<QWidget *> lines = shownRows(2);
    QVector<QWidget *> buttons;
    for (QWidget *line : lines)
        buttons << line->findChild<QPushButton *>();
    QVector<QWidget *> tabbed;
    QWidget *next = column(2)->saveButton()->nextInFocusChain();
    // Follows the focus chain from Save to the comment and collects every widget that takes Tab.
    // The size bound stops the walk if the chain never reaches the comment.
    while (next != column(2)->commentEdit() && tabbed.size() <= buttons.size()) {
        if (next->focusPolicy() & Qt::TabFocus)
            tabbed << next;
        next = next->nextInFocusChain();
    }
    QCOMPARE(tabbed.size(), buttons.size());
    QVERIFY(tabbed == buttons);
    QCOMPARE(column(2)->lastDeleteButton(), buttons.last());
    QCOMPARE(column(2)->lastDeleteButton()->nextInFocusChain(), column(2)->commentEdit());

    // Every line tells the warning its row carries, as a saved one does.
    for (int shown = 0; shown < lines.size(); ++shown)
        QCOMPARE(lines.at(shown)->toolTip().isEmpty(), column(2)->rowWarning(shown).isEmpty());
    int warned = 0;
    for (int shown = 0; shown < lines.size(); ++shown)
        warned += column(2)->rowWarning(shown).isEmpty() ? 0 : 1;
    QCOMPARE(warned > 0, rows > 7);
}

void TestCalibrationPage::restore_bringsBackWhatASourceChangeResetOrExportTook_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("source change") << "change";
    QTest::newRow("reset") << "reset";
    QTest::newRow("export") << "export";
}

// Each way of emptying the column (a source change, a reset or an export) emits one notice. It
// names what went and offers the restore shortcut. After the restore action runs, the rows,
// source, comment and enabled entry line come back, and nothing further can be restored in either
// column.
void TestCalibrationPage::restore_bringsBackWhatASourceChangeResetOrExportTook()
{
    QFETCH(QString, how);
    m_page->SendTarDat("0", "Y", "100");
    m_page->SendTarDat("1", "A", "7");
    choose(1, kLls0Y);
    saveRow(1, "14:05:09", "100", "0");
    saveRow(1, "14:05:19", "515", "10");
    column(1)->commentEdit()->setText(QStringLiteral("бак 2"));
    QSignalSpy notice(m_page, &CalibrationPage::notice);
    QTemporaryDir dir;
    if (how == QLatin1String("change")) {
        choose(1, QStringLiteral("IN1 (аналоговый)"));
    } else if (how == QLatin1String("reset")) {
        m_page->InitTar();
    } else {
        whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
            answerWith(dialog, dir.filePath(QStringLiteral("t.txt")));
        });
        m_page->SaveTarFile(1);
    }
    QCOMPARE(column(1)->table().shownCount(), 0);
    // The footer says what went and how to bring it back.
    QCOMPARE(notice.size(), 1);
    const QString said = notice.first().first().toString();
    QVERIFY2(said.contains(QStringLiteral("Вернуть строки")) && said.contains(QStringLiteral("Ctrl+Alt+Z")),
             qPrintable(said));
    QVERIFY2(said.contains(how == QLatin1String("export") ? QStringLiteral("записана в файл") : kLls0Y),
             qPrintable(said));
    QVERIFY(m_page->canRestore(1));
    QCOMPARE(m_page->restoreTarget(), 1);
    column(1)->updateMenuActions();
    QVERIFY(column(1)->restoreAction()->isEnabled());
    column(1)->restoreAction()->trigger();
    QCOMPARE(rowTexts(1), (QStringList{"1|14:05:09|100|0", "2|14:05:19|515|10"}));
    QCOMPARE(column(1)->selector()->currentText(), kLls0Y);
    QCOMPARE(m_page->selected(1), kLls0Y);
    QCOMPARE(column(1)->commentEdit()->text(), QStringLiteral("бак 2"));
    QVERIFY(column(1)->entryLine()->isEnabled());
    // Nothing more to bring back unless the restore replaced a table.
    QVERIFY(!m_page->canRestore(1));
    QVERIFY(!m_page->canRestore(2));
}

// A reset that empties two columns emits one notice naming both, with each column's source and row
// count. Each column restores its own table, while the shortcut targets the last emptied column,
// 3. The restores also bring both sources back into the list the reset emptied.
void TestCalibrationPage::restore_resetNamesEveryEmptiedColumnInOneLine()
{
    m_page->SendTarDat("0", "Y", "100");
    m_page->SendTarDat("1", "A", "7");
    choose(1, kLls0Y);
    saveRow(1, "14:05:09", "100", "0");
    choose(3, QStringLiteral("IN1 (аналоговый)"));
    saveRow(3, "14:05:19", "7", "5");
    QSignalSpy notice(m_page, &CalibrationPage::notice);
    m_page->InitTar();
    QCOMPARE(notice.size(), 1);
    const QString said = notice.first().first().toString();
    QVERIFY2(said.contains(QStringLiteral("датчик 1, LLS0 (уровень), строк: 1"))
                 && said.contains(QStringLiteral("датчик 3, IN1 (аналоговый), строк: 1")),
             qPrintable(said));
    // Each column brings back its own table; the shortcut serves the last.
    QCOMPARE(m_page->restoreTarget(), 3);
    QVERIFY(m_page->RestoreRows(1));
    QVERIFY(m_page->RestoreRows(3));
    QCOMPARE(rowTexts(1), QStringList{"1|14:05:09|100|0"});
    QCOMPARE(rowTexts(3), QStringList{"1|14:05:19|7|5"});
    // Both sources are offered again after the reset emptied the list.
    QCOMPARE(m_page->sourceList(), (QStringList{QStringLiteral("IN1 (аналоговый)"), kLls0Y}));
}

// The focus chain in a column runs from the level edit to Save, to the last row's delete button,
// to the comment. F6 moves focus to the next column's level edit. The delete button is a raised
// button that Space activates.
void TestCalibrationPage::keyboard_tabOrderEnterAndNextColumn()
{
    m_page->SendTarDat("0", "Y", "100");
    m_page->SendTarDat("1", "Y", "200");
    choose(1, kLls0Y);
    choose(2, QStringLiteral("LLS1 (уровень)"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    column(1)->levelEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), column(1)->levelEdit());
    QTest::keyClicks(column(1)->levelEdit(), "15");
    QTest::keyClick(column(1)->levelEdit(), Qt::Key_Return);
    QCOMPARE(column(1)->table().shownCount(), 1);
    // Tab: level, Save, the row's delete button, the comment, next column.
    QCOMPARE(column(1)->levelEdit()->nextInFocusChain(), column(1)->saveButton());
    QCOMPARE(column(1)->saveButton()->focusPolicy(), Qt::StrongFocus);
    QWidget *del = column(1)->lastDeleteButton();
    QCOMPARE(column(1)->saveButton()->nextInFocusChain(), del);
    QCOMPARE(del->nextInFocusChain(), column(1)->commentEdit());
    QVERIFY(!static_cast<QPushButton *>(del)->isFlat());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::focusWidget(), column(2)->levelEdit());
    // A focused delete button takes Space like any button.
    del->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), del);
    QTest::keyClick(del, Qt::Key_Space);
    QCOMPARE(column(1)->table().shownCount(), 0);
}

// With a portion of 10 L, each row's level should grow by 10 over the previous row. Row 2 adds 10
// and is clean, while row 3 adds 20 and warns. The portion action shows the current portion.
void TestCalibrationPage::portion_marksRowsOffByAPortion()
{
    m_page->SendTarDat("0", "Y", "100");
    choose(1, kLls0Y);
    column(1)->setPortion(10);
    saveRow(1, "14:05:09", "100", "0");
    saveRow(1, "14:05:19", "500", "10");
    saveRow(1, "14:05:29", "1300", "30");
    const QVector<QWidget *> rows = shownRows(1);
    QCOMPARE(rows.at(1)->toolTip(), QString());
    QCOMPARE(rows.at(2)->toolTip(), QStringLiteral("Порция: добавлено 20 л, ожидалось 10 л."));
    column(1)->updateMenuActions();
    QCOMPARE(column(1)->portionAction()->text(), QStringLiteral("Порция, л… (10 л)"));
    // A reading that looks like markup stays text in the tooltip.
    saveRow(1, "14:05:39", "<b>1</b>", "40");
    const QString tip = shownRows(1).at(3)->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;1&lt;/b&gt;")), qPrintable(tip));
}

// Thirty rows make the row area scroll. The curve pane is a child of the row area placed just
// below its viewport. Showing or hiding the curve moves none of the named controls and not the
// first row; it takes height from the viewport instead. The curve's height is the area's height
// less the button bar and the rows kept beside it, but never less than kCurveHeight.
void TestCalibrationPage::curvePane_showsAndHidesWithoutMovingAnyControl()
{
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    for (int i = 0; i < 30; ++i)
        column(1)->addRow("14:00:00", QString::number(100 + i), QString::number(i));
    QApplication::processEvents();
    const QStringList names{"panHead1", "panTitle1", "panStat1", "pd14", "cmdSE1", "cmbDat1",
                            "scbDat1", "panCom1", "txtCom1"};
    const auto geometries = [&] {
        QVector<QRect> found;
        for (const QString &name : names)
            found << control<QWidget>(name)->geometry();
        return found;
    };
    const QVector<QRect> before = geometries();
    auto *area = control<QScrollArea>("scbDat1");
    QWidget *firstRow = shownRows(1).at(0);
    const QRect rowBefore = firstRow->geometry();
    QWidget *pane = control<QWidget>("panCurve1");
    QVERIFY(pane);
    QCOMPARE(pane->parentWidget(), area);
    // The bar with the two buttons stands just below the rows.
    QCOMPARE(pane->y(), area->viewport()->geometry().bottom() + 1);
    QCOMPARE(pane->geometry().bottom(), area->height() - 1);
    QVERIFY(!column(1)->curveView()->isVisible());

    QTest::mouseClick(column(1)->curveButton(), Qt::LeftButton);
    QApplication::processEvents();
    QTRY_VERIFY(column(1)->curveView()->isVisible());
    QCOMPARE(geometries(), before);
    QCOMPARE(firstRow->geometry(), rowBefore);
    // The curve takes the room the row area has, a few rows aside.
    QVERIFY(column(1)->curveView()->height() >= CalibrationColumn::kCurveHeight);
    QCOMPARE(column(1)->curveView()->height(),
             qMax(CalibrationColumn::kCurveHeight,
                  area->height() - CalibrationColumn::kCurveBarHeight
                      - CalibrationColumn::kRowsKeptBesideCurve * CalibrationColumn::kLineHeight));
    // Below the rows, never over them.
    QCOMPARE(pane->y(), area->viewport()->geometry().bottom() + 1);
    QCOMPARE(pane->geometry().bottom(), area->height() - 1);
    QVERIFY(area->viewport()->height() > 0);
    // Every other column keeps its pane folded.
    QVERIFY(!column(2)->curveView()->isVisible());

    QTest::mouseClick(column(1)->curveButton(), Qt::LeftButton);
    QTRY_VERIFY(!column(1)->curveView()->isVisible());
    QCOMPARE(geometries(), before);
    QCOMPARE(pane->geometry().bottom(), area->height() - 1);
}

// CSV starts with a UTF-8 byte-order mark, uses semicolons, and keeps "3,5" as typed. XML writes
// 3.5 with a point and escapes the comment's angle brackets, ampersand and quotes in its
// attribute.
void TestCalibrationPage::xyExport_writesCsvOrXmlAndKeepsTheColumn_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CSV") << "CSV (*.csv)" << "U1_LLS0(уровень)_14-12-26.csv"
                         << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Показание;Уровень\r\n100;10\r\n3,5;20\r\n").toUtf8();
    QTest::newRow("XML") << "XML (*.xml)" << "U1_LLS0(уровень)_14-12-26.xml"
                         << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<calibration unitId=\"U1\" sensor=\"LLS0 (уровень)\" "
                                           "comment=\"бак &lt;1&gt; &amp; &quot;2&quot;\">\n"
                                           "  <point x=\"100\" y=\"10\"/>\n"
                                           "  <point x=\"3.5\" y=\"20\"/>\n"
                                           "</calibration>\n")
                                .toUtf8();
}

// The pairs export uses a dialog of its own under the window, not SD. It offers CSV then XML and
// proposes a .csv name. Picking a filter, signalled here by hand as a user's pick would be,
// renames the proposal to that filter's extension. The name is taken from the dialog's own file
// name edit. The row without a pair is left out, and the column keeps all three rows, its source,
// its comment and its export button.
void TestCalibrationPage::xyExport_writesCsvOrXmlAndKeepsTheColumn()
{
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    m_page->SendTarDat("0", "Y", "1");
    choose(1, kLls0Y);
    saveRow(1, "14:00:00", "100", "10");
    saveRow(1, "14:00:10", "3,5", "20");
    saveRow(1, "", "", "30"); // no pair: left out
    column(1)->commentEdit()->setText(QStringLiteral("бак <1> & \"2\""));
    QSignalSpy written(m_page, &CalibrationPage::fileWritten);
    QVERIFY(column(1)->xyExportButton()->isEnabled());

    QStringList offeredFilters;
    QString proposed;
    QString path;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        QVERIFY(dialog != m_sd);
        QCOMPARE(dialog->parentWidget(), m_window);
        offeredFilters = dialog->nameFilters();
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        // Picking a format renames the proposal to its extension.
        dialog->selectNameFilter(filter);
        emit dialog->filterSelected(filter);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        path = m_dir->filePath(name->text());
        answerWith(dialog, path);
    });
    QTest::mouseClick(column(1)->xyExportButton(), Qt::LeftButton);

    QCOMPARE(offeredFilters, (QStringList{"CSV (*.csv)", "XML (*.xml)"}));
    QCOMPARE(proposed, QStringLiteral("U1_LLS0(уровень)_14-12-26.csv"));
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toString(),
             QStringLiteral("Пары X/Y записаны в файл ") + QDir::toNativeSeparators(path));
    // The column stays for the fixed-width table.
    QCOMPARE(rowTexts(1).size(), 3);
    QCOMPARE(column(1)->selector()->currentText(), kLls0Y);
    QVERIFY(column(1)->exportButton()->isVisible());
    QCOMPARE(column(1)->commentEdit()->text(), QStringLiteral("бак <1> & \"2\""));

    // A name typed without an extension takes the extension and the format
    // of the filter picked in the dialog, not of the one it opened with.
    const QString other = offeredFilters.at(offeredFilters.at(0) == filter ? 1 : 0);
    const QString bare = m_dir->filePath(QStringLiteral("bare"));
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *dialog) {
        QCOMPARE(dialog->selectedNameFilter(), filter);
        dialog->selectNameFilter(other);
        emit dialog->filterSelected(other);
        answerWith(dialog, bare);
    });
    QVERIFY(m_page->SaveXyFile(1));
    const bool otherIsXml = other.startsWith(QLatin1String("XML"));
    const QByteArray otherFile = readFile(bare + (otherIsXml ? QStringLiteral(".xml") : QStringLiteral(".csv")));
    QVERIFY2(otherFile.startsWith(otherIsXml ? QByteArray("<?xml")
                                            : QByteArray("\xEF\xBB\xBF") + QStringLiteral("Показание;").toUtf8()),
             otherFile.constData());
}

// A full application main, since the tests build and drive widgets.
QTEST_MAIN(TestCalibrationPage)
#include "tst_calibration_page.moc"
