// Opening stored records, starting new ones from templates, and saving the active tab.
#include "editor/Tfm_Edit.h"

#include "core/TDMod.h"
#include "shell/Mypower.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"

#include <QTabWidget>

// Trims the text and parses it as a 64-bit integer for binding to a query. " 12 " gives 12, while
// an empty text or "12a" gives -1, so a number is bound in both cases.
QVariant Tfm_Edit::recordKey(const QString& number) {
    bool ok = false;
    const qlonglong n = number.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(-1);
}

// Works out whether the current user may edit, switches the guarded buttons to match and returns
// the same answer, which OpenRecord keeps in the tab's editable flag that saveTab tests.
bool Tfm_Edit::ApplyEditRight(bool nursing) {
    db::Query q;
    QString attending;
    if (DMod->db->Query(q,
                        QStringLiteral("select zhuzhiyishenguid, GuiDang from EMR_DOC_EMR_INFO "
                                       "where zhuyuanno = ? and RuYuanCount = ?"),
                        true, {DMod->ZhuYuanNo, recordKey(DMod->RuYuanCount)}) > 0)
        attending = q.field("zhuzhiyishenguid").toString().trimmed();
    bool editable = true;
    // The order decides: a nursing record or an archived stay is read-only before any right is
    // looked at, the attending doctor passes without a check, and other users go through
    // CheckPowerOrAuthorise.
    if (nursing || DMod->GuiDang)
        editable = false;
    else if (DMod->person.GZKH != attending)
        editable = CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历修改管理权限"));
    SetGuardedEnabled(editable);
    return editable;
}

// Only tabs of kind 0 count, because the number of a new tab is not yet a stored record's number.
// Numbers are compared as text, so "012" does not match an open "12" although recordKey makes both
// 12.
bool Tfm_Edit::ActivateOpenRecord(const QString& number, bool nursing) {
    for (TTabInfo* tab : tabs_) {
        if (tab->kind != 0 || tab->number != number || tab->nursing != nursing) continue;
        AdvOfficePager1->setCurrentIndex(indexOf(tab));
        return true;
    }
    return false;
}

// Values other than 1 and 2 mean no page numbers: a stored 3 is passed on as 0. Without an active
// page nothing happens.
void Tfm_Edit::setPageNumberStyle(int style) {
    if (!activePage_) return;
    commands_->setPageNumberStyle(style == 1 || style == 2 ? style : 0);
    activePage_->SRichViewEdit1->viewport()->update();
}

void Tfm_Edit::OpenRecord(const QString& number, bool nursing) {
    showZoom100();
    if (ActivateOpenRecord(number, nursing)) return;

    // The node's kind names the table: a nursing record never opens a medical record of
    // the same number, nor the other way round.
    const QString table = nursing ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
    db::Query q;
    QString category, name;
    int gkbz = 0;
    // When no row is found, category and name stay empty and gkbz stays 0, which shows the page
    // without page numbers.
    if (DMod->db->Query(q, QStringLiteral("select YwyNo, BLMC, gsbh, QRBZ, GKBZ from %1 where BH = ?").arg(table),
                        true, {recordKey(number)}) > 0) {
        category = q.field("YwyNo").toString();
        name = q.field("BLMC").toString();
        gkbz = q.field("GKBZ").toInt();
    }

    auto tab = std::make_unique<TTabInfo>();
    tab->page = newPage(0, category, number);
    tab->editable = ApplyEditRight(nursing);
    tab->number = number;
    tab->caption = name;
    tab->kind = 0;
    tab->ywhdno = category;
    tab->nursing = nursing;
    // The move leaves the local pointer null, so the page is reached through the entry addTab
    // returns. showLoadedRecord works on activePage_, so this tab must be the active one by then.
    Tfm_EditSub* page = addTab(std::move(tab))->page;

    page->LoadRecord(number, nursing);
    page->show();
    showLoadedRecord(category, gkbz);
}

// Last steps shared by OpenRecord and reopenTab. The starting state is marked after the step for
// category 62, so what that step did to the page is neither undoable nor counted as an edit.
void Tfm_Edit::showLoadedRecord(const QString& category, int gkbz) {
    if (category == QStringLiteral("62")) AdvGlowButton4Click();
    activePage_->MarkStartingState();
    setPageNumberStyle(gkbz);
    FocusActivePage();
}

// Drops the page's edits by loading the stored row into the same page again. The tab is made
// current first because showLoadedRecord acts on the active page, not on the tab passed here.
void Tfm_Edit::reopenTab(TTabInfo* tab) {
    AdvOfficePager1->setCurrentIndex(indexOf(tab));
    db::Query q;
    int gkbz = 0;
    if (DMod->db->Query(q, QStringLiteral("select BLMC, GKBZ from EMR_BGBLB where BH = ?"), true,
                        {recordKey(tab->number)}) > 0) {
        renameTab(tab, q.field("BLMC").toString());
        gkbz = q.field("GKBZ").toInt();
    }
    tab->page->LoadRecord(tab->number, false);
    showLoadedRecord(tab->ywhdno, gkbz);
}

