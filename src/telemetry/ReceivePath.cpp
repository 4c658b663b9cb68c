#include "ReceivePath.h"

#include "core/Cp1251.h"
#include "core/LocaleFormat.h"
#include "DashboardSink.h"
#include "DecoderTable.h"
#include "FieldScanner.h"
#include "core/StatusColors.h"
#include "core/TextBuilder.h"

namespace {

// A field can be a whole 64 KiB line; the report shows its beginning.
constexpr int kReportedFieldLength = 64;

QString conversionMessage(const QString &field, const QString &tag)
{
    QString shown = field.left(kReportedFieldLength);
    if (field.size() > kReportedFieldLength)
        shown += QLatin1String("...");
    return QStringLiteral("Не удалось преобразовать поле \"%1\" записи %2").arg(shown, tag);
}

// bytes / unit rounded to tenths, halves up, as FormatByteCount rounds.
qint64 roundedTenths(qint64 bytes, qint64 unit)
{
    const qint64 rest = bytes % unit * 10;
    return bytes / unit * 10 + rest / unit + (2 * (rest % unit) >= unit ? 1 : 0);
}

} // namespace

const QString &ReceivePath::ByteCountText::text(qint64 bytes)
{
    int unit = 0;
    qint64 shown = 0;
    if (bytes <= 0) {
        unit = 0;
    } else if (bytes < 10240) {
        unit = 1;
        shown = bytes;
    } else if (bytes < 1048576) {
        unit = 2;
        shown = roundedTenths(bytes, 1024);
    } else {
        unit = 3;
        shown = roundedTenths(bytes, 1048576);
    }
    const quint64 generation = LocaleFormat::localeGeneration();
    if (unit != m_unit || shown != m_shown || generation != m_localeGeneration || m_text.isNull()) {
        // Into the text's own buffer while no sink keeps the last one.
        assignReusing(m_text, byteCountText(bytes).view());
        m_unit = unit;
        m_shown = shown;
        m_localeGeneration = generation;
    }
    return m_text;
}

void ReceivePath::receive(const char *data, int size)
{
    if (!data || size <= 0)
        return;
    m_total += size;
    const LocaleFormat::LocalePin locale; // one look at the locale for the frame
    showTotal();
    decode(data, size);
}

void ReceivePath::receiveFrame(const char *data, int size)
{
    if (!data || size <= 0)
        return;
    m_total += size;
    const LocaleFormat::LocalePin locale;
    const quint64 restarts = m_sink.restarts();
    decode(data, size);
    m_totalDue = m_sink.restarts() == restarts;
}

void ReceivePath::endRead()
{
    // The text given last has been shown if it no longer waits.
    if (!m_sink.waitsForDisplay(Control::LL_PIN))
        m_drawnTotal = m_handedTotal;
    if (!m_totalDue)
        return;
    m_totalDue = false;
    showTotal();
}

void ReceivePath::showTotal()
{
    const LocaleFormat::LocalePin locale;
    m_handedTotal = m_total;
    m_sink.setValue(Control::LL_PIN, m_totalText.text(m_total), StatusColor::clGray);
}

const QString &ReceivePath::totalText()
{
    const LocaleFormat::LocalePin locale;
    return m_totalText.text(m_total);
}

qint64 ReceivePath::shownTotal() const
{
    return m_sink.waitsForDisplay(Control::LL_PIN) ? m_drawnTotal : m_total;
}

void ReceivePath::decode(const char *data, int size)
{
    m_lastFailure = Failure();
    Cp1251::toUnicode(data, size, m_text);
    FieldScanner scanner(m_text, m_value);
    m_sink.appendLog(scanner.text());

    try {
        runDecoders(scanner, m_sink);
    } catch (const ConversionError &error) {
        // The frame's decoding ends here; what earlier decoders showed stays.
        m_lastFailure = Failure{error.field(), scanner.lastTag()};
        m_sink.reportDecodeError(conversionMessage(error.field(), scanner.lastTag()));
    }
}
