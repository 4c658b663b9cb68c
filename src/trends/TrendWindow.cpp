/*
 * Shows chosen recorded series as curves on a TrendPlot, with a checkable legend, a picker to add
 * more, and CSV and PNG export. The plot's curve list is the only record of what is shown: add,
 * remove and legend edits copy it, change the copy and set it back, and syncLegend rebuilds the
 * legend from it. A timer that runs only while the window is visible repaints the plot when the
 * summed versions of the shown series change, at an interval taken from how many milliseconds one
 * plot pixel covers. CSV bytes are built from copies of the visible series in a BackgroundWrite
 * job with a cancellable footer progress; PNG is drawn and written at once.
 */
#include "trends/TrendWindow.h"

#include "core/BackgroundWrite.h"
#include "core/CheckedFile.h"
#include "core/FileNameParts.h"
#include "core/StartFolders.h"
#include "trends/model/TrendCsv.h"
#include "trends/TrendPlot.h"
#include "trends/model/TrendRecorder.h"
#include "widgets/FileDialogLook.h"
#include "widgets/FooterProgress.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Colours that stay apart on white and from one another.
const QColor kColours[] = {QColor(0, 90, 200),  QColor(210, 40, 30),  QColor(0, 140, 60),  QColor(150, 60, 190),
                           QColor(220, 120, 0), QColor(0, 150, 160),  QColor(120, 80, 40), QColor(200, 0, 130)};

// Bounds of the repaint interval in milliseconds, used by schedule.
constexpr int kFastestRepaintMs = 33; // display pace
constexpr int kSlowestRepaintMs = 1000;
// Span in minutes of the recent-view button.
constexpr int kLastMinutes = 5;

// A 14 by 14 transparent icon with a 12 by 4 bar of the curve's colour across its middle, for
// legend rows.
QIcon swatch(const QColor &colour)
{
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(1, 5, 12, 4), colour);
    return QIcon(picture);
}

} // namespace

