#include "shell/StationLogin.h"

#include "core/TDMod.h"
#include "core/TUISet.h"
#include "core/Tfm_Ver.h"
#include "core/VersionText.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/WindowPlacement.h"
#include "core/DatabaseRestore.h"
#include "shell/LoginGate.h"
#include "shell/Mypower.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kError = QStringLiteral("错误：");

bool startDetached(const QString& program) {
    // A fixed file of the program folder; nothing typed or stored changes which.
    return QProcess::startDetached(os::programFile(program), {}, os::programFolder());
}

}  // namespace

StationLogin::StationLogin(QWidget* owner, Options options, Hooks hooks)
    : QDialog(owner), hooks_(std::move(hooks)), options_(std::move(options)), closeRequests_(this) {
    setObjectName(QStringLiteral("fm_login"));
    setWindowTitle(options_.caption);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(1024, 768);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setAttribute(Qt::WA_StyledBackground);
    // In the middle of the form: without the maker's background picture a panel at the left
    // edge looks dropped there.
    pnl1->setGeometry((width() - 425) / 2, (height() - 321) / 2, 425, 321);
    img1 = new QLabel(pnl1);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(pnl1->rect());
    auto* column = new QVBoxLayout(pnl1);
    column->setContentsMargins(40, 30, 40, 30);
    auto* title = new QLabel(options_.panelTitle, pnl1);
    title->setObjectName(QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    lbl1 = new QLabel(QStringLiteral("工作卡号:"), pnl1);
    lbl2 = new QLabel(QStringLiteral("工作口令:"), pnl1);
    Label5 = new QLabel(QStringLiteral("工作人员:"), pnl1);
    co_gzkh = new QComboBox(pnl1);
    co_gzkh->setObjectName(QStringLiteral("co_gzkh"));
    co_gzkh->setEditable(true);
    co_gzkh->setInsertPolicy(QComboBox::NoInsert);
    ed_gzkl = new QLineEdit(pnl1);
    ed_gzkl->setObjectName(QStringLiteral("ed_gzkl"));
    ed_gzkl->setEchoMode(QLineEdit::Password);
    edt_gzry = new QLineEdit(pnl1);
    edt_gzry->setObjectName(QStringLiteral("edt_gzry"));
    edt_gzry->setReadOnly(true);
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(co_gzkh, 0, 1);
    grid->addWidget(lbl2, 1, 0);
    grid->addWidget(ed_gzkl, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(edt_gzry, 2, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    Button2 = new QPushButton(QStringLiteral("确定"), pnl1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("退出"), pnl1);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button2, Button3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    Button2->setDefault(true);
    buttons->addStretch();
    setTabOrder(co_gzkh, ed_gzkl);
    setTabOrder(ed_gzkl, edt_gzry);
    setTabOrder(edt_gzry, Button2);
    setTabOrder(Button2, Button3);

    connect(Button2, &QPushButton::clicked, this, &StationLogin::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &StationLogin::Button3Click);
    connect(co_gzkh, &QComboBox::editTextChanged, this, &StationLogin::co_gzkhChange);
    for (QObject* w : {static_cast<QObject*>(co_gzkh), static_cast<QObject*>(co_gzkh->lineEdit()),
                       static_cast<QObject*>(ed_gzkl), static_cast<QObject*>(edt_gzry)})
        w->installEventFilter(this);
}

StationLogin::~StationLogin() = default;

bool StationLogin::RunModal(bool closeAtOnce) {
    if (quit_) return false;
    if (closeAtOnce) QTimer::singleShot(0, this, &QDialog::reject);
    exec();
    return true;
}

void StationLogin::singleMachineStart() {
    if (!DMod || DMod->ConKind != 2 || !DMod->db) return;
    // Templates of that name without a remark go at every start; a null remark is not empty.
    db::Query q;
    DMod->db->Query(q, QStringLiteral(" delete from Emr_BlGSNew where GsMc = ? and BZ = ''"), false,
                    {QStringLiteral("通用入院记录")});
    bool goOn = true;
    if (!hooks_.upgrade) {
        goOn = Tfm_Ver::UpgradeIfNeeded(this, *DMod);
    } else {
        // Versions by their numbers: a stored 5.9.10 is newer than 5.9.3.
        const QString stored = VersionText::ReadStored(*DMod->db, DMod->ProductNo);
        if (Tfm_Ver::UpgradeWanted(*DMod, stored)) goOn = hooks_.upgrade(*this, stored);
    }
    if (!goOn) quit_ = true;
}

void StationLogin::FormCreate() {
    ui::CentreOnScreen(this);
    TUISet::Instance()->SetLoginUI(Image1, img1, this);
    if (options_.startUpdater && DMod && DMod->ConKind != 2) {
        if (hooks_.startProgram)
            hooks_.startProgram(QStringLiteral("Update"));
        else
            startDetached(QStringLiteral("Update"));
        closeRequests_.Listen();
    }
}

void StationLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void StationLogin::FormShow() {
    // The list offers no cards: listing every user's would tell anyone at the desk which
    // accounts there are to try. The card is typed or swiped.
    const QString typed = co_gzkh->currentText();
    co_gzkh->clear();
    co_gzkh->setEditText(typed);
}

void StationLogin::co_gzkhChange() { ed_gzkl->clear(); }

void StationLogin::co_gzkhExit() {
    QString name;
    if (DMod && DMod->db) {
        db::Query q;
        DMod->db->OpenUserName(q, co_gzkh->currentText());
        if (q.isOpen() && !q.isEmpty()) name = q.field(QStringLiteral("姓名")).toString();
    }
    edt_gzry->setText(name);
}

bool StationLogin::eventFilter(QObject* watched, QEvent* e) {
    const bool cardBox = watched == co_gzkh || watched == co_gzkh->lineEdit();
    if (cardBox && e->type() == QEvent::FocusOut) {
        // Opening the box's own list is not leaving the box.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) co_gzkhExit();
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (options_.enterLogsIn || (options_.enterInPasswordLogsIn && watched == ed_gzkl)) {
                if (cardBox) co_gzkhExit();
                Button2->click();
            } else {
                // Enter moves on to the next field, as Tab does.
                TDMod::EnterToTab(this, QChar(13));
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void StationLogin::Button2Click() {
    if (!DMod) return;
    const QString card = co_gzkh->currentText();
    LoginGate gate;
    if (!gate.MayTry(card) || !gate.Enabled(card)) return;
    if (!IsEnabledUser(card)) return LoginGate::RefuseCard([this] { DMod->ErrorBox.ShowError(kError, options_.refusal); });
    if (!gate.CheckPassword(card, ed_gzkl->text(), QStringLiteral("您输入的用户密码不正确！"))) return;
    if (!gate.Passed(card)) return;
    passwordAccepted(card);
    DMod->person.Load(card);
    ShowMainWindow();
    LoginGate::SessionEnded(ed_gzkl);
    // The program ends for the restore of its database.
    if (DatabaseRestore::Scheduled()) {
        close();
        return;
    }
    ui::CentreOnScreen(this);
}

void StationLogin::ShowMainWindow() {
    closeRequests_.SessionStarts();
    HiddenWhile(this, [this] {
        if (hooks_.showMainWindow)
            hooks_.showMainWindow(*this);
        else
            execMainWindow();
    });
    closeRequests_.SessionEnded();
}

void StationLogin::HiddenWhile(QWidget* login, const std::function<void()>& run) {
    // Hidden, not moved off the screen, where a desktop may still show it or bring it back.
    // Only the window goes (the dialog's own hide would end its modal run), and the main
    // window closing meanwhile is not the last window closing.
    const bool quitWhenLast = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    login->QWidget::setVisible(false);
    run();
    login->show();
    QGuiApplication::setQuitOnLastWindowClosed(quitWhenLast);
}

void StationLogin::Button3Click() { close(); }
