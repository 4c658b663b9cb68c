// The "Настройки" editors in the real window, writing to a pseudo-terminal.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {
// The editors paint a faulty field's text red and a valid one black; the tests compare these as
// plain RGB values.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
// Reads the Text role of the edit's palette, which is where the editors put their red or black.
QRgb fontColour(const QLineEdit *edit)
{
    return edit->palette().color(QPalette::Text).rgb();
}
} // namespace

// Each test gets a fresh pseudo-terminal and a fresh window from init, and both are dropped again
// in cleanup.
class TestSettingsEditors : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<TForm1> m_form;
    // Looks a child up by type and object name and yields null when there is none; tagOf
    // dereferences the result without checking.
    template <class T> T *w(const char *name) const { return m_form->findChild<T *>(QLatin1String(name)); }
    QLineEdit *edit(const char *name) const { return w<QLineEdit>(name); }
    // The tests expect tag 1 at the start and after a forbidden character, 3 for a value that is
    // too short, and 0 once the edits hold a writable value.
    int tagOf(const char *action) const { return w<QAction>(action)->property("tag").toInt(); }
    // A failing QVERIFY here returns only from this helper, so the calling test carries on, though
    // it is already marked failed.
    void connectPort()
    {
        QAction *entry = portEntry(*m_form, m_pty->slavePath());
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(m_form->driver()->Connected());
    }

