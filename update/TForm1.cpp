/*
 * Lists the newer versions found for the installed programs and installs the ticked ones. The
 * constructor builds the controls and starts a timer, whose first tick makes the updater object,
 * runs the check, and then fills the list or closes the window. A row keeps only the index of its
 * record in the updater's Updates, so that list must not change while the rows exist. 确定 hands the
 * ticked records one by one to UpdateProgram and writes each result into the memo.
 */
#include "update/TForm1.h"

#include "core/ProductInfo.h"
#include "platform/ui/MessageBox.h"
#include "update/TUpdate_Base.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>

namespace {
constexpr int kRecordRole = Qt::UserRole;   // index of the row's record in Updates
}

// An empty factory is allowed: the first tick then makes a TUpdate_Base. The controls, the
// shortcut and the timer have the form as parent, which deletes them with it.
TForm1::TForm1(QWidget* parent, UpdaterFactory factory) : QWidget(parent), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ProductInfo::WindowTitle(QStringLiteral("检测更新")));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    // The fixed positions below count on this size: list and memo take 153 + 118 = 271 pixels, and
    // the buttons end at 277 + 25 = 302 of the 310.
    setFixedSize(420, 310);

    AdvListView1 = new QTreeWidget(this);
    AdvListView1->setObjectName(QStringLiteral("AdvListView1"));
    AdvListView1->setRootIsDecorated(false);
    AdvListView1->setHeaderLabels({QStringLiteral("程序名称"), QStringLiteral("当前版本"), QStringLiteral("新版本")});
    AdvListView1->header()->resizeSection(0, 150);
    AdvListView1->header()->resizeSection(1, 100);
    AdvListView1->header()->resizeSection(2, 100);
    AdvListView1->setGeometry(0, 0, 420, 153);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(0, 153, 420, 118);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(256, 277, 75, 25);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(337, 277, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    // Escape leaves the window as 取消 does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TForm1::Button2Click);

    // Centres the window in the part of the screen left free by taskbars: with 1920 x 1080 free at
    // 0,0 the centres are (959, 539) and (209, 154), so it moves to (750, 385).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    // The check runs in the window's own thread and holds it up, so the window needs this second
    // to appear first.
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &TForm1::tmr1Timer);
    tmr1->start();
}

// Defined here because the header only declares TUpdateInterface, and destroying updater_ needs
// the full type.
TForm1::~TForm1() = default;

void TForm1::tmr1Timer() {
    // The timer repeats by itself; another tick would replace updater_ and check again.
    tmr1->stop();
    AdvListView1->clear();
    Memo1->appendPlainText(QStringLiteral("正在检测数据库中是否有更新..."));
    updater_ = factory_ ? factory_() : std::make_unique<TUpdate_Base>();
    const bool found = updater_->CheckUpdates();
    // A newer row that was refused is said, even when nothing else can be offered.
    if (!found && updater_->PassedOver.isEmpty()) {
        close();
        return;
    }
    for (int i = 0; i < updater_->Updates.size(); ++i) {
        const TExeDate& record = updater_->Updates[i];
        auto* row = new QTreeWidgetItem(AdvListView1, {QFileInfo(record.Path).fileName(), record.Version, record.NewVersion});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
        // The index, not the row's position or text, leads Button1Click back to the record.
        row->setData(0, kRecordRole, i);
    }
    // A newer row that could not be offered says why, so that someone can mend it.
    for (const QString& passed : updater_->PassedOver) Memo1->appendPlainText(QStringLiteral("未提供") + passed);
    if (found) {
        Memo1->appendPlainText(QStringLiteral("检查到更新，点击确定开始更新..."));
    } else {
        Memo1->appendPlainText(QStringLiteral("没有可以安装的更新，请告知系统管理员。"));
        Button1->setEnabled(false);
    }
    // The login that started the updater has come up over it meanwhile.
    raise();
    activateWindow();
}

// A click before the first tick finds an empty list, so it ends at the message and updater_ is not
// used.
void TForm1::Button1Click() {
    bool anyChecked = false;
    for (int i = 0; i < AdvListView1->topLevelItemCount(); ++i)
        anyChecked |= AdvListView1->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!anyChecked || !updater_) {
        ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("请选择更新内容"));
        return;
    }
    for (int i = 0; i < AdvListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = AdvListView1->topLevelItem(i);
        // Rows installed by an earlier click are unticked, so another click does not install them
        // again.
        if (row->checkState(0) != Qt::Checked) continue;
        const TExeDate& record = updater_->Updates[row->data(0, kRecordRole).toInt()];
        Memo1->appendPlainText(QStringLiteral("正在更新") + record.Path);
        const bool ok = updater_->UpdateProgram(record);
        if (!ok) {
            // Each refusal says why, so that someone can mend it.
            const QString why = updater_->LastFailure;
            Memo1->appendPlainText(QStringLiteral("更新") + record.Path + QStringLiteral("失败!") +
                                   (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）")));
            // A failed row stays ticked and enabled, so 确定 can try it again; the remaining rows
            // still get their turn.
            continue;
        }
        Memo1->appendPlainText(QStringLiteral("更新") + record.Path + QStringLiteral("成功!"));
        // The list shows what is installed now, and the row is no longer offered.
        const QString installed = TUpdateInterface::ExeFileVersion(record.Path);
        if (!installed.isEmpty()) row->setText(1, installed);
        row->setCheckState(0, Qt::Unchecked);
        row->setFlags(row->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    }
}

void TForm1::Button2Click() { close(); }
