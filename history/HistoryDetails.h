#pragma once

#include "results/Tightening.h"

#include <QWidget>

class QLabel;

// Everything stored with the selected tightening, one captioned line each, so its context can be read
// beside its trace.
class HistoryDetails : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryDetails(QWidget* parent = nullptr);

    void showTightening(const Tightening& t);
    void clear();
    // The text beside a caption ("Датчик"), for whoever reads the panel back.
    QString value(const QString& caption) const;

private:
    QList<QLabel*> m_values;
};
