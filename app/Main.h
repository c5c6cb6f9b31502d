#pragma once

#include "app/Supervision.h"

#include <QMainWindow>

class ErrorReporter;
class QLabel;
class QTimer;
class Prompts;
class TDM;
class TFrmTst;

// The main window: the station, the status bar and the window placement. It drives the supervision
// of the sensor connection from its check timer and shows what the supervision reports.
class TFormMain : public QMainWindow, private Supervision::Host
{
    Q_OBJECT

public:
    TFormMain(TDM& dm, Prompts& prompts, QWidget* parent = nullptr);

    // Status-bar panels: nominal, connection state, loaded-journal note.
    QLabel* panel(int index) const { return m_panels[index]; }

    TFrmTst* const FrmTst1;
    QTimer* const TimerCheck;

    const Supervision& supervision() const { return m_supervision; }
    // Shows the errors that end a supervision tick.
    ErrorReporter& errorReporter() const { return *m_errors; }

    void ShowNominal(quint32 nominal);
    // Results the plant server has not confirmed yet, and why the last upload failed (empty when it did
    // not): said in the connection-state panel while the connection has nothing to say.
    void showUpload(qint64 waiting, const QString& problem);
    // Results the station's store has not taken yet (a full disk, a file another program holds), and why
    // the last write failed: said beside the upload note, until every one is written.
    void showUnsaved(int count, const QString& reason);
    bool FindDevice(qint32& index) { return m_supervision.FindDevice(index); }
    bool RequestNominal(quint32& nominal) { return m_supervision.RequestNominal(nominal); }
    bool RequestPoint(quint32& point) { return m_supervision.RequestPoint(point); }

public slots:
    void FormShow();
    // Runs once, however often the window is closed.
    void FormClose();
    // One supervision tick. An error that ends it is shown after the tick has returned.
    void TimerCheckTimer();

protected:
    void showEvent(QShowEvent* event) override;
    // A moved or resized window is written a moment later, so a crash keeps where it was.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopStation() override;
    void startStation(qint32 nominal, qint32 point) override;
    void zeroSensor() override;
    void showNominal(quint32 nominal) override { ShowNominal(nominal); }
    void clearNominal() override;
    void showState(const QString& text) override;
    void restorePlacement();

    TDM& m_dm;
    Prompts& m_prompts;
    ErrorReporter* const m_errors;
    Supervision m_supervision;
    void showMiddlePanel();
    void savePlacementSoon();
    void fitStatusPanels();

    QTimer* const m_savePlacement;
    QWidget* m_panelRow = nullptr;
    QLabel* m_panels[3];
    QString m_state;
    QString m_upload;
    QString m_uploadProblem;
    QString m_unsaved;
    QString m_unsavedReason;
    bool m_shown = false;
    bool m_closed = false;
};
