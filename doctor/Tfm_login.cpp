/*
 * Runs the login from program start to program end. The constructor builds the form, has the
 * database upgraded if needed and starts the updater; either the upgrade or the look settings can
 * set quit_, and Run then ends without showing the form. The OK button takes a card through the
 * gate, the password and the account policy, then runs the main window while this form is hidden,
 * and afterwards the form waits for the next login. However the form ends, done() runs the backup
 * and the clean-up once. The log, policy, waiting window and D_APPDATA objects are globals that
 * this form creates and deletes.
 */
#include "doctor/Tfm_login.h"

#include "core/AutoBackup.h"
#include "core/CEmrError.h"
#include "core/ConfigManage.h"
#include "core/TDMod.h"
#include "core/TD_APPDATA.h"
#include "core/TF_AQGZKL.h"
#include "core/TUISet.h"
#include "core/Tfm_Ver.h"
#include "core/VersionText.h"
#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"
#include "doctor/TEmr_Message.h"
#include "shell/LoginGate.h"
#include "shell/LoginSettings.h"
#include "doctor/Tfm_main.h"
#include "shell/PowerOptions.h"
#include "shell/StationLogin.h"
#include "shell/TEmrRz.h"
#include "shell/TEmrYHRZ.h"
#include "shell/UpdaterCloseRequests.h"
#include "doctor/Tfm_SetFirst.h"
#include "doctor/Tfm_Waiting.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/WindowPlacement.h"
#include "core/DatabaseRestore.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Points to the form on the stack of Run, from the end of its construction until its exec returns;
// null at other times.
Tfm_login* fm_login = nullptr;

namespace {

const QString kError = QStringLiteral("错误：");
const QString kHint = QStringLiteral("提示：");

void showError(const QString& caption, const QString& text) { CEmrError().ShowError(caption, text); }

bool startDetached(const QString& program, const QStringList& arguments) {
    // A fixed file of the program folder; nothing typed or stored changes which.
    return QProcess::startDetached(os::programFile(program), arguments, os::programFolder());
}

}  // namespace

Tfm_login::Tfm_login(QWidget* owner, Hooks hooks)
    : QDialog(owner), hooks_(std::move(hooks)), ini_(ConfigManage::IniFile()), closeRequests_(this) {
    setObjectName(QStringLiteral("fm_login"));
    setWindowTitle(QStringLiteral("VOVozor平台"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setAttribute(Qt::WA_StyledBackground);
    pnl1->setFixedSize(425, 321);
    pnl1->setStyleSheet(QStringLiteral("#pnl1 { background: white; border-radius: 4px; }"));
    auto* panel = new QVBoxLayout(pnl1);
    img1 = new QLabel(QStringLiteral("VOVozor 电子病历 · 医生工作站"), pnl1);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setAlignment(Qt::AlignCenter);
    QFont title = img1->font();
    title.setPointSize(title.pointSize() + 5);
    title.setBold(true);
    img1->setFont(title);
    panel->addWidget(img1);
    auto* grid = new QGridLayout;
    panel->addLayout(grid);
    co_gzkh = new QComboBox(pnl1);
    co_gzkh->setObjectName(QStringLiteral("co_gzkh"));
    co_gzkh->setEditable(true);
    // A card typed by hand is not added to the drop-down list.
    co_gzkh->setInsertPolicy(QComboBox::NoInsert);
    ed_gzkl = new QLineEdit(pnl1);
    ed_gzkl->setObjectName(QStringLiteral("ed_gzkl"));
    ed_gzkl->setEchoMode(QLineEdit::Password);
    edt_gzry = new QLineEdit(pnl1);
    edt_gzry->setObjectName(QStringLiteral("edt_gzry"));
    edt_gzry->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("工号:"), pnl1), 0, 0);
    grid->addWidget(co_gzkh, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码:"), pnl1), 1, 0);
    grid->addWidget(ed_gzkl, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("姓名:"), pnl1), 2, 0);
    grid->addWidget(edt_gzry, 2, 1);
    auto* buttons = new QHBoxLayout;
    panel->addLayout(buttons);
    buttons->addStretch();
    bu_ok = new QPushButton(QStringLiteral("确定"), pnl1);
    bu_ok->setObjectName(QStringLiteral("bu_ok"));
    bu_exit = new QPushButton(QStringLiteral("退出"), pnl1);
    bu_exit->setObjectName(QStringLiteral("bu_exit"));
    Button1 = new QPushButton(QStringLiteral("用户设置"), pnl1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setVisible(false);
    for (QPushButton* b : {bu_ok, bu_exit, Button1}) {
        // Enter is handled by eventFilter; an auto-default button would be pressed by it as well.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(bu_ok, &QPushButton::clicked, this, &Tfm_login::bu_okClick);
    connect(bu_exit, &QPushButton::clicked, this, &Tfm_login::bu_exitClick);
    connect(Button1, &QPushButton::clicked, this, &Tfm_login::Button1Click);
    connect(co_gzkh, &QComboBox::editTextChanged, this, &Tfm_login::co_gzkhChange);
    co_gzkh->installEventFilter(this);
    // In an editable combo box the inner line edit holds the keyboard focus, so the filter has to
    // sit on it as well as on the box.
    co_gzkh->lineEdit()->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(ed_gzkl), static_cast<QWidget*>(edt_gzry),
                       static_cast<QWidget*>(bu_ok), static_cast<QWidget*>(bu_exit)})
        w->installEventFilter(this);

    delete EmrRz;
    // Made before the version check and the rest of the start-up, and deleted by FormClose when
    // the form ends.
    EmrRz = new TEmrRz;
    EmrRz->SetWorkstation(PowerOptions::WorkstationName(TDialectDataBase::Workstation::Doctor));
    ConfigManage::Instance();
    versionCheck();
    setFixedSize(1024, 768);
    // The size must be fixed first, as both positions are worked out from it: the panel goes to
    // (1024 - 425) / 2 = 299 and (768 - 321) / 2 = 223.
    Image1->setGeometry(rect());
    pnl1->move((width() - pnl1->width()) / 2, (height() - pnl1->height()) / 2);
    firstLoginTip();
    if (!D_APPDATA) D_APPDATA = new TD_APPDATA;
    if (!fm_Waiting) fm_Waiting = new Tfm_Waiting;
    FormCreate();
}

