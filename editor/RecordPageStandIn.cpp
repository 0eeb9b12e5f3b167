/*
 * Stands in for the record editor: it remembers which record it was asked to show and displays a
 * caption in place of the text. Both OpenRecord forms end in the three-argument one, which looks
 * up the record's name for that caption. Nothing is written to the database; the save operations
 * merely drop the modified flag.
 */
#include "editor/RecordPageStandIn.h"

#include "core/EmrMessages.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/WindowMessage.h"

#include <QLabel>
#include <QVBoxLayout>

RecordPageStandIn::RecordPageStandIn(QWidget* owner, QObject* mainWindow) : QWidget(owner), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("fm_Edt_Bl"));
    auto* column = new QVBoxLayout(this);
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignCenter);
    Caption->setWordWrap(true);
    column->addWidget(Caption, 1);
    showState(QString());
}

// A non-empty `what` goes above the notice with a blank line between; an empty one leaves the
// notice alone.
void RecordPageStandIn::showState(const QString& what) {
    Caption->setText(what.isEmpty() ? NotProvided() : what + QStringLiteral("\n\n") + NotProvided());
}

void RecordPageStandIn::SaveBeforeLeave() { modified_ = false; }

void RecordPageStandIn::RzToolButton1Click() { modified_ = false; }

// The record is taken over before the lookup, so ShownRecord gives the number even without a
// database or a matching row. The caption then has no name after the colon.
void RecordPageStandIn::OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind) {
    blbh_ = blbh;
    ywyno_ = ywyno;
    kind_ = kind;
    modified_ = false;
    QString name;
    if (DMod && DMod->db) {
        const QString table =
            kind == QStringLiteral("护理记录") ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
        db::Query q;
        bool isNumber = false;
        // A number that is no int, such as "12a" or "3000000000", skips the query.
        const int bh = blbh.toInt(&isNumber);
        if (isNumber &&
            DMod->db->Query(q, QStringLiteral("select BLMC from %1 where BH = ?").arg(table), true, {bh}) > 0)
            name = q.field(QStringLiteral("BLMC")).toString();
    }
    showState(kind + QStringLiteral(": ") + name);
}

// A given number is opened directly as "住院病历". Otherwise the record is looked up by business item
// and current stay. If none is found, the page keeps the record it showed before.
void RecordPageStandIn::OpenRecord(const QString& blbh, const QString& ywyno) {
    if (!blbh.isEmpty()) return OpenRecord(blbh, ywyno, QStringLiteral("住院病历"));
    db::Query q;
    if (DMod && DMod->db && !DMod->ZhuYuanNo.isEmpty() &&
        DMod->db->Query(q, QStringLiteral("select BH from EMR_BGBLB where YwyNo = ? and ZYH = ?"), true,
                        {ywyno, DMod->ZhuYuanNo}) > 0)
        return OpenRecord(q.field(QStringLiteral("BH")).toString(), ywyno, QStringLiteral("住院病历"));
    ui::WindowMessage::send(mainWindow_, WM_EMR_SHOWPATIENTLIST);
    // This point is also reached without DMod, hence the test; the main window has been told
    // either way.
    if (DMod) DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("该病人没有病案首页！"));
}

// Both arguments are ignored. A new record has no number yet, so ShownRecord and ShownKind become
// empty.
void RecordPageStandIn::NewFromTemplate(const QString&, const QString&) {
    blbh_.clear();
    ywyno_.clear();
    kind_.clear();
    modified_ = false;
    showState(QStringLiteral("新护理记录"));
}

void RecordPageStandIn::ClearRecord() {
    blbh_.clear();
    ywyno_.clear();
    kind_.clear();
    modified_ = false;
    showState(QString());
}

