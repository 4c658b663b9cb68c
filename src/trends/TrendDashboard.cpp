#include "trends/TrendDashboard.h"

#include "dashboard/Dashboard.h"
#include "dashboard/DashboardTables.h"
#include "trends/TrendSession.h"

#include <QHash>

#include <functional>
#include <memory>

namespace {

using Caption = std::function<QString()>;

QString withoutColon(QString caption)
{
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

Caption fixedCaption(const QString &caption)
{
    const QString text = withoutColon(caption);
    return [text] { return text; };
}

// A caption the decoders rewrite (inputs, fuel-level and 1-wire rows), read
// when it is needed; the control's name where the row has none yet.
Caption labelCaption(const Dashboard &dashboard, const QString &label, const QString &control, const QString &suffix)
{
    return [&dashboard, label, control, suffix] {
        const QString caption = withoutColon(dashboard.caption(label));
        return (caption.isEmpty() ? control : caption) + suffix;
    };
}

} // namespace

void installTrendMenus(TrendSession &session, const Dashboard &dashboard)
{
    using namespace DashboardTables;
    auto captions = std::make_shared<QHash<QString, Caption>>();
    auto offer = [&](const QString &control, const Caption &caption) {
        QWidget *widget = dashboard.control(control);
        if (!widget)
            return;
        captions->insert(control, caption);
        session.installMenu(widget, control, caption);
    };

    for (const SectionSpec &section : sections()) {
        // The connection section shows the port, not the terminal's values.
        if (section.name == QLatin1String("PanelA1"))
            continue;
        for (const RowSpec &row : section.rows) {
            switch (row.kind) {
            case RowKind::Label:
            case RowKind::ReadOnlyEdit:
            case RowKind::TextEdit:
                offer(row.control, fixedCaption(row.caption));
                break;
            case RowKind::SecretEdit:
                session.recorder().ignore(row.control);
                break;
            case RowKind::PinPair:
                session.recorder().ignore(row.control);
                session.recorder().ignore(row.extra);
                break;
            case RowKind::BarLabel:
            case RowKind::LabelBar: {
                const QString bar = row.kind == RowKind::BarLabel ? row.control : row.extra;
                const QString label = row.kind == RowKind::BarLabel ? row.extra : row.control;
                offer(label, fixedCaption(row.caption));
                offer(bar, fixedCaption(withoutColon(row.caption) + QStringLiteral(" (шкала)")));
                break;
            }
            case RowKind::Input:
                offer(row.control, labelCaption(dashboard, row.extra, row.control, QString()));
                break;
            default:
                break;
            }
        }
    }

    // The data area's received-byte total, a value like the others.
    offer(QStringLiteral("LL_PIN"), fixedCaption(QStringLiteral("Получено")));

    for (const SensorGroupSpec &group : sensorGroups()) {
        for (const SensorRowSpec &row : group.rows) {
            if (group.kind == GroupKind::FuelLevel) {
                offer(row.control, labelCaption(dashboard, row.captionLabel, row.control, QStringLiteral(" уровень")));
                offer(fuelFrequencyLabel(row.control),
                      labelCaption(dashboard, row.captionLabel, row.control, QStringLiteral(" частота")));
                offer(fuelTemperatureLabel(row.control),
                      labelCaption(dashboard, row.captionLabel, row.control, QStringLiteral(" температура")));
            } else if (!row.captionLabel.isEmpty()) {
                offer(row.control, labelCaption(dashboard, row.captionLabel, row.control, QString()));
            } else {
                offer(row.control, fixedCaption(row.caption));
            }
        }
    }

    session.setCaptionSource([captions](const QString &name) {
        const auto found = captions->constFind(name);
        return found == captions->cend() ? name : found.value()();
    });
}
