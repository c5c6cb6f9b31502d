/*
 * Shows one tightening as a form of captioned lines. The constructor makes a label for each entry
 * of the caption table, in its order; showTightening() fills the labels from an array of texts,
 * clear() blanks them, and value() finds one by its caption. Captions, texts and labels are
 * matched by index alone, so a field added or moved in the caption table has to be added or moved
 * at the same place in the array of texts.
 */
#include "history/HistoryDetails.h"

#include "history/ElidedLabel.h"
#include "history/HistoryTableModel.h"

#include <QFormLayout>
#include <QStringList>

namespace {

const char* const kCaptions[] = {
    "Момент",    "Пост",   "Компьютер",          "Датчик",         "Номинал, Нм",     "Знаков после запятой",
    "Единица",   "Резьба", "Пиковый момент",     "Нижняя граница", "Верхняя граница", "Порог",
    "Пауза, мс", "Оценка", "Исправление границ", "Точек трека",    "Идентификатор"};
// Also the bound of the array of texts: one text too many does not compile, while one too few
// leaves the last label empty.
constexpr int kFields = int(std::size(kCaptions));

} // namespace

HistoryDetails::HistoryDetails(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(2);
    for (const char* caption : kCaptions) {
        auto* value = new ElidedLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The name is the caption without the colon added for display, the same form value()
        // expects.
        value->setObjectName(QString::fromUtf8(caption));
        form->addRow(QString::fromUtf8(caption) + u':', value);
        m_values << value;
    }
}

void HistoryDetails::showTightening(const Tightening& t, const QList<StoredLimitsCorrection>& corrections)
{
    // What the tightening held before each correction, so the verdict it was first given stays readable.
    QStringList corrected;
    // The texts go into one arg() call, which replaces all places in one pass, so a "%4" inside a
    // stored limit is not taken for a place to fill. Without corrections the list stays empty, and
    // so does its line.
    for (const StoredLimitsCorrection& c : corrections)
        corrected << QStringLiteral("%1: было %2 – %3, «%4»")
                         .arg(HistoryTableModel::momentText(c.moment), c.oldLoBorder, c.oldHiBorder,
                              HistoryTableModel::verdictText(Tightening::Verdict(c.oldVerdict)));
    const QString texts[kFields] = {HistoryTableModel::momentText(t.moment),
                                    t.stationName,
                                    t.stationHost,
                                    t.sensorSerial,
                                    QString::number(t.nominal),
                                    QString::number(t.decPoint),
                                    HistoryTableModel::unitText(t.edizmNm),
                                    t.threadDir == 0 ? QStringLiteral("правая") : QStringLiteral("левая"),
                                    t.peakText,
                                    t.loBorder,
                                    t.hiBorder,
                                    t.fxBorder,
                                    t.fxPause,
                                    HistoryTableModel::verdictText(t.verdict),
                                    corrected.join(QStringLiteral("; ")),
                                    QString::number(t.trace.size() / 4),
                                    t.id.toString(QUuid::WithoutBraces)};
    // Sets every label, so nothing of the tightening shown before remains.
    for (int i = 0; i < kFields; ++i)
        m_values[i]->setStoredText(texts[i]);
}

void HistoryDetails::clear()
{
    for (ElidedLabel* l : m_values)
        l->clearText();
}

QString HistoryDetails::value(const QString& caption) const
{
    for (int i = 0; i < kFields; ++i)
        if (caption == QString::fromUtf8(kCaptions[i]))
            return m_values[i]->fullText();
    // A caption not in the table gives the same empty string as a field with no text.
    return {};
}
