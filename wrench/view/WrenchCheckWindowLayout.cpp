// The check window's control tree: names, kinds, places, sizes, texts and the tab order.
#include "wrench/view/WrenchCheckWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

// Makes the window's controls and lays them out in two group boxes side by side: the tool form on
// the left, the guide, the readings' table, the buttons and the result on the right. The public
// control pointers have no value until this has run, so it must come before any code that touches
// a control. Widgets are made as children of the window, then pass to the group box whose layout
// takes them, so Qt's parent ownership deletes them. No signal is connected here.
void WrenchCheckWindow::buildControls()
{
    // Rows are added in the order of toolClasses(), so a row number is also an index into that
    // list. The preselection below relies on it: the distance from begin() to the match is used
    // directly as the row, and a match at position 3 selects row 3. Filtering or sorting the rows
    // would break that.
    cbClass = new QComboBox(this);
    for (const wrench::ToolClass& c : wrench::toolClasses())
        cbClass->addItem(wrench::classText(c));
    // The click wrench is what a bench checks most.
    cbClass->setCurrentIndex(int(std::find_if(wrench::toolClasses().begin(), wrench::toolClasses().end(),
                                              [](const wrench::ToolClass& c) {
                                                  return c.type == wrench::ToolType::Setting &&
                                                         c.letter == 'A';
                                              }) -
                                 wrench::toolClasses().begin()));
    // The descriptions are long: the box shows the start of one, its list every one whole.
    cbClass->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbClass->setMinimumContentsLength(22);
    // The list is measured in the box's own font, with 32 pixels over the longest text: a text 400
    // pixels wide gives a list at least 432 wide, however narrow the closed box is.
    int widest = 0;
    for (int i = 0; i < cbClass->count(); ++i)
        widest = std::max(widest, cbClass->fontMetrics().horizontalAdvance(cbClass->itemText(i)));
    cbClass->view()->setMinimumWidth(widest + 32);
    edSerial = new QLineEdit(this);
    edSerial->setObjectName(QStringLiteral("edSerial"));
    edModel = new QLineEdit(this);
    edModel->setPlaceholderText(QStringLiteral("изготовитель и модель"));
    edRangeMin = new QLineEdit(this);
    edRangeMax = new QLineEdit(this);
    cbUnit = new QComboBox(this);
    // Row 0 is the unit that unitName() gives for true, row 1 the one for false; the order carries
    // the meaning, as the texts come from a bool.
    cbUnit->addItems({unitName(true), unitName(false)});
    cbDirection = new QComboBox(this);
    cbDirection->addItems({QStringLiteral("по часовой стрелке"), QStringLiteral("против часовой стрелки")});
    edOperator = new QLineEdit(this);
    edPermissible = new QLineEdit(this);
    edPermissible->setToolTip(
        QStringLiteral("Из таблицы допусков по типу, классу и диапазону; можно изменить"));
    // Numbers of a few digits: narrow boxes leave the readings' table its width on a small screen.
    const int numberWidth = edRangeMin->fontMetrics().horizontalAdvance(QStringLiteral("00000,000")) + 16;
    // A maximum, not a fixed width: the boxes may still shrink. The width is that of nine
    // characters, "00000,000", plus 16 pixels.
    for (QLineEdit* box : {edRangeMin, edRangeMax, edPermissible})
        box->setMaximumWidth(numberWidth);
    sbMonths = new QSpinBox(this);
    sbMonths->setRange(1, 120);
    sbMonths->setSuffix(QStringLiteral(" мес."));
    sbCycles = new QSpinBox(this);
    sbCycles->setRange(0, 10000000);
    sbCycles->setSingleStep(1000);
    sbCycles->setSuffix(QStringLiteral(" циклов"));
    // Qt shows this text in place of the number and suffix when the value is the minimum, here 0;
    // value() still returns 0. Raising the range's minimum would move the text to another number.
    sbCycles->setSpecialValueText(QStringLiteral("без счёта циклов"));
    lbLastCheck = new QLabel(this);
    lbLastCheck->setWordWrap(true);
    bbTable = new QPushButton(QStringLiteral("Таблица допусков…"), this);
    bbStart = new QPushButton(QStringLiteral("Начать проверку"), this);
    bbStart->setDefault(true);

    // The three row layouts are made without a parent; addRow() below gives them to the form,
    // which then owns them.
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("от"), this));
    range->addWidget(edRangeMin);
    range->addWidget(new QLabel(QStringLiteral("до"), this));
    range->addWidget(edRangeMax);
    range->addWidget(cbUnit);
    range->addStretch(1);
    auto* permissible = new QHBoxLayout;
    permissible->addWidget(new QLabel(QStringLiteral("±"), this));
    permissible->addWidget(edPermissible);
    permissible->addWidget(new QLabel(QStringLiteral("%"), this));
    permissible->addStretch(1);
    permissible->addWidget(bbTable);
    auto* interval = new QHBoxLayout;
    interval->addWidget(sbMonths);
    interval->addWidget(new QLabel(QStringLiteral("или"), this));
    interval->addWidget(sbCycles);
    interval->addStretch(1);

    auto* toolBox = new QGroupBox(QStringLiteral(" Инструмент "), this);
    auto* form = new QFormLayout(toolBox);
    form->addRow(QStringLiteral("Тип и класс:"), cbClass);
    form->addRow(QStringLiteral("Заводской номер:"), edSerial);
    // An empty label text leaves the label column blank, so the line about the last check stands
    // under the serial number, aligned with the boxes.
    form->addRow(QString(), lbLastCheck);
    form->addRow(QStringLiteral("Модель:"), edModel);
    form->addRow(QStringLiteral("Диапазон:"), range);
    form->addRow(QStringLiteral("Направление:"), cbDirection);
    form->addRow(QStringLiteral("Допускаемое отклонение:"), permissible);
    form->addRow(QStringLiteral("Следующая проверка через:"), interval);
    form->addRow(QStringLiteral("Оператор:"), edOperator);
    form->addRow(QString(), bbStart);
    // Tab follows the form down, whatever order the boxes were made in.
    QWidget* const order[] = {cbClass,       edSerial, edModel,  edRangeMin, edRangeMax, cbUnit, cbDirection,
                              edPermissible, bbTable,  sbMonths, sbCycles,   edOperator, bbStart};
    // Each call puts one control directly after its predecessor, so the pairs must be linked from
    // front to back: 13 controls take 12 calls, which is why the index starts at 1. A control
    // added to the form needs its place in the array too.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    lbGuide = new QLabel(this);
    lbGuide->setObjectName(QStringLiteral("lbGuide"));
    lbGuide->setWordWrap(true);
    QFont big = lbGuide->font();
    // Scaled from the inherited size, so the guide follows the application's font: 10 points
    // become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lbGuide->setFont(big);
    // Measured after setFont(), so these are three lines of the enlarged font. Reserving them
    // keeps the table below from shifting when the guide goes from one line to two or three.
    lbGuide->setMinimumHeight(lbGuide->fontMetrics().height() * 3);

    twReadings = new QTableWidget(0, 6, this);
    twReadings->setObjectName(QStringLiteral("twReadings"));
    twReadings->setHorizontalHeaderLabels({QStringLiteral("Точка"), QStringLiteral("№"),
                                           QStringLiteral("Номинал"), QStringLiteral("Эталон"),
                                           QStringLiteral("Отклонение, %"), QStringLiteral("Результат")});
    twReadings->verticalHeader()->hide();
    // The hidden vertical header still sets the row height, 21 pixels here.
    twReadings->verticalHeader()->setDefaultSectionSize(21);
    // Whole rows, one at a time: a click on any cell picks exactly one reading, which is what
    // repeating the selected reading needs.
    twReadings->setSelectionBehavior(QAbstractItemView::SelectRows);
    twReadings->setSelectionMode(QAbstractItemView::SingleSelection);
    twReadings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twReadings->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first five columns, 338 pixels together; the sixth has none because the
    // stretched last section takes what is left. A new column needs a width here and a new loop
    // bound.
    const int widths[] = {45, 28, 80, 80, 105};
    for (int c = 0; c < 5; ++c)
        twReadings->setColumnWidth(c, widths[c]);

    bbRepeat = new QPushButton(QStringLiteral("Повторить показание…"), this);
    bbRepeat->setToolTip(QStringLiteral("Снять выбранное показание ещё раз, указав причину"));
    bbAbort = new QPushButton(QStringLiteral("Прервать"), this);
    bbFinish = new QPushButton(QStringLiteral("Завершить"), this);
    lbResult = new QLabel(this);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    lbResult->setWordWrap(true);
    bbSaveCertificate = new QPushButton(QStringLiteral("Сохранить сертификат…"), this);
    bbPrintCertificate = new QPushButton(QStringLiteral("Печать сертификата…"), this);
    auto* actions = new QHBoxLayout;
    actions->addWidget(bbRepeat);
    actions->addWidget(bbAbort);
    actions->addStretch(1);
    actions->addWidget(bbFinish);
    // The result on a line of its own, so that it reads whole beside nothing.
    auto* certificate = new QHBoxLayout;
    certificate->addStretch(1);
    certificate->addWidget(bbSaveCertificate);
    certificate->addWidget(bbPrintCertificate);

    auto* checkBox = new QGroupBox(QStringLiteral(" Показания "), this);
    // Within this function `check` is this layout and hides the member function check().
    auto* check = new QVBoxLayout(checkBox);
    check->addWidget(lbGuide);
    // Only the table has a stretch factor, so it takes the spare height when the window grows.
    check->addWidget(twReadings, 1);
    check->addLayout(actions);
    check->addWidget(lbResult);
    check->addLayout(certificate);

    auto* top = new QHBoxLayout(this);
    top->addWidget(toolBox);
    top->addWidget(checkBox, 1);
    // The form is held to its preferred width, so extra window width goes to the readings. The
    // hint has to be read after the rows are added, or it would not count them.
    toolBox->setMaximumWidth(toolBox->sizeHint().width());
    // Room for the readings' table where the screen has it; on a small screen (1024×600) the window
    // starts within it, and its controls still fit, the table scrolling.
    resize(QSize(1160, 600).boundedTo(screen()->availableGeometry().size()));
}
