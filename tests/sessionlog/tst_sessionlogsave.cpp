// Saving the session log through the window's dialog SaveDialog1, answered
// the way a user would: the proposed name, the overwrite question, cancel,
// and a failed save reported in a message box.
#include "SessionLogTestUtil.h"
#include "sessionlog/model/LogText.h"
#include "sessionlog/SessionLog.h"
#include "core/StartFolders.h"
#include "sessionlog/SessionLogSave.h"
#include "sessionlog/SessionLogSaver.h"
#include "../support/DialogSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace SessionLogTest;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 5, 22));
const QTime kT0(9, 5, 3, 7);

// Runs `answer` on the next modal dialog of kind T once it is open. The
// answer belongs to `context`: when a test ends, its unused answers go
// with it instead of answering the next test's dialogs.
template <typename T>
void whenModal(QObject *context, std::function<void(T *)> answer)
{
    QTimer::singleShot(0, context, [answer = std::move(answer)]() {
        T *modal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((modal = qobject_cast<T *>(QApplication::activeModalWidget())) != nullptr,
                                 5000);
        QPointer<QDialog> dialog = modal;
        answer(modal);
        // An answer that failed half-way must not leave the dialog open.
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

// What the dialog's Save button does.
void acceptDialog(QFileDialog *dialog)
{
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace

class TestSessionLogSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialog_isSetUpForSaving();
    void dialog_leavesSystemFolders();
    void proposedName_staysInsideTheFolder_data();
    void proposedName_staysInsideTheFolder();
    void save_writesWholeSession();
    void existingFile_askedBeforeReplacing_noKeepsIt();
    void cancel_writesNothing();
    void failedSave_showsMessageWithFileName();

private:
    void fillLog();

    QTemporaryDir m_tmp;
    QObject *m_answers = nullptr; // owns the pending answers of one test
    bool m_boxExpected = false;
    QString m_unexpectedBox;
    QWidget *m_window = nullptr;
    QFileDialog *m_dialog = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    SessionLog *m_log = nullptr;
    SessionLogSaver *m_saver = nullptr;
};

void TestSessionLogSave::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestSessionLogSave::init()
{
    m_answers = new QObject;
    m_boxExpected = false;
    m_unexpectedBox.clear();
    // A message box no test asked for (a save reported as failed) is
    // noted and closed, so the test fails instead of waiting forever.
    auto *watch = new QTimer(m_answers);
    connect(watch, &QTimer::timeout, this, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || m_boxExpected)
            return;
        m_unexpectedBox = box->text();
        box->reject();
    });
    watch->start(200);
    m_window = new QWidget;
    m_dialog = new QFileDialog(m_window);
    m_dialog->setObjectName("SaveDialog1");
    m_dialog->setDirectory(m_tmp.path());
    m_memo = new QPlainTextEdit(m_window);
    m_memo->setObjectName("Memo");
    m_log = new SessionLog(m_memo, m_window);
    m_saver = new SessionLogSaver(*m_log, m_window);
    m_window->show();
}

void TestSessionLogSave::cleanup()
{
    delete m_answers;
    m_answers = nullptr;
    QVERIFY2(m_unexpectedBox.isEmpty(), qPrintable(m_unexpectedBox));
    delete m_window;
    m_window = nullptr;
}

void TestSessionLogSave::fillLog()
{
    m_log->appendAt(kT0, ">DN=Тест\r\n");
    m_log->appendAt(kT0, ">PIN1=1234\r\n");
    m_log->appendAt(kT0, ">GK=1;2\r\n");
}

void TestSessionLogSave::dialog_isSetUpForSaving()
{
    bool seen = false;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *modal) {
        seen = true;
        QCOMPARE(modal, m_dialog);
        QCOMPARE(m_dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(m_dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(!m_dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(m_dialog->defaultSuffix().isEmpty());
        QCOMPARE(QFileInfo(m_dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("U-M-14-12-2026-09-05-22.log"));
        m_dialog->reject();
    });
    saveSessionLog(m_window, m_dialog, *m_saver, "U", "M", kNow);
    QVERIFY(seen);
}

// A system folder is no place for a log (the program started from /usr/bin
// as root could write there): the dialog starts in the documents folder.
// A folder that can take the file stays as it is.
void TestSessionLogSave::dialog_leavesSystemFolders()
{
    QString startedIn;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) {
        startedIn = m_dialog->directory().absolutePath();
        m_dialog->reject();
    });
    m_dialog->setDirectory(QStringLiteral("/usr/bin"));
    saveSessionLog(m_window, m_dialog, *m_saver, "U", "M", kNow);
    QCOMPARE(startedIn, QDir(StartFolders::documentsFolder()).absolutePath());
    // The type list says what is offered rather than standing empty.
    QCOMPARE(m_dialog->nameFilters().size(), 1);
    QVERIFY(m_dialog->nameFilters().constFirst().contains(QStringLiteral("(*)")));

    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) {
        startedIn = m_dialog->directory().absolutePath();
        m_dialog->reject();
    });
    m_dialog->setDirectory(m_tmp.path());
    saveSessionLog(m_window, m_dialog, *m_saver, "U", "M", kNow);
    QCOMPARE(startedIn, QDir(m_tmp.path()).absolutePath());
}

