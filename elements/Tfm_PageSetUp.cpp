/*
 * Lets the user set margins, print direction and paper in an older or a newer form, picked by
 * workstation. Each entry of ListPaper carries its plain name and size as item data, and a custom
 * paper also its id. Fixed papers come first and keep their positions; those from EMR_CustPageSet
 * follow. The newer form shows width and height and turns sizes and margins with the direction.
 * The dialog saves no settings itself: OK checks that a paper is chosen, and the values stay in
 * the widgets.
 */
#include "elements/Tfm_PageSetUp.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_CustPrintPage.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageSetup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// addItem() keeps a custom paper's id under Qt::UserRole, so name and size take the roles above
// it.
constexpr int NameRole = Qt::UserRole + 1;
constexpr int SizeRole = Qt::UserRole + 2;

// The position in this array is also the paper's index in ListPaper and in OlderPapers, so the
// three must keep one order.
const char* const Papers[Tfm_PageSetUp::StandardPapers] = {"A3", "A4", "A5", "B3", "B4", "B5", "16开"};
// The older dialog's entries name the sizes they stand for.
const char* const OlderPapers[Tfm_PageSetUp::StandardPapers] = {
    "A3   (297 x 420)", "A4   (210 x 297)", "A5   (148 x 210)", "B3   (500 x 707)",
    "B4   (353 x 500)", "B5   (250 x 353)", "16开 (184 x 260)"};

// The portrait size written at the end of a label: "… (W x H)".
QSize labelledSize(const QString& label) {
    // Takes the text inside the last brackets: A4   (210 x 297) gives 210 x 297, which splits at
    // the x into 210 and 297. A label without exactly two such parts gives an invalid size.
    const QString inside = label.section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
    const QStringList parts = inside.split(QLatin1Char('x'));
    if (parts.size() != 2) return {};
    return {parts[0].trimmed().toInt(), parts[1].trimmed().toInt()};
}

QLineEdit* field(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A size field with its unit behind it.
QWidget* withUnit(QLineEdit* edit) {
    // The box has no parent yet; the form layout it is added to adopts it.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit);
    row->addWidget(new QLabel(QStringLiteral("毫米")));
    return box;
}

// Without DMod the form is the one for product number 0.
Tfm_PageSetUp::Workstation programForm() {
    return TDialectDataBase::WorkstationOfProduct(DMod ? DMod->ProductNo : 0);
}

}  // namespace

Tfm_PageSetUp::Tfm_PageSetUp(QWidget* owner) : Tfm_PageSetUp(owner, programForm()) {}

