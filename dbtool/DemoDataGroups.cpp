/*
 * Fills the demo database's typical cases and the data-group texts of its stays from tables held
 * in the code. Write goes through both tables; for each entry build makes an XML document out of
 * the skeleton file, the catalogue rows in Emr_DataGroup and the entry's six texts, and the result
 * is inserted as one row. The catalogue must therefore be in the database before Write is called.
 * The first failure ends the work with its reason in error.
 */
#include "dbtool/DemoDataGroups.h"

#include "core/TDMod.h"
#include "document/DataGroupXml.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "dbtool/DemoRow.h"

#include <QFile>

namespace {

// Texts by group: 主诉, 现病史, 既往史, 体格检查, 诊断, 诊疗计划. Stored texts end with the
// "," that the panels drop when they show them.
struct Texts {
    // The members are filled by position in the tables below, so their order must stay the same as
    // the order of the texts there. They are UTF-8 literals and are converted with fromUtf8.
    const char* complaint;
    const char* history;
    const char* past;
    const char* examination;
    const char* diagnosis;
    const char* plan;
};

// A template case together with the values of its header. With kind 1 the owner is left empty;
// with kind 0 it names the person the case belongs to.
struct TypicalCase {
    const char* name;
    const char* py;
    int kind;            // 1 the department's, 0 the owner's
    const char* owner;
    Texts texts;
};

// Built on the first call and kept for the program's life, so the reference stays valid. Write and
// TypicalCaseNames both read this list, which keeps the reported names in step with the rows
// written.
const QList<TypicalCase>& cases() {
    static const QList<TypicalCase> all = {
        {"社区获得性肺炎", "SQHDXFY", 1, "",
         {"发热、咳嗽、咳痰3天。", "患者3天前受凉后出现发热，体温最高39.2℃，伴咳嗽、咳黄痰，无胸痛、咯血。",
          "既往体健，否认高血压、糖尿病史，否认药物过敏史。",
          "T 38.6℃，P 96次/分，R 22次/分，BP 128/78mmHg。右下肺可闻及湿性啰音。", "社区获得性肺炎。",
          "完善血常规、CRP、胸部CT；头孢曲松钠抗感染；止咳化痰对症治疗。"}},
        {"2型糖尿病", "2XTNB", 1, "",
         {"口干、多饮、多尿2月。", "患者2月前无明显诱因出现口干、多饮、多尿，体重下降约3kg，空腹血糖11.6mmol/L。",
          "有高血压病史5年，否认冠心病史。", "T 36.5℃，P 78次/分，R 18次/分，BP 142/86mmHg。双足背动脉搏动可。",
          "2型糖尿病；高血压病2级。", "糖尿病饮食，监测血糖；二甲双胍降糖；控制血压；糖尿病健康教育。"}},
        {"高血压病2级", "GXYB2J", 0, "张明",
         {"反复头晕1年，加重3天。", "患者1年来反复出现头晕，血压最高170/100mmHg，3天前头晕加重，无恶心呕吐。",
          "否认糖尿病、冠心病史，吸烟20年。", "BP 162/98mmHg，心率76次/分，律齐，双下肢无水肿。",
          "高血压病2级（高危）。", "低盐饮食，监测血压；氨氯地平降压；完善心电图、心脏彩超及肾功能检查。"}},
    };
    return all;
}

// The texts of one admission, keyed by the inpatient number that Write stores in ZhuYuanNo.
struct Stay {
    const char* zyh;
    Texts texts;
};

// These numbers are also what Stays returns. A new entry needs a number of its own, since Write
// stores each one as admission 1.
const QList<Stay>& stays() {
    static const QList<Stay> all = {
        {"2024000101",
         {"反复胸闷、胸痛2年，加重1周。", "患者2年前活动后出现胸骨后闷痛，休息后可缓解，1周前发作较前频繁。",
          "有高血压病史10年，否认糖尿病史。", "BP 138/88mmHg，心率82次/分，律齐，各瓣膜区未闻及杂音。",
          "冠状动脉粥样硬化性心脏病；高血压病3级。", "冠心病二级预防；完善冠脉CTA；控制血压、调脂治疗。"}},
        {"2024000102",
         {"口干、多饮10年，双足麻木3月。", "患者10年前诊断为2型糖尿病，近3月出现双足麻木。",
          "有高血压病史8年。", "BP 146/84mmHg，双足痛温觉减退。", "2型糖尿病伴周围神经病变。",
          "调整降糖方案；营养神经治疗；糖尿病足护理宣教。"}},
        {"2024000103",
         {"发热、咳嗽4天。", "患者4天前受凉后出现发热，体温最高38.9℃，伴咳嗽、咳白痰。", "既往体健。",
          "T 38.2℃，右下肺可闻及湿性啰音。", "社区获得性肺炎。", "抗感染、止咳化痰治疗，复查血常规。"}},
    };
    return all;
}

// A data-group document of the catalogue with the texts and the header filled.
bool build(db::Connection& connection, const struct TDoc::DataGroupInfo& header, const Texts& texts, QString* xml,
           QString* error) {
    // The skeleton is read afresh for every document, so texts set in one cannot show up in the
    // next.
    QFile skeleton(os::programFile(QStringLiteral("data/doc.xml")));
    QDomDocument doc;
    // An unreadable file, text that is not XML and a document without a root element are reported
    // alike, with the path that was tried.
    if (!skeleton.open(QIODevice::ReadOnly) || !doc.setContent(skeleton.readAll()) || doc.documentElement().isNull())
        return demo::fail(error, QStringLiteral("cannot read %1").arg(skeleton.fileName()));
    db::Query q(&connection);
    q.setSql(QStringLiteral("select EMR_DataGroupID, EMR_DataGroup, BelongDataGroupid, UID from Emr_DataGroup"));
    if (!q.open()) return demo::fail(error, q.lastError());
    QList<TDoc::TDataGroupInfo> catalogue;
    // Collects the whole catalogue before building; the fifth member of each entry is left empty
    // because the query has no column for it.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        catalogue.append({q.field(QStringLiteral("EMR_DataGroupID")).toString(),
                          q.field(QStringLiteral("EMR_DataGroup")).toString(),
                          q.field(QStringLiteral("BelongDataGroupid")).toString(), q.field(QStringLiteral("UID")).toString(),
                          {}});
    // The document is built from header and catalogue first; the texts are set afterwards,
    // addressed by group code. A new GUID is passed for each document.
    DataGroupXml::Build(doc, TDMod::NewGuid(), header, catalogue);
    // Pairs each text with its group code. The codes do not follow the order of Texts: the
    // examination is the fourth member but goes to S.02, while the history, the second, goes to
    // S.03.
    const std::pair<const char*, const char*> filled[] = {{"S.01", texts.complaint},   {"S.03", texts.history},
                                                          {"S.04", texts.past},        {"S.02", texts.examination},
                                                          {"S.07", texts.diagnosis},   {"S.10", texts.plan}};
    // Adds the closing comma of the stored form here, so the tables hold the texts without it:
    // "既往体健。" is stored as "既往体健。,".
    for (const auto& [code, text] : filled)
        DataGroupXml::SetText(doc, QLatin1String(code), QString::fromUtf8(text) + QLatin1Char(','));
    const QByteArray bytes = DataGroupXml::Bytes(doc);
    // An empty result counts as a failure; *xml is assigned only after this test, so the caller's
    // string is untouched when build returns false.
    if (bytes.isEmpty()) return demo::fail(error, QStringLiteral("a demo data-group document cannot be written"));
    *xml = QString::fromUtf8(bytes);
    return true;
}

}  // namespace

