// Standard icons under the deferring style: drawn exactly as the base style
// draws them, read only when a picture is wanted, and read once.
#include "widgets/DeferredIconStyle.h"

#include <QApplication>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

namespace {

// A base style that counts the icons asked of it.
class CountingStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        ++reads;
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    mutable int reads = 0;
};

QImage pictureOf(const QIcon &icon, int side, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(side, side), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestDeferredIconStyle : public QObject
{
    Q_OBJECT
private slots:
    void drawsAsTheBaseStyle_data();
    void drawsAsTheBaseStyle();
    void readsWhenDrawnAndOnce();
};

void TestDeferredIconStyle::drawsAsTheBaseStyle_data()
{
    QTest::addColumn<int>("which");
    for (int which = int(QStyle::SP_TitleBarMenuButton); which <= int(QStyle::SP_TabCloseButton); ++which)
        QTest::addRow("%d", which) << which;
}

void TestDeferredIconStyle::drawsAsTheBaseStyle()
{
    QFETCH(int, which);
    const auto icon = QStyle::StandardPixmap(which);
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    DeferredIconStyle deferring(QStyleFactory::create(QStringLiteral("fusion")));
    const QIcon expected = base->standardIcon(icon);
    const QIcon deferred = deferring.standardIcon(icon);
    // A deferred icon claims a picture before it is read: the base style
    // must really have one.
    if (DeferredIconStyle::defers(icon))
        QVERIFY(!expected.isNull());
    QCOMPARE(deferred.isNull(), expected.isNull());
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QCOMPARE(deferred.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
        QCOMPARE(pictureOf(deferred, side), pictureOf(expected, side));
        QCOMPARE(pictureOf(deferred, side, QIcon::Disabled), pictureOf(expected, side, QIcon::Disabled));
    }
    QCOMPARE(deferred.availableSizes(), expected.availableSizes());
}

void TestDeferredIconStyle::readsWhenDrawnAndOnce()
{
    auto *counting = new CountingStyle(QStyleFactory::create(QStringLiteral("fusion")));
    DeferredIconStyle style(counting);
    QPushButton first(QStringLiteral("Сохранить"));
    QPushButton second(QStringLiteral("Сохранить"));
    first.setIcon(style.standardIcon(QStyle::SP_DialogSaveButton));
    second.setIcon(style.standardIcon(QStyle::SP_DialogSaveButton));
    // Building and sizing a button, or a view's row, reads no picture.
    first.sizeHint();
    QVERIFY(!first.icon().isNull());
    QCOMPARE(first.icon().actualSize(QSize(24, 24)), QSize(24, 24));
    QCOMPARE(counting->reads, 0);

    QVERIFY(!pictureOf(first.icon(), 16).isNull());
    QCOMPARE(counting->reads, 1);
    QVERIFY(!pictureOf(second.icon(), 16).isNull());
    QCOMPARE(counting->reads, 1);
}

QTEST_MAIN(TestDeferredIconStyle)
#include "tst_deferrediconstyle.moc"