Tfm_PageSetUp::Tfm_PageSetUp(QWidget* owner, Workstation form) : QDialog(owner), form_(form) {
    setObjectName(QStringLiteral("fm_PageSetUp"));
    setWindowTitle(QStringLiteral("页面设置"));
    const bool older = IsOlderForm();

    auto* margins = new QGroupBox(QStringLiteral("页边距"), this);
    PageTop = field(margins, "PageTop", QStringLiteral("0"));
    PageBottom = field(margins, "PageBottom", QStringLiteral("0"));
    PageLeft = field(margins, "PageLeft", QStringLiteral("0"));
    PageRight = field(margins, "PageRight", QStringLiteral("0"));
    auto* marginRows = new QFormLayout(margins);
    marginRows->addRow(QStringLiteral("顶端:"), PageTop);
    marginRows->addRow(QStringLiteral("底端:"), PageBottom);
    marginRows->addRow(form == Workstation::Administration ? QStringLiteral("左边:") : QStringLiteral("左边t:"),
                       PageLeft);
    marginRows->addRow(QStringLiteral("右边:"), PageRight);

    RadioGroup1 = new RadioGroup(QStringLiteral("打印方向"), {QStringLiteral("纵向"), QStringLiteral("横向")}, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);

    auto* paper = new QGroupBox(QStringLiteral("纸张"), this);
    ListPaper = new QComboBox(paper);
    ListPaper->setObjectName(QStringLiteral("ListPaper"));
    ListPaper->setEditable(false);
    for (int i = 0; i < StandardPapers; ++i) {
        const QString name = QString::fromUtf8(Papers[i]);
        QSize size;
        if (older) {
            size = labelledSize(QString::fromUtf8(OlderPapers[i]));
        } else {
            double w = 0, h = 0;
            richtext::PageSetup::paperSize(name, &w, &h);
            size = QSize(int(w), int(h));
        }
        ListPaper->addItem(older ? QString::fromUtf8(OlderPapers[i]) : name);
        ListPaper->setItemData(i, name, NameRole);
        ListPaper->setItemData(i, size, SizeRole);
    }
    // Index 1 is A4, which agrees with the 210 and 297 the size fields start with.
    ListPaper->setCurrentIndex(1);
    Button1 = new QPushButton(QStringLiteral("自定义"), paper);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto* paperRows = new QFormLayout(paper);
    paperRows->addRow(older ? QStringLiteral("大小:") : QStringLiteral("纸张大小:"), ListPaper);
    // The older form gets no size fields, so the handlers that write them test both pointers
    // first.
    if (!older) {
        const bool nurse = form == Workstation::Nurse;
        edtwidth = field(paper, "edtwidth", nurse ? QStringLiteral("210") : QStringLiteral("210 "));
        edtheight = field(paper, "edtheight", nurse ? QStringLiteral("297") : QStringLiteral("297 "));
        for (QLineEdit* e : {edtwidth, edtheight}) {
            e->setReadOnly(true);
            if (nurse) e->setValidator(new QIntValidator(0, 99999, e));
        }
        paperRows->addRow(QStringLiteral("宽度:"), withUnit(edtwidth));
        paperRows->addRow(QStringLiteral("高度:"), withUnit(edtheight));
    }
    paperRows->addRow(QString(), Button1);

    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(margins);
    left->addWidget(RadioGroup1);
    top->addLayout(left);
    top->addWidget(paper);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // The older dialog leaves paper and orientation to its caller.
    if (!older) {
        // activated follows a choice by the user and not setCurrentIndex(), so a paper set by code
        // leaves width and height alone.
        connect(ListPaper, &QComboBox::activated, this, &Tfm_PageSetUp::ListPaperClick);
        connect(RadioGroup1, &RadioGroup::ItemIndexChanged, this, &Tfm_PageSetUp::RadioGroup1Click);
    }
    connect(Button1, &QPushButton::clicked, this, &Tfm_PageSetUp::Button1Click);
    connect(btn1, &QPushButton::clicked, this, &Tfm_PageSetUp::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);

    appendCustomPapers();
}

// An empty id marks a fixed paper or an index out of range; the other methods tell custom papers
// apart by it.
QString Tfm_PageSetUp::PaperId(int index) const {
    return index < 0 || index >= ListPaper->count() ? QString() : ListPaper->itemData(index, IdRole).toString();
}

int Tfm_PageSetUp::IndexOfPaperId(const QString& id) const {
    if (id.isEmpty()) return -1;
    for (int i = StandardPapers; i < ListPaper->count(); ++i)
        if (PaperId(i) == id) return i;
    return -1;
}

int Tfm_PageSetUp::IndexOfPaper(const QString& name) const {
    for (int i = 0; i < StandardPapers; ++i)
        if (name == QString::fromUtf8(Papers[i])) return i;
    return -1;
}

QString Tfm_PageSetUp::PaperName(int index) const {
    return index < 0 || index >= ListPaper->count() ? QString() : ListPaper->itemData(index, NameRole).toString();
}

// Gives the size as stored with the entry; it is not turned when landscape is chosen.
QSize Tfm_PageSetUp::PaperSize(int index) const {
    return index < 0 || index >= ListPaper->count() ? QSize() : ListPaper->itemData(index, SizeRole).toSize();
}

