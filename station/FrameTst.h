#pragma once

#include <QFrame>
#include <random>

class QPushButton;
class Prompts;
class TDM;

// The measurement station that fills the main window. This first cut holds what the connection
// supervision hands over and drives: start and stop, the sensor's nominal and decimal point, the unit
// state the status bar shows, and zeroing.
class TFrmTst : public QFrame
{
    Q_OBJECT

public:
    TFrmTst(TDM& dm, Prompts& prompts, QWidget* parent = nullptr);

    void PInit();
    void PStop();
    void PStart(qint32 nominal, qint32 decPoint);
    void PDone();

    QPushButton* bbSetZero;

    qint32 Nominal = 0;
    qint32 DecPoint = 0;
    float NominalEdizm = 0;
    bool EdizmNm = true;
    float EdizmFactor = 1.0f;

public slots:
    void bbSetZeroClick();

private:
    TDM& m_dm;
    Prompts& m_prompts;
    std::minstd_rand m_random;
};
