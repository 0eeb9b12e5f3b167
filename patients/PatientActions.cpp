/*
 * Adds the patient management buttons to the list's action bar and carries out their clicks. A
 * click works on the current stay held in DMod, after checks that a patient is chosen and, where
 * needed, that the user may do it. Changes go straight to the database; then the list is reloaded
 * and, for most actions, the main window is told by a message. The captions of the archive and
 * discharge buttons follow the selected card and also decide which way those two actions go.
 */
#include "patients/PatientActions.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "platform/ui/Tfm_Input.h"
#include "patients/ChargingCheck.h"
#include "patients/Tfm_BrDCR.h"
#include "patients/Tfm_BrDR.h"
#include "patients/Tfm_BrDj.h"
#include "patients/Tfm_BrList.h"
#include "patients/Tfm_ZhuangKe.h"
#include "platform/ui/WindowMessage.h"
#include "shell/TEmrRz.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QToolBar>

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kDischarge = QStringLiteral("病人出院");
const QString kArchive = QStringLiteral("患者归档");
// Admission number and count together identify a stay, since one number can have several
// admissions. The values come from stayKey(), in this order.
const QString kStayKey = QStringLiteral(" where ZhuYuanNo = ? and RuYuanCount = ?");

void log(const QString& type, const QString& content) {
    // Without a log object the action still goes through, just unlogged.
    if (!EmrRz) return;
    EmrRz->SetModule(QStringLiteral("患者管理"));
    EmrRz->WriteLog(type, content, DMod->person.XM, DMod->person.GZKH);
}

// The count is held as text and bound as a number; text that is no number would bind as 0.
QVariantList stayKey() { return {DMod->ZhuYuanNo, DMod->RuYuanCount.toInt()}; }

// Admission number 1001 with count 2 reads "1001(2)" in the log.
QString stayText() { return DMod->ZhuYuanNo + QStringLiteral("(") + DMod->RuYuanCount + QStringLiteral(")"); }

bool exec(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, false, values, &ok);
    return ok;
}

}  // namespace

// The list is the QObject parent, so this object is deleted with it and list_ stays valid for its
// lifetime.
PatientActions::PatientActions(Tfm_BrList* list) : QObject(list), list_(list) {
    QToolBar* bar = list->ActionBar();
    auto add = [bar](const char* name, const QString& text, void (PatientActions::*handler)(), PatientActions* self) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumSize(83, 29);
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, self, handler);
        return b;
    };
    suiImageButton1 = add("suiImageButton1", QStringLiteral("添加病人"), &PatientActions::suiImageButton1Click, this);
    suiImageButton7 = add("suiImageButton7", QStringLiteral("编辑病人"), &PatientActions::suiImageButton7Click, this);
    suiImageButton4 = add("suiImageButton4", QStringLiteral("删除病人"), &PatientActions::suiImageButton4Click, this);
    suiImageButton3 = add("suiImageButton3", kDischarge, &PatientActions::suiImageButton3Click, this);
    suiImageButton2 = add("suiImageButton2", QStringLiteral("病人转科"), &PatientActions::suiImageButton2Click, this);
    btn_GuiDan = add("btn_GuiDan", QStringLiteral("病历归档"), &PatientActions::btn_GuiDanClick, this);
    suiImageButton10 = add("suiImageButton10", QStringLiteral("导入患者"), &PatientActions::suiImageButton10Click, this);
    suiImageButton11 = add("suiImageButton11", QStringLiteral("患者导出"), &PatientActions::suiImageButton11Click, this);
    bar->show();
    connect(list, &Tfm_BrList::PatientSelected, this, &PatientActions::selected);
}

void PatientActions::selected(const TRoomDate& card) {
    // These captions are state as well as text: the click handlers compare them with kArchive and
    // kDischarge to choose the direction. A changed wording must therefore go through the
    // constants.
    btn_GuiDan->setText(card.GuiDang ? QStringLiteral("患者反归档") : kArchive);
    suiImageButton3->setText(card.PeopleEmrState == QStringLiteral("出院") ? QStringLiteral("病人反出院") : kDischarge);
}

bool PatientActions::patientChosen() const {
    // An empty admission number means no current patient. That is why changed() clears it: the
    // next action is refused until a card is selected again.
    if (!DMod->ZhuYuanNo.isEmpty()) return true;
    DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请先选择病人！"));
    return false;
}

bool PatientActions::allowed(const QString& right) const {
    const auto& check = list_->options().checkPower;
    // A workstation that supplied no check gets false for every right.
    return check && check(DMod->person.GZKH, right);
}

QString PatientActions::attendingDoctor() const {
    db::Query q;
    // No row gives an empty id, which does not match a user with a work card number, so that user
    // is treated as not attending.
    if (DMod->db->Query(q, QStringLiteral(" select zhuzhiyishenguid from EMR_DOC_EMR_INFO") + kStayKey, true, stayKey()) <= 0)
        return {};
    return q.field(QStringLiteral("zhuzhiyishenguid")).toString();
}