// Adds the stored papers behind the entries already there, ordered by id. Without a database or an
// open result the list stays as it is. A paper 处方 of 130 by 190 reads 处方   (130 x 190), while
// NameRole keeps the bare name.
void Tfm_PageSetUp::appendCustomPapers() {
    if (!DMod || !DMod->db) return;
    db::Query q;
    DMod->db->Query(q, QStringLiteral("select id, kind, W, H from EMR_CustPageSet order by id"), true);
    if (!q.isOpen()) return;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        const QString kind = q.field(QStringLiteral("kind")).toString();
        const int w = q.field(QStringLiteral("W")).toInt(), h = q.field(QStringLiteral("H")).toInt();
        const QString label = kind + QStringLiteral("   (") + q.field(QStringLiteral("W")).toString() +
                              QStringLiteral(" x ") + q.field(QStringLiteral("H")).toString() + QLatin1Char(')');
        ListPaper->addItem(label, q.field(QStringLiteral("id")).toString());
        ListPaper->setItemData(ListPaper->count() - 1, kind, NameRole);
        ListPaper->setItemData(ListPaper->count() - 1, QSize(w, h), SizeRole);
    }
}

// Shows the size of the paper picked. A fixed paper is looked up by its text, which is the bare
// name in the newer form; a custom one is read again from its row. If the lookup fails, the old
// numbers stay.
void Tfm_PageSetUp::ListPaperClick(int index) {
    if (!edtwidth || !edtheight) return;
    double w = 0, h = 0;
    const QString id = PaperId(index);
    if (id.isEmpty()) {
        if (!richtext::PageSetup::paperSize(ListPaper->itemText(index), &w, &h)) return;
    } else {
        if (!DMod || !DMod->db) return;
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select W, H from EMR_CustPageSet where id = ?"), true,
                            {id.toLongLong()}) <= 0)
            return;
        w = q.field(QStringLiteral("W")).toInt();
        h = q.field(QStringLiteral("H")).toInt();
    }
    // The sizes read above are taken as portrait, so in landscape A4 shows 297 wide and 210 high.
    if (RadioGroup1->ItemIndex() != 0) std::swap(w, h);
    edtwidth->setText(QString::number(int(w)));
    edtheight->setText(QString::number(int(h)));
}

void Tfm_PageSetUp::RadioGroup1Click(int index) {
    // The test for the same direction matters, because the steps below swap values instead of
    // setting them: a second run would turn them once more.
    if (index == orientation_ || index < 0 || !edtwidth || !edtheight) return;
    orientation_ = index;
    const QString w = edtwidth->text();
    edtwidth->setText(edtheight->text());
    edtheight->setText(w);
    // All four are copied before the first setText(), since each value moves to another side.
    const QString t = PageTop->text(), b = PageBottom->text(), l = PageLeft->text(), r = PageRight->text();
    // The margins turn clockwise with the sheet: top 10, bottom 20, left 30 and right 40 become
    // top 30, bottom 40, left 20 and right 10. The other branch is the exact reverse and restores
    // them.
    if (index == 1) {  // to landscape
        PageTop->setText(l);
        PageBottom->setText(r);
        PageLeft->setText(b);
        PageRight->setText(t);
    } else {
        PageTop->setText(r);
        PageBottom->setText(l);
        PageLeft->setText(t);
        PageRight->setText(b);
    }
}

void Tfm_PageSetUp::Button1Click() {
    {
        Tfm_CustPrintPage editor(this);
        richtext::CommandDialogs::run(editor);
    }
    // The list is read again; a custom paper chosen before is no longer chosen.
    const bool customChosen = !PaperId(ListPaper->currentIndex()).isEmpty();
    // Counting down keeps the indexes still to visit valid while entries are removed. Fixed papers
    // have no id and stay.
    for (int i = ListPaper->count() - 1; i >= 0; --i)
        if (!PaperId(i).isEmpty()) ListPaper->removeItem(i);
    appendCustomPapers();
    // When the current entry is removed, the combo box moves to another one by itself. Clearing
    // the choice keeps that one from passing as the user's, and btn1Click() then asks for a paper.
    if (customChosen) ListPaper->setCurrentIndex(-1);
}

void Tfm_PageSetUp::btn1Click() {
    if (ListPaper->currentIndex() < 0) {
        CEmrError().ShowError(QStringLiteral("提示："), QStringLiteral("请选择纸张大小"));
        return;
    }
    accept();
}
