/*
 * Window that shows the checks judged on a board and the selected check's evidence line, and saves
 * a report. refresh() judges the board at the session time matching now, gives the results to the
 * model, and then updates the folding, the evidence and the verdict line. A timer runs only while
 * the window is shown; tick() judges again when the board's generation has changed or a staleness
 * interval has passed. Passing rows are hidden until a click on the summary row opens them. Saving
 * builds the HTML on this thread, then hands a background writer a closure that holds only the
 * text and the format, and a second save is refused while one is running.
 */
#include "checks/window/CheckWindow.h"

#include "checks/CheckBoard.h"
#include "checks/window/CheckListModel.h"
#include "checks/window/PaintedAreaDelegate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include "core/BackgroundWrite.h"
#include "widgets/FooterProgress.h"
#include "widgets/FileDialogLook.h"
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The filter strings are compared as they stand to choose the format, both after the dialog and
// when the proposed name is made.
const QString kHtmlFilter = QStringLiteral("HTML (*.html)");
const QString kPdfFilter = QStringLiteral("PDF (*.pdf)");

} // namespace

CheckWindow::CheckWindow(const CheckBoard &board, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_board(board),
      m_model(new CheckListModel(this)),
      m_lastFilter(kHtmlFilter),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("CheckWindow"));
    setWindowTitle(QStringLiteral("Проверка терминала"));
    resize(900, 560);

    auto *column = new QVBoxLayout(this);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("CheckVerdict"));
    m_verdict->setTextFormat(Qt::PlainText);
    QFont bold = m_verdict->font();
    bold.setBold(true);
    m_verdict->setFont(bold);
    column->addWidget(m_verdict);

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("CheckList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PaintedAreaDelegate(m_list));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(CheckListModel::TitleColumn, QHeaderView::Interactive);
    m_list->header()->setSectionResizeMode(CheckListModel::ReasonColumn, QHeaderView::Stretch);
    m_list->setColumnWidth(CheckListModel::TitleColumn, 220);
    m_list->setColumnWidth(CheckListModel::StateColumn, 110);
    m_list->setColumnWidth(CheckListModel::StampColumn, 100);
    column->addWidget(m_list, 1);

    auto *evidenceTitle = new QLabel(QStringLiteral("Строка журнала, на которой основана проверка:"), this);
    column->addWidget(evidenceTitle);
    m_evidence = new QPlainTextEdit(this);
    m_evidence->setObjectName(QStringLiteral("CheckEvidence"));
    m_evidence->setReadOnly(true);
    m_evidence->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Room for three lines of text plus 12 px of frame.
    m_evidence->setFixedHeight(m_evidence->fontMetrics().lineSpacing() * 3 + 12);
    column->addWidget(m_evidence);

    auto *buttons = new QHBoxLayout;
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("CheckNote"));
    m_note->setTextFormat(Qt::PlainText);
    buttons->addWidget(m_note, 1);
    m_progress = new FooterProgress(this);
    buttons->addWidget(m_progress);
    m_reportWriter = new BackgroundWrite(this);
    // Cancel in the footer progress stops the background write; the finished handler below then
    // reports it as cancelled.
    connect(m_progress, &FooterProgress::cancelRequested, m_reportWriter, &BackgroundWrite::cancel);
    connect(m_reportWriter, &BackgroundWrite::finished, this,
            [this](const QString &path, bool written, bool cancelled, const QString &error) {
                // The progress ends whatever the outcome. A success shows a note and emits
                // reportWritten. A cancel shows a note. A failure opens a message box that does
                // not block, deletes itself when closed, and shows the path and the error as plain
                // text.
                m_progress->end();
                if (written) {
                    showNote(QStringLiteral("Отчёт сохранён: %1").arg(path));
                    emit reportWritten(path);
                } else if (cancelled) {
                    showNote(QStringLiteral("Отчёт %1 не сохранён: отменено").arg(path));
                } else {
                    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Проверка терминала"),
                                                QStringLiteral("Не удалось сохранить отчёт %1:\n%2").arg(path, error),
                                                QMessageBox::Ok, this);
                    box->setTextFormat(Qt::PlainText);
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    box->open();
                }
            });
    m_save = new QPushButton(QStringLiteral("Сохранить отчёт…"), this);
    m_save->setObjectName(QStringLiteral("SaveReportButton"));
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &CheckWindow::saveReport);
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A single click on the summary row opens or closes the passing rows; a click on any other
        // row only selects it.
        if (m_model->isSummary(index))
            setSoundOpen(!m_model->soundOpen());
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CheckWindow::onActivated);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CheckWindow::showEvidence);
    // A new verdict changes rows; the evidence only when the selected one.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Only a change whose range covers the current row can change the evidence shown.
                const int row = m_list->currentIndex().row();
                if (row >= topLeft.row() && row <= bottomRight.row())
                    showEvidence();
            });
    // A reset comes with a new number of rows, so the folding is applied again to the new rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CheckWindow::applyFolding);

    m_timer.setInterval(kJudgeIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CheckWindow::tick);
    // Judged once here so the model has rows before the window is first shown; showEvent() judges
    // again.
    refresh();
}

