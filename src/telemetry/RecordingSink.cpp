#include "RecordingSink.h"

#include "core/StatusColors.h"

RecordingSink::RecordingSink()
{
    resetCaptions();
}

void RecordingSink::resetCaptions()
{
    for (int row = 0; row < 8; ++row)
        m_captions.insert(QStringLiteral("LL%1").arg(row), QStringLiteral("%1:").arg(row));
    for (int row = 0; row < 6; ++row) {
        m_captions.insert(QStringLiteral("LLOWT%1").arg(row), QStringLiteral(":"));
        m_captions.insert(QStringLiteral("LLS%1").arg(row), QStringLiteral(":"));
    }
}

void RecordingSink::setValue(const QString &control, const QString &text, Rgb color)
{
    m_values.insert(control, Shown{text, color});
    m_writes.append(Write{control, text, color});
    m_touched.append(control);
}

void RecordingSink::setBar(const QString &bar, int position)
{
    m_bars.insert(bar, position);
    m_touched.append(bar);
}

QString RecordingSink::caption(const QString &label) const
{
    return m_captions.value(label);
}

void RecordingSink::setCaption(const QString &label, const QString &text)
{
    m_captions.insert(label, text);
    m_touched.append(label);
}

void RecordingSink::fullReset()
{
    ++m_fullResets;
    m_values.clear();
    m_bars.clear();
    resetCaptions();
}

void RecordingSink::feedCalibration(const QString &index, const QString &kind, const QString &value)
{
    m_feeds.append(Feed{index, kind, value});
}

void RecordingSink::appendLog(const QString &text)
{
    m_log.append(text);
}

void RecordingSink::reportDecodeError(const QString &message)
{
    m_errors.append(message);
}

QString RecordingSink::text(const QString &control) const
{
    const auto it = m_values.constFind(control);
    return it == m_values.constEnd() ? QString() : it->text;
}

Rgb RecordingSink::color(const QString &control) const
{
    const auto it = m_values.constFind(control);
    return it == m_values.constEnd() ? StatusColor::clGray : it->color;
}

void RecordingSink::clearHistory()
{
    m_writes.clear();
    m_touched.clear();
    m_feeds.clear();
    m_log.clear();
    m_errors.clear();
}
