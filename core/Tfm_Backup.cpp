/*
 * Copies the database file on a background thread, keeps the settings of the automatic backup in
 * Emr_Backup, and has a checked backup put in place of the database. Progress messages arrive in
 * event(), which moves the bar; the copy's finished signal stores the folder and enables the
 * button again. A restore checks the file on a second thread, asks, and only then schedules the
 * replacement and closes the dialog. Copying and restoring work only when ConKind is 2; otherwise
 * both pages show advice to use the server's own tools.
 */
#include "core/Tfm_Backup.h"

#include "core/Backup.h"
#include "core/DatabaseRestore.h"
#include "core/TDMod.h"
#include "core/EmrMessages.h"
#include "platform/ui/PathLabel.h"
#include "platform/ui/WindowMessage.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/PrivateFile.h"

#include <QButtonGroup>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* edit(const QString& name, const QString& text, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// A radio group of the given items in `columns` columns; the items' ids are their positions.
QGroupBox* radioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
                      QButtonGroup** group, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    *group = new QButtonGroup(box);
    // Filled row by row: with 2 columns, item 3 would stand in row 1, column 1. The click handlers
    // test these ids, so the order of `items` fixes their meaning.
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        grid->addWidget(r, i / columns, i % columns);
        (*group)->addButton(r, i);
    }
    return box;
}

}  // namespace

Tfm_Backup::Tfm_Backup(QWidget* owner) : Tfm_Backup(owner, *DMod, 0) {}

