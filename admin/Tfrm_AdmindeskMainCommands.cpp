// The main window's command dispatcher: a tile's code opens its maintenance dialog, after
// the code's right and condition.

#include "admin/TFm_HisInterfaceSet.h"
#include "admin/Tfm_BqSet.h"
#include "admin/Tfm_CwSet.h"
#include "admin/Tfm_KsSet.h"
#include "admin/Tfm_GroupEdt.h"
#include "admin/Tfm_ICD10.h"
#include "admin/Tfm_MbSet.h"
#include "admin/Tfm_YaoPinList.h"
#include "admin/Tfm_zlgf.h"
#include "admin/Tfm_PavrelSet.h"
#include "admin/Tfm_autosavebl.h"
#include "admin/Tfm_datagroup.h"
#include "admin/Tfm_timecontrol.h"
#include "design/TFm_SubMbXj.h"
#include "platform/richtext/CommandDialogs.h"
#include "elements/Tfm_Edt_PavrelElenment.h"
#include "admin/Tfm_PowerGroup.h"
#include "admin/Tfm_Ywhdedt.h"
#include "admin/Tfm_userSet.h"
#include "design/Tfm_BaseMbEdt.h"
#include "admin/Tfrm_AdmindeskMain.h"
#include "core/Backup.h"
#include "core/DatabaseRestore.h"
#include "core/TDMod.h"
#include "core/Tfm_Backup.h"
#include "platform/ui/Tfm_Input.h"
#include <QTabWidget>
#include <QLineEdit>
#include "shell/Mypower.h"

#include <QLabel>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示：");

// The right that guards a code; empty for the codes of the menus without a right of their
// own, which need the system-management flag. The catalogue names one right for each of the
// first four menus (科室管理, 权限管理, 模板管理, 知识库维护): every tile of such a menu takes it.
QString rightOf(const QString& code) {
    // Users may be given rights and group "10" there, and the interface import writes users
    // and the all-rights super-administrator: both need the rights maintainer's right.
    if (code == QLatin1String("0104") || code == QLatin1String("0604")) return QStringLiteral("权限维护权限");
    if (code.startsWith(QLatin1String("01"))) return QStringLiteral("科室管理权限");
    if (code.startsWith(QLatin1String("02"))) return QStringLiteral("权限维护权限");
    if (code.startsWith(QLatin1String("03"))) return QStringLiteral("模板管理权限");
    if (code.startsWith(QLatin1String("04"))) return QStringLiteral("知识库维护权限");
    return {};
}

// The code's right, or for a code without one the system-management flag, read again now
// (it may have been taken away since the login).
bool mayRun(const QString& code) {
    const QString right = rightOf(code);
    if (!right.isEmpty()) return CheckPowerOrAuthorise(DMod->person.GZKH, right);
    return CheckSystemManager(DMod->person.GZKH);
}

}  // namespace

void Tfrm_AdmindeskMain::TileClick(int tile) {
    for (TControl_SecondMean& t : tiles_) t.highlight->clear();
    if (tile < 0 || tile >= tiles_.size()) return;
    RunCommand(tiles_[tile].code);
}

