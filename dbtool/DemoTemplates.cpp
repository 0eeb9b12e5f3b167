#include "dbtool/DemoTemplates.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"

#include <QDateTime>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace {

constexpr int PlainStyle = 0;
constexpr int ElementStyle = 1;
constexpr int PlainParagraph = 0;
constexpr int CentredParagraph = 1;
const QString DateTime = QStringLiteral("yyyy-mm-dd hh:nn");
const QString DateOnly = QStringLiteral("yyyy-mm-dd");

// Writes one template's page: text and elements at the end of the body, the hospital
// name and the template's name in the header. Each element goes into the document's
// groups and shows its default text until the record fills it.
class Page {
public:
    Page(TDoc& doc, richtext::Document& body) : doc_(doc), body_(body), c_(body.part(richtext::Part::Body)) {}

    void header(const QString& name) {
        QTextCursor h(body_.part(richtext::Part::Header));
        body_.setParagraphStyle(h, CentredParagraph);
        TDocKey key;
        key.kind = QStringLiteral("医院名称");
        key.DefineStr = QStringLiteral("医院名称");
        element(h, key);
        body_.insertText(h, QStringLiteral("　") + name, PlainStyle);
    }

    void title(const QString& text) {
        richtext::TextStyle style = body_.styles().textStyle(PlainStyle);
        style.name = QStringLiteral("Title");
        style.fontFamily = QStringLiteral("黑体");
        style.pointSize = 16;
        style.bold = true;
        const int titleStyle = body_.styles().findOrAppendTextStyle(style);
        body_.setParagraphStyle(c_, CentredParagraph);
        body_.insertText(c_, text, titleStyle);
        line();
    }

    Page& text(const QString& text) {
        body_.insertText(c_, text, PlainStyle);
        return *this;
    }

    // A column of view_EMR_DOC_EMR_INFO; dates in the given form.
    Page& field(const QString& column, const QString& format = {}) {
        TDocKey key;
        key.kind = QStringLiteral("数据字段");
        key.DateFiled = column;
        key.DateFiledTimeFormate = format;
        key.DefineStr = column;
        element(c_, key);
        return *this;
    }

    // The time the record is written.
    Page& time(const QString& format) {
        TDocKey key;
        key.kind = QStringLiteral("时间数据");
        key.TimeFormate = format;
        key.DefineStr = QStringLiteral("记录时间");
        element(c_, key);
        return *this;
    }

    // A choice: "固定选项" only the options, "有备选项" the options or typed text.
    Page& choice(const QString& kind, const QStringList& options, bool multiple = false) {
        TDocKey key;
        key.kind = kind;
        key.datevalue = options;
        key.DefineStr = options.value(0);
        key.IsMutile = multiple;
        key.SplitStr = QStringLiteral("、");
        element(c_, key);
        return *this;
    }

    void line() {
        c_.insertBlock();
        body_.setParagraphStyle(c_, PlainParagraph);
    }

    // Name, sex, age, department, bed and inpatient number on one line.
    void patientLine() {
        text(QStringLiteral("姓名：")).field(QStringLiteral("姓名"));
        text(QStringLiteral("　性别：")).field(QStringLiteral("性别"));
        text(QStringLiteral("　年龄：")).field(QStringLiteral("年龄"));
        text(QStringLiteral("　科室：")).field(QStringLiteral("科室"));
        text(QStringLiteral("　床号：")).field(QStringLiteral("床号"));
        text(QStringLiteral("　住院号：")).field(QStringLiteral("住院号"));
        line();
    }

    void heading(const QString& caption) {
        text(caption);
        line();
    }

private:
    void element(QTextCursor& c, TDocKey key) {
        key.GUID = TDMod::NewGuid();
        doc_.AddKey(key);
        body_.insertText(c, key.DefineStr, ElementStyle, key.GUID);
    }

    TDoc& doc_;
    richtext::Document& body_;
    QTextCursor c_;
};

struct Spec {
    const char* name;
    int item;            // business item (Emr_ywhdMx.id)
    bool severalCopies;  // IsSingle
    int sex;             // 0 any, 1 male, 2 female
    int kind;            // 0 standard, 1 specialty
    const char* specialist;
    const char* remark;
    QStringList sets;    // departments whose template set holds it
    std::function<void(Page&)> body;
    int pageNumbers = 0;  // Sort: the page-number style a new record starts with
};

const QString Fixed = QStringLiteral("固定选项");
const QString Offered = QStringLiteral("有备选项");

void signature(Page& p, const QString& caption = QStringLiteral("医师签名：")) {
    p.line();
    p.text(caption);
}

const QList<Spec>& specs() {
    static const QList<Spec> all = {
        {"入院记录", 1, false, 0, 0, "", "默认", {QStringLiteral("1"), QStringLiteral("2")},
         [](Page& p) {
             p.title(QStringLiteral("入 院 记 录"));
             p.patientLine();
             p.text(QStringLiteral("入院日期：")).field(QStringLiteral("入院日期"), DateTime);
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
             p.title(QStringLiteral("手 术 记 录"));
             p.patientLine();
             p.text(QStringLiteral("手术日期：")).time(DateOnly);
             p.line();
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

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

QStringList DemoTemplates::Names() {
    QStringList names;
    for (const Spec& s : specs()) names << QString::fromUtf8(s.name);
    return names;
}

bool DemoTemplates::Write(db::Connection& connection, QString* error) {
    // The codec is not needed: the bodies are stored compressed, not encoded.
    TDoc::Options plain = TDoc::Options::Doctor();
    plain.codec = false;
    for (const Spec& spec : specs()) {
        const QString name = QString::fromUtf8(spec.name);
        TDoc doc(plain);
        doc.GUID = TDMod::NewGuid();
        richtext::Document body;
        Page page(doc, body);
        page.header(name);
        spec.body(page);
        if (!doc.BuildXml()) return fail(error, name + QStringLiteral(": ") + doc.LastError());

        db::Query q(&connection);
        q.setSql(QStringLiteral("select * from Emr_BlGSNew where 1 = 2"));
        if (!q.open() || !q.append()) return fail(error, q.lastError());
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
            {"GsRL", richtext::Compression::compress(richtext::StoredForm::save(body), 6)},
            {"XML", doc.SidecarBytes()},
            {"iszip", 1},
            {"usecount", 0},
        };
        for (const auto& [field, value] : values)
            if (!q.setValue(QString::fromLatin1(field), value)) return fail(error, q.lastError());
        if (!q.post()) return fail(error, q.lastError());
        const QString gsbh = q.lastInsertKey().toString();

        for (const QString& department : spec.sets) {
            db::Query set(&connection);
            set.setSql(QStringLiteral("insert into Emr_KbMbSet (kbno, mbno) values (?, ?)"));
            set.setValues({department, gsbh});
            if (!set.exec()) return fail(error, set.lastError());
        }
    }
    return true;
}
