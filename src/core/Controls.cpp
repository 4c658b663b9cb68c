/*
 * Turns the PROBEX_CONTROLS list into a table of names and kinds indexed by Control, plus a table
 * built once of QString names and a name-to-Control hash, so each name string is made once and
 * handed out by reference. RowCaption gives the caption a row shows after a reset.
 */
#include "core/Controls.h"

#include <QHash>

#include <array>

namespace {

struct ControlRow
{
    const char *name;
    ControlKind kind;
};

// Each X(name, kind) becomes {"name", ControlKind::kind} in list order, so row i belongs to
// Control(i); the static_assert fails the build if the counts differ.
constexpr ControlRow kControlRows[] = {
#define PROBEX_CONTROL_ROW(name, kind) {#name, ControlKind::kind},
    PROBEX_CONTROLS(PROBEX_CONTROL_ROW)
#undef PROBEX_CONTROL_ROW
};
static_assert(std::size(kControlRows) == size_t(kControlCount));

struct Names
{
    Names()
    {
        for (int i = 0; i < kControlCount; ++i) {
            names[size_t(i)] = QString::fromLatin1(kControlRows[i].name);
            byName.insert(names[size_t(i)], static_cast<Control>(i));
        }
    }

    std::array<QString, kControlCount> names;
    QHash<QString, Control> byName;
};

const Names &names()
{
    // A function-local static, built on first use; C++ makes that first construction happen once
    // even when threads race.
    static const Names table;
    return table;
}

} // namespace

const QString &controlName(Control control)
{
    return names().names[size_t(controlIndex(control))];
}

ControlKind controlKind(Control control)
{
    return kControlRows[controlIndex(control)].kind;
}

std::optional<Control> controlByName(QStringView name)
{
    const Names &table = names();
    // Copies the view into a QString for the hash lookup; a name outside the list gives nullopt.
    const auto it = table.byName.constFind(name.toString());
    if (it == table.byName.constEnd())
        return std::nullopt;
    return *it;
}

namespace RowCaption {

const QString &freeSlot()
{
    static const QString caption = kFreeSlot.toString();
    return caption;
}

QString afterReset(Control caption)
{
    // The caption's offset from LL0: LL3 gives 3 and "3:"; LLS2, which lies past LL7, gives 8 or
    // more and so the free-slot caption ":".
    const int input = controlIndex(caption) - controlIndex(ControlRows::inputCaption(0));
    if (input >= 0 && input < kInputRows)
        return QString::number(input) + QLatin1Char(':');
    return freeSlot();
}

} // namespace RowCaption
