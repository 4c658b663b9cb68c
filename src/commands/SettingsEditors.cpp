/*
 * Watches the PIN and GPRS access edits of both SIMs. Each change re-runs a check that colours the
 * edit and tells the CommandGate how many blocks the matching write has, so a write stays held
 * while its text fails. It also records which terminal each group of values came from. A change
 * that is not typed, in a group that is not empty, stamps the group with the current unit ID and
 * stores its texts under that unit. When that unit differs from the connected one, a grey note
 * beside the group's buttons says so, and crossWrite and restoreOwnValues let the caller warn
 * about the write and put back the connected terminal's own values.
 */
#include "commands/SettingsEditors.h"

#include "commands/CommandGate.h"
#include "core/StatusColors.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MaskedEdit.h"
#include "widgets/WidgetColours.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLineEdit>

#include <algorithm>

namespace {

// Unfilled positions of a PIN read as blanks.
QString pinText(const QLineEdit *edit)
{
    // A MaskedEdit's value() reports unfilled positions as blanks, which pinBlockPosition then
    // finds. A plain edit's text is used as it is.
    if (auto *masked = qobject_cast<const MaskedEdit *>(edit))
        return masked->value();
    return edit->text();
}

// These arrays are indexed by SIM minus one, matching the pins and access arrays of CommandInputs.
constexpr Command kPinWrites[2] = {Command::PinWrite1, Command::PinWrite2};
constexpr Command kAccessWrites[2] = {Command::AccessWrite1, Command::AccessWrite2};

} // namespace

SettingsEditors::SettingsEditors(QObject *parent, const CommandInputs &inputs, CommandGate &gate,
                                 const ButtonOf &button)
    : QObject(parent), m_gate(gate)
{
    for (int i = 0; i < 2; ++i) {
        // The slots below capture a reference to an element of m_sims, so they rely on that array
        // living as long as this object.
        Sim &sim = m_sims[i];
        sim.pin = inputs.pins[i];
        sim.pinWrite = kPinWrites[i];
        sim.accessWrite = kAccessWrites[i];
        for (int f = 0; f < 3; ++f)
            sim.access[f] = inputs.access[i][f];

        // Typing and a read-back value both run the check.
        if (sim.pin)
            connect(sim.pin, &QLineEdit::textChanged, this, [this, &sim] { checkPin(sim); });
        for (QLineEdit *edit : sim.access) {
            if (edit)
                connect(edit, &QLineEdit::textChanged, this, [this, &sim] { checkAccess(sim); });
        }
    }

    m_unitId = inputs.unitId;
    // There are four origins: the PIN and the access group of each SIM. Each is tied to its write
    // command, to the object name of its note and to the group label used in the cross-write
    // message.
    m_origins[0].write = Command::PinWrite1;
    m_origins[0].noteName = "SettingsOriginPin1";
    m_origins[0].group = "PIN1";
    m_origins[0].edits = {m_sims[0].pin};
    m_origins[1].write = Command::PinWrite2;
    m_origins[1].noteName = "SettingsOriginPin2";
    m_origins[1].group = "PIN2";
    m_origins[1].edits = {m_sims[1].pin};
    m_origins[2].write = Command::AccessWrite1;
    m_origins[2].noteName = "SettingsOriginAccess1";
    m_origins[2].group = "GPRS SIM1";
    m_origins[2].edits = {m_sims[0].access[0], m_sims[0].access[1], m_sims[0].access[2]};
    m_origins[3].write = Command::AccessWrite2;
    m_origins[3].noteName = "SettingsOriginAccess2";
    m_origins[3].group = "GPRS SIM2";
    m_origins[3].edits = {m_sims[1].access[0], m_sims[1].access[1], m_sims[1].access[2]};
    for (Origin &origin : m_origins)
        trackOrigin(origin, button);
    // A new unit ID can make any note appear or vanish, because a note shows only while the
    // read-from unit differs from the connected one.
    if (m_unitId) {
        connect(m_unitId, &QLineEdit::textChanged, this, [this] {
            for (Origin &origin : m_origins)
                showOrigin(origin);
        });
    }
}

QString SettingsEditors::unitId() const
{
    // The page shows "---" or "-" until the terminal has named itself.
    const QString id = m_unitId ? m_unitId->text().trimmed() : QString();
    // For example, " --- " trims to "---" and counts as no ID. No note or cross-write warning can
    // arise before the terminal names itself.
    return id.isEmpty() || id == QLatin1String("---") || id == QLatin1String("-") ? QString() : id;
}

