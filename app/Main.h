#pragma once

#include <QMainWindow>

class QLabel;
class QTimer;
class Prompts;
class TDM;
class TFrmTst;

// The main window: the station, the status bar, window placement, and the supervision of the
// sensor connection (find, open, dialog mode, nominal and decimal point, hand-over, loss).
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    TFormMain(TDM& dm, Prompts& prompts, QWidget* parent = nullptr);

    // Status-bar panels: nominal, connection state, loaded-journal note.
    QLabel* panel(int index) const { return m_panels[index]; }

    TFrmTst* const FrmTst1;
    QTimer* const TimerCheck;

    void ShowNominal(quint32 nominal);

public slots:
    void FormShow();
    void FormClose();
    // One supervision tick. Errors of the bridge end the tick and reach the caller.
    void TimerCheckTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FindDevice(qint32& index);
    bool RequestNominal(quint32& nominal);
    bool RequestPoint(quint32& point);
    void setState(const QString& text);
    void guardedTick();

    TDM& m_dm;
    Prompts& m_prompts;
    QLabel* m_panels[3];
    bool m_shown = false;
};
