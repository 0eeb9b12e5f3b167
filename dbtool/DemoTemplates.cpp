/*
 * Writes the demo's record templates to Emr_BlGSNew and files them in the departments' template
 * sets in Emr_KbMbSet. Each Spec holds the column values and a function that draws the page
 * through DemoPage's chained calls; DemoPage::Make turns the drawing into the stored document and
 * its side-car. Write posts the template row first, because the set rows need the key it receives.
 * The first failure ends the run, and undoing templates already written is left to the caller's
 * transaction.
 */
#include "dbtool/DemoTemplates.h"

#include "dbtool/DemoPage.h"
#include "dbtool/DemoRow.h"

#include "platform/db/DbQuery.h"

#include <QDateTime>
#include <functional>

namespace {

using Page = DemoPage;
const QString DateTime = DemoPage::DateTime;
const QString DateOnly = DemoPage::DateOnly;

// Entries are filled in by position, so the field order here is the order of the values in
// specs(). A new field is best added at the end with a default, as pageNumbers is, which leaves
// the existing entries valid.
struct Spec {
    const char* name;
    // Not unique: the general and the gynaecology admission records both use 1. Write stores it as
    // text, 10 becoming "10".
    int item;            // business item (Emr_ywhdMx.id)
    // True is stored as 1 in IsSingle, although the column's name reads the other way round.
    bool severalCopies;  // IsSingle
    int sex;             // 0 any, 1 male, 2 female
    int kind;            // 0 standard, 1 specialty
    const char* specialist;
    const char* remark;
    // One Emr_KbMbSet row is written for each department; an empty list puts the template in no
    // set.
    QStringList sets;    // departments whose template set holds it
    // Handed to DemoPage::Make by Write; Names reads only the names and draws nothing.
    std::function<void(Page&)> body;
    int pageNumbers = 0;  // Sort: the page-number style a new record starts with
};

const QString Fixed = DemoPage::Fixed;
const QString Offered = DemoPage::Offered;

// Each body calls this last. It adds only a caption as text, with no field or time element behind
// it; the surgical and nursing templates pass their own captions.
void signature(Page& p, const QString& caption = QStringLiteral("医师签名：")) {
    p.line();
    p.text(caption);
}

// Built once on first use. The order of the entries is both the order of writing and the order
// Names reports.
const QList<Spec>& specs() {
    static const QList<Spec> all = {
        {"入院记录", 1, false, 0, 0, "", "默认", {QStringLiteral("1"), QStringLiteral("2")},
         [](Page& p) {
             p.title(QStringLiteral("入 院 记 录"));
             p.patientLine();
             p.text(QStringLiteral("入院日期：")).field(QStringLiteral("入院日期"), DateTime);
             // The full-width space at the start of the text keeps this date apart from the
             // admission date, which stands on the same line.
             p.text(QStringLiteral("　记录日期：")).time(DateTime);
             p.line();
             p.heading(QStringLiteral("主诉："));
             p.heading(QStringLiteral("现病史："));
             p.text(QStringLiteral("既往史："))
                 .choice(Offered, {QStringLiteral("否认高血压、糖尿病、冠心病史"), QStringLiteral("有高血压病史"),
                                   QStringLiteral("有糖尿病史")});
             p.line();
             p.text(QStringLiteral("过敏史："))
                 .choice(Fixed, {QStringLiteral("否认药物及食物过敏史"), QStringLiteral("有青霉素过敏史")});
             p.line();
             p.heading(QStringLiteral("体格检查：T    ℃　P    次/分　R    次/分　BP    /    mmHg"));
             p.text(QStringLiteral("神志："))
                 .choice(Fixed, {QStringLiteral("清楚"), QStringLiteral("嗜睡"), QStringLiteral("模糊"),
                                 QStringLiteral("昏迷")});
             p.line();
             // The label and the field name differ on purpose of wording only: 初步诊断 is shown, but
             // the element refers to 入院诊断. The name must match a known patient field, so change
             // the label freely but not the name.
             p.text(QStringLiteral("初步诊断：")).field(QStringLiteral("入院诊断"));
             signature(p);
         }},
        {"首次病程记录", 10, false, 0, 0, "", "", {QStringLiteral("1")},
         [](Page& p) {
             p.title(QStringLiteral("首次病程记录"));
             p.patientLine();
             p.time(DateTime).text(QStringLiteral("　首次病程记录"));
             p.line();
             p.heading(QStringLiteral("病例特点："));
             p.text(QStringLiteral("初步诊断：")).field(QStringLiteral("入院诊断"));
             p.line();
             p.heading(QStringLiteral("诊断依据："));
             p.heading(QStringLiteral("鉴别诊断："));
             p.text(QStringLiteral("诊疗计划："))
                 .choice(Offered,
                         {QStringLiteral("完善血常规、尿常规、肝肾功能检查"), QStringLiteral("监测生命体征"),
                          QStringLiteral("对症支持治疗")},
                         true);
             signature(p);
         }},
        {"日常病程记录", 11, true, 0, 0, "", "", {QStringLiteral("1")},
         [](Page& p) {
             p.title(QStringLiteral("日常病程记录"));
             p.patientLine();
             p.time(DateTime).text(QStringLiteral("　日常病程记录"));
             p.line();
             p.text(QStringLiteral("患者"))
                 .choice(Offered, {QStringLiteral("一般情况可，无特殊不适"), QStringLiteral("症状较前好转"),
                                   QStringLiteral("诉仍有不适")});
             p.line();
             p.heading(QStringLiteral("查体："));
             p.heading(QStringLiteral("处理："));
             signature(p);
         }},
        {"出院记录", 40, false, 0, 0, "", "", {QStringLiteral("1")},
         [](Page& p) {
             p.title(QStringLiteral("出 院 记 录"));
             p.patientLine();
             p.text(QStringLiteral("入院日期：")).field(QStringLiteral("入院日期"), DateOnly);
             // The discharge date is a writing-time element, whereas the admission date before it
             // is a patient field. Both show the date alone here, while the admission record asks
             // for date and time.
             p.text(QStringLiteral("　出院日期：")).time(DateOnly);
             p.line();
             p.text(QStringLiteral("入院诊断：")).field(QStringLiteral("入院诊断"));
             p.line();
             p.heading(QStringLiteral("出院诊断："));
             p.heading(QStringLiteral("诊疗经过："));
             p.text(QStringLiteral("出院情况："))
                 .choice(Fixed, {QStringLiteral("治愈"), QStringLiteral("好转"), QStringLiteral("未愈")});
             p.line();
             p.heading(QStringLiteral("出院医嘱："));
             signature(p);
         }},
        {"妇科入院记录", 1, false, 2, 0, "", "女性患者", {},
         [](Page& p) {
             // Shares business item 1 with the general admission record and is told apart by its
             // sex value 2. Its list of sets is empty, so Write adds no Emr_KbMbSet row for it.
             p.title(QStringLiteral("妇科入院记录"));
             p.patientLine();
             p.text(QStringLiteral("入院日期：")).field(QStringLiteral("入院日期"), DateTime);
             p.text(QStringLiteral("　记录日期：")).time(DateTime);
             p.line();
             p.heading(QStringLiteral("主诉："));
             p.text(QStringLiteral("月经史："))
                 .choice(Offered, {QStringLiteral("月经规则"), QStringLiteral("月经不规则"), QStringLiteral("已绝经")});
             p.line();
             p.heading(QStringLiteral("孕产史：孕　产　"));
             p.text(QStringLiteral("初步诊断：")).field(QStringLiteral("入院诊断"));
             signature(p);
         }},
        {"手术记录", 22, true, 0, 1, "外科", "", {QStringLiteral("2")},
         [](Page& p) {
             // The one specialty template: kind 1 goes with the specialist name 外科, and it is
             // filed only in the set of department 2.
             p.title(QStringLiteral("手 术 记 录"));
             p.patientLine();
             p.text(QStringLiteral("手术日期：")).time(DateOnly);
             p.line();
             // Uses the same 入院诊断 field as the other records, under a pre-operative label.
             p.text(QStringLiteral("术前诊断：")).field(QStringLiteral("入院诊断"));
             p.line();
             p.heading(QStringLiteral("手术名称："));
             p.text(QStringLiteral("麻醉方式："))
                 .choice(Fixed, {QStringLiteral("全身麻醉"), QStringLiteral("椎管内麻醉"), QStringLiteral("局部麻醉")});
             p.line();
             p.heading(QStringLiteral("手术经过："));
             signature(p, QStringLiteral("手术者："));
         }},
        // The nurses' record, several a stay, numbered "共 N 页   第 n 页".
        {"一般护理记录", 50, true, 0, 0, "", "护理", {},
         [](Page& p) {
             // This entry has one more value after its function, the page-number style 2; the
             // others leave it out and get 0.
             p.title(QStringLiteral("一般护理记录"));
             p.patientLine();
             p.text(QStringLiteral("记录时间：")).time(DateTime);
             p.line();
             p.text(QStringLiteral("神志："))
                 .choice(Fixed, {QStringLiteral("清醒"), QStringLiteral("嗜睡"), QStringLiteral("昏迷")});
             p.text(QStringLiteral("　饮食："))
                 .choice(Offered, {QStringLiteral("普食"), QStringLiteral("半流质"), QStringLiteral("流质"),
                                   QStringLiteral("禁食")});
             p.line();
             p.heading(QStringLiteral("T    ℃　P    次/分　R    次/分　BP    /    mmHg"));
             p.text(QStringLiteral("护理措施："))
                 .choice(Offered,
                         {QStringLiteral("卧床休息"), QStringLiteral("遵医嘱给药"), QStringLiteral("观察病情变化"),
                          QStringLiteral("健康宣教")},
                         true);
             p.line();
             p.heading(QStringLiteral("病情观察："));
             signature(p, QStringLiteral("护士签名："));
         },
         2},
    };
    return all;
}

}  // namespace