// Adds stored and open copies and takes the next number: two stored and one open give 4.
// newFromTemplate must call it before addTab, or the new tab would count itself.
int Tfm_Edit::NextCopyNumber(const QString& gsbh) {
    // The copies of this template in the stay: those stored and those open but not stored
    // yet, so that two new tabs of one template never share a number.
    db::Query q;
    int stored = 0;
    if (DMod->db->Query(q,
                        QStringLiteral("select count(*) as n from EMR_BGBLB where gsbh = ? and zyh = ? "
                                       "and ruyuancount = ?"),
                        true, {recordKey(gsbh), DMod->ZhuYuanNo, recordKey(DMod->RuYuanCount)}) > 0)
        stored = q.field("n").toInt();
    // Merged tabs are left out because their number was drawn as a record number and names no
    // template. A saved tab has kind 0 and is no longer counted here.
    int open = 0;
    for (const TTabInfo* tab : tabs_)
        if (tab->kind == 1 && !tab->merged && tab->number == gsbh) ++open;
    return stored + open + 1;
}

void Tfm_Edit::newFromTemplate(const QString& gsbh, bool web) {
    showZoom100();
    db::Query q;
    QString category, name;
    bool single = false;
    int sort = 0;
    const QString sql = web ? QStringLiteral("select * from Emr_WebBlGSNew where GSBH = ?")
                            : QStringLiteral("select YWHDNO, GsMc, IsSingle, Sort from Emr_BlGSNew where GSBH = ?");
    if (DMod->db->Query(q, sql, true, {recordKey(gsbh)}) > 0) {
        category = q.field("YWHDNO").toString();
        name = q.field("GsMc").toString();
        single = q.field("IsSingle").toBool();
        // A web template leaves sort at 0, so the page-number style is not touched for it further
        // down.
        if (!web) sort = q.field("Sort").toInt();
    }

    auto tab = std::make_unique<TTabInfo>();
    // A set IsSingle means that numbered copies are kept; SaveNewRecord reads the same column as
    // "several". With one copy stored and none open, the name gets a 2 appended.
    tab->caption = single ? name + QString::number(NextCopyNumber(gsbh)) : name;
    tab->page = newPage(1, category, gsbh);
    SetGuardedEnabled(true);
    tab->number = gsbh;
    tab->kind = 1;
    tab->ywhdno = category;
    tab->editable = true;
    Tfm_EditSub* page = addTab(std::move(tab))->page;

    if (web)
        page->LoadWebTemplate(gsbh);
    else
        page->LoadTemplate(gsbh);
    page->show();
    if (sort == 1 || sort == 2) setPageNumberStyle(sort);
    FocusActivePage();
}

void Tfm_Edit::NewRecordFromTemplate(const QString& gsbh) { newFromTemplate(gsbh, false); }

void Tfm_Edit::NewRecordFromWebTemplate(const QString& gsbh) { newFromTemplate(gsbh, true); }

// Returns true only when the record was stored. A tab of kind 1 is inserted as a new record, other
// tabs update their row, and both paths meet again at the page-number style.
bool Tfm_Edit::saveTab(TTabInfo* tab) {
    // A read-only tab holds nothing of the user's to store.
    if (!tab->editable) return false;
    bool stored = false;
    if (tab->kind == 1) {
        // Cancelling this question does not stop the save; the tab's present caption is used as
        // the name.
        if (tab->merged) {
            QString name;
            if (askName(QStringLiteral("合并后病历名称"), name)) tab->caption = name;
        }
        QString number, name;
        tab->page->SaveNewRecord(tab->number, tab->caption, number, name);
        // An empty number is how SaveNewRecord reports a cancelled or failed save. On success the
        // template number gives way to the record number and the kind becomes 0, so the next save
        // updates this row.
        if (!number.isEmpty()) {
            tab->number = number;
            tab->kind = 0;
            renameTab(tab, name);
            stored = true;
        }
    } else {
        stored = tab->page->SaveRecord(tab->number);
        if (!stored && tab->page->Doc()->SaveConflict()) {
            QString number, name;
            switch (tab->page->ResolveSaveConflict(tab->number, false, number, name)) {
            case Tfm_EditSub::ConflictOutcome::SavedAsNew:
                // The tab moves to the copy's row before the code below runs, so the name and the
                // page-number style are read from and written to the copy.
                tab->number = number;
                renameTab(tab, name);
                stored = true;
                break;
            case Tfm_EditSub::ConflictOutcome::Reopen: reopenTab(tab); return false;
            case Tfm_EditSub::ConflictOutcome::Kept: return false;
            }
        }
    }
    // The page-number style goes with the record; a save that stored nothing leaves the
    // stored row as it was.
    if (!stored && tab->page->Doc()->SaveRefusedArchived()) tab->page->KeepRefusedText();
    if (!stored) return false;
    db::Query q;
    // The tab names the record as stored, also after a rename at another desk.
    if (DMod->db->Query(q, QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), true, {recordKey(tab->number)}) > 0) {
        const QString name = q.field(QStringLiteral("BLMC")).toString().trimmed();
        if (!name.isEmpty() && name != tab->caption) renameTab(tab, name);
    }
    // Hidden page numbers are stored as 0 whatever style the page holds: style 2 with
    // ShowPageNumbers off is written as 0. OpenRecord reads the value back through
    // setPageNumberStyle.
    const int style = tab->page->ShowPageNumbers ? tab->page->PageNumberStyle : 0;
    DMod->db->Query(q, QStringLiteral("update EMR_BGBLB set GKBZ = ? where BH = ?"), false, {style, recordKey(tab->number)});
    return true;
}

bool Tfm_Edit::SaveActiveRecord() {
    TTabInfo* tab = ActiveTab();
    return tab && saveTab(tab);
}

void Tfm_Edit::btn_SaveClick() { SaveActiveRecord(); }
