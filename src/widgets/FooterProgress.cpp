/*
 * Builds the footer band's bar and cancel button, then runs an action's display through begin,
 * setProgress and end in that order. begin arms a single-shot timer whose timeout shows the widget
 * only while m_active still holds, so an end before it fires leaves the widget hidden.
 */
#include "widgets/FooterProgress.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>

namespace {
// The bar's scale: done/total is mapped onto 0..1000, so each step is a tenth of a percent and
// byte counts of any size fit the bar's int.
constexpr int kSteps = 1000;
}

FooterProgress::FooterProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FooterProgress"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("FooterProgressBar"));
    m_bar->setRange(0, kSteps);
    m_bar->setFixedWidth(220);
    m_bar->setTextVisible(true);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("FooterProgressCancel"));
    m_cancel->setText(tr("Отмена"));
    m_cancel->setToolTip(tr("Прервать: начатый файл не записывается, прежний остаётся как был"));
    m_cancel->setAutoRaise(true);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, &FooterProgress::cancelRequested);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowAfterMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        if (m_active)
            show();
    });
    hide();
}

void FooterProgress::begin(const QString &what)
{
    m_active = true;
    m_what = what;
    // Busy until the action says how far it got: a writer that makes its
    // bytes in one piece never does, and a bar standing at 0 % would look
    // stuck.
    m_bar->setRange(0, 0);
    m_bar->setFormat(what);
    m_showTimer.start();
}

void FooterProgress::setProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    // The first real progress leaves the busy range (0, 0) and adds the percentage to the text.
    if (m_bar->maximum() != kSteps) {
        m_bar->setRange(0, kSteps);
        m_bar->setFormat(m_what + QStringLiteral(": %p%"));
    }
    // Example: 250 done of 1000 gives 250 * 1000 / 1000 = 250, shown as 25 %; done past total is
    // clamped to 1000.
    m_bar->setValue(int(qBound<qint64>(0, done * kSteps / total, qint64(kSteps))));
}

void FooterProgress::end()
{
    m_active = false;
    m_showTimer.stop();
    hide();
}
