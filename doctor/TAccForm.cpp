/*
 * Lets the logged-in user grant other doctors access to the inpatients listed under the user's own
 * GZKH. Ticks are the input: btnClick copies the ticked patients and doctors into patients_ and
 * doctors_, and SaveGrants replaces those patients' rows in EMR_SQBRB with one row per patient and
 * doctor. Because saving replaces, a click on a patient first ticks the listed doctors who already
 * hold a grant, so that a save carries them over. The node roles hold the keys of stays,
 * departments and users; the visible texts serve as names only.
 */
#include "doctor/TAccForm.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QTreeWidget* checkTree(QWidget* parent, const char* name) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    return tree;
}

void tell(const QString& text) { ui::MessageBox::information(QStringLiteral("提示"), text); }

}  // namespace

// gzkh_ is read once here and then selects both the patients and the user's own grants for the
// life of the dialog.
TAccForm::TAccForm(QWidget* owner) : QDialog(owner), gzkh_(DMod->person.GZKH) {
    setObjectName(QStringLiteral("TAccForm"));
    setWindowTitle(QStringLiteral("病人授权管理界面"));
    resize(820, 560);
    RzCheckTree = checkTree(this, "RzCheckTree");
    RzCheckTree1 = checkTree(this, "RzCheckTree1");
    tv = checkTree(this, "tv");
    edt = new QLineEdit(this);
    edt->setObjectName(QStringLiteral("edt"));
    edt_t = new QLineEdit(this);
    edt_t->setObjectName(QStringLiteral("edt_t"));
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btn2 = button("btn2", QStringLiteral("查询"));
    btn3 = button("btn3", QStringLiteral("查询"));
    btn = button("btn", QStringLiteral("保存授权"));
    btn4 = button("btn4", QStringLiteral("取消全部授权"));
    btn1 = button("btn1", QStringLiteral("退出"));

    auto* layout = new QGridLayout(this);
    // Without a search field the box holds the tree alone, and hint and go are not used. The tree
    // still lies in row 1 across three columns, so one layout serves all three boxes.
    const auto column = [this](const QString& title, QLineEdit* search, const QString& hint, QPushButton* go,
                               QTreeWidget* tree) {
        auto* box = new QGroupBox(title, this);
        auto* l = new QGridLayout(box);
        if (search) {
            l->addWidget(new QLabel(hint, box), 0, 0);
            l->addWidget(search, 0, 1);
            l->addWidget(go, 0, 2);
        }
        l->addWidget(tree, 1, 0, 1, 3);
        return box;
    };
    layout->addWidget(column(QStringLiteral("在院病人"), edt, QStringLiteral("病人住院号"), btn2, RzCheckTree), 0, 0);
    layout->addWidget(column(QStringLiteral("全院医生"), edt_t, QStringLiteral("医生名称"), btn3, RzCheckTree1), 0, 1);
    layout->addWidget(column(QStringLiteral("已授权医生"), nullptr, QString(), nullptr, tv), 0, 2);
    auto* notice = new QGroupBox(QStringLiteral("注意：请不要授权给自己，删除病人前必须取消对该病人的授权！"), this);
    auto* n = new QGridLayout(notice);
    n->addWidget(new QLabel(QStringLiteral("权限增加、取消、修改时，需要勾选你想修改\n权限的病人，以及勾选或取消勾选医生"), notice),
                 0, 0);
    n->addWidget(btn, 0, 1);
    n->addWidget(btn4, 0, 2);
    n->addWidget(btn1, 0, 3);
    layout->addWidget(notice, 1, 0, 1, 3);

    connect(btn, &QPushButton::clicked, this, &TAccForm::btnClick);
    connect(btn1, &QPushButton::clicked, this, &TAccForm::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TAccForm::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TAccForm::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TAccForm::btn4Click);
    // Fires for a click on the tick box as well as on the name, so ticking a patient also reloads
    // the doctors' ticks.
    connect(RzCheckTree, &QTreeWidget::itemClicked, this, [this] { RzCheckTreeClick(); });

    LoadPatients();
    LoadDoctors();
    // Needs the nodes made by LoadPatients, whose ticks it sets.
    MarkGrantedPatients(gzkh_);
}