Tfm_Backup::Tfm_Backup(QWidget* owner, TDMod& dmod, int backupMode) : QDialog(owner), dmod_(dmod) {
    setWindowTitle(QStringLiteral("备份与还原"));
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    layout->addWidget(pages);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 10000);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    auto* backupPage = new QWidget(pages);
    auto* form = new QGridLayout(backupPage);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("备份路径:"), backupPage);
    Edit_path = edit(QStringLiteral("Edit_path"), Backup::ResolveFolder(QStringLiteral("dbbak")), backupPage);
    btn1 = button(QStringLiteral("btn1"), QStringLiteral("更改..."), backupPage);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("备份数据库名称:"), backupPage);
    Edit_name = edit(QStringLiteral("Edit_name"), DefaultName(QDateTime::currentDateTime()), backupPage);
    rg1 = radioGroup(QStringLiteral("rg1"), QStringLiteral("备份方式"),
                     {QStringLiteral("手动备份"), QStringLiteral("自动备份")}, 2, &rg1Items, backupPage);
    rg2 = radioGroup(QStringLiteral("rg2"), QString(), {QStringLiteral("月"), QStringLiteral("周"), QStringLiteral("天")},
                     3, &rg2Items, backupPage);
    // Manual backup, with the period in weeks. setChecked() does not emit idClicked, so no handler
    // runs here and the period fields are disabled by hand.
    rg1Items->button(0)->setChecked(true);
    rg2Items->button(1)->setChecked(true);
    rg2->setEnabled(false);
    autobackuptype = edit(QStringLiteral("autobackuptype"), QStringLiteral("0"), backupPage);
    // Four digits keep the product with the unit small: 9999 months of 30 days are 299970 days,
    // well within int. An empty field passes the validator and is caught in btn2Click().
    autobackuptype->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), autobackuptype));
    autobackuptype->setEnabled(false);
    btn2 = button(QStringLiteral("btn2"), QStringLiteral("备份"), backupPage);
    btn3 = button(QStringLiteral("btn3"), QStringLiteral("退出"), backupPage);
    form->addWidget(Label3, 0, 0);
    form->addWidget(Edit_path, 0, 1);
    form->addWidget(btn1, 0, 2);
    form->addWidget(Label1, 1, 0);
    form->addWidget(Edit_name, 1, 1, 1, 2);
    form->addWidget(rg1, 2, 0, 1, 3);
    form->addWidget(rg2, 3, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("自动备份周期"), backupPage), 4, 0);
    form->addWidget(autobackuptype, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn3);
    form->addLayout(buttons, 5, 0, 1, 3);
    pages->addTab(backupPage, QStringLiteral("备份数据库"));

    auto* restorePage = new QWidget(pages);
    auto* restore = new QGridLayout(restorePage);
    lbl1 = label(QStringLiteral("lbl1"),
                 QStringLiteral("请点击“浏览”按钮选择备份数据库文件，默认存放在") +
                     ui::PathLabel::Breakable(QDir::toNativeSeparators(Backup::ResolveFolder(QStringLiteral("dbbak")))),
                 restorePage);
    lbl1->setWordWrap(true);
    Edit1 = edit(QStringLiteral("Edit1"), QString(), restorePage);
    // The box shows only the end of a long name: the whole one stands below it.
    fileShown = new ui::PathLabel(restorePage);
    fileShown->setObjectName(QStringLiteral("fileShown"));
    connect(Edit1, &QLineEdit::textChanged, fileShown, [this](const QString& text) {
        fileShown->setPath(text.trimmed(), QStringLiteral("备份文件："));
    });
    suiButton1 = button(QStringLiteral("suiButton1"), QStringLiteral("浏览..."), restorePage);
    suiButton2 = button(QStringLiteral("suiButton2"), QStringLiteral("还原"), restorePage);
    suiButton3 = button(QStringLiteral("suiButton3"), QStringLiteral("退出"), restorePage);
    grp = new QGroupBox(QStringLiteral("温馨提示："), restorePage);
    grp->setObjectName(QStringLiteral("grp"));
    lbl2 = label(QStringLiteral("lbl2"),
                 QStringLiteral("1.点击“还原”数据库将恢复到过去的状态。\n2.还原完毕请关闭程序重新运行！"), grp);
    (new QVBoxLayout(grp))->addWidget(lbl2);
    restore->addWidget(lbl1, 0, 0, 1, 3);
    restore->addWidget(Edit1, 1, 0, 1, 2);
    restore->addWidget(suiButton1, 1, 2);
    restore->addWidget(fileShown, 2, 0, 1, 3);
    restore->addWidget(suiButton2, 3, 1);
    restore->addWidget(suiButton3, 3, 2);
    restore->addWidget(grp, 4, 0, 1, 3);
    pages->addTab(restorePage, QStringLiteral("还原数据库"));
    pages->setCurrentIndex(0);
    if (dmod_.ConKind != 2) {
        // The networked database is PostgreSQL's: its own tools back it up and restore it.
        const auto advise = [](QWidget* page, const QString& text) {
            // Runs before the advice label is created, so the label itself stays enabled. Only
            // direct children are touched; what lies inside a group box is disabled along with it.
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setEnabled(false);
            auto* advice = new QLabel(text, page);
            advice->setObjectName(QStringLiteral("advice"));
            advice->setWordWrap(true);
            static_cast<QGridLayout*>(page->layout())->addWidget(advice, 6, 0, 1, 3);
        };
        advise(backupPage, NetworkedBackupAdvice());
        advise(restorePage, NetworkedRestoreAdvice());
        lbl1->setText(NetworkedRestoreAdvice());
    }

    connect(btn1, &QPushButton::clicked, this, &Tfm_Backup::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tfm_Backup::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tfm_Backup::btn3Click);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_Backup::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_Backup::suiButton2Click);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_Backup::suiButton3Click);
    connect(rg1Items, &QButtonGroup::idClicked, this, &Tfm_Backup::rg1Click);
    connect(rg2Items, &QButtonGroup::idClicked, this, &Tfm_Backup::rg2Click);

    resize(460, 360);
    // Needs the size set by resize(): a work area of 1920 by 1040 at the origin has its centre at
    // (959, 519), the dialog has its own at (229, 179), so it goes to (730, 340).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (backupMode == 1) {
        // setChecked() gives no idClicked, so the handler is called by hand to switch the fields
        // and load the stored path and period.
        rg1Items->button(1)->setChecked(true);
        rg1Click();
    }
}

