// The station's control tree: names, kinds, places, sizes, texts, fonts and the state at start.
#include "analysis/view/AnalysisTab.h"
#include "charts/FrameRep.h"
#include "charts/FrameTrk.h"
#include "link/Data.h"
#include "resources/Pictures.h"
#include "station/FrameTst.h"

#include <QActionGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Where a group box's client area begins: below the caption line, inside the frame line.
constexpr int kGroupClientLeft = 2;
// A child meant for the client's corner lands at (2, 19) in its box. placeJournalColumn takes the
// same two margins off the box's size, so a change here moves and resizes the journal column as
// well.
constexpr int kGroupClientTop = 19;

// Takes the size in pixels, not points, because the controls here sit at fixed pixel places: the
// text keeps its proportion to them whatever dots-per-inch the screen reports.
QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont arial13()
{
    return pixelFont(QStringLiteral("Arial"), 13);
}

// Hands back the pointer with its own type, so that a control can be created, named and stored in
// one expression. The name must be plain Latin-1.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Places a child of a group box at a position given relative to the box's client area.
void placeInGroup(QWidget* child, int left, int top, int width, int height)
{
    // For example, a readout asked for at (10, 4) lands at (12, 23) in its box. Only the position
    // is shifted; width and height pass through.
    child->setGeometry(kGroupClientLeft + left, kGroupClientTop + top, width, height);
}

// The geometry is in the parent's own coordinates, unlike that of the box's children, which goes
// through placeInGroup. Labels and buttons inside inherit the Arial font set here unless they set
// their own.
QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* g = named(new QGroupBox(caption, parent), name);
    g->setFont(arial13());
    g->setGeometry(geometry);
    return g;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& clientGeometry)
{
    auto* l = named(new QLabel(text, parent), name);
    placeInGroup(l, clientGeometry.x(), clientGeometry.y(), clientGeometry.width(), clientGeometry.height());
    return l;
}

QLineEdit* editBox(QWidget* parent, const char* name, const QString& text, const QString& hint,
                   const QRect& g)
{
    auto* e = named(new QLineEdit(text, parent), name);
    e->setFont(arial13());
    e->setToolTip(hint);
    placeInGroup(e, g.x(), g.y(), g.width(), g.height());
    return e;
}