TrendWindow::TrendWindow(const TrendRecorder &recorder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_recorder(recorder)
{
    setObjectName(QStringLiteral("TrendWindow"));
    setWindowTitle(QStringLiteral("Графики — Veltor Probex"));
    resize(1000, 560);

    auto *whole = new QPushButton(QStringLiteral("Вся сессия"));
    whole->setObjectName(QStringLiteral("TrendWholeSession"));
    auto *recent = new QPushButton(QStringLiteral("Последние 5 минут"));
    recent->setObjectName(QStringLiteral("TrendLastMinutes"));
    // The two view buttons are exclusive: one is down at a time, or none once the view has been
    // zoomed or moved.
    m_views = new QButtonGroup(this);
    for (QPushButton *button : {whole, recent}) {
        button->setCheckable(true);
        m_views->addButton(button);
    }
    whole->setChecked(true);
    m_normalised = new QCheckBox(QStringLiteral("Нормированный вид"));
    m_normalised->setObjectName(QStringLiteral("TrendNormalised"));
    m_normalised->setToolTip(QStringLiteral("Все ряды на одном поле, каждый в своём диапазоне от 0 до 100 %"));

    auto *add = new QPushButton(QStringLiteral("Добавить ряд"));
    add->setObjectName(QStringLiteral("TrendAddSeries"));
    add->setToolTip(QStringLiteral("Любое записанное значение сессии, в том числе показания для тарировки"));
    m_addButton = add;
    // The picker is built once and refilled by fillPicker each time openPicker runs.
    m_picker = new TrendSeriesPicker(this);
    connect(add, &QPushButton::clicked, this, [this] { openPicker(); });
    connect(m_picker, &TrendSeriesPicker::chosen, this, [this](const QString &name, const QString &caption) {
        addSeries(name, caption);
    });

    auto *csv = new QPushButton(QStringLiteral("Экспорт CSV…"));
    csv->setObjectName(QStringLiteral("TrendExportCsv"));
    auto *png = new QPushButton(QStringLiteral("Сохранить PNG…"));
    png->setObjectName(QStringLiteral("TrendSavePng"));

    auto *tools = new QHBoxLayout;
    tools->addWidget(whole);
    tools->addWidget(recent);
    tools->addSpacing(12);
    tools->addWidget(m_normalised);
    tools->addStretch(1);
    tools->addWidget(add);
    tools->addWidget(csv);
    tools->addWidget(png);

    m_plot = new TrendPlot(recorder);
    m_legend = new QListWidget;
    m_legend->setObjectName(QStringLiteral("TrendLegend"));
    m_legend->setFixedWidth(230);
    m_legend->setToolTip(QStringLiteral("Снимите отметку, чтобы скрыть ряд; Delete убирает выбранный ряд"));
    auto *remove = new QPushButton(QStringLiteral("Убрать ряд"));
    remove->setObjectName(QStringLiteral("TrendRemoveSeries"));
    auto *side = new QVBoxLayout;
    side->addWidget(m_legend, 1);
    side->addWidget(remove);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_plot, 1);
    middle->addLayout(side);

    m_status = new QLabel(QStringLiteral("Колесо мыши — масштаб по времени, перетаскивание — сдвиг"));
    m_status->setObjectName(QStringLiteral("TrendStatus"));
    m_status->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(middle, 1);
    // The status line and, while an export runs long, its progress.
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    m_progress = new FooterProgress(this);
    statusRow->addWidget(m_progress);
    // The row is as tall with the progress as without: its coming and going
    // must not resize the plot, whose repaint with every series shown takes
    // tens of milliseconds.
    m_status->setMinimumHeight(m_progress->sizeHint().height());
    layout->addLayout(statusRow);
    // One writer serves every CSV export; exportCsv refuses to start a second while one is
    // running.
    m_csvWriter = new BackgroundWrite(this);
    connect(m_progress, &FooterProgress::cancelRequested, m_csvWriter, &BackgroundWrite::cancel);
    // The progress ends whatever the outcome; only a write that neither succeeded nor was
    // cancelled brings up the failure box.
    connect(m_csvWriter, &BackgroundWrite::finished, this,
            [this](const QString &path, bool written, bool cancelled, const QString &error) {
                m_progress->end();
                if (written)
                    m_status->setText(QStringLiteral("Ряды записаны в файл %1").arg(QDir::toNativeSeparators(path)));
                else if (cancelled)
                    m_status->setText(QStringLiteral("Экспорт в файл %1 отменён: файл не записан")
                                          .arg(QDir::toNativeSeparators(path)));
                else
                    showWriteFailure(path, error);
            });

    // One save dialog serves both CSV and PNG; askPath sets its title, filter, suffix and folder
    // before each use.
    m_saveDialog = makeFileDialog(this, QStringLiteral("TrendSaveDialog"), QFileDialog::AcceptSave);
    showWholeColumnTitles(m_saveDialog);

    // Started by showEvent and stopped by hideEvent; each timeout sets the next interval again
    // through refresh.
    m_pace = new QTimer(this);
    m_pace->setObjectName(QStringLiteral("TrendPace"));
    connect(m_pace, &QTimer::timeout, this, &TrendWindow::refresh);

    connect(whole, &QPushButton::clicked, this, [this] { m_plot->showWholeSession(); });
    connect(recent, &QPushButton::clicked, this, [this] { m_plot->showLastMinutes(kLastMinutes); });
    connect(m_plot, &TrendPlot::rangeChanged, this, [this] {
        // A zoomed or moved view follows no longer: neither button is down.
        m_views->setExclusive(false);
        for (QAbstractButton *button : m_views->buttons())
            button->setChecked(false);
        m_views->setExclusive(true);
    });
    connect(m_normalised, &QCheckBox::toggled, m_plot, &TrendPlot::setNormalised);
    connect(csv, &QPushButton::clicked, this, &TrendWindow::exportCsvAs);
    connect(png, &QPushButton::clicked, this, &TrendWindow::savePngAs);
    connect(m_legend, &QListWidget::itemChanged, this, &TrendWindow::applyLegend);
    // The legend's current row, not its check marks, names the series to remove; with no current
    // row nothing happens.
    auto removeCurrent = [this] {
        if (QListWidgetItem *item = m_legend->currentItem())
            removeSeries(item->data(Qt::UserRole).toString());
    };
    connect(remove, &QPushButton::clicked, this, removeCurrent);
    // As a widget shortcut, Delete acts only while the legend has focus.
    auto *removeKey = new QShortcut(QKeySequence::Delete, m_legend, nullptr, nullptr, Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, this, removeCurrent);
}

