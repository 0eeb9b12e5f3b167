/*
 * Works out which tool bar buttons a workstation sees, in two steps that share the array of
 * switches. Load fills the switches from the workstation's row, matching columns by name;
 * ApplyToToolbar then walks the rule table, asks ButtonShown about each button and sets its
 * visibility. Load has to run first, because until then the switches with a column are off unless
 * SetSwitch turned them on.
 */
#include "shell/TMenuControl.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"

#include <QAction>
#include <QWidget>

namespace {

// The position is the switch number less one, so the order must stay: switch 3 reads "工作提醒" at
// index 2 and governs btn_gztx.
const char* const kColumns[TMenuControl::LoadedCount] = {
    "三测单",       "医嘱",         "工作提醒",     "子模板",   "患者导入导出", "科室设置", "病区设置",
    "床位设置",     "用户设置",     "职位设置",     "职称设置", "职业设置",     "权限管理", "基本元素库",
    "业务活动记录编辑", "药品库维护", "备份还原设置", "医院名称设置", "ICD10编码", "参数设置", "病历封存",
    "病历解封",     "质控审查",     "质控设置",     "病案首页", "系统管理"};

// The buttons that follow a switch; the others are shown always.
struct ButtonRule {
    const char* button;
    int switchNo;   // 0: never shown
};

const ButtonRule kRules[] = {
    {"btn_yz", 0}, {"btn_gztx", 3}, {"btn_zmb", 4}, {"btn_xtgl", 26}, {"btn_brlb", 27}, {"btn_ckbg", 29},
    {"btn_emrinfo", 30},
};

}  // namespace

TMenuControl::TMenuControl(const QString& workstation) : Workstation(workstation) {}

QString TMenuControl::ColumnName(int n) {
    if (n < 1 || n > LoadedCount) return {};
    return QString::fromUtf8(kColumns[n - 1]);
}

bool TMenuControl::Load() {
    // Clears 1 to 26 before anything can fail, so no old value survives; 27 to 30 keep what
    // SetSwitch gave them.
    for (int n = 1; n <= LoadedCount; ++n) SetSwitch(n, false);
    TDataBase* db = DMod ? DMod->db.get() : nullptr;
    if (!db) return false;
    db::Query q;
    bool ok = false;
    if (db->Query(q, QStringLiteral("select * from EMR_ModuleSet where wordstation = ?"), true, {Workstation}, &ok) <=
        0)
        return ok;
    for (int n = 1; n <= LoadedCount; ++n) SetSwitch(n, q.field(ColumnName(n)).toBool());
    return true;
}

bool TMenuControl::ButtonShown(const QString& button, int conKind) const {
    for (const ButtonRule& r : kRules) {
        if (button != QLatin1String(r.button)) continue;
        // With conKind 2 this button shows even while switch 30 is off.
        if (r.switchNo == 30) return Switch(30) || conKind == 2;
        return r.switchNo != 0 && Switch(r.switchNo);
    }
    return true;
}

void TMenuControl::ApplyToToolbar(QObject* window, int conKind) const {
    if (!window) return;
    for (const ButtonRule& r : kRules) {
        const QString name = QLatin1String(r.button);
        const bool shown = ButtonShown(name, conKind);
        // Both names go through the same search, so btn_gztx_sep follows btn_gztx.
        for (const QString& n : {name, name + QStringLiteral("_sep")}) {
            for (QAction* a : window->findChildren<QAction*>(n)) a->setVisible(shown);
            for (QWidget* w : window->findChildren<QWidget*>(n)) w->setVisible(shown);
        }
    }
}
