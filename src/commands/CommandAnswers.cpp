/*
 * Maps a sent command line to the terminal records that answer it, and masks secrets in lines
 * shown to people. Both functions go through bare first, so a line gives the same result with or
 * without its CR/LF.
 */
#include "commands/CommandAnswers.h"

#include <QRegularExpression>

namespace {

// Strips CR and LF only at the two ends and keeps inner ones and spaces; e.g. "\r\nabc\r" becomes
// "abc".
QString bare(const QString &line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    const auto isEnd = [&line](qsizetype i) { return line.at(i) == QLatin1Char('\r') || line.at(i) == QLatin1Char('\n'); };
    while (from < to && isEnd(from))
        ++from;
    while (to > from && isEnd(to - 1))
        --to;
    return line.mid(from, to - from);
}

} // namespace

const std::vector<CommandAnswerRow> &commandAnswerTable()
{
    using C = Command;
    static const std::vector<CommandAnswerRow> table = {
        {C::DeviceRestart, {">SERV="}},
        {C::UpdateState, {">DS="}}, // the status word
        {C::UpdateParam, {">DI=", ">DN=", ">MN=", ">TW="}},
        {C::GsmUpdate, {">MO=", ">MD=", ">ML=", ">MT=", ">SMS=", ">MB=", ">MW="}},
        {C::DeviceUpdateWeb, {">DF="}},
        {C::DeviceUpdateLocal, {">DF="}},
        {C::SettingsUpdateWeb, {">DF="}},
        {C::CoordinatePack, {">GK=", ">SS="}},
        {C::ClearMemory, {">RW="}},
        {C::PinRead, {">PIN1=", ">PIN2="}},
        {C::AccessRead1, {">ISS1="}},
        {C::AccessRead2, {">ISS2="}},
    };
    return table;
}

QStringList answerTagsForLine(const QString &line)
{
    const QString sent = bare(line).trimmed();
    for (const CommandAnswerRow &row : commandAnswerTable()) {
        const char *fixed = commandRow(row.command).line;
        // A row whose command has no fixed line (null) is skipped. The first row whose line equals
        // the sent text wins, and that text was trimmed of spaces as well.
        if (!fixed || bare(QString::fromLatin1(fixed)) != sent)
            continue;
        QStringList tags;
        for (const char *tag : row.tags)
            tags << QString::fromLatin1(tag);
        return tags;
    }
    return {};
}

QString maskedCommandLine(const QString &line)
{
    QString text = bare(line);
    // ">S 6;<pin>" and ">S 14;<pin>": everything after the ";".
    static const QRegularExpression pinWrite(QStringLiteral("^(\\s*>S\\s+(?:6|14);).*$"));
    static const QRegularExpression accessWrite(QStringLiteral("^(\\s*>S\\s+ISS[12]\\s+[^;]*;[^;]*;).*$"));
    // The first rule that matches keeps the captured prefix, up to its last ";", and replaces the
    // rest with "****"; e.g. ">S 6;1234" gives ">S 6;****".
    for (const QRegularExpression *rule : {&pinWrite, &accessWrite}) {
        const QRegularExpressionMatch match = rule->match(text);
        if (match.hasMatch())
            return match.captured(1) + QStringLiteral("****");
    }
    return text;
}