void TrendWindow::setCaptionSource(std::function<QString(const QString &)> captionOf)
{
    m_captionOf = std::move(captionOf);
}

void TrendWindow::showSeries(const QString &name, const QString &caption)
{
    // Curves and colour index start afresh, so the series shown alone always gets the first
    // colour.
    m_plot->setCurves({});
    m_nextColour = 0;
    addSeries(name, caption);
}

void TrendWindow::addSeries(const QString &name, const QString &caption)
{
    // A name already on the plot is ignored, keeping one curve per series along with its colour.
    if (hasSeries(name))
        return;
    std::vector<TrendCurve> curves = m_plot->curves();
    // Colours cycle through the eight: the ninth curve added since the last showSeries takes the
    // first colour again, and removals do not move the index back.
    curves.push_back({name, caption, kColours[m_nextColour++ % int(std::size(kColours))], true});
    m_plot->setCurves(curves);
    syncLegend();
}

void TrendWindow::removeSeries(const QString &name)
{
    std::vector<TrendCurve> curves = m_plot->curves();
    // Removes every curve with that name; an unknown name leaves the list as it was but still
    // rebuilds the legend.
    curves.erase(std::remove_if(curves.begin(), curves.end(), [&](const TrendCurve &c) { return c.name == name; }),
                 curves.end());
    m_plot->setCurves(curves);
    syncLegend();
}

QStringList TrendWindow::seriesNames() const
{
    QStringList names;
    for (const TrendCurve &curve : m_plot->curves())
        names.append(curve.name);
    return names;
}

bool TrendWindow::hasSeries(const QString &name) const
{
    return seriesNames().contains(name);
}

void TrendWindow::syncLegend()
{
    // m_syncing makes applyLegend ignore the itemChanged signals that building and checking the
    // rows emit.
    m_syncing = true;
    m_legend->clear();
    for (const TrendCurve &curve : m_plot->curves()) {
        auto *item = new QListWidgetItem(swatch(curve.color), curve.caption, m_legend);
        item->setData(Qt::UserRole, curve.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(curve.visible ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(curve.name);
    }
    m_syncing = false;
}

void TrendWindow::applyLegend(QListWidgetItem *item)
{
    // Set only while syncLegend is filling the legend.
    if (m_syncing)
        return;
    std::vector<TrendCurve> curves = m_plot->curves();
    // The row's stored name finds the curve; only visibility changes, so order and colours stay as
    // they were.
    for (TrendCurve &curve : curves) {
        if (curve.name == item->data(Qt::UserRole).toString())
            curve.visible = item->checkState() == Qt::Checked;
    }
    m_plot->setCurves(curves);
}

void TrendWindow::setGroupSource(std::function<TrendGroup(const QString &)> groupOf)
{
    m_groupOf = std::move(groupOf);
}

void TrendWindow::setIdentitySource(std::function<Identity()> identity)
{
    m_identity = std::move(identity);
}

void TrendWindow::fillPicker()
{
    // Only what was recorded: a value that never came has nothing to plot.
    std::vector<TrendChoice> choices;
    for (const QString &name : m_recorder.names()) {
        const TrendSeries *series = m_recorder.series(name);
        // A name the recorder knows but whose series is missing or has no points is left out.
        if (!series || series->isEmpty())
            continue;
        TrendChoice choice;
        choice.name = name;
        // Without callbacks a value is captioned by its name and every value falls in one group of
        // order 0.
        choice.caption = m_captionOf ? m_captionOf(name) : name;
        choice.group = m_groupOf ? m_groupOf(name) : TrendGroup{0, QStringLiteral("Значения")};
        // Values already on the plot are passed in so the picker lists them disabled.
        choice.shown = hasSeries(name);
        choices.push_back(std::move(choice));
    }
    m_picker->setChoices(std::move(choices));
}

TrendSeriesPicker *TrendWindow::openPicker()
{
    fillPicker();
    // Opens at the lower-left corner of the add button.
    m_picker->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height())));
    return m_picker;
}

namespace {

// A part of the name or title the terminal has told; nothing for "-", "---"
// and blanks.
QString toldPart(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Trimmed before the test, so a padded "-" also counts as untold.
    return trimmed.isEmpty() || trimmed == QLatin1String("-") || trimmed == QLatin1String("---") ? QString()
                                                                                                  : trimmed;
}

} // namespace

