#include "widgets/DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

#include <algorithm>
#include <iterator>

namespace {

// Asks the base style for the icon on the first call that needs its
// pictures. Qt's styles pick these icons by the platform's theme alone, not
// by the option or the widget asking, so the deferred icon does without them.
class DeferredIconEngine : public QIconEngine
{
public:
    static constexpr int kSureSide = 32;

    DeferredIconEngine(QPointer<const DeferredIconStyle> style, QStyle::StandardPixmap which)
        : m_style(std::move(style)), m_which(which)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Every deferred icon has square pictures of at least kSureSide
        // pixels, so a square up to that size is drawn at the size asked:
        // a view sizing its rows need not read the pictures.
        if (!m_loaded && size.width() == size.height() && size.width() > 0 && size.width() <= kSureSide)
            return size;
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    QString iconName() override { return icon().name(); }

    // Only icons the base style is known to draw are deferred, so that a
    // button sizing itself does not read the pictures just to learn that.
    bool isNull() override { return m_loaded && m_icon.isNull(); }

    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_loaded) {
            m_loaded = true;
            if (m_style)
                m_icon = m_style->baseIcon(m_which);
        }
        return m_icon;
    }

    QPointer<const DeferredIconStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_loaded = false;
    QIcon m_icon;
};

} // namespace

bool DeferredIconStyle::defers(StandardPixmap icon)
{
    // The icons Qt's own styles carry pictures for (square, 16 and 32 pixels
    // and more), and that its dialogs and message boxes ask for while they
    // are built.
    static constexpr StandardPixmap kDeferred[] = {
        SP_MessageBoxInformation, SP_MessageBoxWarning, SP_MessageBoxCritical, SP_MessageBoxQuestion,
        SP_DesktopIcon, SP_TrashIcon, SP_ComputerIcon, SP_DriveFDIcon, SP_DriveHDIcon, SP_DriveCDIcon,
        SP_DriveDVDIcon, SP_DriveNetIcon, SP_DirOpenIcon, SP_DirClosedIcon, SP_DirLinkIcon,
        SP_DirIcon, SP_DirHomeIcon, SP_FileIcon, SP_FileLinkIcon, SP_FileDialogToParent,
        SP_FileDialogNewFolder, SP_FileDialogDetailedView, SP_FileDialogInfoView, SP_FileDialogContentsView,
        SP_FileDialogListView, SP_FileDialogBack, SP_DialogOkButton, SP_DialogCancelButton, SP_DialogHelpButton,
        SP_DialogOpenButton, SP_DialogSaveButton, SP_DialogCloseButton, SP_DialogApplyButton,
        SP_DialogResetButton, SP_DialogDiscardButton, SP_DialogYesButton, SP_DialogNoButton, SP_ArrowUp,
        SP_ArrowDown, SP_ArrowLeft, SP_ArrowRight, SP_ArrowBack, SP_ArrowForward,
    };
    return std::find(std::begin(kDeferred), std::end(kDeferred), icon) != std::end(kDeferred);
}

DeferredIconStyle::DeferredIconStyle(QStyle *base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (!defers(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    return QIcon(new DeferredIconEngine(this, icon));
}

QIcon DeferredIconStyle::baseIcon(StandardPixmap icon) const
{
    // Read once: both file dialogs, and every message box, show the same few.
    auto found = m_read.constFind(icon);
    if (found == m_read.constEnd())
        found = m_read.insert(icon, baseStyle()->standardIcon(icon));
    return *found;
}

void deferStandardIcons()
{
    // Another style may draw its own icons, or none for some of them.
    const QString name = QApplication::style()->name();
    if (name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        return;
    QStyle *base = QStyleFactory::create(name);
    if (!base)
        return;
    QApplication::setStyle(new DeferredIconStyle(base));
}