// Right alignment keeps the last digit in place as the number grows. The label ends at client x
// 210, 15 pixels short of the gauge panel at 225.
QLabel* readout(QWidget* parent, const char* name)
{
    auto* l = named(new QLabel(QStringLiteral("0"), parent), name);
    l->setFont(pixelFont(QStringLiteral("Arial"), 59, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeInGroup(l, 10, 4, 200, 64);
    return l;
}

// Makes only the sunken frame that a gauge goes into. With the caption margin of 19 it spans y 11
// to 103, inside the 107-pixel box. placePeakTools relies on its left edge.
QFrame* gaugePanel(QWidget* parent, const char* name)
{
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setLineWidth(1);
    // Starts 8 pixels above the client area, over the caption line.
    placeInGroup(p, 225, -8, 150, 92);
    return p;
}

// Coordinates are relative to the tool bar panel: 5 + 35 ends at y 40, inside the panel's 44
// pixels. Without a focus policy a click leaves the focus in the limit being typed or in the grid,
// and the button stays out of the Tab chain.
QToolButton* toolButton(QWidget* parent, const char* name, int left, const QString& hint,
                        const QString& picture)
{
    auto* b = named(new QToolButton(parent), name);
    b->setGeometry(left, 5, 35, 35);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(hint);
    b->setIcon(zetra::pictures::toolIcon(picture));
    b->setIconSize(QSize(32, 32));
    return b;
}

// A key for a frequent action, named in the button's hint so that it can be learnt where it is used.
void giveShortcut(QAbstractButton* button, const QKeySequence& keys)
{
    // Call this after the button's text and hint are set: Qt drops a button's shortcut when its
    // text is set again, and the key is appended to whatever hint is there, giving for instance
    // "Отчет по журналу (Ctrl+P)".
    button->setShortcut(keys);
    button->setToolTip(button->toolTip() + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                       QLatin1Char(')'));
}

} // namespace

// Creates the controls and puts them in their starting state, without connecting a signal or
// starting a timer. It reads the station's journal, the prompts and the data module's clock, so
// those members must be ready before the call. The placing methods come last because they use the
// pointers assigned here.
void TFrmTst::buildControls()
{
    setObjectName(QStringLiteral("FrmTst1"));
    // Inherited by controls that set no font of their own and sit outside the Arial group boxes,
    // such as the journal box's title and the "Cp =" label.
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    // Must run before the frame is visible: Qt then holds the resize event back until the frame is
    // shown. Delivered here, it would reach layoutColumns while the control pointers are still
    // unassigned.
    resize(1247, 498);

    // Left column.
    pnControls = named(new QWidget(this), "pnControls");

    // The left column is stacked by hand for a height of 498: boxes at 0 to 107 and 110 to 217,
    // the zero button at 225 to 288, then boxes at 291 to 391 and, side by side, from about 397
    // down to 498. A taller row means shifting everything below it.
    GroupBox1 = groupBox(pnControls, "GroupBox1", QStringLiteral(" Пиковый момент "), {8, 0, 384, 107});
    lbValueMax = readout(GroupBox1, "lbValueMax");
    pnMax = gaugePanel(GroupBox1, "pnMax");

    GroupBox2 = groupBox(pnControls, "GroupBox2", QStringLiteral(" Текущий момент "), {8, 110, 384, 107});
    lbValueCur = readout(GroupBox2, "lbValueCur");
    pnCur = gaugePanel(GroupBox2, "pnCur");

    bbSetZero = named(new QPushButton(QStringLiteral("> 0 <"), pnControls), "bbSetZero");
    bbSetZero->setGeometry(8, 225, 384, 63);
    bbSetZero->setToolTip(QStringLiteral("Установка нулевого положения и сброс максимума"));
    bbSetZero->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));

    GroupBox4 = groupBox(pnControls, "GroupBox4", QStringLiteral(" Контроль интервала "), {8, 291, 384, 100});
    Label1 = label(GroupBox4, "Label1", QStringLiteral("Нижняя гр."), {16, 23, 66, 16});
    Label2 = label(GroupBox4, "Label2", QStringLiteral("Верхняя гр."), {100, 24, 71, 16});
    edLoBorder =
        editBox(GroupBox4, "edLoBorder", QStringLiteral("100"),
                QStringLiteral("Нижняя граница допускового диапазона; ввод - <Enter>"), {16, 40, 72, 24});
    edHiBorder =
        editBox(GroupBox4, "edHiBorder", QStringLiteral("180"),
                QStringLiteral("Верхняя граница допускового диапазона; ввод - <Enter>"), {100, 41, 72, 24});
    bbDirection = named(new QPushButton(QStringLiteral("Правая резьба"), GroupBox4), "bbDirection");
    placeInGroup(bbDirection, 183, 5, 117, 60);
    Image1 = named(new QLabel(GroupBox4), "Image1");
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    placeInGroup(Image1, 311, 3, 64, 64);

    GroupBox3 = groupBox(pnControls, "GroupBox3", QStringLiteral(" Автофиксация "), {8, 397, 189, 100});
    Label4 = label(GroupBox3, "Label4", QStringLiteral("Порог"), {16, 22, 35, 16});
    Label9 = label(GroupBox3, "Label9", QStringLiteral("Пауза (мс)"), {100, 22, 64, 16});
    edFxBorder = editBox(GroupBox3, "edFxBorder", QStringLiteral("80"),
                         QStringLiteral("Порог при фиксации максимального значения"), {16, 38, 72, 24});
    edFxPause = editBox(GroupBox3, "edFxPause", QStringLiteral("1000"),
                        QStringLiteral("Задержка для фиксации максимального значения"), {100, 38, 72, 24});

    gbEdizm = groupBox(pnControls, "gbEdizm", QStringLiteral(" Единица измерения "), {203, 398, 189, 100});
    rbNm = named(new QRadioButton(QStringLiteral("Нм"), gbEdizm), "rbNm");
    placeInGroup(rbNm, 36, 40, 38, 20);
    rbKgsm = named(new QRadioButton(QStringLiteral("кгсм"), gbEdizm), "rbKgsm");
    placeInGroup(rbKgsm, 92, 40, 47, 20);
    // Radio buttons with the same parent exclude each other, so this also keeps the other unit
    // off. Checking by code emits no clicked signal.
    rbNm->setChecked(true);

    // Journal column.
    // Placed by hand like every group box's children, not by a layout: a group box's layout starts below
    // the box's own caption margin, which would push the column down by a caption's height.
    GroupBox5 = named(new QGroupBox(QStringLiteral(" Журнал измерений "), this), "GroupBox5");

    // Panel1 and Panel4 get their geometry in placeJournalColumn; their children are placed
    // relative to the panel, with no caption margin to add.
    Panel1 = named(new QWidget(GroupBox5), "Panel1");
    sbDeleteLast =
        toolButton(Panel1, "sbDeleteLast", 8, QStringLiteral("Удалить последний результат и очистить трек"),
                   zetra::pictures::DeleteLast);
    sbClearAll = toolButton(Panel1, "sbClearAll", 45, QStringLiteral("Очистить журнал и трек"),
                            zetra::pictures::ClearAll);
    sbReport =
        toolButton(Panel1, "sbReport", 82, QStringLiteral("Отчет по журналу"), zetra::pictures::Report);
    sbReportLoad = toolButton(Panel1, "sbReportLoad", 118, QStringLiteral("Загрузить данные журнала с диска"),
                              zetra::pictures::Load);
    sbReportSave = toolButton(Panel1, "sbReportSave", 155, QStringLiteral("Сохранить данные журнала на диск"),
                              zetra::pictures::Save);
    // The last button ends at 191 + 35 = 226 of the panel's 238 pixels, so another of this size
    // does not fit.
    sbReportSaveXLS =
        toolButton(Panel1, "sbReportSaveXLS", 191, QStringLiteral("Сохранить данные журнала в книгу Excel"),
                   zetra::pictures::SaveXls);
    // Keys must stay unique in the window, counting Ctrl+H and Ctrl+K given further down: Qt
    // treats a key shared by two buttons as ambiguous and clicks neither.
    giveShortcut(bbSetZero, QKeySequence(Qt::CTRL | Qt::Key_0));
    giveShortcut(sbReport, QKeySequence(Qt::CTRL | Qt::Key_P));
    giveShortcut(sbReportLoad, QKeySequence(Qt::CTRL | Qt::Key_O));
    giveShortcut(sbReportSave, QKeySequence(Qt::CTRL | Qt::Key_S));

    Panel4 = named(new QWidget(GroupBox5), "Panel4");
    Label5 = named(new QLabel(QStringLiteral("Cp ="), Panel4), "Label5");
    Label5->setGeometry(8, 6, 27, 16);
    lbCp = named(new QLabel(QStringLiteral("-1,000"), Panel4), "lbCp");
    lbCp->setGeometry(38, 6, 37, 16);
    lbCp->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    Label6 = named(new QLabel(QStringLiteral("Cpk ="), Panel4), "Label6");
    Label6->setGeometry(86, 6, 34, 16);
    lbCpk = named(new QLabel(QStringLiteral("-1,000"), Panel4), "lbCpk");
    lbCpk->setGeometry(124, 6, 37, 16);
    lbCpk->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    // Beside the indices, only while the journal holds rows of another batch; its hint names them.
    lbOtherBands = named(new QLabel(QStringLiteral("партии"), Panel4), "lbOtherBands");
    // Fits between the end of the Cpk value at 161 and the panel's right edge at 238, ending at
    // 232.
    lbOtherBands->setGeometry(170, 6, 62, 16);
    lbOtherBands->setStyleSheet(QStringLiteral("color: #c00000;"));
    lbOtherBands->hide();

    vlEditor = named(new QTableView(GroupBox5), "vlEditor");
    // Set before the column widths, since a header without a model has no columns to resize. The
    // view does not take ownership of the model.
    vlEditor->setModel(&m_station.journal());
    vlEditor->setFont(arial13());
    vlEditor->horizontalHeader()->setFont(arial13());
    vlEditor->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    vlEditor->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    vlEditor->horizontalHeader()->setFixedHeight(21);
    vlEditor->setColumnWidth(0, 68);
    // The two widths add up to 217 of the grid's 238 pixels. The rest leaves room for the vertical
    // scroll bar, which matters because the horizontal one is switched off.
    vlEditor->setColumnWidth(1, 149);
    vlEditor->verticalHeader()->hide();
    // Though hidden, the vertical header still decides the row height, here equal to that of the
    // column header.
    vlEditor->verticalHeader()->setDefaultSectionSize(21);
    vlEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vlEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No click or key opens an editor in the grid, so the journal's rows cannot be altered by
    // typing into them.
    vlEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vlEditor->setSelectionMode(QAbstractItemView::ContiguousSelection);
    vlEditor->setShowGrid(true);

    // Chart tabs.
    pcGraph = named(new QTabWidget(this), "pcGraph");
    // The pages are created without a parent; addTab hands them to the tab widget, which owns them
    // from then on.
    tsGrphJrn = named(new QWidget, "tsGrphJrn");
    tsGrphTrk = named(new QWidget, "tsGrphTrk");
    pcGraph->addTab(tsGrphJrn, QStringLiteral("Журнал измерений"));
    pcGraph->addTab(tsGrphTrk, QStringLiteral("Текущее измерение"));
    analysisPage = named(new QWidget, "analysisPage");
    pcGraph->addTab(analysisPage, QStringLiteral("Анализ"));
    pcGraph->tabBar()->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    // Should a narrow window squeeze the tabs, they give way with shortened captions (whole in their
    // hints), so that every tab stays in view rather than one hiding behind scroll arrows.
    pcGraph->tabBar()->setUsesScrollButtons(false);
    pcGraph->tabBar()->setElideMode(Qt::ElideRight);
    // Copies the captions as they stand now, so it has to follow the last addTab. A tab added or
    // renamed later needs its hint set separately.
    for (int i = 0; i < pcGraph->count(); ++i)
        pcGraph->setTabToolTip(i, pcGraph->tabText(i));
    FrmRep1 = new TFrmRep(m_prompts, tsGrphJrn);
    FrmRep1->setObjectName(QStringLiteral("FrmRep1"));
    FrmTrk1 = new TFrmTrk(m_prompts, tsGrphTrk);
    FrmTrk1->setObjectName(QStringLiteral("FrmTrk1"));
    analysisTab = new AnalysisTab(m_prompts, m_dm.clock(), analysisPage);
    // Each page gets a layout without margins, so its frame follows the page's size with no code
    // in resizeEvent. The first pair spells out its type because the bare braces after it cannot
    // supply one.
    for (auto [page, frame] : {std::pair<QWidget*, QWidget*>{tsGrphJrn, FrmRep1},
                               {tsGrphTrk, FrmTrk1},
                               {analysisPage, analysisTab}}) {
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(frame);
    }
    pcGraph->setCurrentWidget(tsGrphJrn);
    // The corner beside the three tabs holds one picture: a second would shorten the tabs' captions at
    // the design width.
    pnCorner = named(new QWidget(pcGraph), "pnCorner");
    auto* corner = new QHBoxLayout(pnCorner);
    corner->setContentsMargins(0, 0, 0, 0);
    corner->setSpacing(0);
    // The text is set although the style shows only the icon: sbMode switches to text-only and
    // displays it. Setting it here also keeps it ahead of giveShortcut.
    const auto smallButton = [this](QWidget* parent, const char* name, const QString& text,
                                    const QString& hint) {
        auto* b = named(new QToolButton(parent), name);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
        b->setIconSize(QSize(18, 18));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return b;
    };
    historyButton =
        smallButton(pnCorner, "historyButton", QStringLiteral("Архив"), QStringLiteral("Архив измерений"));
    historyButton->setIcon(zetra::pictures::toolIcon(zetra::pictures::Archive));
    giveShortcut(historyButton, QKeySequence(Qt::CTRL | Qt::Key_H));
    corner->addWidget(historyButton);
    pcGraph->setCornerWidget(pnCorner, Qt::TopRightCorner);

    // The measurement mode decides what the peak readout shows: it is named on the readout's title line,
    // where the frame has room, beside the tool check that uses it.
    peakTools = named(new QWidget(GroupBox1), "peakTools");
    auto* peakToolsRow = new QHBoxLayout(peakTools);
    peakToolsRow->setContentsMargins(0, 0, 0, 0);
    peakToolsRow->setSpacing(2);
    sbMode = smallButton(peakTools, "sbMode", QStringLiteral("Пик"), QStringLiteral("Режим измерения"));
    sbMode->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A press opens the menu at once, so the button has no click action of its own.
    sbMode->setPopupMode(QToolButton::InstantPopup);
    pmMode = named(new QMenu(sbMode), "pmMode");
    // Checking one mode unchecks the other. The settings entry stays outside the group because it
    // is a command, not a mode.
    auto* modes = new QActionGroup(pmMode);
    modes->setExclusive(true);
    miModePeak = named(pmMode->addAction(QStringLiteral("Пик")), "miModePeak");
    miModeFirstPeak = named(pmMode->addAction(QStringLiteral("Первый пик")), "miModeFirstPeak");
    for (QAction* a : {miModePeak, miModeFirstPeak}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    // Matches the text sbMode was created with. The button does not follow the menu by itself, so
    // whatever changes one must change the other.
    miModePeak->setChecked(true);
    pmMode->addSeparator();
    miFirstPeakParams =
        named(pmMode->addAction(QStringLiteral("Параметры первого пика…")), "miFirstPeakParams");
    // setMenu does not take ownership; the menu is freed with the button because it was created as
    // its child.
    sbMode->setMenu(pmMode);
    wrenchCheckButton = smallButton(peakTools, "wrenchCheckButton", QStringLiteral("Проверка"),
                                    QStringLiteral("Проверка динамометрического инструмента"));
    wrenchCheckButton->setIcon(zetra::pictures::toolIcon(zetra::pictures::WrenchCheck));
    wrenchCheckButton->setIconSize(QSize(16, 16));
    giveShortcut(wrenchCheckButton, QKeySequence(Qt::CTRL | Qt::Key_K));
    peakToolsRow->addWidget(sbMode);
    peakToolsRow->addWidget(wrenchCheckButton);
    // Needs the gauge panel placed and both buttons complete, since the row's width comes from
    // their text and icons.
    placePeakTools();

    bbFix = named(new QPushButton(QStringLiteral("Зафиксировать"), this), "bbFix");
    // Lies over the lower part of the journal grid and shows above it because it is created later.
    // layoutColumns does not move it, so it keeps this place when the frame is resized.
    bbFix->setGeometry(463, 456, 99, 22);
    bbFix->setToolTip(QStringLiteral("Зафиксировать нагрузку"));
    bbFix->setFont(arial13());
    bbFix->hide();

    TimerOpros = named(new QTimer(this), "TimerOpros");
    TimerOpros->setInterval(200);
    TimerShow = named(new QTimer(this), "TimerShow");
    TimerShow->setInterval(500);
    TimerFix = named(new QTimer(this), "TimerFix");
    TimerFix->setInterval(1000);
    TimerFix->setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which is 50 ms on a pause of 1000 ms.
    TimerFix->setTimerType(Qt::PreciseTimer); // the pause decides when a tightening is over

    // Tab order: the journal column, the hidden fixation button, the left column, the charts.
    QWidget::setTabOrder(vlEditor, bbFix);
    // Each call puts its second widget right after its first, so the pairs must run in chain
    // order. Tab passes over bbFix while it is hidden.
    QWidget::setTabOrder(bbFix, bbSetZero);
    QWidget::setTabOrder(bbSetZero, edLoBorder);
    QWidget::setTabOrder(edLoBorder, edHiBorder);
    QWidget::setTabOrder(edHiBorder, bbDirection);
    QWidget::setTabOrder(bbDirection, edFxBorder);
    QWidget::setTabOrder(edFxBorder, edFxPause);
    QWidget::setTabOrder(edFxPause, rbNm);
    QWidget::setTabOrder(rbNm, rbKgsm);
    QWidget::setTabOrder(rbKgsm, pcGraph);

    // Gives the first placement without waiting for a resize event.
    layoutColumns();
}

