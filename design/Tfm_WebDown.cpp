/*
 * Downloads one address to a local path behind a small modal window with a progress bar. The
 * transfer starts in the constructor; its signals are turned into window messages, which event
 * uses to move the bar and to close the dialog. The caller learns the outcome from the dialog
 * result: accepted for a finished download, rejected for a failure or a cancel.
 */
#include "design/Tfm_WebDown.h"

#include "core/EmrMessages.h"
#include "platform/net/HttpDownload.h"
#include "platform/ui/MessageBox.h"
#include "shell/WebSettings.h"
#include "platform/ui/WindowMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// The bar counts in int: very large files are counted in kilobytes.
std::pair<qintptr, qintptr> barSteps(qint64 received, qint64 total) {
    // Both numbers are divided alike, so the proportion holds: a total of 3221225472 bytes becomes
    // a maximum of 3145728. A negative count becomes 0 below.
    if (total > std::numeric_limits<int>::max()) return {total / 1024, received / 1024};
    return {qMax<qint64>(total, 0), qMax<qint64>(received, 0)};
}

}  // namespace

Tfm_WebDown::Tfm_WebDown(QWidget* owner, const QString& address, const QString& localPath)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      address_(address),
      path_(localPath),
      download_(new net::HttpDownload(this)) {
    setObjectName(QStringLiteral("Tfm_WebDown"));
    setWindowTitle(QStringLiteral("下载"));
    setFont(QFont(QStringLiteral("宋体"), font().pointSize()));
    setFixedSize(436, 175);
    lbl1 = new QLabel(QStringLiteral("正在下载:"), this);
    pb1 = new QProgressBar(this);
    pb1->setRange(0, 1);
    pb1->setValue(0);
    btn1 = new QPushButton(QStringLiteral("取消"), this);
    btn1->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addWidget(pb1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btn1);
    row->addStretch();
    layout->addLayout(row);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });

    // The handlers and the size limit are in place before Start, so nothing it reports can be
    // missed.
    connect(download_, &net::HttpDownload::Progress, this, [this](qint64 received, qint64 total) {
        const auto [maximum, position] = barSteps(received, total);
        ui::WindowMessage::send(this, WM_EMR_DOWNLOADPROGRESS, maximum, position);
    });
    connect(download_, &net::HttpDownload::Finished, this,
            [this](bool ok) { ui::WindowMessage::send(this, WM_EMR_DOWNLOADDONE, ok ? 1 : 0, 0); });
    download_->SetMaxBytes(WebSettings::MaxTemplateBytes());
    // An address that is not fetched ends the window as a failed transfer does, once it shows.
    if (!download_->Start(address_, path_)) ui::WindowMessage::post(this, WM_EMR_DOWNLOADDONE, 0, 0);
}

// Stops the transfer while the dialog is still whole; download_ is a child object and is deleted
// only later, by the base class.
Tfm_WebDown::~Tfm_WebDown() { download_->Abort(); }

void Tfm_WebDown::btn1Click() { reject(); }

// The cancel button and the Escape key both end up here, so the transfer is stopped before the
// window closes.
void Tfm_WebDown::reject() {
    download_->Abort();
    QDialog::reject();
}

bool Tfm_WebDown::event(QEvent* e) {
    if (e->type() != ui::WindowMessage::eventType()) return QDialog::event(e);
    const auto* m = static_cast<ui::WindowMessage*>(e);
    if (m->message() == WM_EMR_DOWNLOADPROGRESS) {
        // A maximum of 0 (size not known yet) would make the bar a busy indicator.
        pb1->setMaximum(int(qMax<qintptr>(m->wParam(), 1)));
        // The maximum is set first because the position is capped by it; QProgressBar ignores a
        // value outside its range.
        pb1->setValue(int(qMin<qintptr>(m->lParam(), pb1->maximum())));
        return true;
    }
    if (m->message() == WM_EMR_DOWNLOADDONE) {
        pb1->setValue(pb1->maximum());
        if (m->wParam() == 1) {
            accept();
        } else {
            // Only the size limit is explained to the user here; other failures just close the
            // window as rejected.
            if (download_->TooLarge())
                ui::MessageBox::platform(QStringLiteral("提示"), download_->Error(), ui::BoxIcon::Information);
            // Calls the base class directly, since the transfer is already over and needs no
            // abort.
            QDialog::reject();
        }
        return true;
    }
    return QDialog::event(e);
}
