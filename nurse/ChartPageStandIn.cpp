/*
 * Fills the nurse window's chart page with a week picker, a notice and a return button. The
 * constructor counts the stay's chart dates in the database, turns them into week numbers and
 * selects the last one, then calls cb_ZhoushuChange for the first text. Later choices reach the
 * same method through the combo box's activated signal, and suiButton3Click reports to the notify
 * object by window message.
 */
#include "nurse/ChartPageStandIn.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/WindowMessage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nurse {

ChartPageStandIn::ChartPageStandIn(QWidget* owner, QObject* notify, const QString& zyh, const QString& ruyuancount)
    : QWidget(owner), notify_(notify), zyh_(zyh), ruyuancount_(ruyuancount) {
    setObjectName(QStringLiteral("fm_twd"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    bar->addWidget(new QLabel(QStringLiteral("周数:"), this));
    cb_Zhoushu = new QComboBox(this);
    cb_Zhoushu->setObjectName(QStringLiteral("cb_Zhoushu"));
    bar->addWidget(cb_Zhoushu);
    bar->addStretch(1);
    suiButton3 = new QPushButton(QStringLiteral("返回"), this);
    suiButton3->setObjectName(QStringLiteral("suiButton3"));
    bar->addWidget(suiButton3);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    column->addWidget(Label1, 1);

    // One page a seven days of the stay, as the chart lists its pages.
    int days = 0;
    if (DMod && DMod->db) {
        bool isNumber = false;
        // An admission count that is not a number is bound as the original text instead of as 0.
        const int count = ruyuancount.trimmed().toInt(&isNumber);
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select count(*) as n from Emr_TwdDate where zyh = ? and ruyuancount = ?"),
                            true, {zyh, isNumber ? QVariant(count) : QVariant(ruyuancount)}) > 0)
            days = q.field(QStringLiteral("n")).toInt();
    }
    // Rounds up to whole weeks: 15 days give 21 / 7 = 3, and 0 days still give one page.
    const int pages = qMax(1, (days + 6) / 7);
    for (int page = 1; page <= pages; ++page) cb_Zhoushu->addItem(QString::number(page));
    cb_Zhoushu->setCurrentIndex(pages - 1);
    connect(cb_Zhoushu, &QComboBox::activated, this, &ChartPageStandIn::cb_ZhoushuChange);
    connect(suiButton3, &QPushButton::clicked, this, &ChartPageStandIn::suiButton3Click);
    // activated fires for the user's choice alone, so the preselected week needs this call to show
    // its text.
    cb_ZhoushuChange();
}

void ChartPageStandIn::cb_ZhoushuChange() {
    const QString week = cb_Zhoushu->currentText();
    Label1->setText((week.isEmpty() ? QString() : QStringLiteral("第") + week + QStringLiteral("周\n\n")) +
                    NotProvided());
}

void ChartPageStandIn::suiButton3Click() {
    if (notify_) ui::WindowMessage::send(notify_, WM_EMR_SELECTRECORD);
}

}  // namespace nurse