QString CheckWindow::evidenceText() const
{
    return m_evidence->toPlainText();
}

void CheckWindow::refresh()
{
    const QDateTime now = m_clock();
    // Staleness is judged at the board's session time that matches the wall clock's time of day
    // now.
    const QList<Checks::Result> results = Checks::evaluate(m_board, m_board.sessionMsAt(now.time()));
    // The generation and the timer are recorded so that tick() can skip a board that has not
    // changed.
    m_judgedGeneration = m_board.generation();
    m_sinceJudged.start();
    const int soundBefore = m_model->soundCount();
    QList<Checks::State> before;
    for (const Checks::Result &result : m_model->results())
        before << result.state;
    // The first call always announces, because the timer has not been started yet. After that,
    // moved evidence and changed reasons are announced at most once per kStampIntervalMs, and the
    // model stores them silently in between.
    const bool showStamps = !m_sinceStampsShown.isValid() || m_sinceStampsShown.elapsed() >= kStampIntervalMs;
    if (showStamps)
        m_sinceStampsShown.start();
    m_model->setResults(results, showStamps);
    // The selected check's evidence follows at once, its stamp cell or not.
    showEvidence();
    // Folding is redone only when a state, the number of rows or the pass count changed, since
    // only then can a row's hidden state change.
    bool statesChanged = before.size() != results.size() || soundBefore != m_model->soundCount();
    for (int i = 0; !statesChanged && i < results.size(); ++i)
        statesChanged = before.at(i) != results.at(i).state;
    if (statesChanged)
        applyFolding();
    const Checks::Counts counts = Checks::count(results);
    m_verdict->setText(QStringLiteral("Ошибка: %1   Внимание: %2   Норма: %3   Нет данных: %4")
                           .arg(counts.fail)
                           .arg(counts.warn)
                           .arg(counts.pass)
                           .arg(counts.none));
}

void CheckWindow::tick()
{
    // Judges again when the board has new data, or after kStalenessIntervalMs with none, so checks
    // can turn stale on a silent board.
    if (m_board.generation() != m_judgedGeneration || m_sinceJudged.elapsed() >= kStalenessIntervalMs)
        refresh();
}

void CheckWindow::setSoundOpen(bool open)
{
    m_model->setSoundOpen(open);
    applyFolding();
}

void CheckWindow::applyFolding()
{
    const QList<Checks::Result> &results = m_model->results();
    for (int row = 0; row < results.size(); ++row) {
        // Passing rows are hidden while the group is closed. setRowHidden is called only when the
        // state differs, so rows that are already right are not touched.
        const bool hide = !m_model->soundOpen() && results.at(row).state == Checks::State::Pass;
        if (m_list->isRowHidden(row, QModelIndex()) != hide)
            m_list->setRowHidden(row, QModelIndex(), hide);
    }
    // The selected check may have folded away with the sound ones.
    showEvidence();
}

void CheckWindow::showEvidence()
{
    const QModelIndex current = m_list->currentIndex();
    QString text;
    // A row folded away is no longer selected as far as the eye goes: its
    // line is not shown under another row's title.
    if (current.isValid() && !m_model->isSummary(current) && !m_list->isRowHidden(current.row(), current.parent())) {
        const qint64 line = current.siblingAtColumn(0).data(CheckListModel::LineRole).toLongLong();
        text = line > 0 ? QStringLiteral("Строка %1:  %2")
                              .arg(line)
                              .arg(current.siblingAtColumn(0).data(CheckListModel::LogLineRole).toString())
                        : QStringLiteral("Нет строки: значение ещё не приходило.");
    }
    // An unchanged text is not set again, so the box does not reset its contents and cursor on
    // every judgement.
    if (text == m_evidenceShown)
        return;
    m_evidenceShown = text;
    m_evidence->setPlainText(text);
}