QString PatientActions::stayName() const {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral(" select PeopleName from EMR_DOC_EMR_INFO") + kStayKey, true, stayKey()) <= 0)
        return {};
    return q.field(QStringLiteral("PeopleName")).toString();
}

// Ends an action that altered the current stay. It empties the admission number, so anything that
// still needs the stay, such as the log text, has to come before this call.
void PatientActions::changed(int message) {
    list_->RefreshList();
    DMod->ZhuYuanNo.clear();
    ui::WindowMessage::send(list_->MainWindow(), message, 0, 0);
}

void PatientActions::suiImageButton1Click() {
    // The import form opens when the connection kind is 1 and a 'JK' interface row exists;
    // otherwise the patient is entered by hand below.
    if (DMod->ConKind == 1) {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select * from EMR_InterfaceConfig where InterfaceName = ?"), true,
                            {QStringLiteral("JK")}) > 0) {
            Tfm_BrDR form(list_, 0);
            if (form.exec() == QDialog::Accepted) list_->RefreshList();
            return;
        }
    }
    // An empty admission number opens the form for a new patient, where the edit button passes the
    // current one.
    Tfm_BrDj form(list_, QString());
    if (form.exec() == QDialog::Accepted) list_->RefreshList();
}

void PatientActions::suiImageButton7Click() {
    if (!patientChosen()) return;
    // The attending doctor passes without the rights check, which is evaluated for other users
    // alone.
    if (attendingDoctor() != DMod->person.GZKH && !allowed(QStringLiteral("病人资料修改权限"))) return;
    Tfm_BrDj form(list_, DMod->ZhuYuanNo);
    if (form.exec() == QDialog::Accepted) list_->RefreshList();
}

void PatientActions::suiImageButton4Click() {
    if (!patientChosen()) return;
    // Stricter than editing: no right can stand in for being the attending doctor.
    if (attendingDoctor() != DMod->person.GZKH) {
        DMod->ErrorBox.ShowError(kHint, QStringLiteral("对不起你没有修改权限！"));
        return;
    }
    if (!DMod->ErrorBox.Confirm(kHint, QStringLiteral("确定删除病人[") + stayName() + QStringLiteral("] ?"))) return;
    // The stay, its records, its data groups and the grants this user gave, all or none.
    db::Connection& c = DMod->db->MainConnection;
    // The transaction starts after the confirmation, so it is not held open while the user
    // decides.
    if (!c.begin()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), c.lastError());
        return;
    }
    const QVariantList key = stayKey();
    // The chain stops at the first statement that fails, and the rollback below then undoes those
    // before it. The last statement takes a third value, the user's work card number, so grants
    // given by others are left alone.
    const bool deleted =
        exec(QStringLiteral(" delete from EMR_DOC_EMR_INFO") + kStayKey, key) &&
        exec(QStringLiteral(" delete from EMR_BGBLB where zyh = ? and ruyuancount = ?"), key) &&
        exec(QStringLiteral("delete from EMR_DataGroupInfo where zhuyuanno = ? and ruyuancount = ?"), key) &&
        exec(QStringLiteral("delete from emr_SQBRB where ZYH = ? and ruyuancount = ? and SQYSID = ?"),
             key + QVariantList{DMod->person.GZKH});
    if (!deleted || !c.commit()) {
        // Reached with deleted true just when the commit failed; a failed statement gets no second
        // message here.
        if (deleted) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), c.lastError());
        c.rollback();
        return;
    }
    // Logged after the commit, so a deletion that was rolled back leaves no entry, and before
    // changed() empties the number that stayText() reads.
    log(QStringLiteral("删除"), QStringLiteral("住院号 ") + stayText());
    changed(WM_EMR_CLEARPATIENT);
}

void PatientActions::suiImageButton2Click() {
    if (!patientChosen()) return;
    if (!allowed(QStringLiteral("转科审核权限"))) return;
    Tfm_ZhuangKe form(list_, DMod->ZhuYuanNo, DMod->RuYuanCount);
    // On acceptance the patient stops being current; after a cancel the stay remains chosen. The
    // message below is sent in both cases.
    if (form.exec() == QDialog::Accepted) {
        list_->RefreshList();
        DMod->ZhuYuanNo.clear();
    }
    ui::WindowMessage::send(list_->MainWindow(), WM_EMR_PATIENTCHANGED, 0, 0);
}

void PatientActions::btn_GuiDanClick() {
    if (!patientChosen()) return;
    if (!allowed(QStringLiteral("病历归档权限"))) return;
    const QString patient = QStringLiteral("患者[") + DMod->PeopleName + QStringLiteral("]");
    // The caption gives the direction and DMod->GuiDang the state of the current stay. The two
    // checks below refuse the action when they disagree, for instance an archive click on a stay
    // already archived.
    const bool archive = btn_GuiDan->text() == kArchive;
    if (archive && DMod->GuiDang) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("当前患者已经归档！"));
        return;
    }
    if (!archive && !DMod->GuiDang) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("当前患者还未归档！"));
        return;
    }
    if (!DMod->ErrorBox.Confirm(kHint, patient + (archive ? QStringLiteral("确认归档?") : QStringLiteral("确认反归档?"))))
        return;
    // The new flag is put before the stay key because placeholders are filled from left to right.
    // A failed update leaves flag, caption and log as they were.
    if (!exec(QStringLiteral(" update EMR_DOC_EMR_INFO set GuiDang = ?") + kStayKey,
              QVariantList{archive ? 1 : 0} + stayKey()))
        return;
    const QString done = patient + (archive ? QStringLiteral("归档成功!") : QStringLiteral("反归档成功!"));
    log(QStringLiteral("修改"), done);
    DMod->ErrorBox.ShowInfo(kHint, done);
    // The patient stays current here, so flag and caption are switched by hand; otherwise a second
    // click would try the same direction again.
    DMod->GuiDang = archive;
    btn_GuiDan->setText(archive ? QStringLiteral("患者反归档") : kArchive);
    list_->RefreshList();
}

