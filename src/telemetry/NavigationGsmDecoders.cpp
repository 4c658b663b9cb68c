// Navigation fix and GSM modem records.
#include "DashboardSink.h"
#include "Decoders.h"
#include "FieldScanner.h"
#include "core/LocaleFormat.h"
#include "core/StatusColors.h"
#include "core/TextBuilder.h"

using namespace StatusColor;

namespace {

constexpr int kSignalLevelMax = 31;

// One row of the modem stage display: the first condition that holds gives
// the text and colour.
enum class Match { Equal, AtLeast, Otherwise };

struct StageCondition
{
    Match match;
    int stage;
    const char16_t *text;
    Rgb color;
};

struct StageRow
{
    Control control;
    StageCondition conditions[3];
};

constexpr StageCondition kNone = {Match::Otherwise, 0, u"-", clBlack};

constexpr StageRow kStageRows[] = {
    // "Оk": Cyrillic capital O, Latin k, as the terminal documentation has it.
    {Control::LL_MS1, {{Match::AtLeast, 1, u"\u041Ek", clBlack}, {Match::Otherwise, 0, u"Ошибка", clRed}, kNone}},
    {Control::LL_MS2, {{Match::AtLeast, 2, u"Пройдена", clBlack}, {Match::Otherwise, 0, u"Поиск", clGreen}, kNone}},
    {Control::LL_MS4, {{Match::Equal, 3, u"Проверка", clGreen}, {Match::AtLeast, 4, u"Активирован", clBlack}, kNone}},
    {Control::LL_MS6, {{Match::Equal, 5, u"Устанавливается", clGreen}, {Match::AtLeast, 6, u"Установлено", clBlack}, kNone}},
    // "Ok" here is two Latin letters.
    {Control::LL_MS7, {{Match::Equal, 6, u"Ожидается", clGreen}, {Match::Equal, 7, u"Ok", clBlack}, kNone}},
};

bool holds(const StageCondition &condition, qint32 stage)
{
    switch (condition.match) {
    case Match::Equal:
        return stage == condition.stage;
    case Match::AtLeast:
        return stage >= condition.stage;
    case Match::Otherwise:
        break;
    }
    return true;
}

Rgb satelliteColor(qint32 count)
{
    // Taken as unsigned: a negative count lands in the last band.
    const auto n = quint32(count);
    if (n <= 4)
        return clRed;
    if (n <= 8)
        return clOlive;
    return clBlack;
}

Rgb hdopColor(qint32 tenths)
{
    if (tenths > 30)
        return clRed;
    if (tenths >= 21)
        return clOlive;
    return clBlack;
}

// "first [second]", the form of the operator and last-packet rows.
TextBuilder withBracketed(QStringView first, QStringView second)
{
    return TextBuilder() << first << QLatin1String(" [") << second << u']';
}

} // namespace

