#include "ui/progress_dialog.h"

#include "ui/progress_dialog_text.h"
#include "ui/skin_text.h"
#include "ui/skinned_button.h"
#include "ui/skinned_progress_bar.h"
#include "ui/skinned_static.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace pontix::ui {

namespace {

constexpr int kBarMaximum = 1000;

} // namespace

ProgressDialog::ProgressDialog(QWidget* parent, LanguageTexts& texts,
                               std::atomic<bool>& cancelRequest)
    : SkinnedDialog(parent), m_cancelRequest(cancelRequest),
      m_item(new SkinnedStatic(DialogText(texts, "DIALOG_131_1007"), this)),
      m_bar(new SkinnedProgressBar(this)), m_amount(new SkinnedStatic(QString(), this)),
      m_second(new SkinnedStatic(QString(), this)),
      m_cancel(new SkinnedButton(DialogText(texts, "DIALOG_131_1013"), this)) {
    setObjectName("progressDialog");
    setWindowTitle(DialogText(texts, "DIALOG_131_CAPTION"));
    m_item->setObjectName("progressItem");
    m_bar->setObjectName("progressBar");
    m_amount->setObjectName("progressAmount");
    m_second->setObjectName("progressSecondLine");
    m_cancel->setObjectName("progressCancel");
    m_bar->setRange(0, kBarMaximum);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addWidget(m_item, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_amount, 1);
    layout->addWidget(m_second, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setFixedSize(SizeForDialogUnits(281, 107));

    connect(m_cancel, &QAbstractButton::clicked, this, &ProgressDialog::RequestCancel);
    auto* altC = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this);
    connect(altC, &QShortcut::activated, this, &ProgressDialog::RequestCancel);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &ProgressDialog::Refresh);
}

void ProgressDialog::RequestCancel() {
    m_cancelRequest.store(true);
    emit cancelRequested();
}

double ProgressDialog::ElapsedSeconds() const {
    return static_cast<double>(m_clock.elapsed()) / 1000.0;
}

void ProgressDialog::Begin() {
    m_cancelRequest.store(false);
    m_current = m_total = 0;
    m_transfer = false;
    m_done = m_transferTotal = m_itemSize = 0;
    m_amount->setText(QString());
    m_second->setText(QString());
    m_bar->setValue(0);
    m_clock.start();
    m_refresh.start();
}

void ProgressDialog::End() {
    m_refresh.stop();
    hide();
}

void ProgressDialog::SetItem(const std::string& text, bool fileTransfer) {
    m_clock.start();
    m_transfer = fileTransfer;
    m_done = m_transferTotal = m_itemSize = 0;
    m_item->setText(QString::fromStdString(text));
    m_amount->setText(fileTransfer ? QString::fromStdString(ProgressElapsedText(0.0)) : QString());
    m_bar->setValue(0);
}

void ProgressDialog::SetCounts(uint64_t current, uint64_t total) {
    m_current = current;
    m_total = total;
    if (current == 1)
        m_clock.start();
}

void ProgressDialog::SetTransfer(uint64_t done, uint64_t total, uint64_t itemSize) {
    m_done = done;
    m_transferTotal = total;
    m_itemSize = itemSize;
}

void ProgressDialog::SetSecondLine(const std::string& text) {
    m_second->setText(QString::fromStdString(text));
}

void ProgressDialog::Refresh() {
    const double seconds = ElapsedSeconds();
    std::string line;
    int position = 0;
    if (m_total != 0 && m_current != 0) {
        line = ProgressCountLine(seconds, m_current, m_total);
        position = ProgressBarPosition(m_current, m_total);
    } else if (m_transfer) {
        line = ProgressTransferLine(seconds, m_done, m_transferTotal, m_itemSize);
        position = ProgressBarPosition(m_done, m_transferTotal);
    } else {
        // Nothing to measure: the bar keeps moving so that the dialog looks alive.
        line = ProgressElapsedText(seconds);
        position = (m_bar->value() + 1) % (kBarMaximum + 1);
    }
    m_amount->setText(QString::fromStdString(line));
    m_bar->setValue(position);
}

} // namespace pontix::ui
