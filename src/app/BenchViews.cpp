/*
 * Opens optional views by triggering their actions by object name, so a measurement takes the same
 * path a user's click does. A note is collected for each action, view or widget that cannot be
 * found, and nothing stops at the first one.
 */
#include "app/BenchViews.h"

#include <QAction>
#include <QLineEdit>
#include <QWidget>

QStringList openBenchViews(QWidget &window, const QString &open, const QString &searchPattern)
{
    QStringList problems;
    const auto trigger = [&](const char *name) {
        if (QAction *action = window.findChild<QAction *>(QLatin1String(name)))
            action->trigger();
        else
            problems << QStringLiteral("no action %1").arg(QLatin1String(name));
    };
    if (open == QLatin1String("check"))
        trigger("ShowCheckAction");
    else if (!open.isEmpty())
        problems << QStringLiteral("unknown view %1").arg(open);
    if (!searchPattern.isEmpty()) {
        // The action runs first, so the search bar is open before its pattern is typed in.
        trigger("LogSearchAction");
        if (auto *edit = window.findChild<QLineEdit *>(QStringLiteral("LogSearch")))
            edit->setText(searchPattern);
        else
            problems << QStringLiteral("no search bar");
    }
    return problems;
}
