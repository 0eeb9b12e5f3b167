/*
 * Shows which nursing record is open, as its kind and name above a notice. OpenRecord remembers
 * the record's identifiers and looks up its name, while NewFromTemplate and ClearRecord drop them;
 * each of the three resets modified_ and rewrites the label through showState.
 */
#include "nurse/NursingRecordPage.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nurse {

NursingRecordPage::NursingRecordPage(QWidget* owner, QObject* mainWindow) : QWidget(owner), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("fm_Edt_Bl"));
    auto* column = new QVBoxLayout(this);
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignCenter);
    Caption->setWordWrap(true);
    column->addWidget(Caption, 1);
    // Caption must exist by now, because showState writes to it.
    showState(QString());
}

void NursingRecordPage::showState(const QString& what) {
    Caption->setText(what.isEmpty() ? NotProvided() : what + QStringLiteral("\n\n") + NotProvided());
}

void NursingRecordPage::SaveBeforeLeave() { modified_ = false; }

void NursingRecordPage::RzToolButton1Click() { modified_ = false; }

void NursingRecordPage::OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind) {
    blbh_ = blbh;
    ywyno_ = ywyno;
    kind_ = kind;
    modified_ = false;
    QString name;
    if (DMod && DMod->db) {
        // The kind "护理记录" reads EMR_NURSEHULI, any other kind EMR_BGBLB. A table name cannot be a
        // bound parameter, so it is inserted from these two constants.
        const QString table =
            kind == QStringLiteral("护理记录") ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
        db::Query q;
        bool isNumber = false;
        const int bh = blbh.toInt(&isNumber);
        // With a blbh that is not a number, or no matching row, name stays empty and the kind
        // stands alone before the notice.
        if (isNumber &&
            DMod->db->Query(q, QStringLiteral("select BLMC from %1 where BH = ?").arg(table), true, {bh}) > 0)
            name = q.field(QStringLiteral("BLMC")).toString();
    }
    showState(kind + QStringLiteral(": ") + name);
}

void NursingRecordPage::NewFromTemplate(const QString&, const QString&) {
    blbh_.clear();
    ywyno_.clear();
    kind_.clear();
    modified_ = false;
    showState(QStringLiteral("新护理记录"));
}

void NursingRecordPage::ClearRecord() {
    blbh_.clear();
    ywyno_.clear();
    kind_.clear();
    modified_ = false;
    showState(QString());
}

}  // namespace nurse