// The globals are set back to null after deletion, because other code tests them for null and the
// next login form creates them only when they are missing.
Tfm_login::~Tfm_login() {
    if (fm_login == this) fm_login = nullptr;
    delete EmrYHRZ;
    EmrYHRZ = nullptr;
    delete fm_Waiting;
    fm_Waiting = nullptr;
    delete D_APPDATA;
    D_APPDATA = nullptr;
}

bool Tfm_login::Run(TDMod&, bool closeAtOnce) {
    Tfm_login form(nullptr);
    // A failed upgrade or a quit asked for by the look settings ends here: the form is never
    // shown, and false goes back to the caller.
    if (form.QuitRequested()) return false;
    fm_login = &form;
    // The zero timer fires only once exec runs its event loop, so the form opens and then closes
    // the regular way, through done().
    if (closeAtOnce) QTimer::singleShot(0, &form, &QDialog::reject);
    form.exec();
    fm_login = nullptr;
    return true;
}

bool Tfm_login::UpgradeNeeded(const QString& storedVersion, const QString& programVersion) {
    return VersionText::Below(storedVersion, programVersion);
}

// Sets quit_ when the upgrade does not succeed; Run reads the outcome after construction. Without
// a database there is nothing to compare and the start goes on.
void Tfm_login::versionCheck() {
    if (!DMod || !DMod->db) return;
    const QString stored = VersionText::ReadStored(*DMod->db, DMod->ProductNo);
    if (!UpgradeNeeded(stored, DMod->VersionText)) {
        // Reached when the stored version is not below the program's. If UpgradeWanted finds
        // nothing lacking either, the check ends here; otherwise it falls through to the same
        // upgrade as an old version.
        Tfm_Ver::RepublishIfChanged(*DMod, Tfm_Ver::Options::ForProduct(DMod->ProductNo));
        // The same version may still lack a piece of the base schema (a database of an
        // earlier build).
        if (!Tfm_Ver::UpgradeWanted(*DMod, stored)) return;
    }
    bool goOn = true;
    // A caller's hook takes the place of the upgrade window and answers with the same meaning:
    // true to go on, false to quit.
    if (hooks_.upgrade) {
        goOn = hooks_.upgrade(*this, stored);
    } else {
        Tfm_Ver window(this, stored, *DMod, Tfm_Ver::Options::ForProduct(DMod->ProductNo));
        window.exec();
        goOn = !window.Failed();
    }
    if (!goOn) quit_ = true;
}

