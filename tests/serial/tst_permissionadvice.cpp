// The advice for a device this account may not open: a group is named only
// when it may read and write the device and is not root's; otherwise the
// device's owner or a udev rule must grant access.
#include "serial/CommDrv.h"

#include <QtTest>

using P = QFileDevice::Permission;

class TestPermissionAdvice : public QObject
{
    Q_OBJECT
private slots:
    void advice_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("namedGroup"); // empty: owner or udev advice
        const int rwrw = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::WriteGroup;
        const int rwr = P::ReadOwner | P::WriteOwner | P::ReadGroup;
        const int rw = P::ReadOwner | P::WriteOwner;
        QTest::newRow("dialout may read and write") << "root" << "dialout" << rwrw << "dialout";
        QTest::newRow("uucp may read and write") << "root" << "uucp" << rwrw << "uucp";
        QTest::newRow("root's group is never advice") << "root" << "root" << rwrw << "";
        QTest::newRow("group may only read") << "root" << "dialout" << rwr << "";
        QTest::newRow("owner only") << "technician" << "tty" << rw << "";
        QTest::newRow("no group known") << "root" << "" << rwrw << "";
    }
    void advice()
    {
        QFETCH(QString, owner);
        QFETCH(QString, group);
        QFETCH(int, permissions);
        QFETCH(QString, namedGroup);
        const QString text = TCommPortDriver::permissionAdvice(owner, group, QFileDevice::Permissions(permissions));
        if (namedGroup.isEmpty()) {
            QVERIFY2(!text.contains(QStringLiteral("usermod")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("udev")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("владелец устройства")), qPrintable(text));
            if (!owner.isEmpty())
                QVERIFY(text.contains(owner));
        } else {
            QVERIFY2(text.contains(QStringLiteral("usermod -aG %1 ").arg(namedGroup)), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("«%1»").arg(namedGroup)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPermissionAdvice)
#include "tst_permissionadvice.moc"