// Run this again whenever the mode button's text changes, because the row is sized to its content
// and anchored at its right end.
void TFrmTst::placePeakTools()
{
    // On the title line between the title and the gauge, whose panel reaches up over that line; as wide
    // as the mode's text.
    const QSize size = peakTools->sizeHint();
    // With the gauge panel at x 227 and a row 80 pixels wide, the left edge is 143 and the right
    // edge 223, 4 pixels short of the gauge. The cap of 20 keeps the row off the digits, which
    // start at y 23.
    peakTools->setGeometry(pnMax->x() - size.width() - 4, 0, size.width(), qMin(size.height(), 20));
}

void TFrmTst::layoutColumns()
{
    // Docked left, left, and the rest: the columns keep their widths, the charts take what remains.
    const int h = height();
    // Only the panel's height follows the frame. Its controls keep their places, so a frame lower
    // than 498 pixels cuts off the bottom boxes.
    pnControls->setGeometry(0, 0, 401, h);
    GroupBox5->setGeometry(401, 0, 242, h);
    // Has to follow the line that sizes GroupBox5, because it computes from that box's new size.
    placeJournalColumn();
    // At the starting width of 1247 the charts get 604 pixels. At 643 or less they get 0 instead
    // of a negative width.
    pcGraph->setGeometry(643, 0, qMax(0, width() - 643), h);
}

void TFrmTst::placeJournalColumn()
{
    // The tool bar and the statistics line docked to the top of the client area, the grid filling the
    // rest.
    const int width = qMax(0, GroupBox5->width() - 2 * kGroupClientLeft);
    // The left margin serves as the bottom one too. In a box of 242 by 498 the client area is 238
    // by 477, which leaves the grid 477 - 77 = 400 pixels.
    const int height = qMax(0, GroupBox5->height() - kGroupClientTop - kGroupClientLeft);
    placeInGroup(Panel1, 0, 0, width, 44);
    placeInGroup(Panel4, 0, 44, width, 33);
    // 77 is the tool bar's 44 plus the statistics line's 33, so changing either height means
    // changing it in both places on this line. A box too low for them gives the grid zero height.
    placeInGroup(vlEditor, 0, 77, width, qMax(0, height - 77));
}

// Uses the pointers buildControls assigns, so no resize event may arrive before it has run. The
// peak tools are not placed again: their position depends on the gauge panel and their own text,
// not on the frame's size.
void TFrmTst::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutColumns();
}
