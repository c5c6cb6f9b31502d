#include "history/WrenchCheckTableModel.h"

#include "common/Colors.h"
#include "common/NumberText.h"
#include "history/HistoryTableModel.h"
#include "history/IdentifierText.h"

#include <QBrush>
#include <QHash>
#include <QLocale>

namespace {

// "1 цикл", "2 цикла", "5 циклов", "21 цикл", "11 циклов".
QString cyclesText(int n)
{
    const int last = n % 10;
    const int lastTwo = n % 100;
    const char* word = "циклов";
    if (last == 1 && lastTwo != 11)
        word = "цикл";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "цикла";
    return QString::number(n) + u' ' + QString::fromUtf8(word);
}

} // namespace

WrenchCheckTableModel::WrenchCheckTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void WrenchCheckTableModel::setChecks(QList<WrenchCheckRecord> checks, const QDateTime& now)
{
    // The newest check of each tool, wherever the list has it.
    QHash<QString, qsizetype> newest;
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const auto found = newest.constFind(checks[i].toolSerial);
        if (found == newest.constEnd() || checks[*found].moment < checks[i].moment)
            newest.insert(checks[i].toolSerial, i);
    }
    QList<bool> overdue(checks.size(), false);
    for (const qsizetype i : std::as_const(newest))
        overdue[i] = checks[i].due.isValid() && checks[i].due < now;
    beginResetModel();
    m_checks = std::move(checks);
    m_overdue = std::move(overdue);
    endResetModel();
}

int WrenchCheckTableModel::rowOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_checks.size(); ++i)
        if (m_checks[i].id == id)
            return int(i);
    return -1;
}

QString WrenchCheckTableModel::toolText(const WrenchCheckRecord& check)
{
    return QStringLiteral("Тип %1, класс %2").arg(check.toolType, check.toolClass);
}

QString WrenchCheckTableModel::rangeText(const WrenchCheckRecord& check)
{
    return formatGeneral(check.rangeMin) + u'\u2013' + formatGeneral(check.rangeMax) + u' ' +
           HistoryTableModel::unitText(check.unitNm);
}

QString WrenchCheckTableModel::resultText(bool passed)
{
    return passed ? QStringLiteral("Годен") : QStringLiteral("Не годен");
}

QString WrenchCheckTableModel::dueText(const WrenchCheckRecord& check, bool overdue)
{
    QString text;
    if (check.due.isValid())
        text = QLocale().toString(check.due.toLocalTime().date(), QLocale::ShortFormat);
    if (check.dueCycles > 0)
        text += text.isEmpty() ? cyclesText(check.dueCycles)
                               : QStringLiteral(" или ") + cyclesText(check.dueCycles);
    if (overdue)
        text += QStringLiteral(", просрочена");
    return text;
}

int WrenchCheckTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_checks.size());
}

int WrenchCheckTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WrenchCheckTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_checks.size())
        return {};
    const WrenchCheckRecord& c = m_checks[index.row()];
    const bool overdue = m_overdue[index.row()];
    if (role == Qt::ForegroundRole) {
        if (overdue || (index.column() == Result && !c.passed))
            return QBrush(toQColor(clRed));
        return {};
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == Tool && !c.toolModel.isEmpty())
            return identifierTooltip(c.toolModel);
        if (index.column() == Serial)
            return identifierTooltip(c.toolSerial);
        if (index.column() == Operator)
            return identifierTooltip(c.operatorName);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case Serial:
        return shownIdentifier(c.toolSerial);
    case Tool:
        return toolText(c);
    case Range:
        return rangeText(c);
    case Moment:
        return HistoryTableModel::momentText(c.moment);
    case Operator:
        return shownIdentifier(c.operatorName);
    case Result:
        return resultText(c.passed);
    case Due:
        return dueText(c, overdue);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant WrenchCheckTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[ColumnCount] = {"Заводской номер",   "Инструмент", "Диапазон",
                                                    "Проверен",          "Оператор",   "Результат",
                                                    "Следующая проверка"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
