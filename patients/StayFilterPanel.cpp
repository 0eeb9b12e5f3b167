/*
 * Builds a two-row grid of search boxes and leaves the searching to its owner. Return in a text
 * box and a click on the button both emit search(); the receiver then reads the public boxes, with
 * Filled() and Dates() to help. The doctor list is not filled by the constructor: FillDoctors()
 * needs DMod with its database and the user's department, so it has to be called once those are
 * there.
 */
#include "patients/StayFilterPanel.h"

#include "core/TDMod.h"
#include "patients/DateBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

StayFilterPanel::StayFilterPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        connect(e, &QLineEdit::returnPressed, this, &StayFilterPanel::search);
        return e;
    };
    const auto date = [this](const char* name) {
        auto* d = new DateBox(this);
        d->setObjectName(QLatin1String(name));
        return d;
    };
    const auto label = [this](const QString& text) { return new QLabel(text, this); };
    edt_BinAnno = edit("edt_BinAnno");
    Edit1 = edit("Edit1");
    suiEdit1 = edit("suiEdit1");
    Edit2 = edit("Edit2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("在院"), QStringLiteral("出院")});
    // Index 1 is "在院" only by the order of the entries above; a new entry before it would shift
    // the preselection.
    ComboBox1->setCurrentIndex(1);
    RzDateTimeEdit1 = date("RzDateTimeEdit1");
    RzDateTimeEdit2 = date("RzDateTimeEdit2");
    RzDateTimeEdit3 = date("RzDateTimeEdit3");
    RzDateTimeEdit4 = date("RzDateTimeEdit4");
    cbbgzkh = new QComboBox(this);
    cbbgzkh->setObjectName(QStringLiteral("cbbgzkh"));
    // Editable, so a card number outside the list can be typed; NoInsert keeps such typed text
    // from becoming an entry.
    cbbgzkh->setEditable(true);
    cbbgzkh->setInsertPolicy(QComboBox::NoInsert);
    btnquery = new QPushButton(QStringLiteral("查找"), this);
    btnquery->setObjectName(QStringLiteral("btnquery"));
    // In a dialog an auto-default button is also pressed by Return, so one Return in a text box
    // would search twice.
    btnquery->setAutoDefault(false);
    connect(btnquery, &QPushButton::clicked, this, &StayFilterPanel::search);

    int c = 0;
    // Each pair takes two columns, caption and box, so five pairs fill columns 0 to 9.
    for (auto [text, w] : {std::pair<QString, QWidget*>{QStringLiteral("病案号:"), edt_BinAnno},
                           {QStringLiteral("住院号:"), Edit1}, {QStringLiteral("床位:"), suiEdit1},
                           {QStringLiteral("状态:"), ComboBox1}, {QStringLiteral("姓名:"), Edit2}}) {
        grid->addWidget(label(text), 0, c++);
        grid->addWidget(w, 0, c++);
    }
    c = 0;
    for (auto [text, w] : {std::pair<QString, QWidget*>{QStringLiteral("入院日期:"), RzDateTimeEdit1},
                           {QStringLiteral("至:"), RzDateTimeEdit2}, {QStringLiteral("出院日期:"), RzDateTimeEdit3},
                           {QStringLiteral("至:"), RzDateTimeEdit4}, {QStringLiteral("工作卡号:"), cbbgzkh}}) {
        grid->addWidget(label(text), 1, c++);
        grid->addWidget(w, 1, c++);
    }
    // c is 10 after the second row's five pairs, so the button stands behind the last box.
    grid->addWidget(btnquery, 1, c);
}

void StayFilterPanel::FillDoctors() {
    cbbgzkh->clear();
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral(" select * from Emr_yhb where Zt <> 0 and DoctorWorkStation <>0 and KBBH = ?"),
                    true, {DMod->person.KBBH.trimmed()}, &ok);
    // A failed read leaves ok false and skips the loop; the box then offers "全部" alone.
    for (bool more = ok && q.first(); more && !q.eof(); more = q.next())
        cbbgzkh->addItem(q.field(QStringLiteral("GZKH")).toString());
    // Inserted before findText() runs, so that the index found there already counts this entry.
    cbbgzkh->insertItem(0, QStringLiteral("全部"));
    // A user who is not among them starts with an empty box.
    cbbgzkh->setCurrentIndex(cbbgzkh->findText(DMod->person.GZKH));
    if (cbbgzkh->currentIndex() < 0) cbbgzkh->setEditText(QString());
}

QString StayFilterPanel::Filled(const QLineEdit* edit) { return edit->text().trimmed(); }

// Stops at the first box that holds no date and puts the cursor there. The entries of out before
// it are already written by then, so out is to be used only after true.
bool StayFilterPanel::Dates(QString out[4]) const {
    const DateBox* boxes[4] = {RzDateTimeEdit1, RzDateTimeEdit2, RzDateTimeEdit3, RzDateTimeEdit4};
    for (int i = 0; i < 4; ++i) {
        if (boxes[i]->dateText(out[i])) continue;
        DMod->ErrorBox.ShowError(QStringLiteral("提示："), QStringLiteral("日期格式不正确：") + boxes[i]->text());
        boxes[i]->edit()->setFocus();
        return false;
    }
    return true;
}
