#pragma once

#include "checks/report/CheckReport.h"

#include <QElapsedTimer>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>

class CheckBoard;
class CheckListModel;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class BackgroundWrite;
class FooterProgress;
class QTreeView;

// "Проверка терминала": the checks as a list, problems first in sight and
// the sound ones folded into one line that opens; the selected check's
// evidence line below; "Сохранить отчёт…". The list is judged again twice
// a second while the window is shown, only when the board changed (or once
// a second, for staleness), and not at all while it is closed: a verdict is
// read, not watched. Under a steady stream every judgement moves the
// evidence of most rows on to newer lines and changes the reasons that
// count; those cells are repainted at most once a second, while a changed
// state and the selected check's evidence line follow at once.
class CheckWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kJudgeIntervalMs = 500;
    static constexpr int kStalenessIntervalMs = 1000;
    // How often stamps that moved on and reasons that changed under the same
    // state are repainted.
    static constexpr int kStampIntervalMs = 1000;

    explicit CheckWindow(const CheckBoard &board, QWidget *parent = nullptr);

    // The time of day now, for staleness and the report (tests pin it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // What the report takes from the rest of the window.
    void setCalibrationSource(std::function<QList<CheckReport::CalibrationColumn>()> source)
    {
        m_calibration = std::move(source);
    }
    void setCommandsSource(std::function<QStringList()> source) { m_commands = std::move(source); }

    QTreeView *list() const { return m_list; }
    CheckListModel *model() const { return m_model; }
    QString evidenceText() const;

    // Judges the board now and shows the result.
    void refresh();
    void setSoundOpen(bool open);
    // The report as it would be saved now.
    CheckReport::Input reportInput() const;
    // "Сохранить отчёт…": the dialog, then the file in the chosen type.
    void saveReport();
    // The report as it stands now, written to `path` in its suffix's format
    // in the background (a PDF takes its time to lay out); the note says
    // where it went, a message box why it failed. False while one is written.
    bool saveReportTo(const QString &path);
    BackgroundWrite *reportWriter() const { return m_reportWriter; }
    // Says below the list what became of a request (a log line no longer
    // shown, a report written).
    void showNote(const QString &text);

signals:
    // A double click on a check with evidence: the session log should show
    // this line (its number and its text as the log shows it).
    void logLineRequested(qint64 line, const QString &logLine);
    void reportWritten(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFileDialog *makeReportDialog();
    bool refuseSecondReport();
    bool writeReport(const QString &path, const CheckReport::Input &input);
    void tick();
    void applyFolding();
    void showEvidence();
    void onActivated(const QModelIndex &index);

    const CheckBoard &m_board;
    CheckListModel *m_model;
    QTreeView *m_list;
    QLabel *m_verdict;
    QPlainTextEdit *m_evidence;
    QString m_evidenceShown; // what m_evidence holds, kept to compare without reading it back
    QLabel *m_note;
    BackgroundWrite *m_reportWriter = nullptr;
    FooterProgress *m_progress = nullptr;
    QPushButton *m_save;
    QString m_lastFilter;
    QString m_lastFolder;
    QTimer m_timer;
    QElapsedTimer m_sinceJudged;
    QElapsedTimer m_sinceStampsShown;
    quint64 m_judgedGeneration = ~quint64(0);
    std::function<QDateTime()> m_clock;
    std::function<QList<CheckReport::CalibrationColumn>()> m_calibration;
    std::function<QStringList()> m_commands;
};