QStringList DemoDataGroups::TypicalCaseNames() { return demo::names(cases()); }

QStringList DemoDataGroups::Stays() {
    QStringList out;
    for (const Stay& s : stays()) out << QString::fromLatin1(s.zyh);
    return out;
}

// Rows written before a failure are not removed here; undoing them is left to a transaction of the
// caller.
bool DemoDataGroups::Write(db::Connection& connection, QString* error) {
    const QString hospital = QStringLiteral("示范市人民医院"), department = QStringLiteral("内科");
    for (const TypicalCase& c : cases()) {
        // Filled by position, so the order follows the members of DataGroupInfo. The insert below
        // reads the same header, which keeps the row's columns and the XML built from one set of
        // values.
        struct TDoc::DataGroupInfo header{department, c.kind, QStringLiteral("通用"), QString::fromUtf8(c.name),
                                   QString::fromUtf8(c.py), QString::fromUtf8(c.owner), hospital};
        QString xml;
        // The || runs the insert only after build has succeeded, so no row is written without its
        // document.
        if (!build(connection, header, c.texts, &xml, error) ||
            !demo::insert(connection, QStringLiteral("EMR_DataGroupMB"),
                          {{QStringLiteral("datagroupmbname"), header.mbname},
                           {QStringLiteral("datagroupmbkind"), header.mbkind},
                           {QStringLiteral("datagroupmbnamepy"), header.mbnamepy},
                           {QStringLiteral("datagroupmbpeoplename"), header.peoplename},
                           {QStringLiteral("datagroupmbhospitalname"), header.hospitalname},
                           {QStringLiteral("datagroupmbsex"), header.sex},
                           {QStringLiteral("datagroupmbkeshiname"), header.keshiname},
                           {QStringLiteral("datagroupmbxml"), xml}},
                          error))
            return false;
    }
    for (const Stay& s : stays()) {
        QString xml;
        // A stay's document gets an empty header: name, owner and department belong to the
        // template cases, and this row is found by inpatient number and admission instead.
        if (!build(connection, {}, s.texts, &xml, error) ||
            !demo::insert(connection, QStringLiteral("EMR_DataGroupInfo"),
                          {{QStringLiteral("ZhuYuanNo"), QString::fromLatin1(s.zyh)},
                           {QStringLiteral("RuYuanCount"), 1},
                           {QStringLiteral("DataGroupXML"), xml}},
                          error))
            return false;
    }
    return true;
}
