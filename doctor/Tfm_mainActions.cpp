// The main window's tool bar and menu actions, the notice and the message-service caller.

#include "doctor/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "core/Backup.h"
#include "core/DatabaseRestore.h"
#include "core/TDMod.h"
#include "core/TF_AQGZKL.h"
#include "core/Tfm_Backup.h"
#include "design/TFm_SubMbXj.h"
#include "platform/ui/Tfm_Input.h"
#include "document/Tfm_datagroupdaocr.h"
#include "doctor/ServerMsgSoap.h"
#include "doctor/Tfm_emrinfo.h"
#include "doctor/Tfm_login.h"
#include "doctor/TAccForm.h"
#include "doctor/TFRM_RZ.h"
#include "doctor/Tfm_PrintHistory.h"
#include "patients/Tfm_keyhistory.h"
#include "doctor/Tfm_remind.h"
#include "doctor/Tfm_Waiting.h"
#include "shell/Mypower.h"
#include "shell/WebSettings.h"
#include "design/Tfm_BaseMbEdt.h"
#include "orders/Tfm_YiZhu.h"
#include "patients/THisInterface.h"
#include "patients/Tfm_BrList.h"
#include "platform/ui/MessageBox.h"
#include "references/TBG_Fmain.h"
#include "references/Tfm_ICD10.h"
#include "references/Tfm_YaoPinList.h"
#include "references/Tfm_zlgf.h"
#include "platform/ui/NoticeWindow.h"
#include "platform/os/ProgramInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>

// Connects the tool bar and menu actions to their handlers and carries these out: many open a
// dialog on the stack and wait in exec(), so the dialog is gone when the handler returns. What a
// handler works on comes from DMod, namely the current stay (ZhuYuanNo, RuYuanCount) and the
// logged-in person. Long work runs on the window's own thread behind the shared fm_Waiting window,
// with processEvents() called first so that the notice is painted. The actions must have been
// created before connectActions runs, because its table copies their pointers. The message-service
// caller passes what it gets to the notice window.
void Tfm_main::connectActions() {
    const std::pair<QAction*, void (Tfm_main::*)()> handlers[] = {
        {btn_brlb, &Tfm_main::btn_brlbClick}, {btn_mbgl, &Tfm_main::btn_mbglClick},
        {btn_datagroup, &Tfm_main::btn_datagroupClick}, {btn_yz, &Tfm_main::btn_yzClick},
        {btn_zmb, &Tfm_main::btn_zmbClick}, {btn_gztx, &Tfm_main::btn_gztxClick},
        {btn_ckbg, &Tfm_main::btn_ckbgClick}, {btn_Close, &Tfm_main::btn_CloseClick},
        {N1, &Tfm_main::N1Click}, {N331, &Tfm_main::N331Click}, {N2, &Tfm_main::N2Click},
        {N7, &Tfm_main::N7Click}, {N12, &Tfm_main::N12Click}, {N15, &Tfm_main::N15Click},
        {N3, &Tfm_main::N3Click}, {N4, &Tfm_main::N4Click}, {N9, &Tfm_main::N4Click},
        {mniN5, &Tfm_main::mniN5Click}, {N5, &Tfm_main::N5Click},
    };
    // The lambda takes its own copy of the member pointer, since the table is gone when an action
    // fires; the init-capture is needed because C++17 cannot capture a structured binding by name.
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}


bool Tfm_main::patientChosen() {
    if (DMod && !DMod->ZhuYuanNo.isEmpty()) return true;
    DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请先选择病人！"));
    return false;
}

void Tfm_main::btn_brlbClick() {
    if (!DMod || !DMod->HisInterface) return;
    QProgressBar* bar = nullptr;
    // Without a waiting window the work still runs, and bar stays null for both calls below.
    if (fm_Waiting) {
        fm_Waiting->Label1->setText(QStringLiteral("刷新科室病人，请稍候.."));
        fm_Waiting->show();
        bar = fm_Waiting->ProgressBar1;
    }
    // The import blocks this thread, so the notice has to be painted now. Other pending events are
    // delivered here as well.
    QCoreApplication::processEvents();
    {
        THisInterface his;
        const QString department = DMod->person.KBBH.trimmed();
        his.ImportNewPatients(department, bar);
        his.RefreshPatients(department, bar);
    }
    // Reloaded only after both database steps are over, so the list shows their result.
    if (brList_) brList_->RefreshList();
    if (fm_Waiting) fm_Waiting->hide();
}