Tfm_Backup::~Tfm_Backup() = default;

QString Tfm_Backup::DefaultName(const QDateTime& moment) {
    // The time 14:07:09 becomes 14-07-09, since Windows allows no colon in file names, and the
    // blank before it becomes an underscore.
    QString name = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    name.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('_'));
    return Backup::SafeName(name);
}

// Reads one column of the row with the lowest id. The column name goes into the SQL text, as a
// name cannot be a bound value, so callers must pass fixed names and not input. Without a row the
// result is an invalid QVariant: isNull() is true and toString() empty.
QVariant Tfm_Backup::firstSetting(const QString& column) {
    db::Query q;
    if (dmod_.db->Query(q, QStringLiteral(" select id, %1 from Emr_Backup order by id").arg(column), true) <= 0)
        return {};
    return q.field(column).value();
}

void Tfm_Backup::rg1Click() {
    const bool manual = rg1Items->checkedId() != 1;
    Edit_name->setEnabled(manual);
    autobackuptype->setEnabled(!manual);
    rg2->setEnabled(!manual);
    btn2->setText(manual ? QStringLiteral("备份") : QStringLiteral("保存"));
    const QString stored =
        firstSetting(manual ? QStringLiteral("manualbackupdbpath") : QStringLiteral("backupdbpath")).toString();
    Edit_path->setText(QDir::toNativeSeparators(Backup::ResolveFolder(stored)));
    if (!manual) showSavedPeriod();
}

void Tfm_Backup::showSavedPeriod() {
    // The period is stored in days; it is shown in the largest unit that divides it.
    const QVariant stored = firstSetting(QStringLiteral("autobackuptimes"));
    if (stored.isNull()) return;
    const int days = qMax(0, stored.toInt());
    int unit = 1;   // 周
    // 14 days show as 2 weeks, 10 as 10 days and 90 as 3 months. Months are tried first, so 30
    // weeks, stored as 210 days, come back as 7 months. 0 stays with weeks, and a negative number
    // has already been raised to 0.
    if (days > 0 && days % 30 == 0) unit = 0;
    else if (days % 7 != 0) unit = 2;
    rg2Items->button(unit)->setChecked(true);
    // Sets unitDays_ for the checked button, which setChecked() alone does not do; the division
    // below depends on it.
    rg2Click();
    autobackuptype->setText(QString::number(days / unitDays_));
}

void Tfm_Backup::rg2Click() {
    switch (rg2Items->checkedId()) {
    case 0: unitDays_ = 30; break;
    case 2: unitDays_ = 1; break;
    default: unitDays_ = 7; break;
    }
}

void Tfm_Backup::btn1Click() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("数据库文件备份到:"));
    if (!folder.isEmpty()) Edit_path->setText(QDir::toNativeSeparators(folder));
}

// In both modes the folder must exist or be created before anything else happens. Manual mode then
// starts a copy; automatic mode only stores settings.
void Tfm_Backup::btn2Click() {
    // One copy at a time: a second press while one runs would write into the same file.
    if (lastBackup_ && lastBackup_->isRunning()) return;
    const QString folder = Backup::ResolveFolder(Edit_path->text());
    if (folder.isEmpty() || (!QDir(folder).exists() && !os::makePrivateFolder(folder, false))) {
        dmod_.ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("创建备份目录失败！"));
        return;
    }
    if (dmod_.ConKind != 2) return;
    db::Query q;
    if (rg1Items->checkedId() != 1) {
        const QString name = Backup::SafeName(Edit_name->text());
        if (name.isEmpty()) {
            dmod_.ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("备份数据库名称不能为空！"));
            return;
        }
        // event() adds one step per message, so the count of an earlier copy has to be cleared.
        ProgressBar1->setValue(0);
        // The folder goes along twice: resolved, as part of the destination, and as typed, which
        // is the form stored once the copy has succeeded.
        startCopy(os::programFile(QStringLiteral("emr.mdb")), folder + QLatin1Char('/') + name + QStringLiteral(".mdb"),
                  Edit_path->text().trimmed());
        return;
    }
    if (autobackuptype->text().trimmed().isEmpty()) {
        dmod_.ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请填写自动备份周期，默认单位为周！"));
        return;
    }
    bool ok = false;
    // There is no where clause, so every row takes the settings. The period is stored in days, as
    // showSavedPeriod() expects: 2 with weeks chosen gives 14. The begin time is midnight today.
    dmod_.db->Query(q,
                    QStringLiteral("update Emr_Backup set backupdbpath = ?, isautobackup = 1, autobackuptimes = ?,"
                                   " autobackupbegintime = ?"),
                    false,
                    {Edit_path->text().trimmed(), autobackuptype->text().toInt() * unitDays_,
                     QDateTime(QDate::currentDate(), QTime(0, 0))},
                    &ok);
    if (ok) dmod_.ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("自动备份设置成功！"));
}