// Lists the current inpatient stays whose ZhuZhiYiShengUid is this user; a prefix narrows them by
// stay number. The values grow in step with the text, as each question mark takes the next one.
// The old list is cleared first, so a failed or empty query leaves no patients.
void TAccForm::LoadPatients(const QString& zyhPrefix) {
    QString sql = QStringLiteral("select PeopleName as xm, ZhuYuanNo, RuYuanCount, ZhuZhiYiShengUid from EMR_DOC_EMR_INFO"
                                 " where ZhuZhiYiShengUid = ? and PeopleEmrState = ?");
    QVariantList values{gzkh_, QStringLiteral("在院")};
    if (!zyhPrefix.isEmpty()) {
        sql += QStringLiteral(" and ZhuYuanNo like ?") + db::SqlLike::kEscape;
        values << db::SqlLike::StartingWith(zyhPrefix);
    }
    sql += QStringLiteral(" order by ZhuYuanNo, RuYuanCount");
    RzCheckTree->clear();
    db::Query q;
    if (DMod->db->Query(q, sql, true, values) <= 0) return;
    for (q.first(); !q.eof(); q.next()) {
        // One node per stay, not per person: number and count together are the key under which
        // grants are stored.
        auto* node = new QTreeWidgetItem(RzCheckTree, {q.field(QStringLiteral("xm")).toString()});
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        node->setData(0, ZyhRole, q.field(QStringLiteral("ZhuYuanNo")).toString());
        node->setData(0, CountRole, q.field(QStringLiteral("RuYuanCount")).toInt());
        node->setData(0, AttendingRole, q.field(QStringLiteral("ZhuZhiYiShengUid")).toString());
    }
}

// Users of other departments are skipped, so callers may pass a mixed list. User nodes get a
// CardRole and department nodes do not, which is how btnClick and RzCheckTreeClick tell them
// apart.
void TAccForm::addDepartment(const QString& bh, const QString& name, const std::vector<data1>& users) {
    auto* department = new QTreeWidgetItem(RzCheckTree1, {name});
    // Ticking a department ticks its users; its own tick follows theirs.
    department->setFlags(department->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    department->setCheckState(0, Qt::Unchecked);
    department->setData(0, DepartmentRole, bh);
    for (const data1& u : users) {
        if (u.KBBH != bh) continue;
        auto* user = new QTreeWidgetItem(department, {u.XM});
        user->setFlags(user->flags() | Qt::ItemIsUserCheckable);
        user->setCheckState(0, Qt::Unchecked);
        user->setData(0, CardRole, u.GZKH);
        user->setData(0, DepartmentRole, u.KBBH);
    }
}

// Reads the users once and hands the whole list to each department instead of asking per
// department. A user whose KBBH matches no BH in EMR_KB appears nowhere. The braces fill data1 in
// the order KBBH, GZKH, XM, which is not the order of the select.
void TAccForm::LoadDoctors() {
    RzCheckTree1->clear();
    std::vector<data1> users;
    db::Query u;
    if (DMod->db->Query(u, QStringLiteral("select KBBH, XM, GZKH from EMR_YHB order by GZKH"), true) > 0)
        for (u.first(); !u.eof(); u.next())
            users.push_back({u.field(QStringLiteral("KBBH")).toString(), u.field(QStringLiteral("GZKH")).toString(),
                             u.field(QStringLiteral("XM")).toString()});
    db::Query k;
    if (DMod->db->Query(k, QStringLiteral("select BH, KSMC from EMR_KB order by BH"), true) > 0)
        for (k.first(); !k.eof(); k.next())
            addDepartment(k.field(QStringLiteral("BH")).toString(), k.field(QStringLiteral("KSMC")).toString(), users);
}

// Ticks each listed patient with at least one grant, given by the grantor or, when that is empty,
// by anyone. It never takes a tick away, so it expects a freshly loaded list.
void TAccForm::MarkGrantedPatients(const QString& grantor) {
    QString sql = QStringLiteral("select count(*) from EMR_SQBRB where ZYH = ? and ruyuancount = ?");
    if (!grantor.isEmpty()) sql += QStringLiteral(" and SQYSID = ?");
    for (int i = 0; i < RzCheckTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = RzCheckTree->topLevelItem(i);
        QVariantList values{node->data(0, ZyhRole), node->data(0, CountRole)};
        if (!grantor.isEmpty()) values << grantor;
        db::Query q;
        if (DMod->db->Query(q, sql, true, values) > 0 && q.field(0).toInt() > 0) node->setCheckState(0, Qt::Checked);
    }
}

// Visits every level, so ticked users are also found in a department that is only partly ticked;
// the department itself is then PartiallyChecked and left out.
std::vector<QTreeWidgetItem*> TAccForm::checked(QTreeWidget* tree) const {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked) nodes.push_back(*it);
    return nodes;
}