// Shows the default card number once: only with ConKind 2 and an existing TS section, and only
// while the flag is "1". The flag is set to "0" afterwards, so the next start stays quiet.
void Tfm_login::firstLoginTip() {
    if (!DMod || DMod->ConKind != 2) return;
    const QString section = QStringLiteral("TS");
    if (!ini_->SectionExists(section)) return;
    if (ini_->ReadString(section, QStringLiteral("YSGZZ_DLTS"), QString()) == QLatin1String("1"))
        showError(kHint, QStringLiteral("默认工作卡号为：") + LoginSettings::SuperAccount());
    ini_->WriteString(section, QStringLiteral("YSGZZ_DLTS"), QStringLiteral("0"));
}

// Comes last in the constructor. After a refused upgrade it does nothing, so neither the updater
// nor the policy object is started for a form that will not be shown.
void Tfm_login::FormCreate() {
    if (quit_) return;
    const TUISet* look = TUISet::Instance();
    if (look->QuitRequested()) {
        quit_ = true;
        return;
    }
    // fm_login is set by the data module only after the constructor returns.
    look->SetLoginUI(Image1, img1, fm_login);
    startUpdater();
    delete EmrYHRZ;
    EmrYHRZ = new TEmrYHRZ;
}

// ConKind 2 starts Selfpatch with the argument 0; any other kind starts Update without arguments
// and also listens for requests to close. The hook, when set, receives the same program name and
// arguments instead of a process being started.
void Tfm_login::startUpdater() {
    const bool local = DMod && DMod->ConKind == 2;
    const QString program = local ? QStringLiteral("Selfpatch") : QStringLiteral("Update");
    const QStringList arguments = local ? QStringList{QStringLiteral("0")} : QStringList{};
    if (hooks_.startProgram)
        hooks_.startProgram(program, arguments);
    else
        startDetached(program, arguments);
    if (!local) closeRequests_.Listen();
}

void Tfm_login::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps a half-typed password and card from being reset.
    if (!e->spontaneous()) FormShow();
}

void Tfm_login::FormShow() {
    co_gzkh->clear();
    if (!DMod || !DMod->db) return;
    // The list holds the card that last logged in here, while it is an enabled doctor's, and
    // no other: listing every user's would tell anyone at the desk which accounts there are.
    const QString section = QStringLiteral("LastLoginInfo");
    const QString last = ini_->ReadString(section, QStringLiteral("GZKH"), QString());
    if (ini_->SectionExists(section) && !last.isEmpty()) {
        db::Query q;
        // The card is read from the local settings, so it is checked against the database each
        // time: one that has been disabled, or is no doctor's any more, is not offered.
        if (DMod->db->Query(q, QStringLiteral("select GZKH, XM from EMR_YHB where GZKH = ? and ZT <> 0 and DoctorWorkStation <> 0"),
                            true, {last}) > 0) {
            co_gzkh->addItem(q.field(QStringLiteral("GZKH")).toString());
            co_gzkh->setCurrentIndex(0);
            // The name is set here directly, because the usual lookup in co_gzkhExit waits for the
            // card box to lose the focus.
            edt_gzry->setText(q.field(QStringLiteral("XM")).toString());
        }
    }
    ed_gzkl->clear();
    // The remembered card is offered, not added to: a card typed or swiped replaces it.
    co_gzkh->setFocus();
    co_gzkh->lineEdit()->selectAll();
}

// Looks up the name for the card as typed. A card that is not found, or a failed query, blanks the
// field, so the name of an earlier card does not stay beside a new one.
void Tfm_login::co_gzkhExit() {
    QString name;
    if (DMod && DMod->db) {
        db::Query q;
        DMod->db->OpenUserName(q, co_gzkh->currentText());
        if (q.isOpen() && !q.isEmpty()) name = q.field(QStringLiteral("姓名")).toString();
    }
    edt_gzry->setText(name);
}

// Runs on every change of the card text, typed or set by the program: a password entered for one
// card is not kept for another.
void Tfm_login::co_gzkhChange() { ed_gzkl->clear(); }

