#include "calibration/CalibrationPage.h"

#include "calibration/CalibrationColumn.h"
#include "calibration/model/CalibrationExport.h"
#include "core/CheckedFile.h"
#include "core/Controls.h"
#include "core/StatusColors.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>

namespace {


struct XyFilter
{
    CalibrationExport::XyFormat format;
    const char *filter;
};

const XyFilter kXyFilters[] = {
    {CalibrationExport::XyFormat::Csv, "CSV (*.csv)"},
    {CalibrationExport::XyFormat::Xml, "XML (*.xml)"},
};

// The format a chosen path asks for: its extension first, else the filter.
CalibrationExport::XyFormat xyFormatFor(const QString &path, const QString &nameFilter)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const XyFilter &f : kXyFilters) {
        if (suffix == CalibrationExport::xyExtension(f.format))
            return f.format;
    }
    for (const XyFilter &f : kXyFilters) {
        if (nameFilter == QLatin1String(f.filter))
            return f.format;
    }
    return CalibrationExport::XyFormat::Csv;
}

} // namespace

CalibrationPage::CalibrationPage(QScrollArea *scb2, QFileDialog *sd, QWidget *window)
    : QObject(window), m_scb2(scb2), m_sd(sd), m_window(window),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    for (QString &selection : m_selected)
        selection = CalibrationModel::noSource();

    // A dialog of its own for the X/Y pairs: SD offers the fixed-width
    // table only.
    m_xyDialog = new QFileDialog(window);
    m_xyDialog->setObjectName(QStringLiteral("SDXY"));
    m_xyDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_xyDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_xyDialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const XyFilter &f : kXyFilters)
        filters << QLatin1String(f.filter);
    m_xyDialog->setNameFilters(filters);
    // Picking the other format renames the proposal to match.
    connect(m_xyDialog, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        const QString extension = CalibrationExport::xyExtension(xyFormatFor(QString(), filter));
        m_xyDialog->setDefaultSuffix(extension);
        auto *nameEdit = m_xyDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!nameEdit || nameEdit->text().isEmpty())
            return;
        const QFileInfo name(nameEdit->text());
        nameEdit->setText(name.completeBaseName() + QLatin1Char('.') + extension);
    });
    if (!scb2)
        return;

    // The four columns stand side by side from the left; when the page is
    // narrower than they are, scb2 scrolls sideways.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scb2Content"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int k = 1; k <= kSensors; ++k) {
        auto *column = new CalibrationColumn(k, content);
        row->addWidget(column);
        m_columns[k - 1] = column;
        connect(column, &CalibrationColumn::selectorOpening, this, &CalibrationPage::cmbDatDropDown);
        connect(column, &CalibrationColumn::selectorChosen, this, &CalibrationPage::cmbDatChange);
        connect(column, &CalibrationColumn::exportClicked, this, &CalibrationPage::SaveTarFile);
        connect(column, &CalibrationColumn::xyExportClicked, this, &CalibrationPage::SaveXyFile);
    }
    row->addStretch(1);
    scb2->setWidgetResizable(true);
    scb2->setWidget(content);
    // The page sizes its columns itself, also while it is not the one shown:
    // a hidden page gets its resize when it is shown again.
    scb2->installEventFilter(this);
    fitColumnsToPage();
}

int CalibrationPage::columnWidthFor(int pageWidth)
{
    if (pageWidth <= kSensors * CalibrationColumn::kMinimumWidth)
        return CalibrationColumn::kMinimumWidth;
    return pageWidth / kSensors;
}

void CalibrationPage::fitColumnsToPage()
{
    if (!m_scb2)
        return;
    const int width = columnWidthFor(m_scb2->width());
    for (CalibrationColumn *column : m_columns) {
        if (column)
            column->setFixedWidth(width);
    }
}

bool CalibrationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scb2 && event->type() == QEvent::Resize)
        fitColumnsToPage();
    return QObject::eventFilter(watched, event);
}

CalibrationPage::~CalibrationPage() = default;

