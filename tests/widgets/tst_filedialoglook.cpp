// Where the program's file dialogs open: the caller's folder, or else the
// working folder and then the folder the last one was closed in, with the
// proposed name kept.
#include "widgets/FileDialogLook.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Shows the dialog, lets the event loop settle it, reads its folder and then closes it, so calling
// this also moves where the next dialog opens.
QString shownFolder(QFileDialog &dialog)
{
    dialog.show();
    QCoreApplication::processEvents();
    const QString folder = dialog.directory().absolutePath();
    dialog.reject();
    return folder;
}

} // namespace

class TestFileDialogLook : public QObject
{
    Q_OBJECT
private slots:
    // Makes m_work the working folder, so a dialog given no folder is expected to open there.
    void initTestCase();
    void cleanupTestCase();
    // In this order: each dialog closed moves where the next one opens.
    void opensInTheWorkingFolderWithTheProposedName();
    // Qt Test runs these slots in declared order, so this one runs after the first dialog was
    // closed in m_work and still expects m_work.
    void readsItsFolderBeforeItOpens();
    void theCallersFolderStands();
    void opensWhereTheLastOneWasClosed();

private:
    QTemporaryDir m_work;
    // A second folder, distinct from the working one, to tell a caller's or remembered folder
    // apart from the default.
    QTemporaryDir m_other;
    QString m_savedCurrent;
};

void TestFileDialogLook::initTestCase()
{
    QVERIFY(m_work.isValid() && m_other.isValid());
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestFileDialogLook::cleanupTestCase()
{
    QDir::setCurrent(m_savedCurrent);
}

void TestFileDialogLook::opensInTheWorkingFolderWithTheProposedName()
{
    const std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, QStringLiteral("D1"), QFileDialog::AcceptSave));
    dialog->selectFile(QStringLiteral("UNIT-7_log.txt"));
    dialog->show();
    QCoreApplication::processEvents();
    QCOMPARE(dialog->directory().absolutePath(), QDir(m_work.path()).absolutePath());
    // A null result fails the test through QVERIFY before the edit's text is read.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("UNIT-7_log.txt"));
    dialog->reject();
}

void TestFileDialogLook::theCallersFolderStands()
{
    const std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, QStringLiteral("D2"), QFileDialog::AcceptSave));
    // Set before showing, so the check is that showing does not replace the caller's folder.
    dialog->setDirectory(m_other.path());
    QCOMPARE(shownFolder(*dialog), QDir(m_other.path()).absolutePath());
}

void TestFileDialogLook::readsItsFolderBeforeItOpens()
{
    const std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, QStringLiteral("D3"), QFileDialog::AcceptSave));
    // No show and no event loop: the working folder must already be in directory() once this
    // returns.
    openInStartFolder(dialog.get());
    QCOMPARE(dialog->directory().absolutePath(), QDir(m_work.path()).absolutePath());
}

void TestFileDialogLook::opensWhereTheLastOneWasClosed()
{
    {
        const std::unique_ptr<QFileDialog> first(makeFileDialog(nullptr, QStringLiteral("D4"), QFileDialog::AcceptSave));
        first->setDirectory(m_other.path());
        shownFolder(*first);
    }
    // An open dialog after a save dialog, so the remembered folder is shared across both modes.
    const std::unique_ptr<QFileDialog> next(makeFileDialog(nullptr, QStringLiteral("D5"), QFileDialog::AcceptOpen));
    QCOMPARE(shownFolder(*next), QDir(m_other.path()).absolutePath());
}

QTEST_MAIN(TestFileDialogLook)
#include "tst_filedialoglook.moc"