// With no doctor ticked the save still goes ahead if at least one ticked patient already has a
// grant from this user, since unticking everybody is a way to withdraw: a patient with two grants
// then loses both and gets no new row. If there is no such grant, the user is asked to choose a
// doctor.
void TAccForm::btnClick() {
    patients_.clear();
    doctors_.clear();
    bool anyGranted = false;
    for (QTreeWidgetItem* node : checked(RzCheckTree)) {
        data d;
        d.RuYuanCount = node->data(0, CountRole).toInt();
        d.ZhuYuanNo = node->data(0, ZyhRole).toString();
        d.XM = node->text(0);
        d.ZhuZhiYiShengUid = node->data(0, AttendingRole).toString();
        db::Query q;
        if (DMod->db->Query(q,
                            QStringLiteral("select count(*) from EMR_SQBRB where SQYSID = ? and ZYH = ? and ruyuancount = ?"),
                            true, {gzkh_, d.ZhuYuanNo, d.RuYuanCount}) > 0 &&
            q.field(0).toInt() > 0)
            anyGranted = true;
        patients_.push_back(d);
    }
    if (patients_.empty()) {
        tell(QStringLiteral("请选择要授权的病人"));
        return;
    }
    // A department stands for the users ticked under it, never for a user of its name.
    for (QTreeWidgetItem* node : checked(RzCheckTree1)) {
        const QString card = node->data(0, CardRole).toString();
        if (card.isEmpty()) continue;
        // The same GZKH under two nodes is taken once, or doctorCount_ would count one person
        // twice.
        const bool twice = std::any_of(doctors_.begin(), doctors_.end(), [&](const data1& d) { return d.GZKH == card; });
        if (!twice) doctors_.push_back({node->data(0, DepartmentRole).toString(), card, node->text(0)});
    }
    if (doctors_.empty() && !anyGranted) {
        tell(QStringLiteral("请选择要授权的医生"));
        return;
    }
    patientCount_ = int(patients_.size());
    doctorCount_ = int(doctors_.size());
    SaveGrants();
}