void Tfm_Backup::startCopy(const QString& source, const QString& destination, const QString& folder) {
    // The thread may outlive the dialog; it frees itself when done.
    auto* copy = new Backup(true, source, destination);
    // The lambda takes this pointer instead of `this`, because the dialog may be gone when it
    // runs; the data module has to outlive the copy.
    TDMod* dmod = &dmod_;
    // The folder of a backup that was made is offered next time; the automatic backup stays
    // as it was set. Runs after the result box, whether the dialog is still open or not.
    connect(copy, &QThread::finished, copy, [copy, dmod, folder] {
        if (!copy->Succeeded()) return;
        db::Query q;
        dmod->db->Query(q, QStringLiteral("update Emr_Backup set manualbackupdbpath = ?"), false, {folder});
    });
    // Connected after the lambda above: slots run in the order of connection, so `copy` still
    // exists when Succeeded() is read.
    connect(copy, &QThread::finished, copy, &QObject::deleteLater);
    // 备份 waits for this copy's end.
    btn2->setEnabled(false);
    // With the dialog as context the connection goes when the dialog is destroyed, so the button
    // is not touched afterwards.
    connect(copy, &QThread::finished, this, [this] { btn2->setEnabled(true); });
    lastBackup_ = copy;
    copy->start();
}

void Tfm_Backup::btn3Click() { close(); }
void Tfm_Backup::suiButton3Click() { close(); }

QString Tfm_Backup::NetworkedBackupAdvice() {
    return QStringLiteral("联网版暂未提供备份功能，建议使用PostgreSQL自带的备份工具pg_dump！");
}

QString Tfm_Backup::NetworkedRestoreAdvice() {
    return QStringLiteral("联网版暂未提供还原功能，建议使用PostgreSQL自带的pg_restore还原pg_dump的备份！");
}

void Tfm_Backup::suiButton1Click() {
    const QString saved = firstSetting(QStringLiteral("manualbackupdbpath")).toString();
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择备份数据库文件"), Backup::ResolveFolder(saved.isEmpty() ? QStringLiteral("dbbak") : saved),
        QStringLiteral("备份数据库文件 (*.mdb)"));
    if (file.isEmpty()) return;
    Edit1->setText(QDir::toNativeSeparators(file));
    restoreFile_ = file;
}

void Tfm_Backup::suiButton2Click() {
    if (dmod_.ConKind != 2) return;
    // The file is the one the box shows, chosen or typed.
    const QString file = QDir::fromNativeSeparators(Edit1->text().trimmed());
    if (file.isEmpty()) {
        dmod_.ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请先选择备份数据库文件！"));
        return;
    }
    // Nothing is asked or replaced before the file proved to be a database this program can use.
    DatabaseRestore::Checked checked = checkBackup(file);
    if (checked.stopped) return;
    if (!checked.problem.isEmpty()) {
        dmod_.ErrorBox.ShowError(QStringLiteral("错误："), checked.problem);
        return;
    }
    // The file is replaced only when no connection holds it: after the program closed.
    if (!dmod_.ErrorBox.Confirm(QStringLiteral("提示"), RestoreQuestion(file))) {
        // Once a check has passed, its result goes to exactly one of Discard() and Schedule(),
        // depending on the answer.
        DatabaseRestore::Discard(checked);
        return;
    }
    restoreFile_ = file;
    DatabaseRestore::Schedule(checked);
    accept();
}