void CalibrationPage::setAppFolder(const QString &folder)
{
    m_appFolder = folder;
}

QString CalibrationPage::exportFolder() const
{
    const QFileInfo app(m_appFolder);
    if (!m_appFolder.isEmpty() && app.isDir() && app.isWritable())
        return m_appFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void CalibrationPage::setDashboardText(std::function<QString(const QString &)> textOf)
{
    m_textOf = std::move(textOf);
}

void CalibrationPage::setClock(std::function<QDateTime()> now)
{
    if (now)
        m_clock = std::move(now);
}

CalibrationColumn *CalibrationPage::column(int sensor) const
{
    if (sensor < 1 || sensor > kSensors)
        return nullptr;
    return m_columns[sensor - 1];
}

QString CalibrationPage::selected(int sensor) const
{
    if (sensor < 1 || sensor > kSensors)
        return QString();
    return m_selected[sensor - 1];
}

QString CalibrationPage::now() const
{
    return CalibrationModel::timeText(m_clock().time());
}

void CalibrationPage::SendTarDat(const QString &index, const QString &kind, const QString &value)
{
    const QString name = CalibrationModel::sourceName(index, kind);
    if (name.isEmpty())
        return;
    UpdateTarDat(name, value);
}

void CalibrationPage::UpdateTarDat(const QString &name, const QString &value)
{
    m_sources.add(name);
    for (CalibrationColumn *column : m_columns) {
        // The first item is always "no source": a column on it follows
        // nothing, and asking for its text costs more than the reading.
        if (!column || column->selector()->currentIndex() <= 0 || column->selector()->currentText() != name)
            continue;
        const QDateTime at = m_clock();
        column->noteSourceReading(value, at);
        // A typed level freezes the reading it belongs to.
        if (column->isHolding())
            return;
        column->setEntry(CalibrationModel::timeText(at.time()), value);
        column->noteEntryTaken(at);
    }
}

QString CalibrationPage::LoadTarDatValue(const QString &name) const
{
    const QString control = CalibrationModel::dashboardControlFor(name);
    if (control.isEmpty() || !m_textOf)
        return QString();
    return m_textOf(control);
}

void CalibrationPage::InitTar()
{
    m_sources.clear();
    for (int k = 1; k <= kSensors; ++k) {
        CalibrationColumn *col = column(k);
        if (!col)
            continue;
        QComboBox *selector = col->selector();
        {
            const QSignalBlocker quiet(selector);
            selector->clear();
            selector->addItem(CalibrationModel::noSource());
            selector->setCurrentIndex(0);
        }
        m_selected[k - 1] = selector->currentText();
        col->entryLine()->setEnabled(false);
        ClearTarDat(k);
    }
}

void CalibrationPage::ClearTarDat(int sensor)
{
    if (CalibrationColumn *col = column(sensor))
        col->clear();
}

void CalibrationPage::cmbDatDropDown(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    QStringList others;
    for (CalibrationColumn *other : m_columns) {
        if (other && other != col)
            others.append(other->selector()->currentText());
    }
    QComboBox *selector = col->selector();
    const QSignalBlocker quiet(selector);
    selector->clear();
    selector->addItems(CalibrationModel::offeredSources(m_sources.names(), others));
    selector->setCurrentIndex(
        selector->findText(m_selected[sensor - 1], Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CalibrationPage::cmbDatChange(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    QComboBox *selector = col->selector();
    const bool chosen = selector->currentIndex() > 0;
    col->entryLine()->setEnabled(chosen);
    const QString text = selector->currentText();
    if (text == m_selected[sensor - 1])
        return;
    ClearTarDat(sensor);
    m_selected[sensor - 1] = text;
    const QString value = LoadTarDatValue(text);
    col->setEntryValue(value);
    col->setEntryTime(chosen ? now() : QString());
    col->restartSettleWatch(value);
    if (chosen)
        col->noteEntryTaken(m_clock());

    // A closed selector can still be stepped with the keys or the wheel:
    // its list must not keep offering the source just taken here.
    for (int other = 1; other <= kSensors; ++other) {
        if (other != sensor)
            cmbDatDropDown(other);
    }
}

void CalibrationPage::AddTarPanel(int sensor, const QString &time, const QString &value,
                                  const QString &level)
{
    if (CalibrationColumn *col = column(sensor))
        col->addRow(time, value, level);
}

void CalibrationPage::SaveTarFile(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    const QString comment = col->commentEdit()->text();
    const QString source = col->selector()->currentText();
    if (!SaveTXT(source, col->table().shownRows(), comment))
        return;
    // Written: the column starts afresh, as if "выбрать" had been chosen.
    {
        const QSignalBlocker quiet(col->selector());
        col->selector()->setCurrentIndex(0);
    }
    cmbDatChange(sensor);
}

bool CalibrationPage::SaveTXT(const QString &source, const QVector<CalibrationModel::TableRow> &rows,
                              const QString &comment)
{
    if (!m_sd)
        return false;
    const QString unitId = m_textOf ? m_textOf(controlName(Control::LL_DN)) : QString();
    const QByteArray bytes =
        CalibrationExport::fileBytes(CalibrationExport::fileLines(unitId, source, rows, comment, m_clock()));
    const QString proposed = CalibrationExport::proposedFileName(unitId, source, m_clock().date());

    // The path the technician confirms is used unchanged (no default
    // suffix), and an existing file is replaced only after asking.
    m_sd->setOption(QFileDialog::DontUseNativeDialog, true);
    m_sd->setOption(QFileDialog::DontConfirmOverwrite, false);
    m_sd->setAcceptMode(QFileDialog::AcceptSave);
    m_sd->setFileMode(QFileDialog::AnyFile);
    m_sd->setDefaultSuffix(QString());
    m_sd->setDirectory(exportFolder());
    m_sd->selectFile(proposed);
    if (m_sd->exec() != QDialog::Accepted)
        return false;
    const QString path = m_sd->selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    return writeFile(path, bytes, QStringLiteral("Тарировочная таблица записана в файл %1"));
}

bool CalibrationPage::SaveXyFile(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col || !m_xyDialog)
        return false;
    const QString unitId = m_textOf ? m_textOf(controlName(Control::LL_DN)) : QString();
    const QString source = col->selector()->currentText();
    const QString comment = col->commentEdit()->text();
    const QVector<CalibrationModel::TableRow> rows = col->table().shownRows();

    const QString filter = m_xyDialog->selectedNameFilter();
    const CalibrationExport::XyFormat proposedFormat = xyFormatFor(QString(), filter);
    m_xyDialog->setDirectory(exportFolder());
    m_xyDialog->setDefaultSuffix(CalibrationExport::xyExtension(proposedFormat));
    m_xyDialog->selectFile(
        CalibrationExport::xyProposedFileName(unitId, source, m_clock().date(), proposedFormat));
    if (m_xyDialog->exec() != QDialog::Accepted)
        return false;
    const QString path = m_xyDialog->selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    const CalibrationExport::XyFormat format = xyFormatFor(path, m_xyDialog->selectedNameFilter());
    const QByteArray bytes = format == CalibrationExport::XyFormat::Xml
        ? CalibrationExport::xyXmlBytes(unitId, source, rows, comment)
        : CalibrationExport::xyCsvBytes(rows, QLocale());
    return writeFile(path, bytes, QStringLiteral("Пары X/Y записаны в файл %1"));
}

bool CalibrationPage::writeFile(const QString &path, const QByteArray &bytes, const QString &writtenTo)
{
    QString reason;
    if (CheckedFile::writeAll(path, bytes, &reason)) {
        emit fileWritten(writtenTo.arg(QDir::toNativeSeparators(path)));
        return true;
    }

    // The column keeps its rows so the export can be repeated.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Записать тарировочную таблицу в файл"),
                    QStringLiteral("Не удалось записать тарировочную таблицу\n%1\n\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}