void Tfrm_AdmindeskMain::RunCommand(const QString& code) {
    static const QStringList known{
        QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("0103"), QStringLiteral("0104"),
        QStringLiteral("0105"), QStringLiteral("0106"), QStringLiteral("0107"), QStringLiteral("0201"),
        QStringLiteral("0301"), QStringLiteral("0302"), QStringLiteral("0304"), QStringLiteral("0306"),
        QStringLiteral("0307"), QStringLiteral("0401"), QStringLiteral("0402"), QStringLiteral("0403"),
        QStringLiteral("0502"), QStringLiteral("0601"), QStringLiteral("0602"), QStringLiteral("0603"),
        QStringLiteral("0604"), QStringLiteral("0605"), QStringLiteral("0703")};
    // Exact text: "101" is not "0101"; an unknown code does nothing.
    if (!DMod || !known.contains(code)) return;
    if (!mayRun(code)) return;

    // The designers opened from here edit the element groups through the list.
    TFm_MbXj::setElementGroupEditor([](QWidget* owner) {
        Tfm_GroupEdt list(owner);
        return richtext::CommandDialogs::run(list);
    });
    const bool singleMachine = DMod->ConKind == 2;
    if (code == QLatin1String("0601") || code == QLatin1String("0602") || code == QLatin1String("0603")) {
        if (!singleMachine) {
            // The networked database is PostgreSQL: its own dump and restore tools serve.
            return DMod->ErrorBox.ShowError(kNotice, code == QLatin1String("0603") ? Tfm_Backup::NetworkedRestoreAdvice()
                                                                                   : Tfm_Backup::NetworkedBackupAdvice());
        }
        // 0601 preselects "自动备份", the others "手动备份"; 0603 opens on the restore page.
        Tfm_Backup backup(nullptr, *DMod, code == QLatin1String("0601") ? 1 : 0);
        if (code == QLatin1String("0603")) backup.pages->setCurrentIndex(1);
        execDialog(backup);
        // A restore was scheduled: the program closes first.
        DatabaseRestore::CloseForRestore(this);
        return;
    }
    if (code == QLatin1String("0604") && !DMod->HisInterface)
        return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请先进行HIS接口配置！"));
    if (code == QLatin1String("0703")) {
        Tfm_Input input(this, QStringLiteral("医院名称"), 1, Tfm_Input::Options::Older());
        if (execDialog(input) == QDialog::Accepted && DMod->SetHospitalName(input.Edit1->text()))
            DMod->ErrorBox.ShowInfo(kNotice, QStringLiteral("保存成功"));
        return;
    }
    if (code == QLatin1String("0101")) {
        Tfm_KsSet dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0102")) {
        Tfm_BqSet dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0103")) {
        Tfm_CwSet dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0104")) {
        Tfm_userSet dialog(this);
        execDialog(dialog);
    } else if (code == QLatin1String("0201")) {
        Tfm_PowerGroup dialog(this);
        execDialog(dialog);
    } else if (code == QLatin1String("0301")) {
        Tfm_BaseMbEdt::Options options = Tfm_BaseMbEdt::Options::Administration();
        options.openPlanSets = [](QWidget* owner) {
            Tfm_MbSet sets(owner);
            sets.exec();
        };
        Tfm_BaseMbEdt dialog(this, options);
        execDialog(dialog);
    } else if (code == QLatin1String("0302")) {
        TFm_SubMbXj::Library library;
        library.administration = true;
        library.pickDiagnosis = [](QWidget* owner, QString& name, QString& icd10) {
            Tfm_ICD10 icd(owner, QStringLiteral("子模板设计"));
            if (icd.exec() != QDialog::Accepted) return false;
            name = icd.ChosenName;
            icd10 = icd.ChosenCode;
            return true;
        };
        TFm_SubMbXj dialog(nullptr, library);
        execDialog(dialog);
    } else if (code == QLatin1String("0304")) {
        Tfm_Edt_PavrelElenment dialog(this, false);
        execDialog(dialog);
    } else if (code == QLatin1String("0306")) {
        Tfm_Ywhdedt dialog(this);
        execDialog(dialog);
    } else if (code == QLatin1String("0307")) {
        Tfm_datagroup dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0401")) {
        Tfm_YaoPinList dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0402")) {
        Tfm_ICD10 dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0403")) {
        Tfm_zlgf dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0502")) {
        Tfm_timecontrol dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0604")) {
        TFm_HisInterfaceSet dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0605")) {
        Tfm_autosavebl dialog(nullptr);
        execDialog(dialog);
    } else if (code == QLatin1String("0105") || code == QLatin1String("0106") || code == QLatin1String("0107")) {
        static const QHash<QString, QString> kinds{{QStringLiteral("0105"), QStringLiteral("职位")},
                                                   {QStringLiteral("0106"), QStringLiteral("职称")},
                                                   {QStringLiteral("0107"), QStringLiteral("职业")}};
        Tfm_PavrelSet dialog(this, kinds.value(code));
        execDialog(dialog);
    }
}

}  // namespace admin