void SettingsEditors::trackOrigin(Origin &origin, const ButtonOf &button)
{
    for (QLineEdit *edit : origin.edits) {
        if (!edit)
            continue;
        // A read sets the text from the stream (the edit left unmodified);
        // typing marks the edit modified, and the values become the user's.
        connect(edit, &QLineEdit::textChanged, this, [this, &origin, edit] {
            // A group that is blank in every edit has no origin. A missing edit counts as blank.
            const bool empty = std::all_of(origin.edits.cbegin(), origin.edits.cend(), [](const QLineEdit *e) {
                return !e || e->text().trimmed().isEmpty();
            });
            // Typed text, or a group that is blank throughout, clears the origin. Otherwise the
            // group is taken as read from the current unit, which is empty when no ID is known.
            origin.readFrom = edit->isModified() || empty ? QString() : unitId();
            // A read's fields arrive one edit after the other: the last
            // change leaves the whole group as the terminal reported it.
            if (!origin.readFrom.isEmpty()) {
                QStringList texts;
                for (const QLineEdit *e : origin.edits)
                    texts << (e ? e->text() : QString());
                // The entry is overwritten on each field change. After the last field of a read,
                // it holds the whole group as that unit reported it.
                origin.reported[origin.readFrom] = texts;
            }
            showOrigin(origin);
        });
    }
    // The note stands in the free room after the group's buttons.
    const std::vector<CommandControl> &buttons = commandRow(origin.write).buttons;
    // The note goes into the layout that holds the group's first button. Without that button or a
    // box layout, the group gets no note, and showOrigin then returns at once for it.
    QAbstractButton *writeButton = button && !buttons.empty() ? button(buttons.front()) : nullptr;
    QWidget *row = writeButton ? writeButton->parentWidget() : nullptr;
    if (!row || !qobject_cast<QBoxLayout *>(row->layout()))
        return;
    origin.note = new ElidedLabel(QString(), row);
    origin.note->setObjectName(QLatin1String(origin.noteName));
    origin.note->setTextFormat(Qt::PlainText);
    origin.note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    origin.note->setContentsMargins(4, 4, 0, 0);
    setForeground(origin.note, QPalette::WindowText, StatusColor::clGray);
    auto *layout = static_cast<QBoxLayout *>(row->layout());
    // Before the closing stretch.
    layout->insertWidget(layout->count() - 1, origin.note, 1);
    origin.note->hide();
}

void SettingsEditors::showOrigin(Origin &origin)
{
    if (!origin.note)
        return;
    const QString current = unitId();
    // A note shows only when both IDs are known and they differ. Values read while no ID was known
    // never show one.
    const bool other = !origin.readFrom.isEmpty() && !current.isEmpty() && origin.readFrom != current;
    origin.note->setText(other ? originNote(origin.readFrom) : QString());
    // Both IDs are HTML-escaped because the tooltip may be shown as rich text.
    origin.note->setToolTip(other ? QStringLiteral("Значения прочитаны с терминала %1, подключён %2")
                                        .arg(origin.readFrom.toHtmlEscaped(), current.toHtmlEscaped())
                                  : QString());
    origin.note->setVisible(other);
}

QString SettingsEditors::originNote(const QString &readFrom)
{
    return QStringLiteral("прочитано с ") + readFrom;
}

SettingsEditors::Origin *SettingsEditors::originOf(Command write)
{
    for (Origin &origin : m_origins) {
        if (origin.write == write)
            return &origin;
    }
    return nullptr;
}

QString SettingsEditors::readFrom(Command write) const
{
    for (const Origin &origin : m_origins) {
        if (origin.write == write)
            return origin.readFrom;
    }
    return QString();
}

const SettingsEditors::Origin *SettingsEditors::originOf(Command write) const
{
    // The const overload reuses the non-const search, which only reads.
    return const_cast<SettingsEditors *>(this)->originOf(write);
}

