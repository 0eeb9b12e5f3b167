/*
 * Creates the small patient panel and the facts grid, and fills both from one database row of the
 * stay that DMod names as current. The constructor makes the widgets and the caption column;
 * ShowPatientInfo() may then run any number of times and replaces the values only. The options
 * choose the captions and the query, and the captions must keep the order of the values array in
 * ShowPatientInfo(). In the records office's mode the call also writes to DMod, so code that
 * relies on the admission count, archived flag or attending doctor of a newly chosen patient has
 * to run after it.
 */
#include "patients/StayHeader.h"

#include "core/TDMod.h"
#include "patients/PatientPictures.h"
#include "platform/db/DbQuery.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The first 16 characters of the admission time, year, month and day first, as the doctor
// workstation's panel shows it; the date alone at midnight.
QString admissionText(const QDateTime& admitted) {
    if (!admitted.isValid()) return {};
    if (admitted.time() == QTime(0, 0)) return admitted.toString(QStringLiteral("yyyy-MM-dd"));
    // The full text has 19 characters; cutting it to 16 drops the seconds: "2024-03-05 08:30:15"
    // becomes "2024-03-05 08:30".
    return admitted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).left(16);
}

}  // namespace

StayHeader::Options StayHeader::Options::Nurse() {
    Options o;
    // Ten captions, matched to the values by position alone: the first stands beside values[0],
    // the last beside values[9].
    o.captions = {QStringLiteral("姓         名:"), QStringLiteral("性         别:"), QStringLiteral("主治医生:"),
                  QStringLiteral("住  院   号:"),  QStringLiteral("病         区:"), QStringLiteral("病  案   号:"),
                  QStringLiteral("床         位:"), QStringLiteral("入院日期:"),     QStringLiteral("诊         断:"),
                  // The admission count has a caption of its own, so no value stands unexplained.
                  QStringLiteral("入院次数:")};
    return o;
}

StayHeader::Options StayHeader::Options::RecordsOffice() {
    Options o;
    // Nine captions, so the tenth value, the admission count, gets no row.
    o.captions = {QStringLiteral("姓    名:"), QStringLiteral("性    别:"), QStringLiteral("主治医生:"),
                  QStringLiteral("住 院 号:"), QStringLiteral("病    区:"), QStringLiteral("病 案 号:"),
                  QStringLiteral("床    位:"), QStringLiteral("入院时间:"), QStringLiteral("诊    断:")};
    o.byAdmissionCount = false;
    return o;
}

