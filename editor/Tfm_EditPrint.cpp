// Tfm_Edit: the print menu of the command bar, the print rights and the print history.
#include "editor/Tfm_Edit.h"

#include "core/CEmrError.h"
#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "shell/Mypower.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/PageView.h"

#include <QDateTime>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString AdjustCaption = QStringLiteral("调整续打线");
const QString BackCaption = QStringLiteral("返回编辑");

}  // namespace

void Tfm_Edit::buildPrintMenu() {
    Pp_print = new QMenu(this);
    Pp_print->setObjectName(QStringLiteral("Pp_print"));
    auto item = [this](const char* name, const QString& caption, void (Tfm_Edit::*handler)()) {
        QAction* action = Pp_print->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    N41 = item("N41", QStringLiteral("页面设置"), &Tfm_Edit::N41Click);
    MenuItem11 = item("MenuItem11", QStringLiteral("预    览"), &Tfm_Edit::MenuItem11Click);
    MenuItem12 = item("MenuItem12", QStringLiteral("打    印"), &Tfm_Edit::MenuItem12Click);
    N43 = item("N43", AdjustCaption, &Tfm_Edit::N43Click);
    N42 = item("N42", QStringLiteral("续打印病历"), &Tfm_Edit::N42Click);
    // The button prints; its arrow opens the menu.
    AdvGlowMenuButton9->setMenu(Pp_print);
    AdvGlowMenuButton9->setPopupMode(QToolButton::MenuButtonPopup);
    connect(AdvGlowMenuButton9, &QToolButton::clicked, this, &Tfm_Edit::AdvGlowMenuButton9Click);
}

void Tfm_Edit::AdvGlowMenuButton9Click() { MenuItem12Click(); }

void Tfm_Edit::N41Click() {
    if (Tfm_EditSub* page = ActivePage()) page->PageSetup();
}

void Tfm_Edit::MenuItem11Click() {
    Tfm_EditSub* page = ActivePage();
    if (!page) return;
    // Printed from the preview it is printed all the same: the rights first, then the history.
    printing::PrintRequest where;
    where.pdfFile = PrintTarget;
    const QString name = AdvOfficePager1->tabText(AdvOfficePager1->currentIndex());
    printing::PrintGate gate;
    gate.allow = [this] { return printAllowed(); };
    gate.printed = [this, name](const printing::PrintResult&) { WritePrintHistory(name); };
    page->PreviewRecord(where, gate);
}

bool Tfm_Edit::printAllowed() {
    db::Query q;
    QString attending, department;
    if (DMod->db->Query(q,
                        QStringLiteral(" select * from EMR_DOC_EMR_INFO   where zhuyuanno = ? and RuYuanCount = ?"),
                        true, {DMod->ZhuYuanNo, recordKey(DMod->RuYuanCount)}) > 0) {
        attending = q.field("zhuzhiyishenguid").toString().trimmed();
        department = q.field("TagReciveUnitID").toString().trimmed();
    }
    const CPerson& user = DMod->person;
    if (user.GZKH == attending) return true;
    const QString wardRight = QStringLiteral("病历打印管理权限");
    const QString hospitalRight = QStringLiteral("全院病历打印管理权限");
    if (user.KBBH == department && CheckPowerOrAuthorise(user.GZKH, wardRight)) return true;
    return CheckPowerOrAuthorise(user.GZKH, hospitalRight);
}

void Tfm_Edit::MenuItem12Click() {
    Tfm_EditSub* page = ActivePage();
    if (!page || !printAllowed()) return;
    printing::PrintRequest where;
    where.pdfFile = PrintTarget;
    const printing::PrintResult result = page->PrintRecord(where);
    // A print is counted once the dialog was offered, whatever was chosen in it; a run that
    // failed (no printer, shown) put nothing on paper.
    if (!result.ok && !result.cancelled) return;
    WritePrintHistory(AdvOfficePager1->tabText(AdvOfficePager1->currentIndex()));
}

bool Tfm_Edit::WritePrintHistory(const QString& recordName) {
    const QString user = DMod->person.XM;
    // The row is looked for and its key taken under the table's lock: a second workstation
    // printing at the same moment waits, then sees this row and takes the next key.
    KeyTransaction transaction(DMod->db->MainConnection, QStringLiteral("EMR_PrintHistory"));
    if (!transaction.Begin()) {
        CEmrError().ShowError(QStringLiteral("数据库错误"), transaction.Error());
        return false;
    }
    // Counted per stay too: the same record name is printed for many patients.
    const QVariant stayCount = recordKey(DMod->RuYuanCount);
    db::Query q;
    bool ok = true;
    const int found = DMod->db->Query(
        q,
        QStringLiteral("select * from EMR_PrintHistory where PrintBlName = ? and PrintRy = ? and ZhuYuanNo = ?"
                       " and RuYuanCount = ?"),
        true, {recordName, user, DMod->ZhuYuanNo, stayCount}, &ok);
    if (!ok) return false;
    const QDateTime now = QDateTime::currentDateTime();
    if (found > 0) {
        const QString id = q.field("PrintID").toString();
        const int count = q.field("PrintCount").toString().trimmed().toInt() + 1;
        DMod->db->Query(q, QStringLiteral("update EMR_PrintHistory set PrintTime = ?, PrintCount = ? where PrintID = ?"),
                        false, {now, QString::number(count), id}, &ok);
    } else {
        const QString id = DMod->NextSerialNo(QStringLiteral("EMR_PrintHistory"), QStringLiteral("PrintID"), 6, false);
        DMod->db->Query(q,
                        QStringLiteral("insert into EMR_PrintHistory (PrintID, PrintRy, PrintBlName, PrintTime, PrintCount,"
                                       " ZhuYuanNo, RuYuanCount, PeopleName) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                        false,
                        {id, user, recordName, now, QStringLiteral("1"), DMod->ZhuYuanNo, stayCount, DMod->PeopleName},
                        &ok);
    }
    // A failed statement: the database object has shown it (the earlier workstations'
    // object stays silent, so the error is shown here for them).
    if (!ok) {
        if (!DMod->db->options().execErrorBox) CEmrError().ShowError(QStringLiteral("数据库错误"), q.lastError());
        return false;
    }
    if (!transaction.Commit()) {
        CEmrError().ShowError(QStringLiteral("数据库错误"), transaction.Error());
        return false;
    }
    return true;
}

void Tfm_Edit::N43Click() {
    Tfm_EditSub* page = ActivePage();
    if (!page) return;
    if (N43->text() == AdjustCaption) {
        page->AdjustingContinuationLine = true;
        page->SRichViewEdit1->setReadOnly(true);
        page->SRichViewEdit1CaretMove();  // the line starts at the caret
    } else {
        page->AdjustingContinuationLine = false;
        const TTabInfo* tab = ActiveTab();
        page->SRichViewEdit1->setReadOnly(!(tab && tab->editable));
    }
    page->SRichViewEdit1->viewport()->update();
    UpdateContinuationCaption();
}

void Tfm_Edit::N42Click() {
    Tfm_EditSub* page = ActivePage();
    if (!page) return;
    // A continuation print puts the record on paper too: the same rights and history.
    if (page->AdjustingContinuationLine && !printAllowed()) return;
    printing::PrintRequest where;
    where.pdfFile = PrintTarget;
    const QString name = AdvOfficePager1->tabText(AdvOfficePager1->currentIndex());
    if (page->PrintContinuation(where).ok) WritePrintHistory(name);
    UpdateContinuationCaption();
}

void Tfm_Edit::UpdateContinuationCaption() {
    if (!N43) return;
    const Tfm_EditSub* page = ActivePage();
    N43->setText(page && page->AdjustingContinuationLine ? BackCaption : AdjustCaption);
}
