#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The application style with its standard icons read when first drawn
// rather than when asked for. Qt's own styles decode every size of a
// standard icon's pictures as soon as a widget asks for the icon, and the
// window's two file dialogs ask for a dozen while they are built, hidden:
// a third of the start went into pictures nobody had seen yet. The icons
// look exactly as the base style draws them.
class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of base, as QProxyStyle does.
    explicit DeferredIconStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Whether the icon is one read when first drawn.
    static bool defers(StandardPixmap icon);

    // The base style's icon, read on the first call.
    QIcon baseIcon(StandardPixmap icon) const;

private:
    mutable QHash<int, QIcon> m_read;
};

// Puts the application's current style behind a DeferredIconStyle when it is
// one of Qt's own (Fusion, Windows); another style is left as it is.
void deferStandardIcons();