StayHeader::StayHeader(QWidget* parent, Options options) : options_(std::move(options)) {
    Panel2 = new QWidget(parent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(73);
    auto* header = new QHBoxLayout(Panel2);
    header->setContentsMargins(4, 2, 4, 2);
    Image9 = new QLabel(Panel2);
    Image9->setObjectName(QStringLiteral("Image9"));
    // The label takes the proportions of the drawn faces within 52 by 66. Scaled contents fill it
    // completely, so a photo of other proportions is stretched to fit.
    Image9->setFixedSize(PatientPictures::faceSize().scaled(52, 66, Qt::KeepAspectRatio));
    Image9->setScaledContents(true);
    header->addWidget(Image9);
    auto* facts = new QVBoxLayout;
    header->addLayout(facts, 1);
    // Adds one line of caption and value and returns the value label only, since the caption never
    // changes.
    const auto fact = [this, facts](const QString& caption, const char* name) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, Panel2));
        auto* value = new QLabel(Panel2);
        value->setObjectName(QLatin1String(name));
        line->addWidget(value, 1);
        facts->addLayout(line);
        return value;
    };
    Label3 = fact(QStringLiteral("姓  名:"), "Label3");
    Label6 = fact(QStringLiteral("住院号:"), "Label6");
    Label4 = fact(QStringLiteral("床  号:"), "Label4");

    // A sibling of Panel2 rather than its child, and in no layout yet: whoever creates the header
    // places the two panels separately.
    spnl1 = new QWidget(parent);
    spnl1->setObjectName(QStringLiteral("spnl1"));
    auto* info = new QVBoxLayout(spnl1);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("病人信息"), spnl1);
    title->setObjectName(QStringLiteral("spnl1Caption"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    info->addWidget(title);
    const int rows = int(options_.captions.size());
    AdvStringGrid1 = new QTableWidget(rows, 2, spnl1);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setColumnWidth(0, 70);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(20);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, a row beyond this height could not be reached, so the height
    // follows the row count: ten rows give 200 pixels plus the frame on both sides.
    AdvStringGrid1->setFixedHeight(rows * 20 + 2 * AdvStringGrid1->frameWidth());
    info->addWidget(AdvStringGrid1);
    for (int row = 0; row < rows; ++row)
        AdvStringGrid1->setItem(row, 0, new QTableWidgetItem(options_.captions[row]));
}

void StayHeader::ShowPatientInfo() {
    const bool chosen = DMod && !DMod->ZhuYuanNo.isEmpty();
    Panel2->setVisible(chosen);
    spnl1->setVisible(chosen);
    AdvStringGrid1->setVisible(chosen);
    db::Query q;
    // No patient empties the texts too: none of the previous patient's stays behind.
    if (!chosen) {
    } else if (options_.byAdmissionCount) {
        // The count is text in DMod and is bound as a number where it can be read as one, so " 2 "
        // is sent as 2; other text is bound unchanged.
        bool isNumber = false;
        const int count = DMod->RuYuanCount.trimmed().toInt(&isNumber);
        DMod->db->Query(q, QStringLiteral(" select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and ruyuancount = ?"),
                        true, {DMod->ZhuYuanNo, isNumber ? QVariant(count) : QVariant(DMod->RuYuanCount)});
    } else {
        DMod->db->Query(q, QStringLiteral(" select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), true,
                        {DMod->ZhuYuanNo});
    }
    // A failed read and a missing row are treated alike: the panels stay visible, with blank texts
    // and a drawn face.
    const bool found = chosen && q.isOpen() && !q.isEmpty();
    if (found) q.first();
    const auto text = [&](const char* name) { return found ? q.field(QString::fromLatin1(name)).toString() : QString(); };
    // The query by number alone does not say which admission it met, so the row's own count is
    // taken over. Without a row DMod keeps what it held.
    if (found && !options_.byAdmissionCount) {
        DMod->RuYuanCount = text("RuYuanCount");
        DMod->GuiDang = q.field(QStringLiteral("GuiDang")).toBool();
        // The scoring stores the doctor with the score, whichever way the patient was chosen.
        DMod->AttendingDoctor = text("ZhuZhiYiShengName");
    }
    const QString sex = text("Sex");
    QPixmap picture;
    if (found && !q.field(QStringLiteral("Photo")).isNull())
        picture.loadFromData(q.field(QStringLiteral("Photo")).toBytes());
    // Reached for a missing photo and for one that cannot be decoded. Every sex text but "男", the
    // empty one included, passes true.
    if (picture.isNull()) picture = PatientPictures::face(sex != QStringLiteral("男"));
    Image9->setPixmap(picture);

    // The order is that of the caption lists. Positions 0, 3 and 6 (name, inpatient number, bed)
    // also feed the small panel below, so moving an entry means changing those indexes too.
    const QString values[10] = {text("PeopleName"),
                                sex,
                                text("ZhuZhiYiShengName"),
                                text("ZhuYuanNo"),
                                text("BingQu"),
                                text("BingAnHao"),
                                text("ChuangHao"),
                                found ? admissionText(q.field(QStringLiteral("RuYuanDate")).toDateTime()) : QString(),
                                text("RuYuanZhenDuan"),
                                text("ruyuancount")};
    // The smaller of the two counts keeps both the array and the grid within bounds: 10 rows for
    // the nurse, 9 for the records office.
    const int rows = std::min(int(options_.captions.size()), 10);
    // The table owns its items, and setItem() deletes the one it replaces, so repeated calls leak
    // nothing.
    for (int row = 0; row < rows; ++row) AdvStringGrid1->setItem(row, 1, new QTableWidgetItem(values[row]));
    Label3->setText(values[0]);
    Label6->setText(values[3]);
    Label4->setText(values[6]);
}