void TestSessionLogSave::proposedName_staysInsideTheFolder_data()
{
    QTest::addColumn<QString>("unitId");
    QTest::newRow("parent climb") << "../x";
    QTest::newRow("subfolder") << "a/b";
    QTest::newRow("absolute") << "/tmp/x";
}

void TestSessionLogSave::proposedName_staysInsideTheFolder()
{
    QFETCH(QString, unitId);
    fillLog();
    QString chosen;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) {
        chosen = m_dialog->selectedFiles().value(0);
        acceptDialog(m_dialog);
    });
    saveSessionLog(m_window, m_dialog, *m_saver, unitId, "355000000000001", kNow);
    QTRY_VERIFY(!m_saver->isRunning());

    const QString name = QFileInfo(chosen).fileName();
    QVERIFY2(!name.contains('/') && !name.contains('\\'), qPrintable(chosen));
    QCOMPARE(QFileInfo(chosen).absoluteDir().canonicalPath(), QDir(m_tmp.path()).canonicalPath());
    QCOMPARE(name, LogText::proposedFileName(unitId, "355000000000001", kNow));
    QVERIFY2(QFileInfo::exists(chosen), qPrintable(chosen));
}

void TestSessionLogSave::save_writesWholeSession()
{
    fillLog();
    const QString path = m_tmp.filePath("session.log");
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) {
        answerWith(m_dialog, path);
    });
    QCOMPARE(saveSessionLog(m_window, m_dialog, *m_saver, "-", "-", kNow), path);
    QTRY_VERIFY(!m_saver->isRunning());

    QCOMPARE(readFile(path), QByteArray("09:05:03.007  >DN=\xD2\xE5\xF1\xF2\r\n"
                                        "09:05:03.007  >PIN1=****\r\n"
                                        "09:05:03.007  >GK=1;2\r\n"
                                        "\r\n"));
    QCOMPARE(m_log->lineCount(), qint64(3));
}

void TestSessionLogSave::existingFile_askedBeforeReplacing_noKeepsIt()
{
    fillLog();
    m_boxExpected = true;
    const QString path = m_tmp.filePath("kept.log");
    QVERIFY(writeFile(path, "earlier log\r\n"));

    QString question;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) {
        whenModal<QMessageBox>(m_answers, [&](QMessageBox *box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        });
        answerWith(m_dialog, path); // asks, is answered No, stays open
        QVERIFY(m_dialog->isVisible());
        m_dialog->reject();
    });
    saveSessionLog(m_window, m_dialog, *m_saver, "-", "-", kNow);

    QVERIFY2(question.contains("kept.log"), qPrintable(question));
    QCOMPARE(readFile(path), QByteArray("earlier log\r\n"));
}

void TestSessionLogSave::cancel_writesNothing()
{
    fillLog();
    const QStringList before = QDir(m_tmp.path()).entryList(QDir::Files);
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) { m_dialog->reject(); });
    saveSessionLog(m_window, m_dialog, *m_saver, "U", "M", kNow);
    QCOMPARE(QDir(m_tmp.path()).entryList(QDir::Files), before);
    QCOMPARE(m_log->lineCount(), qint64(3));
}

void TestSessionLogSave::failedSave_showsMessageWithFileName()
{
    fillLog();
    m_log->flush();
    const QString memoBefore = m_memo->toPlainText();

    // A folder without write permission; where permissions do not apply
    // (root), a "folder" that is a regular file.
    QString folder = m_tmp.filePath("readonly");
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (writeFile(folder + "/probe", "x")) {
        QFile::remove(folder + "/probe");
        folder = m_tmp.filePath("plain-file");
        QVERIFY(writeFile(folder, "x"));
    }
    const QString path = folder + "/refused.log";

    m_boxExpected = true;
    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *boxParent = nullptr;
    whenModal<QFileDialog>(m_answers, [&](QFileDialog *) {
        whenModal<QMessageBox>(m_answers, [&](QMessageBox *box) {
            message = box->text();
            icon = box->icon();
            boxParent = box->parentWidget();
            box->accept();
        });
        answerWith(m_dialog, path);
    });
    saveSessionLog(m_window, m_dialog, *m_saver, "-", "-", kNow);
    // The save runs in the background; its failure comes as a message box.
    QTRY_VERIFY(!message.isEmpty());
    QFile::setPermissions(m_tmp.filePath("readonly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxParent, m_window);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(m_log->lineCount(), qint64(3));
    QCOMPARE(m_memo->toPlainText(), memoBefore);
}

QTEST_MAIN(TestSessionLogSave)
#include "tst_sessionlogsave.moc"
