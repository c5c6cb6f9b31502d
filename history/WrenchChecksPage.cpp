#include "history/WrenchChecksPage.h"

#include "common/FileWrite.h"
#include "common/Guard.h"
#include "history/HistoryTableModel.h"
#include "history/WrenchCheckTableModel.h"
#include "history/WrenchReadingTableModel.h"
#include "results/HistoryQuery.h"
#include "wrench/Certificate.h"
#include "wrench/view/CertificatePrint.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

WrenchChecksPage::WrenchChecksPage(HistoryQuery& query, Prompts& prompts, QWidget* parent)
    : QWidget(parent), m_query(query), m_prompts(prompts.forWindow(this)),
      m_checks(new WrenchCheckTableModel(this)), m_readings(new WrenchReadingTableModel(this))
{
    setObjectName(QStringLiteral("WrenchChecksPage"));
    buildControls();

    CertificateDialog.title = QStringLiteral("Сохранить сертификат");
    CertificateDialog.defaultSuffix = QStringLiteral("pdf");
    CertificateDialog.filters = {QStringLiteral("PDF (*.pdf)")};

    const auto guard = [this](void (WrenchChecksPage::*f)()) {
        return [this, f] { guarded(*m_prompts, [&] { (this->*f)(); }); };
    };
    connect(edSerial, &QLineEdit::textChanged, this, guard(&WrenchChecksPage::refresh));
    connect(vwChecks->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guard(&WrenchChecksPage::showSelected));
    connect(bbSaveCertificate, &QPushButton::clicked, this, guard(&WrenchChecksPage::saveCertificate));
    connect(bbPrintCertificate, &QPushButton::clicked, this, guard(&WrenchChecksPage::printCertificate));
}

WrenchChecksPage::~WrenchChecksPage() = default;

void WrenchChecksPage::buildControls()
{
    edSerial = new QLineEdit(this);
    edSerial->setObjectName(QStringLiteral("edSerial"));
    edSerial->setClearButtonEnabled(true);
    edSerial->setToolTip(QStringLiteral("Проверки инструментов, в заводском номере которых есть этот текст"));
    auto* caption = new QLabel(QStringLiteral("Заводской номер:"), this);
    caption->setBuddy(edSerial);
    auto* filters = new QHBoxLayout;
    filters->addWidget(caption);
    filters->addWidget(edSerial);
    filters->addStretch(1);

    const auto table = [this](QAbstractItemModel* model, const char* name) {
        auto* view = new QTableView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(21);
        view->horizontalHeader()->setStretchLastSection(true);
        return view;
    };
    vwChecks = table(m_checks, "vwChecks");
    const int checkWidths[WrenchCheckTableModel::ColumnCount] = {120, 120, 100, 0, 160, 80, 0};
    for (int c = 0; c < WrenchCheckTableModel::ColumnCount; ++c)
        vwChecks->setColumnWidth(c, checkWidths[c]);
    const QString widest = HistoryTableModel::momentText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
    vwChecks->setColumnWidth(WrenchCheckTableModel::Moment,
                             vwChecks->fontMetrics().horizontalAdvance(widest) + 16);
    vwReadings = table(m_readings, "vwReadings");
    vwReadings->setSelectionMode(QAbstractItemView::NoSelection);
    const int readingWidths[WrenchReadingTableModel::ColumnCount] = {50, 60, 90, 100, 100, 110, 0};
    for (int c = 0; c < WrenchReadingTableModel::ColumnCount; ++c)
        vwReadings->setColumnWidth(c, readingWidths[c]);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(vwChecks);
    split->addWidget(vwReadings);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    bbSaveCertificate = new QPushButton(QStringLiteral("Сохранить сертификат…"), this);
    bbSaveCertificate->setToolTip(QStringLiteral("Записать сертификат выбранной проверки в файл PDF"));
    bbSaveCertificate->setEnabled(false);
    bbPrintCertificate = new QPushButton(QStringLiteral("Печать сертификата…"), this);
    bbPrintCertificate->setToolTip(QStringLiteral("Напечатать сертификат выбранной проверки"));
    bbPrintCertificate->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bbSaveCertificate);
    bottom->addWidget(bbPrintCertificate);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
}

void WrenchChecksPage::refresh()
{
    const QModelIndex current = vwChecks->currentIndex();
    const QUuid selected = current.isValid() ? m_checks->check(current.row()).id : QUuid();
    // Read before the table changes, so a store that fails leaves it as it was.
    QList<WrenchCheckRecord> listed = m_query.checks(edSerial->text());
    m_checks->setChecks(std::move(listed), QDateTime::currentDateTime());
    const int row = std::max(0, m_checks->rowOf(selected));
    if (row < m_checks->rowCount())
        vwChecks->setCurrentIndex(m_checks->index(row, 0));
    else
        showSelected();
}

void WrenchChecksPage::showSelected()
{
    const QModelIndex current = vwChecks->currentIndex();
    bbSaveCertificate->setEnabled(current.isValid());
    bbPrintCertificate->setEnabled(current.isValid());
    if (!current.isValid()) {
        m_readings->clear();
        return;
    }
    m_readings->setCheck(m_checks->check(current.row()));
}

void WrenchChecksPage::saveCertificate()
{
    const QModelIndex current = vwChecks->currentIndex();
    if (!current.isValid())
        return;
    const WrenchCheckRecord check = m_checks->check(current.row());
    const QByteArray pdf = m_query.certificate(check.id);
    if (pdf.isEmpty()) {
        m_prompts->warning(QStringLiteral("Сертификат этой проверки не сохранён"));
        return;
    }
    FileDialogSpec dialog = CertificateDialog;
    dialog.fileName = wrench::certificateFileName(check);
    const QString fileName = m_prompts->askSaveFileName(dialog);
    if (fileName.isEmpty())
        return;
    writeWholeFile(fileName, pdf);
}

void WrenchChecksPage::printCertificate()
{
    const QModelIndex current = vwChecks->currentIndex();
    if (current.isValid())
        ::printCertificate(m_checks->check(current.row()), this);
}