void Tfm_main::btn_mbglClick() {
    Tfm_BaseMbEdt::Options options = Tfm_BaseMbEdt::Options::Doctor();
    // The dialog reports its slow steps through this callback, and they appear in the same waiting
    // window. The events are pumped so the change shows before the dialog goes on working.
    options.waitingNotice = [](bool shown, const QString& text) {
        if (!fm_Waiting) return;
        fm_Waiting->Label1->setText(text);
        fm_Waiting->setVisible(shown);
        QCoreApplication::processEvents();
    };
    Tfm_BaseMbEdt form(nullptr, options);
    form.exec();
}

void Tfm_main::btn_datagroupClick() {
    Tfm_datagroupdaocr form(this);
    form.exec();
}

void Tfm_main::btn_yzClick() {
    if (!patientChosen()) return;
    bool numeric = false;
    // The count is kept as text. "3" opens the form on 3, while an empty or non-numeric text opens
    // it on 1.
    const int count = DMod->RuYuanCount.toInt(&numeric);
    Tfm_YiZhu form(this, numeric ? count : 1, DMod->ZhuYuanNo);
    form.exec();
}

void Tfm_main::btn_zmbClick() {
    TFm_SubMbXj form(this);
    form.exec();
}

void Tfm_main::btn_gztxClick() {
    Tfm_remind form(nullptr);
    form.exec();
}

void Tfm_main::btn_ckbgClick() {
    TBG_Fmain form(this, DMod->ZhuYuanNo);
    form.exec();
}

void Tfm_main::btn_emrinfoClick() {
    // Created on first use and kept in news_, so a later click shows the same window again.
    if (!news_) news_ = new Tfm_emrinfo(this);
    news_->CheckBox->setVisible(false);
    news_->exec();
}

void Tfm_main::btn_ShowRzClick() { ShowRzForm(); }

void Tfm_main::N1Click() {
    Tfm_YaoPinList form(this);
    form.exec();
}

void Tfm_main::N331Click() {
    Tfm_ICD10 form(this);
    form.exec();
}

void Tfm_main::N2Click() {
    Tfm_zlgf form(this);
    form.exec();
}

// The system menu's commands that change what every workstation shares take the
// administration workstation's flag, as its own commands of the same kind do.
void Tfm_main::N7Click() {
    if (!CheckSystemManager(DMod->person.GZKH)) return;
    Tfm_Input input(this, QStringLiteral("医院名称"), 1);
    if (input.exec() == QDialog::Accepted) DMod->SetHospitalName(input.Edit1->text());
}

void Tfm_main::N12Click() {
    if (!CheckSystemManager(DMod->person.GZKH)) return;
    Tfm_Backup backup(nullptr);
    backup.exec();
    // A restore was scheduled: the program closes first.
    DatabaseRestore::CloseForRestore(this);
}

void Tfm_main::N15Click() {
    TF_AQGZKL form(this, Tfm_login::PasswordFormOptions());
    form.suiEdit1->setText(DMod->person.GZKH);
    form.exec();
}

void Tfm_main::N3Click() {
    Tfm_PrintHistory form(this);
    form.exec();
}

void Tfm_main::N4Click() {
    if (!patientChosen()) return;
    Tfm_keyhistory form(this);
    form.exec();
}

void Tfm_main::mniN5Click() {
    db::Query q;
    DMod->db->Query(q,
                    QStringLiteral("select ZhuYuanNo from EMR_DOC_EMR_INFO where ZhuZhiYiShengUid = ?"
                                   " and PeopleEmrState = ?"),
                    true, {DMod->person.GZKH, QStringLiteral("在院")});
    // A failed query is answered like an empty one: the doctor is told there are no patients, and
    // the form does not open.
    if (!q.isOpen() || q.isEmpty()) {
        ui::MessageBox::platform(QString(), QStringLiteral("对不起你暂时没有病人在院"));
        return;
    }
    TAccForm form(this);
    form.exec();
}