// Removes the grants of the chosen patients, whoever gave them, then writes one row per pair: 2
// patients and 3 doctors make 2 deletes and up to 6 inserts. Expects btnClick to have filled both
// lists and their counts.
bool TAccForm::SaveGrants() {
    // One transaction: a failure leaves every grant as it was.
    db::Connection& connection = DMod->db->MainConnection;
    if (!connection.begin()) {
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), connection.lastError());
        return false;
    }
    bool ok = true;
    // Each statement writes its outcome to the shared ok, which the loops and the commit below go
    // by.
    const auto exec = [&](const QString& sql, const QVariantList& values) {
        db::Query q;
        DMod->db->Query(q, sql, false, values, &ok);
        return ok;
    };
    for (const data& d : patients_)
        if (!exec(QStringLiteral("delete from EMR_SQBRB where ZYH = ? and ruyuancount = ?"), {d.ZhuYuanNo, d.RuYuanCount}))
            break;
    int present = 0;
    // A break further in leaves only the patient loop; the test of ok at the top then ends this
    // one too.
    for (const data1& doctor : doctors_) {
        if (!ok) break;
        for (const data& d : patients_) {
            db::Query q;
            DMod->db->Query(q,
                            QStringLiteral("select count(*) from EMR_SQBRB where ZYH = ? and ruyuancount = ?"
                                           " and ZhuZhiYiShengUid = ?"),
                            true, {d.ZhuYuanNo, d.RuYuanCount, doctor.GZKH}, &ok);
            if (!ok) break;
            if (q.field(0).toInt() > 0) {
                ++present;
                continue;
            }
            // SQYSID is the one who grants, taken from the patient's ZhuZhiYiShengUid, while the
            // table's own ZhuZhiYiSheng and ZhuZhiYiShengUid hold the doctor who receives the
            // grant. Swapping them would turn the grant round.
            if (!exec(QStringLiteral("insert into EMR_SQBRB (XM, ZYH, ruyuancount, SQYSID, ZhuZhiYiSheng,"
                                     " ZhuZhiYiShengUid, KBBH) values (?, ?, ?, ?, ?, ?, ?)"),
                      {d.XM, d.ZhuYuanNo, d.RuYuanCount, d.ZhuZhiYiShengUid, doctor.XM, doctor.GZKH, doctor.KBBH}))
                break;
        }
    }
    if (!ok || !connection.commit()) {
        // ok is still true here only when the commit itself failed, the one case reported at this
        // point. In either case the rollback restores the deleted grants.
        if (ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), connection.lastError());
        connection.rollback();
        return false;
    }
    const bool repeated = patientCount_ > 0 && doctorCount_ > 0 && present == patientCount_ * doctorCount_;
    showSavedGrants();
    tell(repeated ? QStringLiteral("重复授权") : QStringLiteral("授权成功"));
    return true;
}

void TAccForm::showSavedGrants() {
    // The patient shown is the one clicked when it was saved, else the first one saved;
    // it becomes the current node, so the list says whose grants it holds.
    QTreeWidgetItem* shown = nullptr;
    // The first ticked node is taken, and the current one replaces it if ticked: with A, B and C
    // ticked and B current, the choice goes from A to B and stays there.
    for (QTreeWidgetItem* node : checked(RzCheckTree))
        if (!shown || node == RzCheckTree->currentItem()) shown = node;
    tv->clear();
    if (!shown) return;
    // Changing the current node is not a click, so RzCheckTreeClick does not run and the doctors'
    // ticks stay as they were saved.
    RzCheckTree->setCurrentItem(shown);
    ShowGrantedDoctors(shown->data(0, ZyhRole).toString(), shown->data(0, CountRole).toInt());
}

void TAccForm::btn1Click() { close(); }

// After a search the ticks show grants from anyone, whereas the opening list marks only this
// user's own. An empty field lists all the user's patients again.
void TAccForm::btn2Click() {
    LoadPatients(edt->text());
    MarkGrantedPatients(QString());
}

// The list is cleared before the search, so earlier ticks are lost and a name without a match
// leaves it empty. An empty field brings all departments back.
void TAccForm::btn3Click() {
    const QString text = edt_t->text();
    RzCheckTree1->clear();
    if (text.isEmpty()) {
        LoadDoctors();
        return;
    }
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select KBBH, XM, GZKH from EMR_YHB where XM like ? escape '\\' order by KBBH, GZKH"),
                        true, {db::SqlLike::StartingWith(text)}) <= 0)
        return;
    std::vector<data1> users;
    for (q.first(); !q.eof(); q.next())
        users.push_back({q.field(QStringLiteral("KBBH")).toString(), q.field(QStringLiteral("GZKH")).toString(),
                         q.field(QStringLiteral("XM")).toString()});
    // Only the department of the first match, with its matching users.
    db::Query k;
    // The query returned rows, so users has a front. They are sorted by KBBH: with matches in
    // departments 03 and 05 the front one belongs to 03, and addDepartment leaves out those of 05.
    if (DMod->db->Query(k, QStringLiteral("select BH, KSMC from EMR_KB where BH = ?"), true, {users.front().KBBH}) > 0)
        addDepartment(k.field(QStringLiteral("BH")).toString(), k.field(QStringLiteral("KSMC")).toString(), users);
    RzCheckTree1->expandAll();
}