void CheckWindow::onActivated(const QModelIndex &index)
{
    if (!index.isValid() || m_model->isSummary(index))
        return;
    // Only a row with evidence asks the log to go to its line, passing both the number and the
    // text.
    const qint64 line = index.siblingAtColumn(0).data(CheckListModel::LineRole).toLongLong();
    if (line > 0)
        emit logLineRequested(line, index.siblingAtColumn(0).data(CheckListModel::LogLineRole).toString());
}

void CheckWindow::showNote(const QString &text)
{
    m_note->setText(text);
}

CheckReport::Input CheckWindow::reportInput() const
{
    CheckReport::Input input;
    input.board = &m_board;
    input.pcTime = m_clock();
    // The checks are judged again at the report's own PC time, not taken from the model.
    // Calibration and commands are added only when their providers are set.
    input.checks = Checks::evaluate(m_board, m_board.sessionMsAt(input.pcTime.time()));
    if (m_calibration)
        input.calibration = m_calibration();
    if (m_commands)
        input.commands = m_commands();
    return input;
}

QFileDialog *CheckWindow::makeReportDialog()
{
    // Made for each save and dropped after it, so the window holds no file
    // dialog (and none of its item views) while it only shows the checks.
    QFileDialog *dialog = makeFileDialog(this, QStringLiteral("ReportDialog"), QFileDialog::AcceptSave);
    dialog->setWindowTitle(QStringLiteral("Сохранить отчёт"));
    dialog->setNameFilters({kHtmlFilter, kPdfFilter});
    dialog->selectNameFilter(m_lastFilter);
    if (!m_lastFolder.isEmpty())
        dialog->setDirectory(m_lastFolder);
    // The type chosen in the dialog decides the format: the proposed name
    // follows it.
    followTypeExtension(dialog, [](const QString &filter) {
        return filter == kPdfFilter ? QStringLiteral("pdf") : QStringLiteral("html");
    });
    return dialog;
}

void CheckWindow::saveReport()
{
    if (refuseSecondReport())
        return;
    // The checks and the PC time are taken before the dialog opens. The board's values are read
    // later, when writeReport() builds the HTML.
    const CheckReport::Input input = reportInput();
    const std::unique_ptr<QFileDialog> dialog(makeReportDialog());
    // The default suffix and the proposed name follow the filter chosen last, which is HTML the
    // first time.
    const bool pdf = m_lastFilter == kPdfFilter;
    dialog->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("html"));
    dialog->selectFile(CheckReport::proposedFileName(m_board.value(Control::LL_DN).text,
                                                     m_board.value(Control::LL_MN).text, input.pcTime,
                                                     pdf ? CheckReport::Format::Pdf : CheckReport::Format::Html));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    QString path = dialog->selectedFiles().first();
    m_lastFilter = dialog->selectedNameFilter();
    m_lastFolder = dialog->directory().absolutePath();
    const bool pdfChosen = m_lastFilter == kPdfFilter;
    const QLatin1String suffix = pdfChosen ? QLatin1String(".pdf") : QLatin1String(".html");
    // The suffix of the chosen filter is added when it is missing, because writeReport() decides
    // the format from the path. Under the PDF filter "a" becomes "a.pdf"; under HTML "a.txt"
    // becomes "a.txt.html".
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    writeReport(path, input);
}

bool CheckWindow::refuseSecondReport()
{
    if (!m_reportWriter->isRunning())
        return false;
    showNote(QStringLiteral("Отчёт ещё сохраняется в %1: второй не начат").arg(m_reportWriter->path()));
    return true;
}

bool CheckWindow::saveReportTo(const QString &path)
{
    // No dialog: the format comes from the path's suffix alone, and nothing is added to the path.
    return !refuseSecondReport() && writeReport(path, reportInput());
}

bool CheckWindow::writeReport(const QString &path, const CheckReport::Input &input)
{
    // The board is read here, on its own thread; the file is made from the
    // text alone.
    const QString text = CheckReport::html(input);
    const CheckReport::Format format = CheckReport::formatOf(path);
    m_progress->begin(QStringLiteral("Отчёт"));
    // The closure captures the text and the format by value, so the worker never touches the board
    // or this window. The result is whatever start() returns.
    return m_reportWriter->start(path, [text, format] { return CheckReport::fileBytes(text, format); });
}

void CheckWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Judges at once on show, then starts the timer, which runs only while the window is visible.
    refresh();
    m_timer.start();
}

void CheckWindow::hideEvent(QHideEvent *event)
{
    // The timer is stopped first, so nothing is judged while the window is hidden.
    m_timer.stop();
    QWidget::hideEvent(event);
}
