/*
 * Writes the demo's sub-templates to EMR_SUBMB from a fixed list. Each entry pairs column values
 * with a function that draws its content on a DemoPage; DemoPage::Make turns that into the stored
 * document and its side-car, and Write inserts both with the rest of the row. The first failure
 * ends the loop, and no transaction is opened here, so rows already inserted are the caller's
 * concern.
 */
#include "dbtool/DemoSubTemplates.h"

#include "dbtool/DemoPage.h"
#include "dbtool/DemoRow.h"

#include <QDate>
#include <QDateTime>
#include <functional>

namespace {

// These numbers are stored as they stand in the Kind column, so renumbering them changes the data
// and not just this code.
constexpr int Department = 0, Personal = 1, Hospital = 2;

struct SubTemplate {
    const char* name;
    const char* py;
    int kind;
    const char* item;       // Emr_ywhdMx.id, empty for every item
    // Stored beside the item number, not looked up from it, so the two must be changed together.
    const char* itemName;
    const char* section;    // a document section, empty for none
    std::function<void(DemoPage&)> body;
};

// Built on the first call and then shared, so Names and Write go through the same entries in the
// same order.
const QList<SubTemplate>& subTemplates() {
    static const QList<SubTemplate> all = {
        {"一般查体（正常）", "YBCTZC", Hospital, "", "全部", "",
         [](DemoPage& p) {
             // The calls chain, and the pieces are given in reading order: a choice stands between
             // the texts before and after it.
             p.text(QStringLiteral("神志"))
                 .choice(DemoPage::Fixed, {QStringLiteral("清楚"), QStringLiteral("嗜睡"), QStringLiteral("模糊")})
                 .text(QStringLiteral("，精神可，全身皮肤黏膜无黄染及出血点，浅表淋巴结未触及肿大。心律齐，"
                                      "各瓣膜听诊区未闻及病理性杂音。腹软，无压痛及反跳痛，肝脾肋下未触及。"
                                      "双下肢无水肿。"));
         }},
        {"病情稳定", "BQWD", Department, "11", "日常病程记录", "",
         [](DemoPage& p) {
             p.time(DemoPage::DateTime).text(QStringLiteral("　患者一般情况可，"))
                 .choice(DemoPage::Offered, {QStringLiteral("无发热、胸闷、气促"), QStringLiteral("偶有乏力"),
                                             QStringLiteral("夜间睡眠欠佳")})
                 .text(QStringLiteral("，饮食及大小便正常。查体同前。继续目前治疗方案，密切观察病情变化。"));
         }},
        {"肺部查体", "FBCT", Department, "11", "日常病程记录", "查体",
         [](DemoPage& p) {
             p.text(QStringLiteral("双肺呼吸音"))
                 .choice(DemoPage::Fixed, {QStringLiteral("清"), QStringLiteral("粗"), QStringLiteral("减弱")})
                 .text(QStringLiteral("，"))
                 .choice(DemoPage::Fixed, {QStringLiteral("未闻及"), QStringLiteral("可闻及")})
                 .text(QStringLiteral("干湿性啰音。"));
         }},
        {"肺炎诊疗计划", "FYZLJH", Department, "10", "首次病程记录", "",
         [](DemoPage& p) {
             p.text(QStringLiteral("诊疗计划：1.完善血常规、CRP、痰培养及胸部CT检查；2."))
                 .choice(DemoPage::Offered,
                         {QStringLiteral("头孢曲松钠抗感染治疗"), QStringLiteral("左氧氟沙星抗感染治疗"),
                          QStringLiteral("止咳化痰对症治疗")},
                         true)
                 .text(QStringLiteral("；3.监测体温变化，复查血常规。"));
         }},
        {"主任查房", "ZRCF", Personal, "11", "日常病程记录", "",
         [](DemoPage& p) {
             p.time(DemoPage::DateTime)
                 .text(QStringLiteral("　今日随张明主任医师查房，患者诉症状较前好转。张明主任医师查看患者后指出："
                                      "目前诊断明确，治疗有效，继续当前方案，注意复查相关指标。"));
         }},
    };
    return all;
}

}  // namespace

QStringList DemoSubTemplates::Names() { return demo::names(subTemplates()); }

bool DemoSubTemplates::Write(db::Connection& connection, QString* error) {
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Restarts with each call, so keys are unique only within one run on a given day. The key is
    // eight date digits and the counter padded to six: the third row's ends in 000003.
    int counter = 0;
    for (const SubTemplate& spec : subTemplates()) {
        const QString name = QString::fromUtf8(spec.name);
        QByteArray stored, sidecar;
        // The document is made before the row is put together, so a body that fails leaves no
        // partial row.
        if (!DemoPage::Make(spec.body, &stored, &sidecar, error)) return false;
        // A hospital-wide entry gets an empty department number and the name 全部, while department
        // and personal entries both get department 1.
        const bool hospital = spec.kind == Hospital, personal = spec.kind == Personal;
        // An empty section also sets DocEnable to 0; 肺部查体 is the one entry that names a section
        // and gets 1.
        const QString section = QString::fromUtf8(spec.section);
        demo::Values values = {
            {QStringLiteral("SUBMBBH"), day + QStringLiteral("%1").arg(++counter, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("Kind"), spec.kind},
            {QStringLiteral("SUBMBMC"), name},
            {QStringLiteral("Zhxgr"), personal ? QStringLiteral("张明") : QStringLiteral("管理员")},
            {QStringLiteral("zhxgrq"), QDateTime::currentDateTime()},
            {QStringLiteral("SUBMB"), stored},
            {QStringLiteral("XML"), sidecar},
            {QStringLiteral("iszip"), 1},
            {QStringLiteral("Doc"), section},
            {QStringLiteral("DocEnable"), section.isEmpty() ? 0 : 1},
            {QStringLiteral("ksNo"), hospital ? QString() : QStringLiteral("1")},
            {QStringLiteral("ksName"), hospital ? QStringLiteral("全部") : QStringLiteral("内科")},
            {QStringLiteral("ywyNo"), QString::fromUtf8(spec.item)},
            {QStringLiteral("ywy"), QString::fromUtf8(spec.itemName)},
            {QStringLiteral("Py"), QString::fromUtf8(spec.py)},
            {QStringLiteral("sexfiter"), 0},
        };
        // The owner's columns are added for a personal entry only; for other kinds the insert
        // leaves them out and they take the column defaults.
        if (personal) values << std::pair{QStringLiteral("yhNO"), QVariant(QStringLiteral("1001"))}
                             << std::pair{QStringLiteral("yhName"), QVariant(QStringLiteral("张明"))};
        if (!demo::insert(connection, QStringLiteral("EMR_SUBMB"), values, error)) return false;
    }
    return true;
}
