/*
 * Records what a dashboard would show, one entry per control in an array indexed by controlIndex,
 * holding the last text, colour, set flag and bar position. Lookups by object name go through
 * controlByName; an unknown or unset name reads as a null text, clGray or bar 0. With
 * History::Kept, every write, touched control, feed, log line and error is also appended in order;
 * with Dropped, only the current entries change. Caption texts share an entry's text but never
 * raise its set flag, so they read as unset values.
 */
#include "RecordingSink.h"

#include "core/StatusColors.h"
#include "core/TextBuilder.h"


RecordingSink::RecordingSink(History history)
    : m_keepHistory(history == History::Kept)
{
    resetCaptions();
}

void RecordingSink::resetCaptions()
{
    // Captions are no values: they keep a text and read as unset.
    for (int i = 0; i < kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        // Only caption controls get a text; every other entry keeps a null text.
        if (controlKind(control) == ControlKind::Caption)
            m_shown[size_t(i)].text = RowCaption::afterReset(control);
    }
}

const RecordingSink::Shown *RecordingSink::shown(const QString &control) const
{
    // An unknown name gives nullptr, which every name-based query treats as unset.
    const std::optional<Control> identity = controlByName(control);
    return identity ? &m_shown[size_t(controlIndex(*identity))] : nullptr;
}

void RecordingSink::setValue(Control control, const QString &text, Rgb color)
{
    Shown &entry = m_shown[size_t(controlIndex(control))];
    // The set flag is what hasValue, text and color test; setBar and setCaption leave it alone.
    entry.set = true;
    // Without a history, a copy of its own: sharing the decoders' value
    // buffer would make their next value allocate. The history shares the
    // text anyway, so then the entry shares it too.
    if (m_keepHistory)
        entry.text = text;
    else
        assignReusing(entry.text, text);
    entry.color = color;
    if (!m_keepHistory)
        return;
    // The history keeps the control's object name, so tests compare writes by name.
    m_writes.append(Write{controlName(control), text, color});
    m_touched.append(controlName(control));
}

void RecordingSink::setBar(Control bar, int position)
{
    // A bar is neither a value nor a write: only touched() records it.
    m_shown[size_t(controlIndex(bar))].position = position;
    if (m_keepHistory)
        m_touched.append(controlName(bar));
}

QString RecordingSink::caption(Control label) const
{
    return controlKind(label) == ControlKind::Caption ? m_shown[size_t(controlIndex(label))].text : QString();
}

void RecordingSink::setCaption(Control label, const QString &text)
{
    assignReusing(m_shown[size_t(controlIndex(label))].text, text);
    if (m_keepHistory)
        m_touched.append(controlName(label));
}

QString RecordingSink::caption(const QString &label) const
{
    const std::optional<Control> identity = controlByName(label);
    return identity ? caption(*identity) : QString();
}

void RecordingSink::fullReset()
{
    ++m_fullResets;
    // The fill wipes the captions to null texts as well, so resetCaptions must follow to restore
    // their reset texts.
    m_shown.fill(Shown());
    resetCaptions();
}

void RecordingSink::feedCalibration(const QString &index, const QString &kind, const QString &value)
{
    if (m_keepHistory)
        m_feeds.append(Feed{index, kind, value});
}

void RecordingSink::appendLog(const QString &text)
{
    if (m_keepHistory)
        m_log.append(text);
}

void RecordingSink::reportDecodeError(const QString &message)
{
    if (m_keepHistory)
        m_errors.append(message);
}

bool RecordingSink::hasValue(const QString &control) const
{
    const Shown *entry = shown(control);
    return entry && entry->set;
}

QString RecordingSink::text(const QString &control) const
{
    const Shown *entry = shown(control);
    return entry && entry->set ? entry->text : QString();
}

Rgb RecordingSink::color(const QString &control) const
{
    const Shown *entry = shown(control);
    return entry && entry->set ? entry->color : StatusColor::clGray;
}

const QString &RecordingSink::text(Control control) const
{
    // A static empty string, so the returned reference outlives the call.
    static const QString none;
    const Shown &entry = m_shown[size_t(controlIndex(control))];
    return entry.set ? entry.text : none;
}

Rgb RecordingSink::color(Control control) const
{
    const Shown &entry = m_shown[size_t(controlIndex(control))];
    return entry.set ? entry.color : StatusColor::clGray;
}

int RecordingSink::bar(const QString &bar) const
{
    const Shown *entry = shown(bar);
    // Reads the position whether or not the entry was set.
    return entry ? entry->position : 0;
}

void RecordingSink::clearHistory()
{
    // The current entries and the full-reset count stay as they are.
    m_writes.clear();
    m_touched.clear();
    m_feeds.clear();
    m_log.clear();
    m_errors.clear();
}
