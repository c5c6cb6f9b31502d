#include "FrameTst.h"

#include "Data.h"
#include "Guard.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QVBoxLayout>

TFrmTst::TFrmTst(TDM& dm, Prompts& prompts, QWidget* parent)
    : QFrame(parent), bbSetZero(new QPushButton(QStringLiteral("> 0 <"), this)), m_dm(dm), m_prompts(prompts)
{
    setObjectName(QStringLiteral("FrmTst1"));
    bbSetZero->setObjectName(QStringLiteral("bbSetZero"));
    bbSetZero->setGeometry(8, 8, 75, 25);
    connect(bbSetZero, &QPushButton::clicked, this, [this] { guarded(m_prompts, [this] { bbSetZeroClick(); }); });
}

void TFrmTst::PInit()
{
    // The zero command's data only has to differ between sends; any seed that changes per run does.
    m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
}

void TFrmTst::PStop()
{
    bbSetZero->setEnabled(false);
    NominalEdizm = 0;
}

void TFrmTst::PStart(qint32 nominal, qint32 decPoint)
{
    Nominal = nominal;
    DecPoint = decPoint;
    NominalEdizm = float(nominal);
    if (!EdizmNm)
        NominalEdizm = float(double(NominalEdizm) * double(EdizmFactor));
    bbSetZero->setEnabled(true);
}

void TFrmTst::PDone() {}

void TFrmTst::bbSetZeroClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    std::uniform_int_distribution<quint32> data(0, 2147483646);
    for (int i = 0; i < 3; ++i)
        m_dm.Send(CMD_SET_ZERO, data(m_random));
}
