#pragma once

#include "results/LimitsCorrection.h"
#include "results/Tightening.h"

#include <QWidget>

class ElidedLabel;

// Everything stored with the selected tightening, one captioned line each, so its context can be read
// beside its trace. Texts as stored, made visible and cut to the panel's width; whole in the tooltip.
class HistoryDetails : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryDetails(QWidget* parent = nullptr);

    // With the corrections of its limits, oldest first (a journal's limits typed wrongly, corrected later).
    void showTightening(const Tightening& t, const QList<StoredLimitsCorrection>& corrections = {});
    void clear();
    // The text beside a caption ("Датчик") with room for all of it, for whoever reads the panel back.
    QString value(const QString& caption) const;

private:
    QList<ElidedLabel*> m_values;
};