namespace Decoders {

// >GK=55.755831;37.617673   latitude, longitude
void gk(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_GK0, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(Control::LL_GK1, scanner.ReadValue(kRecordEnd), clBlack);
}

// >GP=124;124   RMC and GGA sentence values
void gp(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_RMC, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(Control::LL_GCA, scanner.ReadValue(kRecordEnd), clBlack);
}

// >GS=9;45;120;12;270   satellites, speed, altitude, HDOP tenths, azimuth
void gs(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 satellites = scanner.ReadIntField(kFieldSeparator);
    sink.setValue(Control::LL_GS0, scanner.value(TextBuilder() << satellites), satelliteColor(satellites));
    sink.setValue(Control::LL_GS1, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(Control::LL_GS2, scanner.ReadValue(kFieldSeparator), clBlack);
    const qint32 hdop = scanner.ReadIntField(kFieldSeparator);
    TextBuilder hdopText;
    LocaleFormat::appendRatio(hdopText, hdop, 10, 1);
    sink.setValue(Control::LL_GS3, scanner.value(hdopText), hdopColor(hdop));
    sink.setValue(Control::LL_GS4, scanner.ReadValue(kRecordEnd), clBlack);
}

// >MO=MTS RUS;25001   operator, second operator field
void mo(FieldScanner &scanner, DashboardSink &sink)
{
    const QStringView name = scanner.ReadFieldView(kFieldSeparator);
    sink.setValue(Control::LL_MO, scanner.value(withBracketed(name, scanner.ReadFieldView(kRecordEnd))), clBlack);
}

// >MD=track.veltor.ru;20332;3   server host, port, TCP sessions
void md(FieldScanner &scanner, DashboardSink &sink)
{
    const QStringView host = scanner.ReadFieldView(kFieldSeparator);
    const QStringView port = scanner.ReadFieldView(kFieldSeparator);
    sink.setValue(Control::LL_MD0, scanner.value(TextBuilder() << host << u':' << port), clBlack);
    sink.setValue(Control::LL_MD2, scanner.ReadValue(kRecordEnd), clBlack);
}

// >ML=17   GSM signal level 0..31
void ml(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 level = scanner.ReadIntField(kRecordEnd);
    // A level outside the bar's range shows as an empty or a full bar.
    sink.setBar(Control::SB_ML, qBound(0, level, kSignalLevelMax));
    sink.setValue(Control::LL_ML, scanner.value(TextBuilder() << u'[' << level << u']'), clBlack);
}

// >MT=20480;1536;350   bytes sent, bytes received, answer wait in ms
void mt(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_MT1, scanner.value(byteCountText(scanner.ReadIntField(kFieldSeparator))), clBlack);
    sink.setValue(Control::LL_MT2, scanner.value(byteCountText(scanner.ReadIntField(kFieldSeparator))), clBlack);
    sink.setValue(Control::LL_MT3, scanner.value(TextBuilder() << scanner.ReadIntField(kRecordEnd) << QStringView(u" мс")),
                  clBlack); // Cyrillic "мс"
    // The queue is empty after a report of traffic, unless ">MB=" follows.
    sink.setValue(Control::LL_MB, QStringLiteral("0 [0] B"), clBlack); // Latin B
}

// >SMS=3;2;1   incoming, valid, outgoing
void sms(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 incoming = scanner.ReadIntField(kFieldSeparator);
    const qint32 valid = scanner.ReadIntField(kFieldSeparator);
    sink.setValue(Control::LL_SMSIN, scanner.value(TextBuilder() << incoming << u'/' << valid), clBlack);
    sink.setValue(Control::LL_SMSOUT, scanner.value(TextBuilder() << scanner.ReadIntField(kRecordEnd)), clBlack);
}

// >MB=3;1024   queued items, queued bytes
void mb(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 items = scanner.ReadIntField(kFieldSeparator);
    const QStringView size = scanner.ReadFieldView(kRecordEnd);
    sink.setValue(Control::LL_MB, scanner.value(TextBuilder() << items << u'[' << size << QLatin1String("] B")),
                  clBlack);
}

// >MW=12;   seconds since the last sending; only the field before ";" counts
void mw(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_MW1,
                  scanner.value(TextBuilder() << scanner.ReadIntField(kFieldSeparator) << QStringView(u" сек")),
                  clBlack); // Cyrillic "сек"
}

// >SA=OK   the server's last answer
void sa(FieldScanner &scanner, DashboardSink &sink)
{
    sink.setValue(Control::LL_SA, scanner.ReadValue(kRecordEnd), clBlack);
}

// >SS=#D#;12   last packet, second packet field
void ss(FieldScanner &scanner, DashboardSink &sink)
{
    const QStringView packet = scanner.ReadFieldView(kFieldSeparator);
    sink.setValue(Control::LL_SS, scanner.value(withBracketed(packet, scanner.ReadFieldView(kRecordEnd))), clBlack);
}

// >MS=6   modem stage 0..7
void ms(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 stage = scanner.ReadIntField(kRecordEnd);
    for (const StageRow &row : kStageRows) {
        for (const StageCondition &condition : row.conditions) {
            if (!holds(condition, stage))
                continue;
            sink.setValue(row.control, staticText(condition.text), condition.color);
            break;
        }
    }
}

} // namespace Decoders
