/*
 * Offers the departments other than the user's own on the left and the doctors of the chosen one
 * on the right, then writes the choice into the stay's row of EMR_DOC_EMR_INFO. The constructor
 * fills both grids; after that a change of row on the left runs loadDoctors, which refills the
 * right. OK reads the current row of both grids, asks for confirmation, updates the stay and logs
 * the move. The stay is fixed at construction by zyh_ and count_, so a later change of the data
 * module's current patient does not redirect the transfer.
 */
#include "patients/Tfm_ZhuangKe.h"

#include "core/TDMod.h"
#include "references/ReferenceGrid.h"
#include "shell/TEmrRz.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_ZhuangKe::Tfm_ZhuangKe(QWidget* owner, const QString& zhuYuanNo, const QString& ruYuanCount)
    : QDialog(owner), zyh_(zhuYuanNo), count_(ruYuanCount) {
    setObjectName(QStringLiteral("fm_ZhuangKe"));
    setWindowTitle(QStringLiteral("病人转科"));
    if (EmrRz) EmrRz->SetModule(QStringLiteral("患者管理"));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("转科"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);

    auto* groups = new QHBoxLayout;
    auto* left = new QGroupBox(QStringLiteral("目标科室"), this);
    auto* right = new QGroupBox(QStringLiteral("科室医生"), this);
    // Three fields but one title: BH and BQMC are there for loadDoctors and bu_okClick, which read
    // them by field name from the current row.
    DBGridEh1 = new ReferenceGrid(left, {QStringLiteral("KSMC"), QStringLiteral("BH"), QStringLiteral("BQMC")},
                                  {QStringLiteral("科室名称")});
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumnWidth(0, 251);
    DBGridEh2 = new ReferenceGrid(right, {QStringLiteral("XM"), QStringLiteral("GZKH")}, {QStringLiteral("医生名称")});
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(left))->addWidget(DBGridEh1);
    (new QVBoxLayout(right))->addWidget(DBGridEh2);
    groups->addWidget(left);
    groups->addWidget(right);
    layout->addLayout(groups, 1);

    auto* buttons = new QHBoxLayout;
    bu_ok = new QPushButton(QStringLiteral("确  定"), this);
    bu_ok->setObjectName(QStringLiteral("bu_ok"));
    bu_exit = new QPushButton(QStringLiteral("取  消"), this);
    bu_exit->setObjectName(QStringLiteral("bu_exit"));
    // QDialog makes its push buttons auto-default, so Enter pressed in a grid could start the
    // transfer; with this off it presses neither button.
    for (QPushButton* b : {bu_ok, bu_exit}) b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(bu_ok);
    buttons->addWidget(bu_exit);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(bu_ok, &QPushButton::clicked, this, &Tfm_ZhuangKe::bu_okClick);
    connect(bu_exit, &QPushButton::clicked, this, &Tfm_ZhuangKe::bu_exitClick);

    // Every department but the user's own; the doctors of the current one, whatever
    // their account state or workstation.
    DBGridEh1->load(QStringLiteral("select KSMC, BH, BQMC from EMR_KB where BH <> ?"), {DMod->person.KBBH.trimmed()});
    // The first department is made current before the signal is connected, so the doctors are
    // loaded once, by the direct call below.
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentCell(0, 0);
    loadDoctors();
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // The signal also comes when only the column changes; the doctors are queried
                // again only for another row.
                if (row != previous) loadDoctors();
            });
}

// Without a current department the doctors are emptied, so bu_okClick finds no current doctor and
// refuses.
void Tfm_ZhuangKe::loadDoctors() {
    if (!DBGridEh1->hasCurrent()) {
        DBGridEh2->setRowCount(0);
        return;
    }
    DBGridEh2->load(QStringLiteral("select XM, GZKH from EMR_YHB where KBBH = ?"), {DBGridEh1->current(QStringLiteral("BH"))});
    if (DBGridEh2->rowCount() > 0) DBGridEh2->setCurrentCell(0, 0);
}

void Tfm_ZhuangKe::bu_okClick() {
    if (!DBGridEh1->hasCurrent() || !DBGridEh2->hasCurrent()) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("数据不完整,不能转科！"));
        return;
    }
    const QString department = DBGridEh1->current(QStringLiteral("KSMC"));
    const QString departmentId = DBGridEh1->current(QStringLiteral("BH"));
    const QString doctor = DBGridEh2->current(QStringLiteral("XM"));
    const QString doctorId = DBGridEh2->current(QStringLiteral("GZKH"));
    db::Query q;
    // The name serves only the question and the log text; when the stay is not found it stays
    // empty and the brackets show nothing.
    QString name;
    if (DMod->db->Query(q, QStringLiteral("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                        true, {zyh_, count_.toInt()}) > 0)
        name = q.field(QStringLiteral("PeopleName")).toString();
    const QString move = QStringLiteral("将病人[") + name + QStringLiteral("] 转到科室[") + department +
                         QStringLiteral("] 医生[") + doctor + QStringLiteral("]");
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("确定") + move + QStringLiteral("?"))) return;
    // The stay lies in the ward of its new department, so every list by ward finds it there;
    // a department without a ward leaves the ward as it was.
    const QString ward = DBGridEh1->current(QStringLiteral("BQMC")).trimmed();
    // The chosen doctor becomes both the receiving and the attending one, which is why doctorId is
    // bound twice.
    QString sql = QStringLiteral("update EMR_DOC_EMR_INFO set TagReciveUnitID = ?, TagReciveDoctorUid = ?, "
                                 "ZhuZhiYiShengUid = ?, ZhuZhiYiShengName = ?");
    QVariantList values{departmentId, doctorId, doctorId, doctor};
    if (!ward.isEmpty()) {
        sql += QStringLiteral(", BingQu = ?");
        values << ward;
    }
    // The stay's keys go last because the where clause follows the optional ward: seven values
    // with a ward, six without, in the order of the question marks.
    values << zyh_ << count_.toInt();
    bool ok = false;
    DMod->db->Query(q, sql + QStringLiteral(" where ZhuYuanNo = ? and RuYuanCount = ?"), false, values, &ok);
    if (!ok) return;   // the database object showed why; the dialog stays for another try
    // Logged only after the update succeeded, with the sentence the user confirmed; without a log
    // object the transfer still counts as done.
    if (EmrRz) EmrRz->WriteLog(QStringLiteral("修改"), move, DMod->person.XM, DMod->person.GZKH);
    accept();
}

void Tfm_ZhuangKe::bu_exitClick() { reject(); }