private slots:
    // The test is skipped when no pseudo-terminal can be opened; formOffering makes the window
    // offer only the slave path as a port.
    void init()
    {
        m_pty = std::make_unique<PtyPair>();
        QString why;
        if (!m_pty->open(&why))
            QSKIP(qPrintable(why));
        m_form = formOffering({m_pty->slavePath()});
    }
    // The window goes first, so it closes its port while both ends of the pseudo-terminal still
    // exist.
    void cleanup()
    {
        m_form.reset();
        m_pty.reset();
    }

    // All four write actions begin with tag 1 and disabled; on connect, only the read and "Авто"
    // buttons follow the port.
    void writeActionsStartBlocked()
    {
        for (const char *name : {"SettingsPinWrite", "SettinsPinWrite2", "SettingsStrWrite", "SettingsStrWrite2"}) {
            QCOMPARE(tagOf(name), 1);
            QVERIFY(!w<QAction>(name)->isEnabled());
        }
        connectPort();
        // Still blocked until their edits change; reads and "Авто" follow the port.
        QVERIFY(!w<QAbstractButton>("SP_Write")->isEnabled());
        QVERIFY(!w<QAbstractButton>("Button4")->isEnabled());
        QVERIFY(w<QAbstractButton>("SP_Read")->isEnabled());
        QVERIFY(w<QAbstractButton>("Button2")->isEnabled());
        w<QAbstractButton>("Button2")->click();
        // "Авто" sends the SIM 1 access command with auto in each of its three fields, framed by
        // CR and LF.
        const QByteArray automatic("\r>S ISS1 auto;auto;auto\n");
        QCOMPARE(m_pty->read(automatic.size()), automatic);
        w<QAbstractButton>("SP_Read")->click();
        // Six bytes is the whole ">I 4" line with its leading CR and trailing LF.
        QCOMPARE(m_pty->read(6), QByteArray("\r>I 4\n"));
    }

    // Typing "12" gives tag 3 and red text; the letter in "3a4" is not taken, which leaves "1234",
    // tag 0 and black text.
    void pinWriteNeedsAllFourDigits()
    {
        connectPort();
        QLineEdit *pin = edit("LL_SP");
        QTest::keyClicks(pin, "12");
        QCOMPARE(tagOf("SettingsPinWrite"), 3);
        QCOMPARE(fontColour(pin), kRed);
        QVERIFY(!w<QAbstractButton>("SP_Write")->isEnabled());
        QTest::keyClicks(pin, "3a4");
        QCOMPARE(pin->text(), QStringLiteral("1234"));
        QCOMPARE(tagOf("SettingsPinWrite"), 0);
        QCOMPARE(fontColour(pin), kBlack);
        QVERIFY(w<QAbstractButton>("SP_Write")->isEnabled());
        w<QAbstractButton>("SP_Write")->click();
        const QByteArray line("\r>S 6;1234\n");
        QCOMPARE(m_pty->read(line.size()), line);

        // Stopping disables it; a valid PIN is writable again on the next start.
        w<QAction>("StopAction")->trigger();
        QVERIFY(!w<QAbstractButton>("SP_Write")->isEnabled());
        connectPort();
        QVERIFY(w<QAbstractButton>("SP_Write")->isEnabled());
    }

    // One short field marks all three SIM 1 fields red with the same tooltip, since they are
    // checked as one.
    void accessTextsAreCheckedTogether()
    {
        connectPort();
        QTest::keyClicks(edit("LL_SS01"), "i");
        QCOMPARE(tagOf("SettingsStrWrite"), 3);
        for (const char *name : {"LL_SS01", "LL_SS11", "LL_SS21"}) {
            QCOMPARE(fontColour(edit(name)), kRed);
            QCOMPARE(edit(name)->toolTip(), QStringLiteral("Слишком короткая строка"));
        }
        // The empty ones show their fault in the field itself, in red.
        QCOMPARE(edit("LL_SS01")->placeholderText(), QString());
        for (const char *name : {"LL_SS11", "LL_SS21"}) {
            QCOMPARE(edit(name)->placeholderText(), QStringLiteral("Слишком короткая строка"));
            QCOMPARE(edit(name)->palette().color(QPalette::PlaceholderText).rgb(), kRed);
        }
        // The semicolon in "pa;ss" is the command's field separator, so it blocks the write with
        // tag 1 and its own tooltip.
        QTest::keyClicks(edit("LL_SS01"), "nternet");
        QTest::keyClicks(edit("LL_SS11"), "gdata");
        QTest::keyClicks(edit("LL_SS21"), "pa;ss");
        QCOMPARE(tagOf("SettingsStrWrite"), 1);
        QCOMPARE(edit("LL_SS21")->toolTip(), QStringLiteral("Недопустимый символ ';'"));
        QVERIFY(!w<QAbstractButton>("Button4")->isEnabled());
        edit("LL_SS21")->setText(QStringLiteral("pass"));
        QCOMPARE(tagOf("SettingsStrWrite"), 0);
        for (const char *name : {"LL_SS01", "LL_SS11", "LL_SS21"})
            QCOMPARE(edit(name)->placeholderText(), QString());
        QCOMPARE(edit("LL_SS21")->toolTip(), QString());
        QVERIFY(w<QAbstractButton>("Button4")->isEnabled());
        w<QAbstractButton>("Button4")->click();
        const QByteArray line("\r>S ISS1 internet;gdata;pass\n");
        QCOMPARE(m_pty->read(line.size()), line);
        // SIM 2 is untouched by SIM 1's edits.
        QCOMPARE(tagOf("SettingsStrWrite2"), 1);

        // A line break in a setting cannot split the command line.
        edit("LL_SS11")->setText(QStringLiteral("gd\r>D 1;0"));
        // A CR inside a field keeps tag 1 and the button off, so no second command can be smuggled
        // into the line.
        QCOMPARE(tagOf("SettingsStrWrite"), 1);
        QVERIFY(!w<QAbstractButton>("Button4")->isEnabled());
    }

    // The device's answer lines fill the SIM 2 editors, which are checked like typed text: "ab" is
    // too short and blocks Button3, while PIN 4321 enables SP_Write2.
    void readBackIsCheckedAndSurvivesTheReset()
    {
        connectPort();
        QVERIFY(m_pty->write(">ISS2=internet;ab;secret\r\n>PIN2=4321\r\n"));
        QTRY_COMPARE(edit("LL_SS12")->text(), QStringLiteral("ab"));
        QCOMPARE(edit("LL_SS12")->toolTip(), QStringLiteral("Слишком короткая строка"));
        QCOMPARE(fontColour(edit("LL_SS12")), kRed);
        QCOMPARE(tagOf("SettingsStrWrite2"), 1);
        QVERIFY(!w<QAbstractButton>("Button3")->isEnabled());
        QTRY_COMPARE(edit("LL_SP2")->text(), QStringLiteral("4321"));
        QCOMPARE(tagOf("SettinsPinWrite2"), 0);
        QVERIFY(w<QAbstractButton>("SP_Write2")->isEnabled());
        // The password edit shows its text masked.
        QCOMPARE(edit("LL_SS22")->echoMode(), QLineEdit::Password);

        // The statistics reset leaves the editors' texts and their red marking as they were.
        w<QAction>("StatClear")->trigger();
        QCOMPARE(edit("LL_SS02")->text(), QStringLiteral("internet"));
        QCOMPARE(edit("LL_SP2")->text(), QStringLiteral("4321"));
        QCOMPARE(fontColour(edit("LL_SS12")), kRed);
    }
};

QTEST_MAIN(TestSettingsEditors)
#include "tst_settingseditors.moc"