// Joins the title word, the told unit id and IMEI made safe and cut by fitParts to fit beside the
// fixed part, and the date as yyyy-MM-dd, with hyphens, then adds the suffix; untold parts and an
// invalid date are left out.
QString TrendWindow::proposedFileName(const Identity &identity, const QString &suffix)
{
    QStringList parts{QStringLiteral("Графики")};
    QStringList told;
    for (const QString &part : {toldPart(identity.unitId), toldPart(identity.imei)}) {
        if (!part.isEmpty())
            told.append(FileNameParts::safePart(part));
    }
    const QString date = identity.date.isValid() ? identity.date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // The fixed byte count handed to fitParts grows with the title's UTF-8 size, the date and
    // suffix lengths and the number of told parts.
    const int fixedBytes = int(QStringLiteral("Графики").toUtf8().size() + date.size() + suffix.size() + 4
                               + told.size());
    parts += FileNameParts::fitParts(told, fixedBytes);
    if (!date.isEmpty())
        parts.append(date);
    return parts.join(QLatin1Char('-')) + QLatin1Char('.') + suffix;
}

QString TrendWindow::pictureTitle(const Identity &identity)
{
    QStringList parts;
    if (const QString unit = toldPart(identity.unitId); !unit.isEmpty())
        parts.append(unit);
    if (const QString imei = toldPart(identity.imei); !imei.isEmpty())
        parts.append(QStringLiteral("IMEI ") + imei);
    if (identity.date.isValid())
        parts.append(identity.date.toString(QStringLiteral("dd.MM.yyyy")));
    // With unit "A7", IMEI "---" and a valid date the title is the title word, a dash, then "A7, "
    // and the date as dd.MM.yyyy; with nothing told it is the title word alone.
    return parts.isEmpty() ? QStringLiteral("Графики") : QStringLiteral("Графики — ") + parts.join(QStringLiteral(", "));
}

quint64 TrendWindow::shownVersion() const
{
    // Starting from the curve count makes adding or removing a curve change the sum too, even when
    // its series has no new points.
    quint64 version = quint64(m_plot->curves().size());
    for (const TrendCurve &curve : m_plot->curves()) {
        // A curve whose series the recorder no longer has adds nothing.
        if (const TrendSeries *series = m_recorder.series(curve.name))
            version += series->version();
    }
    return version;
}

// Repaints when a shown series changed, no faster than the display and no
// faster than the view moves by a pixel.
void TrendWindow::refresh()
{
    const quint64 version = shownVersion();
    // Painting only on a change keeps a still plot from being redrawn at every tick.
    if (version != m_paintedVersion) {
        m_paintedVersion = version;
        m_plot->update();
    }
    schedule();
}

void TrendWindow::schedule()
{
    // Milliseconds per plot pixel, clamped: a five-minute view on a 1000-pixel plot gives 300000 /
    // 1000 = 300 ms; a 10-second view gives 10, raised to 33; an hour gives 3600, capped at 1000.
    // The width is taken as at least 1 so a collapsed plot does not divide by zero.
    const double msPerPixel = double(m_plot->shownTo() - m_plot->shownFrom()) / std::max(1, m_plot->width());
    m_pace->setInterval(std::clamp(int(msPerPixel), kFastestRepaintMs, kSlowestRepaintMs));
    if (!m_pace->isActive())
        m_pace->start();
}

void TrendWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void TrendWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopped while hidden, so a hidden window does no repaint work; showEvent starts it again.
    m_pace->stop();
}

QString TrendWindow::askPath(const QString &caption, const QString &filter, const QString &suffix)
{
    // Each kind of file starts where the last one of its kind went.
    const QString kind = QStringLiteral("trend-") + suffix;
    m_saveDialog->setWindowTitle(caption);
    m_saveDialog->setNameFilter(filter);
    m_saveDialog->setDefaultSuffix(suffix);
    m_saveDialog->setDirectory(StartFolders::lastUsed(kind));
    // The proposed name comes from the identity callback, or from an empty Identity when none was
    // given.
    m_saveDialog->selectFile(proposedFileName(m_identity ? m_identity() : Identity{}, suffix));
    // A cancelled dialog gives an empty path, which both callers take as nothing to do.
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return QString();
    const QString path = m_saveDialog->selectedFiles().constFirst();
    StartFolders::remember(kind, path);
    return path;
}

