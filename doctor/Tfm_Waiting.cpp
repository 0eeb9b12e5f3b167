/*
 * Lays out a fixed-size window with a centred text above a progress bar and lets a help request
 * set the bar back to zero. Callers work on the label and the bar directly.
 */
#include "doctor/Tfm_Waiting.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

Tfm_Waiting* fm_Waiting = nullptr;

Tfm_Waiting::Tfm_Waiting(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_Waiting"));
    setWindowTitle(QStringLiteral("请稍后"));
    setFixedSize(387, 226);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Only the starting range: the login form replaces the maximum with the step count of a
    // running backup.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addStretch();
}

void Tfm_Waiting::FormHelp() { ProgressBar1->setValue(0); }

// Qt can report a help request as a WhatsThis event or as a plain F1 key press, so both handlers
// lead to FormHelp and end the event there.
bool Tfm_Waiting::event(QEvent* e) {
    if (e->type() == QEvent::WhatsThis) {
        FormHelp();
        return true;
    }
    return QDialog::event(e);
}

void Tfm_Waiting::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        FormHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}