void PatientActions::suiImageButton10Click() {
    Tfm_BrDCR form(nullptr, 1);
    if (form.exec() == QDialog::Accepted) list_->RefreshList();
}

void PatientActions::suiImageButton11Click() {
    {
        // The inner block destroys the form before the list is reloaded. Its result is not looked
        // at, so the reload also follows a cancel.
        Tfm_BrDCR form(nullptr, 0);
        form.exec();
    }
    // The export may have deleted the stays.
    list_->RefreshList();
    ui::WindowMessage::send(list_->MainWindow(), WM_EMR_CLEARPATIENT, 0, 0);
}

void PatientActions::suiImageButton3Click() {
    if (!patientChosen()) return;
    if (!allowed(QStringLiteral("出院审核权限"))) return;
    if (suiImageButton3->text() == kDischarge)
        discharge();
    else
        undoDischarge();
}

bool PatientActions::askDischargeTime(QDateTime* time) const {
    Tfm_Input form(list_, 1, QStringLiteral("出院时间"));
    form.ShowDateTimePicker();
    form.DateTimePicker->setDateTime(QDateTime::currentDateTime());
    // On cancel the caller's time is left untouched, and the callers then write nothing.
    if (form.exec() != QDialog::Accepted) return false;
    *time = form.DateTimePicker->dateTime();
    return true;
}

void PatientActions::discharge() {
    QDateTime time;
    bool interface = false;
    // Connection kind 2 skips the look-up and counts as having no interface, so the user enters
    // the time.
    if (DMod->ConKind != 2) {
        db::Query q;
        interface = DMod->db->Query(q, QStringLiteral("select * from EMR_InterfaceConfig where InterfaceName = ?"), true,
                                    {QStringLiteral("JK")}) > 0;
    }
    if (!interface) {
        if (askDischargeTime(&time)) writeDischarge(time);
        return;
    }
    // The charging system is asked first and its answer decides how much the user must confirm.
    // The variable then holds its discharge time in the Discharged case.
    switch (list_->CheckChargingDischarge(time)) {
    case ChargingCheck::NotDischarged:
        if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"),
                                    QStringLiteral("收费系统里面还没有办理出院，是否继续办理出院?")))
            return;
        if (askDischargeTime(&time)) writeDischarge(time);
        return;
    case ChargingCheck::Discharged:
        // A discharge dated today is written without a question. For an earlier day the user may
        // keep the charging time, which is written as it is, or choose to change it; cancelling
        // the time form then drops the whole discharge.
        if (time.date() == QDate::currentDate()) return writeDischarge(time);
        if (DMod->ErrorBox.Confirm(QStringLiteral("提示"),
                                   QStringLiteral("收费系统里面的出院日期为'") +
                                       time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                       QStringLiteral("'，是否更改?"))) {
            if (!askDischargeTime(&time)) return;
        }
        writeDischarge(time);
        return;
    // When the charging system could not be asked, the stay is left as it is.
    default:
        return;
    }
}

void PatientActions::writeDischarge(const QDateTime& time) {
    // State and time change in one statement, so a stay cannot end up discharged with its old
    // date. The values follow the placeholders: state, time, number, count.
    if (!exec(QStringLiteral(" update EMR_DOC_EMR_INFO set PeopleEmrState = ?, ChuYuanDate = ?") + kStayKey,
              QVariantList{QStringLiteral("出院"), time} + stayKey()))
        return;
    log(QStringLiteral("修改"), QStringLiteral("出院 住院号 ") + stayText());
    changed(WM_EMR_PATIENTCHANGED);
}

void PatientActions::undoDischarge() {
    if (!DMod->ErrorBox.Confirm(kHint, QStringLiteral("确定将病人[") + stayName() + QStringLiteral("] 反出院?"))) return;
    // The discharge date is set to NULL in the SQL itself, so just the state is bound ahead of the
    // stay key.
    if (!exec(QStringLiteral(" update EMR_DOC_EMR_INFO set PeopleEmrState = ?, ChuYuanDate = NULL") + kStayKey,
              QVariantList{QStringLiteral("在院")} + stayKey()))
        return;
    log(QStringLiteral("修改"), QStringLiteral("反出院 住院号 ") + stayText());
    changed(WM_EMR_PATIENTCHANGED);
}