QString Tfm_Backup::RestoreQuestion(const QString& file) {
    return QStringLiteral("还原时程序将关闭：当前数据库先另存为副本（emr-还原前-日期_时间.mdb，在数据库旁边），"
                          "再由检查过的备份\n“") +
           QDir::toNativeSeparators(file) +
           QStringLiteral("”\n替换。还原完成后请重新启动程序。\n请先关闭本机上其他使用该数据库的工作站。\n"
                          "是否关闭程序并还原数据库?");
}

DatabaseRestore::Checked Tfm_Backup::checkBackup(const QString& file) {
    // On its own thread, so that the window answers and 取消 is heard while a large file is read.
    std::atomic<int> percent{0};
    // Both values are shared between the threads, hence atomic: the worker writes `percent` and
    // reads `stop`, the window does the opposite.
    std::atomic<bool> stop{false};
    QProgressDialog box(QStringLiteral("正在检查备份文件…"), QStringLiteral("取消"), 0, 100, this);
    box.setObjectName(QStringLiteral("checking"));
    box.setWindowTitle(QStringLiteral("还原数据库"));
    box.setWindowModality(Qt::WindowModal);
    box.setMinimumDuration(0);
    // Otherwise the box would reset and hide itself on reaching 100, while the worker may still be
    // busy.
    box.setAutoClose(false);
    box.setAutoReset(false);
    DatabaseRestore::Checked checked;
    const int product = dmod_.ProductNo;
    const QString version = dmod_.VersionText;
    // The worker uses locals of this function by reference, which holds only because the function
    // does not return before wait() below has come back. The callback answers each progress report
    // with the stop flag.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        checked = DatabaseRestore::Prepare(file, product, version, [&](int now) {
            percent = now;
            return stop.load();
        });
    }));
    QEventLoop loop;
    // The signal is emitted on the worker's thread and so queued for this one: a worker that ends
    // before exec() does not leave the loop waiting.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Cancelling only sets the flag; the loop goes on until the worker has ended.
    connect(&box, &QProgressDialog::canceled, &loop, [&stop] { stop = true; });
    // Widgets may be touched only from the GUI thread, so a timer fetches the percentage 20 times
    // a second instead of the worker setting it.
    QTimer bar;
    bar.setInterval(50);
    connect(&bar, &QTimer::timeout, &box, [&] {
        // A cancelled box has hidden itself; setting a value could bring it up again.
        if (!box.wasCanceled()) box.setValue(percent);
    });
    box.setValue(0);
    box.show();
    worker->start();
    bar.start();
    loop.exec();
    // finished is emitted just before the thread ends; after wait() it has ended, and `checked`
    // can be read without a lock.
    worker->wait();
    return checked;
}

bool Tfm_Backup::event(QEvent* e) {
    if (e->type() == ui::WindowMessage::eventType()) {
        const auto* m = static_cast<ui::WindowMessage*>(e);
        if (m->message() == WM_EMR_BACKUPPROGRESS) {
            if (m->lParam() <= 0) {
                // The copy failed: the bar must not say it was made.
                ProgressBar1->setValue(ProgressBar1->minimum());
            } else {
                // lParam carries the number of steps and each message counts as one: from 0, with
                // 200 steps, the bar is full after 200 messages, and qMin holds it there. The
                // maximum is set first because the new value is limited by it.
                ProgressBar1->setMaximum(int(m->lParam()));
                ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum()));
            }
        }
    }
    return QDialog::event(e);
}
