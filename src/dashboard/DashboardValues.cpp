#include "dashboard/Dashboard.h"

#include "core/StatusColors.h"
#include "dashboard/DashboardMetrics.h"
#include "dashboard/DashboardLayout.h"
#include "dashboard/DashboardTables.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MaskedEdit.h"
#include "widgets/SteadyRowLayout.h"
#include "widgets/WidgetColours.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

using namespace DashboardMetrics;
using namespace DashboardTables;

// ---- values ----------------------------------------------------------------

void Dashboard::SetV(QWidget *control, const QString &text, QRgb color)
{
    if (!control)
        return;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        setForeground(label, QPalette::WindowText, color);
        label->setText(text);
        unfoldSensorRow(m_sensorRowOf.value(label));
        return;
    }
    // An edit scrolls to its cursor, which setText leaves at the end; a text
    // longer than the edit shows from its start (an ID's tail alone misleads).
    if (auto *masked = qobject_cast<MaskedEdit *>(control)) {
        masked->setText(text);
        masked->setCursorPosition(0);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        setForeground(edit, QPalette::Text, color);
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

void Dashboard::unfoldSensorRow(QWidget *row)
{
    // Only the first value after a reset unfolds; shown rows skip the pass.
    if (!row || !(row->isHidden() || row->height() < 2))
        return;
    row->show();
    if (m_labelNo)
        m_labelNo->hide();
    scbCDatResize();
}

// SetV through the handle: the same steps, with the kind and the sensor row
// known since the page was built.
void Dashboard::setValue(Control control, const QString &text, QRgb color)
{
    const ControlHandle &h = handle(control);
    if (h.label) {
        setForeground(h.label, QPalette::WindowText, color);
        if (h.label->text() != text)
            SteadyRowLayout::setText(h.label, text);
        unfoldSensorRow(h.sensorRow);
    } else if (h.maskedEdit) {
        // An edit repaints on every setText, even of the text it holds (and
        // only a new text runs the editor's check).
        if (h.maskedEdit->text() != text) {
            h.maskedEdit->setText(text);
            h.maskedEdit->setCursorPosition(0);
        }
    } else if (h.plainEdit) {
        setForeground(h.plainEdit, QPalette::Text, color);
        if (h.plainEdit->text() != text) {
            h.plainEdit->setText(text);
            h.plainEdit->setCursorPosition(0);
        }
    }
}

void Dashboard::setBar(Control bar, int position)
{
    QProgressBar *progress = handle(bar).bar;
    if (!progress)
        return;
    // A reading beyond the bar's range shows as full (or empty) rather than
    // being dropped with the bar left at the old reading.
    progress->setValue(qBound(progress->minimum(), position, progress->maximum()));
}

QString Dashboard::caption(Control label) const
{
    const ControlHandle &h = handle(label);
    return h.label ? h.label->text() : QString();
}

QString Dashboard::text(Control control) const
{
    const ControlHandle &h = handle(control);
    if (h.label)
        return h.label->text();
    if (h.maskedEdit)
        return h.maskedEdit->text();
    return h.plainEdit ? h.plainEdit->text() : QString();
}

void Dashboard::setCaption(Control label, const QString &text)
{
    const ControlHandle &h = handle(label);
    if (!h.label || h.label->text() == text)
        return;
    h.label->setText(text);
    if (h.inputCaption)
        fitInputCaptions();
}

void Dashboard::fitInputCaptions()
{
    // The input rows share one caption width, so their values stay in one
    // column: the designed width, or what the longest name the terminal
    // gave needs.
    int width = m_inputCaptionWidth;
    for (const ElidedLabel *caption : m_inputCaptions)
        width = std::max(width, caption->textAdvance());
    width = std::min(width, kInputCaptionMaxWidth);
    for (ElidedLabel *caption : m_inputCaptions) {
        if (caption->width() != width || caption->minimumWidth() != width)
            caption->setFixedWidth(width);
    }
}

QFont Dashboard::windowFont()
{
    QFont font;
    // Noto Sans (fonts-noto-core) at 10 pixels fits every caption; Liberation
    // Sans, metric-compatible with Arimo, fits them too.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixelSize);
    font.setBold(false);
    return font;
}

void Dashboard::ResetValues(QWidget *container)
{
    if (!container)
        return;
    for (const ControlHandle &h : m_handles) {
        if (!h.resetsToDash || h.widget == container || !container->isAncestorOf(h.widget))
            continue;
        if (h.label) {
            setForeground(h.label, QPalette::WindowText, StatusColor::clGray);
            h.label->setText(kReset);
            if (h.sensorRow)
                h.sensorRow->hide();
        } else if (h.plainEdit) {
            setForeground(h.plainEdit, QPalette::Text, StatusColor::clGray);
            h.plainEdit->setText(kReset);
        }
    }
}

void Dashboard::resetDashboard()
{
    ResetValues(m_panel0);
    setBar(Control::SB_ML, 0);
    setBar(Control::SB_PB, 0);
    // Input rows get their numbers back, sensor rows free their slots.
    for (int i = 0; i < kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        if (controlKind(control) == ControlKind::Caption)
            setCaption(control, RowCaption::afterReset(control));
    }
    for (QWidget *header : m_sensorHeaders)
        header->hide();
    m_labelNo->show();
}

void Dashboard::scbCDatResize()
{
    bool nothingShown = true;
    for (const auto &[row, headers] : m_sensorRows) {
        if (row->isHidden() || row->height() < kSensorRowHeight)
            continue;
        nothingShown = false;
        for (QWidget *header : headers) {
            if (header->isHidden())
                header->show();
        }
    }
    m_labelNo->setVisible(nothingShown);
}
