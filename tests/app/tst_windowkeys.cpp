// The window's keys: Ctrl+S saves the log and Ctrl+Q quits through the
// existing actions (the menu items keep their texts), and Alt with a letter
// opens a menu in the Latin and the Russian layout alike.
#include "app/MainForm.h"
#include "app/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include <memory>

// Each slot gets a fresh form from init(), shown and active, and cleanup() destroys it, so no key
// test sees menus or dialogs left behind by another.
class TestWindowKeys : public QObject
{
    Q_OBJECT
private:
    // Owned here and rebuilt for every test function; cleanup() resets it so the form is destroyed
    // before the next init() makes a new one.
    std::unique_ptr<TForm1> m_form;

    // Finds a child of the form of type T by object name, searching the whole child tree because
    // findChild is recursive by default; it returns null when no child matches.
    template <class T> T *w(const char *name) { return m_form->findChild<T *>(QLatin1String(name)); }
    // Closes every visible menu of the form, then waits until no popup is active, so a menu opened
    // by Alt cannot take the keys of the next data row.
    void closeOpenMenus()
    {
        for (QMenu *menu : m_form->findChildren<QMenu *>()) {
            if (menu->isVisible())
                menu->close();
        }
        // Polled with event processing, because a popup may stop being the active popup only once
        // its close has been handled.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

private slots:
    void init()
    {
        m_form = std::make_unique<TForm1>();
        m_form->show();
        // Key clicks and shortcuts go to the active window, so the form is activated first;
        // qWaitForWindowActive fails the test if activation never comes.
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    // Each row pairs a character with the one MenuAltKeys::otherLayoutLetter must return; the rows
    // cover both directions, an upper-case letter, and a digit that comes back unchanged.
    void otherLayoutLetter_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("other");
        QTest::newRow("a is ф") << "a" << "ф";
        QTest::newRow("Ф is a") << "Ф" << "a";
        QTest::newRow("c is с") << "c" << "с";
        QTest::newRow("r is к") << "r" << "к";
        QTest::newRow("ё is `") << "ё" << "`";
        QTest::newRow("digit stays") << "5" << "5";
    }
    void otherLayoutLetter()
    {
        QFETCH(QString, letter);
        QFETCH(QString, other);
        // Only the first character of the row's text is passed, and QString(QChar) turns the
        // result back into a one-character string for the comparison.
        QCOMPARE(QString(MenuAltKeys::otherLayoutLetter(letter.at(0))), other);
    }

    void altOpensMenusInEitherLayout_data()
    {
        // Each row gives the key code, the text the key event carries and the object name of the
        // menu that must open; the row names tell which layout each row stands for.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+A in a Latin layout: Файл") << int(Qt::Key_A) << "a" << "FileItem";
        QTest::newRow("Alt+R in a Latin layout: Команды") << int(Qt::Key_R) << "r" << "CommandsItem";
        QTest::newRow("Alt+К in a Russian layout: Команды") << 0x41a << "к" << "CommandsItem";
        QTest::newRow("Alt+С in a Russian layout: COM порт") << 0x421 << "с" << "DeviceItem";
    }
    void altOpensMenusInEitherLayout()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, menu);
        // The event goes to SendBox after it takes focus, so the Alt handling must work while a
        // text input holds focus, not only on the bare window.
        QWidget *focus = m_form->findChild<QWidget *>(QStringLiteral("SendBox"));
        QVERIFY(focus);
        focus->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, text);
        QApplication::sendEvent(focus, &press);
        // The menu is looked up among the form's children by object name, and the row fails if no
        // such QMenu exists.
        auto *opened = m_form->findChild<QMenu *>(menu);
        QVERIFY(opened);
        // The menu may open only after queued events run, so its visibility is polled rather than
        // checked at once.
        QTRY_VERIFY(opened->isVisible());
        closeOpenMenus();
    }

    // The save dialog is modal, so keyClick would stay inside its event loop; the zero-delay timer
    // fires inside that loop, inspects the dialog and rejects it, which lets keyClick return.
    void ctrlSSavesTheLog()
    {
        bool asked = false;
        QStringList cutTitles;
        QStringList types;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // asked stays false when the active modal widget is not a QFileDialog or its object
            // name is not SaveDialog1.
            asked = dialog && dialog->objectName() == QLatin1String("SaveDialog1");
            if (!dialog)
                return;
            // The type list offers something, and the file list's titles are whole.
            if (auto *typeList = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                // Collects every entry of the type combo; the checks after keyClick need at least
                // one entry and a non-empty first one.
                for (int i = 0; i < typeList->count(); ++i)
                    types << typeList->itemText(i);
            }
            if (auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                const QFontMetrics metrics(tree->header()->font());
                for (int i = 0; i < tree->header()->count(); ++i) {
                    const QString title = tree->model()->headerData(i, Qt::Horizontal).toString();
                    // A visible section counts as cut when its width is less than its title's text
                    // width plus 8 pixels: for example, a 60 px section whose title needs 57 px is
                    // cut, because 60 < 65.
                    if (!tree->header()->isSectionHidden(i)
                        && tree->header()->sectionSize(i) < metrics.horizontalAdvance(title) + 8)
                        cutTitles << title;
                }
            }
            // Rejecting closes the dialog without a file being chosen and ends its modal loop.
            dialog->reject();
        });
        QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(asked);
        // When the check fails, its message lists the cut titles.
        QVERIFY2(cutTitles.isEmpty(), qPrintable(cutTitles.join(QStringLiteral(", "))));
        QVERIFY(!types.isEmpty());
        QVERIFY(!types.constFirst().isEmpty());
        // The menu item keeps its own look.
        QVERIFY(w<QAction>("N5")->shortcut().isEmpty());
    }

    void ctrlQQuits()
    {
        QVERIFY(m_form->isVisible());
        QTest::keyClick(m_form.get(), Qt::Key_Q, Qt::ControlModifier);
        // Quitting hides the form; this is polled because the close may be handled after the key
        // event returns.
        QTRY_VERIFY(!m_form->isVisible());
        // Because this action's shortcut is empty while Ctrl+Q still quits, the key cannot be
        // bound through this action's own shortcut property.
        QVERIFY(w<QAction>("N2")->shortcut().isEmpty());
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
