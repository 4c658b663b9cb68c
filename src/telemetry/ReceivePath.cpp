#include "ReceivePath.h"

#include "Cp1251.h"
#include "DashboardSink.h"
#include "DecoderTable.h"
#include "FieldScanner.h"
#include "StatusColors.h"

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

} // namespace

void ReceivePath::receive(const char *data, int size)
{
    if (!data || size <= 0)
        return;
    m_lastFailure = Failure();
    const QString text = Cp1251::toUnicode(data, size);
    m_total += size;
    m_sink.setValue(QStringLiteral("LL_PIN"), FormatByteCount(m_total), StatusColor::clGray);
    m_sink.appendLog(text);

    FieldScanner scanner(text);
    try {
        runDecoders(scanner, m_sink);
    } catch (const ConversionError &error) {
        // The frame's decoding ends here; what earlier decoders showed stays.
        m_lastFailure = Failure{error.field(), scanner.lastTag()};
        m_sink.reportDecodeError(conversionMessage(error.field(), scanner.lastTag()));
    }
}
