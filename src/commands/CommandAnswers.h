#pragma once

#include "commands/CommandTable.h"

#include <QString>
#include <QStringList>

#include <vector>

// What each command asks the terminal for, as the records that answer it: a
// status request is answered by the status word, a PIN
// read by the PIN records, an action by the record that reports it. A
// command that asks for nothing (a log switch, a settings write, whose value
// is read back by the matching read) has no row: it is only sent.
struct CommandAnswerRow
{
    Command command;
    std::vector<const char *> tags; // any of them answers, e.g. ">DS="
};

const std::vector<CommandAnswerRow> &commandAnswerTable();

// The records that answer a line as sent (CR and LF around it or not): the
// line of the command it is, whether a menu, a button or the console sent
// it; empty when the line asks for nothing the table knows.
QStringList answerTagsForLine(const QString &line);

// The line as a person may see it: without its CR / LF and with the SIM
// PIN or GPRS password of a settings write masked ("****").
QString maskedCommandLine(const QString &line);
