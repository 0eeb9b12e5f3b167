/*
 * Lays out the frame that the derived dialogs complete: they add their buttons with AddButton(),
 * and nothing here answers the panel's search() or fills the list.
 */
#include "patients/StayPickDialog.h"

#include "patients/StayFilterPanel.h"
#include "patients/StayList.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

StayPickDialog::StayPickDialog(QWidget* owner, const QString& name, const QString& caption) : QDialog(owner) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Panel3 = new StayFilterPanel(this);
    layout->addWidget(Panel3);
    ListView1 = new StayList(this);
    layout->addWidget(ListView1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    bar_ = new QHBoxLayout;
    // The stretch comes first and takes the spare width, so buttons added later line up at the
    // right in the order of the calls.
    bar_->addStretch(1);
    layout->addLayout(bar_);
}

QPushButton* StayPickDialog::AddButton(const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Keeps Return in a search box from pressing this button as well.
    b->setAutoDefault(false);
    bar_->addWidget(b);
    return b;
}