std::optional<SettingsEditors::CrossWrite> SettingsEditors::crossWrite(Command write) const
{
    const Origin *origin = originOf(write);
    const QString current = unitId();
    // There is no warning when the group has no origin, when no unit is named, or when the values
    // came from the connected unit itself.
    if (!origin || origin->readFrom.isEmpty() || current.isEmpty() || origin->readFrom == current)
        return std::nullopt;
    // ownKnown tells whether this session stored the connected unit's own report for the group,
    // which is what restoreOwnValues needs to put values back.
    return CrossWrite{QLatin1String(origin->group), origin->readFrom, current, origin->reported.count(current) > 0};
}

bool SettingsEditors::restoreOwnValues(Command write, const QString &unit)
{
    Origin *origin = originOf(write);
    // Values are restored only for the unit that is still connected, and only if this session
    // recorded its report.
    if (!origin || unit.isEmpty() || unit != unitId())
        return false;
    const auto own = origin->reported.find(unit);
    if (own == origin->reported.end())
        return false;
    // Copied first: setting the edits records them again under the unit.
    const QStringList texts = own->second;
    // The copy stops at whichever is shorter, the edits or the stored texts.
    for (size_t i = 0; i < origin->edits.size() && i < size_t(texts.size()); ++i) {
        if (origin->edits[i])
            origin->edits[i]->setText(texts.at(qsizetype(i)));
    }
    // Texts equal to those shown change nothing above; the values are the unit's all the same.
    origin->readFrom = unit;
    showOrigin(*origin);
    return true;
}

QString SettingsEditors::crossWriteMessage(const CrossWrite &cross)
{
    const QString written = QStringLiteral("Записаны значения %1, прочитанные с терминала %2, в терминал %3")
                                .arg(cross.group, cross.from, cross.to);
    // The way back, where there is one, is the button beside the message.
    if (cross.ownKnown)
        return written;
    return written + QStringLiteral("; собственные значения %1 терминала %2 в этом сеансе не прочитаны, вернуть нечего")
                         .arg(cross.group, cross.to);
}

void SettingsEditors::checkPin(const Sim &sim)
{
    if (!sim.pin)
        return;
    // The block count is the 1-based position of the first blank, so it is zero only for a
    // complete PIN. For example, "12 4" gives 3 blocks and red text.
    const int blank = pinBlockPosition(pinText(sim.pin));
    setForeground(sim.pin, QPalette::Text, blank != 0 ? StatusColor::clRed : StatusColor::clBlack);
    m_gate.setBlocks(sim.pinWrite, blank);
}

void SettingsEditors::checkAccess(const Sim &sim)
{
    // Each failing field adds one block, so the write opens only when every present field passes.
    // Missing edits add nothing.
    int blocks = 0;
    for (QLineEdit *edit : sim.access) {
        if (!edit)
            continue;
        const QString hint = accessTextProblem(edit->text());
        edit->setToolTip(hint);
        setForeground(edit, QPalette::Text, hint.isEmpty() ? StatusColor::clBlack : StatusColor::clRed);
        // An empty field has no red text to show: its fault stands in it.
        setForeground(edit, QPalette::PlaceholderText, StatusColor::clRed);
        // The hint shows as the placeholder only while the field is empty. An empty field
        // therefore reads the too-short hint in red.
        edit->setPlaceholderText(edit->text().isEmpty() ? hint : QString());
        if (!hint.isEmpty())
            ++blocks;
    }
    m_gate.setBlocks(sim.accessWrite, blocks);
}

int pinBlockPosition(const QString &pin)
{
    // indexOf returns -1 when there is no blank, so the result is 0. A blank at the start gives 1.
    return int(pin.indexOf(QLatin1Char(' '))) + 1;
}

QString accessTextProblem(const QString &text)
{
    // Later rules overwrite earlier ones: the hint names the most serious.
    QString hint;
    // Each later rule replaces the earlier hint. For example, a 40-character text with ';' reports
    // the ';' and not the length.
    if (text.size() < 3)
        hint = QStringLiteral("Слишком короткая строка");
    if (text.size() > 30)
        hint = QStringLiteral("Слишком длинная строка");
    if (text.contains(QLatin1Char(';')))
        hint = QStringLiteral("Недопустимый символ ';'");
    if (text.contains(QLatin1Char('>')))
        hint = QStringLiteral("Недопустимый символ '>'");
    for (const QChar c : text) {
        // The control-character rule runs last, so it outweighs every other rule. It stops at the
        // first such character found.
        if (c.category() == QChar::Other_Control) {
            hint = QStringLiteral("Недопустимый управляющий символ");
            break;
        }
    }
    return hint;
}