// Returning true swallows a key. Escape closes the form; Enter logs in from the password field,
// and from the other watched fields and buttons it only moves the focus to the password, so with
// the focus on the OK button Enter does not press it. Focus changes are passed on, since the
// widgets need them too.
bool Tfm_login::eventFilter(QObject* watched, QEvent* e) {
    const bool cardBox = watched == co_gzkh || watched == co_gzkh->lineEdit();
    if (cardBox && e->type() == QEvent::FocusOut) {
        // Leaving for the drop-down list of the box itself is not leaving the box.
        const auto* focus = static_cast<QFocusEvent*>(e);
        if (focus->reason() != Qt::PopupFocusReason) co_gzkhExit();
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ed_gzkl) {
                bu_okClick();
                return true;
            }
            if (cardBox || watched == edt_gzry || watched == bu_ok || watched == bu_exit) {
                ed_gzkl->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// True means the login must stop. A policy that cannot be read counts as a refusal, not as a
// policy that is switched off.
bool Tfm_login::refusedByPolicy(bool readOk) {
    if (readOk) return false;
    showError(kError, QStringLiteral("无法读取登录策略，不能登录！"));
    return true;
}

// The order of the checks matters: attempts and account state first, then the doctor right, then
// the password. The person is loaded only once the password has matched, and the policy is asked
// after that. Each refusal leaves the form open for another try.
void Tfm_login::bu_okClick() {
    if (!DMod || !EmrYHRZ) return;
    TEmrYHRZ& policy = *EmrYHRZ;
    const QString card = co_gzkh->currentText();
    const QString trimmed = card.trimmed();
    LoginGate gate;
    if (!gate.MayTry(card) || !gate.Enabled(card)) return;
    if (!IsDoctorUser(card))
        return LoginGate::RefuseCard([this] { showError(kError, QStringLiteral("您没有权限登录医生工作站！")); });
    if (!gate.CheckPassword(card, ed_gzkl->text(), QStringLiteral("您输入的工作口令不正确！"))) return;
    DMod->person.Load(card);
    ini_->WriteString(QStringLiteral("LastLoginInfo"), QStringLiteral("GZKH"), card);

    bool ok = false;
    // Each policy answer comes with its own ok, tested before the answer is used, because a failed
    // read also returns some value. Expiry and the initial password are looked at only while the
    // policy is on.
    const bool onNow = policy.IsPolicyOn(&ok);
    if (refusedByPolicy(ok)) return;
    if (onNow) {
        const bool valid = policy.IsAccountValid(trimmed, &ok);
        if (refusedByPolicy(ok)) return;
        if (!valid) return showError(kError, QStringLiteral("账号已超出有效期！"));
        const bool changed = policy.IsPasswordChanged(trimmed, &ok);
        if (refusedByPolicy(ok)) return;
        // An unchanged initial password leads to the password form and ends this attempt; the main
        // window does not open until the user has logged in again.
        if (!changed) return passwordChange(trimmed);
    }
    if (!gate.Passed(card)) return;

    EmrRz->SetModule(QStringLiteral("主窗体"));
    EmrRz->WriteLog(QStringLiteral("登录"), QStringLiteral("登录主窗体"), DMod->person.XM, DMod->person.GZKH);
    // Returns only when the main window has closed, so the lines below belong to the logout.
    ShowMainWindow();
    // FormClose deletes EmrRz and sets it to null, so the pointer is tested again after the main
    // window's event loop has run.
    if (EmrRz) {
        EmrRz->SetModule(QStringLiteral("主窗体"));
        EmrRz->WriteLog(QStringLiteral("退出"), QStringLiteral("退出主窗体"), DMod->person.XM, DMod->person.GZKH);
    }
    // The next login asks for the password again; the card stays for the same user.
    LoginGate::SessionEnded(ed_gzkl);
    // The program ends for the restore of its database.
    if (DatabaseRestore::Scheduled()) {
        close();
        return;
    }
    ui::CentreOnScreen(this);
}

void Tfm_login::passwordChange(const QString& card) {
    showError(kHint, QStringLiteral("初始密码未修改！\t\n\t\n请先修改初始密码！"));
    TF_AQGZKL form(this, PasswordFormOptions());
    form.suiEdit1->setText(card);
    // The mark is set only when the form was accepted. After a cancel it stays as it was, and the
    // next login under the policy asks for the change again.
    if (form.exec() == QDialog::Accepted && EmrYHRZ) EmrYHRZ->SetPasswordChanged(true, card);
    // The old password is no longer the user's: the next try types the new one.
    ed_gzkl->clear();
    ed_gzkl->setFocus();
}

TF_AQGZKL::Options Tfm_login::PasswordFormOptions() {
    TF_AQGZKL::Options options = TF_AQGZKL::Options::Doctor();
    // The policy object is looked up when the form asks, not when the options are made; without
    // one the policy counts as off.
    options.isPolicyOn = [] { return EmrYHRZ && EmrYHRZ->IsPolicyOn(); };
    options.passwordStrength = &TEmrYHRZ::PasswordStrength;
    return options;
}

void Tfm_login::ShowMainWindow() {
    Tfm_main window(nullptr);
    // The first login starts the message receiver.
    const QString card = DMod->person.GZKH;
    EmrMessageInstance()->SetOnline(card, true);
    // Taken after SetOnline, whose start of the receiver is what the notice can tell about.
    window.SayInStatusBar(EmrMessageInstance()->TakeStartNotice());
    closeRequests_.SessionStarts();
    // The login form stays hidden while the main window runs its own event loop; SessionStarts and
    // SessionEnded enclose exactly that time for the close requests.
    StationLogin::HiddenWhile(this, [&window] { window.exec(); });
    closeRequests_.SessionEnded();
    // Each logout takes its own mark away, so a later login of another user in this run
    // leaves no stale row behind.
    EmrMessageInstance()->SetOnline(card, false);
}

void Tfm_login::bu_exitClick() { close(); }

void Tfm_login::Button1Click() {
    const QString card = co_gzkh->currentText();
    db::Query q;
    bool found = false;
    if (DMod && DMod->db &&
        DMod->db->Query(q, QStringLiteral("select MM from EMR_YHB where GZKH = ?"), true, {card}) > 0) {
        // The stored hash is compared; an account without a password never opens this.
        const QVariant stored = q.value(QStringLiteral("MM"));
        found = !stored.isNull() && TDataBase::PasswordMatches(ed_gzkl->text(), stored);
    }
    // An unknown card, a wrong password and an account without one all get the same message, so it
    // does not tell which of them was the case.
    if (!found) return showError(kError, QStringLiteral("用户设置必须输入正确的工作口令！"));
    Tfm_SetFirst form(nullptr, card);
    form.exec();
}

// Checks only the workstation flag; whether the account is enabled is asked separately through the
// gate. Without a database, or when the query fails, the answer is no.
bool Tfm_login::IsDoctorUser(const QString& card) {
    if (!DMod || !DMod->db) return false;
    db::Query q;
    return DMod->db->Query(q, QStringLiteral("select GZKH from EMR_YHB where GZKH = ? and DoctorWorkStation <> 0"),
                           true, {card}) > 0;
}

// Runs the automatic backup before the form goes. The result is always true: a failed backup is no
// reason to keep the program open.
bool Tfm_login::FormCloseQuery() {
    if (!DMod || !DMod->db) return true;
    autoBackupDone_ = AutoBackup::Run(*DMod->db, DMod->ConKind, [](bool show) {
        if (!fm_Waiting) return;
        if (show) {
            fm_Waiting->Label1->setText(QStringLiteral("正在备份数据库，请稍候.."));
            fm_Waiting->show();
            // show() alone only queues the painting; handling the pending events here lets the
            // window appear before the backup goes on.
            QCoreApplication::processEvents();
            fm_Waiting->ProgressBar1->setValue(0);
        } else {
            fm_Waiting->hide();
        }
    });
    return true;
}

// Removes the online mark of the last person loaded. Before the first successful password the card
// number can still be empty, and then there is no mark to remove.
void Tfm_login::FormClose() {
    delete EmrRz;
    EmrRz = nullptr;
    if (DMod && !DMod->person.GZKH.isEmpty()) EmrMessageInstance()->SetOnline(DMod->person.GZKH, false);
}

// accept, reject and closing the visible window all end in done(), so the closing steps hang here.
// closing_ is set before they run, because the backup callback handles pending events and a second
// Escape could come back in; that call skips the steps.
void Tfm_login::done(int result) {
    if (!closing_) {
        closing_ = true;
        FormCloseQuery();
        FormClose();
    }
    QDialog::done(result);
}

bool Tfm_login::event(QEvent* e) {
    if (e->type() == ui::WindowMessage::eventType()) {
        const auto* m = static_cast<ui::WindowMessage*>(e);
        if (m->message() == WM_EMR_BACKUPPROGRESS && fm_Waiting) {
            QProgressBar* bar = fm_Waiting->ProgressBar1;
            // lParam carries the number of steps and each message stands for one step: with 50,
            // the maximum becomes 50 and the bar moves from 0 to 1 on the first message, reaching
            // the end on the fiftieth. Zero or less reports a failure.
            if (m->lParam() <= 0) {
                // The automatic backup failed: no full bar under its box.
                bar->setValue(bar->minimum());
            } else {
                bar->setMaximum(int(m->lParam()));
                bar->setValue(bar->value() + 1);
            }
        }
    }
    return QDialog::event(e);
}