void Tfm_main::N5Click() {
    // Compacting copies the whole database aside first: a backup.
    if (!CheckSystemManager(DMod->person.GZKH)) return;
    if (fm_Waiting) {
        fm_Waiting->Label1->setText(QStringLiteral("正在压缩数据库，请稍候.."));
        fm_Waiting->ProgressBar1->hide();
        fm_Waiting->show();
    }
    QCoreApplication::processEvents();
    const QString live = os::programFile(QStringLiteral("emr.mdb"));
    const QString leftover = os::programFile(QStringLiteral("emrzip.mdb"));
    const QString backup = os::programFile(QStringLiteral("emr.mdb.bak"));
    QString error;
    bool ok = false;
    // Checked before anything is touched, so a missing file ends in the error message with the
    // path and no backup is attempted.
    if (!QFileInfo(live).isFile()) {
        error = QStringLiteral("找不到数据库文件") + live;
    } else {
        // Nothing is compacted into a copy any more; an earlier version's copy is stale.
        QFile::remove(leftover);
        ok = CompactAccessFile(live, backup, &error);
    }
    // Hidden before either result is shown, on success and on failure alike.
    if (fm_Waiting) fm_Waiting->hide();
    if (!ok) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("压缩数据库失败：") + error);
        return;
    }
    ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("压缩完成"));
}

bool Tfm_main::CompactAccessFile(const QString& source, const QString& backup, QString* error) {
    // The file is compacted where it is, on the connection that keeps it open: renaming it
    // would leave every other open connection (auto-save, other programs) writing into the
    // renamed file. The online copy keeps the content before in the backup.
    if (!Backup::CopyNow(source, backup, error)) return false;
    // Reached only when the backup has been written. A vacuum cannot run inside a transaction, so
    // none may be open on the main connection at this point.
    db::Query vacuum(&DMod->db->MainConnection);
    vacuum.setSql(QStringLiteral("vacuum"));
    if (vacuum.exec()) return true;
    if (error) *error = vacuum.lastError();
    return false;
}

void Tfm_main::ShowPopupMessage(const QString& text) {
    suiMSNPopForm->ShowNotice(NoticeTitle(), text, NoticeMilliseconds);
}

QString Tfm_main::AskMessageService() {
    // The site is probed first, and the service is called only when it answers. An unreachable
    // site and a null reply both come back as an empty text, which the caller takes as nothing to
    // show.
    if (!ServerMsgSoap::Reachable(WebSettings::WebSite())) return QString();
    const auto message = ServerMsgSoap(WebSettings::MessageService(), WebSettings::MessageNamespace()).SystemMsg();
    return message ? message->Content : QString();
}

void Tfm_main::Button1Click() {
    // ConKind 2 is the local file. An empty messageService_, which SetMessageService can leave,
    // stops here instead of throwing when called.
    if (!DMod || DMod->ConKind != 2 || !messageService_) return;
    // The service is a courtesy: no connection or a failing call shows nothing.
    try {
        const QString content = messageService_();
        if (!content.isEmpty()) ShowPopupMessage(content);
    } catch (...) {
    }
}

void Tfm_main::OpenChartWeek(int week) {
    bool numeric = false;
    // The same rule as for the orders form: a count that is not a number becomes 1.
    int count = DMod->RuYuanCount.toInt(&numeric);
    if (!numeric) count = 1;
    // The doctor views and prints the chart; the nurses enter it.
    Tfm_twd chart(this, this, DMod->ZhuYuanNo, count);
    // The week and the view-only state are set before exec(), which does not return until the
    // chart is closed.
    chart.SelectPage(week);
    chart.ViewOnly(QStringLiteral("体温单在护士工作站录入，医生工作站只查看和打印"));
    chart.exec();
}