QStringList DemoTemplates::Names() { return demo::names(specs()); }

bool DemoTemplates::Write(db::Connection& connection, QString* error) {
    for (const Spec& spec : specs()) {
        const QString name = QString::fromUtf8(spec.name);
        QByteArray stored, sidecar;
        QString why;
        // The reason goes to its own string first, so that the message can be given the template's
        // name in front, as in "手术记录: ...".
        if (!DemoPage::Make(spec.body, &stored, &sidecar, &why, name))
            return demo::fail(error, name + QStringLiteral(": ") + why);

        db::Query q(&connection);
        // The condition is never true, so the query reads no rows and only supplies the columns
        // for the record appended next.
        q.setSql(QStringLiteral("select * from Emr_BlGSNew where 1 = 2"));
        if (!q.open() || !q.append()) return demo::fail(error, q.lastError());
        // No key is among these values; it is read back after the post.
        const QList<std::pair<const char*, QVariant>> values = {
            {"GsMc", name},
            {"kind", spec.kind},
            {"YWHDNO", QString::number(spec.item)},
            {"IsSingle", spec.severalCopies ? 1 : 0},
            {"SexFiter", spec.sex},
            {"MustFiter", 0},
            {"Sort", spec.pageNumbers},
            {"Zhxgr", QStringLiteral("管理员")},
            {"zhxgrq", QDateTime::currentDateTime()},
            {"BZ", QString::fromUtf8(spec.remark)},
            {"SpecialistName", QString::fromUtf8(spec.specialist)},
            {"GsRL", stored},
            {"XML", sidecar},
            {"iszip", 1},
            {"usecount", 0},
        };
        // Columns are set by name, so their order in the list doesn't matter. The first one
        // refused ends the run before anything of this template is posted.
        for (const auto& [field, value] : values)
            if (!q.setValue(QString::fromLatin1(field), value)) return demo::fail(error, q.lastError());
        if (!q.post()) return demo::fail(error, q.lastError());
        // Has to follow post, since the row has no key to report until it is written.
        const QString gsbh = q.lastInsertKey().toString();

        // 入院记录 lists departments 1 and 2 and so gets two rows with the same template key; an empty
        // list skips the loop.
        for (const QString& department : spec.sets) {
            db::Query set(&connection);
            set.setSql(QStringLiteral("insert into Emr_KbMbSet (kbno, mbno) values (?, ?)"));
            set.setValues({department, gsbh});
            if (!set.exec()) return demo::fail(error, set.lastError());
        }
    }
    return true;
}
