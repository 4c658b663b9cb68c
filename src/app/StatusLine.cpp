/*
 * A footer label that shows messages as plain text, cut after the last whole word that fits with
 * an ellipsis, while its tooltip holds the whole message plus details. paintEvent draws shownText
 * in place of QLabel's own text, and the Ignored policy with a zero minimum width lets the window
 * shrink the label.
 */
#include "app/StatusLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace {

const QString kEllipsis = QStringLiteral("…");

} // namespace

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    // Messages name devices and quote the terminal: never rich text.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusLine::setMessage(const QString &message, const QString &details)
{
    setText(message);
    setToolTip(plainToolTip(details.isEmpty() ? message : message + QLatin1Char('\n') + details));
}

void StatusLine::clearMessage()
{
    setMessage(QString());
}

QString StatusLine::shownText() const
{
    return elideAtWord(text(), fontMetrics(), contentsRect().width());
}

// Longer word prefixes only get wider, so the loop stops at the first one that does not fit. If
// even the first word does not fit, or the text starts with a blank, it falls back to cutting by
// characters.
QString StatusLine::elideAtWord(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString best;
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const QString words = text.left(blank).trimmed();
        if (words.isEmpty())
            continue;
        const QString candidate = words + kEllipsis;
        if (metrics.horizontalAdvance(candidate) > width)
            break;
        best = candidate;
    }
    if (best.isEmpty())
        return metrics.elidedText(text, Qt::ElideRight, width);
    return best;
}

QString StatusLine::plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Rich text folds a run of blanks into one; a non-breaking blank after the
    // first keeps the run (the stamp's two blanks) while long lines still wrap.
    QString kept = text;
    kept.replace(QStringLiteral("  "), QStringLiteral(" \u00a0"));
    return Qt::convertFromPlainText(kept, Qt::WhiteSpaceNormal);
}

QSize StatusLine::minimumSizeHint() const
{
    // Width 0 keeps a long message from widening the window.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