// Withdraws only the grants this user gave to the ticked patients, whereas a save removes
// everyone's. The node pointers in ticked die with LoadPatients, so they must be used up before
// it. The reload also follows a failure, so that the list again shows what the database holds.
void TAccForm::btn4Click() {
    const std::vector<QTreeWidgetItem*> ticked = checked(RzCheckTree);
    db::Connection& connection = DMod->db->MainConnection;
    bool ok = connection.begin();
    for (QTreeWidgetItem* node : ticked) {
        if (!ok) break;
        db::Query q;
        DMod->db->Query(q, QStringLiteral("delete from EMR_SQBRB where ZYH = ? and ruyuancount = ? and SQYSID = ?"),
                        false, {node->data(0, ZyhRole), node->data(0, CountRole), gzkh_}, &ok);
    }
    if (!ok || !connection.commit()) {
        if (ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), connection.lastError());
        connection.rollback();
    }
    LoadPatients();
    tv->clear();   // its patient may have lost its grants
    // MarkGrantedPatients sends one query per patient, so it is skipped when no grant of this user
    // is left; the fresh list is unticked already.
    db::Query left;
    if (DMod->db->Query(left, QStringLiteral("select count(*) from EMR_SQBRB where SQYSID = ?"), true, {gzkh_}) > 0 &&
        left.field(0).toInt() > 0)
        MarkGrantedPatients(gzkh_);
}

// Replaces the doctors' ticks with the clicked patient's grants, whoever gave them. Only doctors
// in the list at that moment can be ticked.
void TAccForm::RzCheckTreeClick() {
    QTreeWidgetItem* node = RzCheckTree->currentItem();
    if (!node) return;
    tv->clear();
    for (int i = 0; i < RzCheckTree1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* department = RzCheckTree1->topLevelItem(i);
        department->setCheckState(0, Qt::Unchecked);
        for (int c = 0; c < department->childCount(); ++c) department->child(c)->setCheckState(0, Qt::Unchecked);
    }
    const QString zyh = node->data(0, ZyhRole).toString();
    const int count = node->data(0, CountRole).toInt();
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select ZhuZhiYiShengUid from EMR_SQBRB where ZYH = ? and ruyuancount = ?"), true,
                        {zyh, count}) > 0)
        for (q.first(); !q.eof(); q.next()) {
            const QString card = q.field(0).toString();
            // Department nodes have no CardRole and read as empty text; without the test for an
            // empty card, a grant row with no ZhuZhiYiShengUid would tick whole departments.
            for (QTreeWidgetItemIterator it(RzCheckTree1); *it; ++it)
                if ((*it)->data(0, CardRole).toString() == card && !card.isEmpty()) (*it)->setCheckState(0, Qt::Checked);
        }
    ShowGrantedDoctors(zyh, count);
}

// Starts a department node whenever the name changes, which works only because the rows are
// ordered by KSMC: A, A, B gives two nodes, while A, B, A would give three. The join leaves out
// grants whose KBBH has no row in EMR_KB. Nodes are only appended, so the callers clear tv first.
void TAccForm::ShowGrantedDoctors(const QString& zyh, int count) {
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select s.ZhuZhiYiSheng, s.KBBH, k.KSMC, s.ZYH, s.ruyuancount from EMR_SQBRB s"
                                       " join EMR_KB k on s.KBBH = k.BH where s.ZYH = ? and s.ruyuancount = ?"
                                       " order by k.KSMC, s.ZhuZhiYiShengUid"),
                        true, {zyh, count}) <= 0)
        return;
    QTreeWidgetItem* department = nullptr;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.field(QStringLiteral("KSMC")).toString();
        if (!department || department->text(0) != name) department = new QTreeWidgetItem(tv, {name});
        new QTreeWidgetItem(department, {q.field(QStringLiteral("ZhuZhiYiSheng")).toString()});
    }
    tv->expandAll();
}