void TrendWindow::exportCsvAs()
{
    const QString path =
        askPath(QStringLiteral("Экспорт графиков в CSV"), QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("csv"));
    if (!path.isEmpty())
        exportCsv(path);
}

void TrendWindow::savePngAs()
{
    const QString path =
        askPath(QStringLiteral("Сохранить график"), QStringLiteral("Рисунки PNG (*.png)"), QStringLiteral("png"));
    if (!path.isEmpty())
        savePng(path);
}

bool TrendWindow::exportCsv(const QString &path)
{
    // Only one export at a time; the refusal is shown in the status line with the path of the
    // running one.
    if (m_csvWriter->isRunning()) {
        m_status->setText(QStringLiteral("Экспорт в файл %1 ещё идёт: второй не начат")
                              .arg(QDir::toNativeSeparators(m_csvWriter->path())));
        return false;
    }
    // A copy of the shown series (bounded: a few thousand points each), so
    // the recorder goes on taking values while the rows are written.
    auto copies = std::make_shared<std::vector<TrendSeries>>();
    std::vector<QString> captions;
    // Only visible curves are written, each with its legend caption.
    for (const TrendCurve &curve : m_plot->curves()) {
        if (!curve.visible)
            continue;
        if (const TrendSeries *series = m_recorder.series(curve.name)) {
            copies->push_back(*series);
            captions.push_back(curve.caption);
        }
    }
    // No visible curve with a recorded series means a failure box and no job.
    if (copies->empty()) {
        showWriteFailure(path, QStringLiteral("Нечего записывать"));
        return false;
    }
    // Rows cover the plot's shown time range, stamped in the plot's time zone and the default
    // locale.
    const qint64 from = m_plot->shownFrom();
    const qint64 to = m_plot->shownTo();
    const QTimeZone zone = m_plot->timeZone();
    const QLocale locale;
    m_progress->begin(QStringLiteral("Экспорт рядов"));
    // Returns whether the writer started; the result arrives later through finished.
    return m_csvWriter->start(
        path,
        [copies, captions, from, to, zone, locale] {
            std::vector<TrendCsvSeries> shown;
            for (std::size_t i = 0; i < copies->size(); ++i)
                shown.push_back({&(*copies)[i], captions[i]});
            return trendCsvBytes(shown, from, to, locale, zone);
        },
        QStringLiteral("Нечего записывать"));
}

bool TrendWindow::savePng(const QString &path)
{
    // The plot under a title saying whose values and when.
    const QPixmap plot = m_plot->grab();
    const qreal ratio = plot.devicePixelRatio();
    const QString title = pictureTitle(m_identity ? m_identity() : Identity{});
    QFont titleFont = font();
    titleFont.setBold(true);
    // Title strip height in logical pixels: the bold font's height plus 12.
    const int titleHeight = QFontMetrics(titleFont).height() + 12;
    // The image is sized in device pixels: with ratio 2 and a 20-pixel font, the 32 logical pixels
    // of the title add 64 rows above the grabbed plot.
    QImage picture(QSize(plot.width(), plot.height() + int(titleHeight * ratio)), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(8, 0, int(plot.width() / ratio) - 16, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        // The image carries the plot's pixel ratio, so the painter works in logical pixels and the
        // plot goes at titleHeight, not titleHeight times the ratio.
        painter.drawPixmap(QPointF(0, titleHeight), plot);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    return writeFile(path, bytes, QStringLiteral("Рисунок записан в файл %1"));
}

bool TrendWindow::writeFile(const QString &path, const QByteArray &bytes, const QString &writtenTo)
{
    // Empty bytes fail with this default reason without touching the file, since the write is not
    // tried.
    QString reason = QStringLiteral("Нечего записывать");
    if (!bytes.isEmpty() && CheckedFile::writeAll(path, bytes, &reason)) {
        m_status->setText(writtenTo.arg(QDir::toNativeSeparators(path)));
        return true;
    }
    showWriteFailure(path, reason);
    return false;
}

void TrendWindow::showWriteFailure(const QString &path, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, windowTitle(),
                    QStringLiteral("Не удалось записать файл\n%1\n\n%2")
                        .arg(QDir::toNativeSeparators(path),
                             reason),
                    QMessageBox::Ok, this);
    // Plain text, so the path and reason are shown as written and never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
