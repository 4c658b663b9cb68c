// The command table against the real window: the action list is the table,
// every menu item and every command button runs an action of it, and every
// action with a line puts exactly that line on a pseudo-terminal.
#include "app/MainForm.h"
#include "app/MenuTable.h"
#include "commands/CommandTable.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

class TestCommandTable : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;

    TForm1 &form() { return *m_window->form; }
    QAction *actionOf(const CommandRow &row) { return form().findChild<QAction *>(QLatin1String(row.action)); }
    QLineEdit *edit(const char *name) { return form().findChild<QLineEdit *>(QLatin1String(name)); }

    // The window's own handlers (stop, save dialog, home page, close) are
    // detached, so that only the way to the action is tested.
    void detachOwnHandlers()
    {
        for (const CommandRow &row : commandTable()) {
            if (!row.line && !row.build)
                QObject::disconnect(actionOf(row), &QAction::triggered, &form(), nullptr);
        }
    }

    // Spies on every action of the list; after `run`, the one that fired.
    template <class Run> QString firedAction(Run run)
    {
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (QAction *act : form().findChild<QObject *>(QStringLiteral("ActionList"))->findChildren<QAction *>())
            spies[act->objectName()] = std::make_unique<QSignalSpy>(act, &QAction::triggered);
        run();
        QStringList fired;
        for (const auto &[name, spy] : spies) {
            for (int i = 0; i < spy->count(); ++i)
                fired << name;
        }
        return fired.join(QLatin1Char('+'));
    }

    // Fills the "Настройки" edits and the console so that every built line
    // passes its check.
    void typeValidInputs()
    {
        edit("SendBox")->setText(QStringLiteral(">I 1"));
        edit("LL_SP")->setText(QStringLiteral("1234"));
        edit("LL_SP2")->setText(QStringLiteral("5678"));
        const char *names[] = {"LL_SS01", "LL_SS11", "LL_SS21", "LL_SS02", "LL_SS12", "LL_SS22"};
        const char *texts[] = {"internet", "gdata", "secret", "apn2", "usr2", "pwd2"};
        for (int i = 0; i < 6; ++i)
            edit(names[i])->setText(QLatin1String(texts[i]));
    }

private slots:
    void init()
    {
        m_window = std::make_unique<ConnectedWindow>();
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(form().driver()->Connected());
    }
    void cleanup() { m_window.reset(); }

    void actionListIsTheTable()
    {
        const QList<QAction *> list =
            form().findChild<QObject *>(QStringLiteral("ActionList"))->findChildren<QAction *>();
        QCOMPARE(list.size(), qsizetype(commandTable().size()));
        for (const CommandRow &row : commandTable()) {
            QAction *act = actionOf(row);
            QVERIFY2(act, row.action);
            QCOMPARE(act->parent(), list.first()->parent());
            QCOMPARE(act->text(), QString::fromUtf8(row.caption));
            QCOMPARE(act->property("category").toString(), QString::fromUtf8(row.category));
        }
    }

    void menuItemsRunTheirActions()
    {
        detachOwnHandlers();
        // From the window's side: every item of the bar's menus that is not a
        // separator, a port entry or a line speed runs one action of the list.
        QStringList reached;
        for (QMenu *menu : form().menuBar()->findChildren<QMenu *>()) {
            for (QAction *item : menu->actions()) {
                if (item->isSeparator() || item->property("tag").toInt() > 0 || item->property("baudRate").isValid())
                    continue;
                QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
                const QString fired = firedAction([item] { item->trigger(); });
                QVERIFY2(!fired.isEmpty() && !fired.contains(QLatin1Char('+')), qPrintable(item->objectName()));
                reached << item->objectName() + QLatin1Char('>') + fired;
            }
        }
        // From the table's side: each item there, with its shortcut from the
        // action's row.
        QStringList expected;
        for (const MenuItemSpec &entry : menuItemTable()) {
            if (entry.kind != MenuItemKind::Action)
                continue;
            const CommandRow &row = commandRow(entry.command);
            expected << QLatin1String(entry.name) + QLatin1Char('>') + QLatin1String(row.action);
            auto *item = form().findChild<QMenu *>(QLatin1String(entry.menu))->findChild<QAction *>(QLatin1String(entry.name));
            QVERIFY2(item, entry.name);
            QCOMPARE(item->shortcut(), row.shortcut ? QKeySequence(QLatin1String(row.shortcut)) : QKeySequence());
        }
        reached.sort();
        expected.sort();
        QCOMPARE(reached, expected);
    }

    void buttonsRunTheirActions()
    {
        detachOwnHandlers();
        typeValidInputs();
        for (const CommandRow &row : commandTable()) {
            for (CommandControl control : row.buttons) {
                const QString name = commandControlName(control);
                auto *button = form().findChild<QAbstractButton *>(name);
                QVERIFY2(button, qPrintable(name));
                QVERIFY2(button->isEnabled(), qPrintable(name));
                QCOMPARE(firedAction([button] { button->click(); }), QString::fromLatin1(row.action));
                // The button follows its action's state.
                actionOf(row)->setEnabled(false);
                QVERIFY2(!button->isEnabled(), qPrintable(name));
                actionOf(row)->setEnabled(true);
            }
        }
        m_window->pty.readAvailable();
    }

    void everyLineReachesThePort_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("bytes");
        // The built lines, from the inputs typeValidInputs() types.
        const std::map<Command, QByteArray> built = {
            {Command::RunConsole, "\r>I 1\n"},
            {Command::PinWrite1, "\r>S 6;1234\n"},
            {Command::PinWrite2, "\r>S 14;5678\n"},
            {Command::AccessWrite1, "\r>S ISS1 internet;gdata;secret\n"},
            {Command::AccessWrite2, "\r>S ISS2 apn2;usr2;pwd2\n"},
        };
        for (const CommandRow &row : commandTable()) {
            if (row.line) {
                QTest::newRow(row.action) << int(row.command) << QByteArray(row.line);
            } else if (row.build) {
                QVERIFY2(built.count(row.command), row.action);
                QTest::newRow(row.action) << int(row.command) << built.at(row.command);
            }
        }
    }

    void everyLineReachesThePort()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, bytes);
        const CommandRow &row = commandRow(Command(command));
        PtyPair &pty = m_window->pty;
        typeValidInputs();
        QVERIFY(actionOf(row)->isEnabled());
        actionOf(row)->trigger();
        QCOMPARE(pty.read(int(bytes.size())), bytes);
        for (CommandControl control : row.buttons) {
            form().findChild<QAbstractButton *>(commandControlName(control))->click();
            QCOMPARE(pty.read(int(bytes.size())), bytes);
        }
        QTest::qWait(20);
        QCOMPARE(pty.readAvailable(), QByteArray());
    }

    void blockedOrClosedSendsNothing()
    {
        PtyPair &pty = m_window->pty;
        typeValidInputs();
        // A PIN with a blank blocks its write, whoever triggers it.
        edit("LL_SP")->setText(QStringLiteral("12"));
        QAction *write = actionOf(commandRow(Command::PinWrite1));
        QVERIFY(!write->isEnabled());
        write->setEnabled(true); // as if something skipped the state
        write->trigger();
        QTest::qWait(20);
        QCOMPARE(pty.readAvailable(), QByteArray());
        // No port, no line: every Device action is off.
        form().findChild<QAction *>(QStringLiteral("StopAction"))->trigger();
        QVERIFY(!form().driver()->Connected());
        for (const CommandRow &row : commandTable()) {
            if (row.line || row.build)
                QVERIFY2(!actionOf(row)->isEnabled(), row.action);
        }
    }
};

QTEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
