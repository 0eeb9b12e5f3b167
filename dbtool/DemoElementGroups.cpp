/*
 * Stores small ready-made blocks of text and choices as rows of Emr_Groups. Each block is
 * described by a function that writes on a DemoPage; Write hands it to DemoPage::Make, which
 * returns the compressed body and the element side-car, and inserts both with the block's name and
 * data group. Names reads the same list, so it agrees with the rows.
 */
#include "dbtool/DemoElementGroups.h"

#include "core/TDMod.h"
#include "dbtool/DemoPage.h"
#include "dbtool/DemoRow.h"

#include <functional>

namespace {

// The body is a function rather than a text because a block mixes plain text with elements, and
// elements can only be added through a page.
struct ElementGroup {
    const char* name;
    const char* dataGroup;   // Emr_DataGroup.EMR_DataGroupID
    std::function<void(DemoPage&)> body;
};

// Built once and shared by Names and Write. The functions capture nothing and write only to the
// page they are given, so they can be run again for another document.
const QList<ElementGroup>& elementGroups() {
    static const QList<ElementGroup> all = {
        {"生命体征", "S.02",
         [](DemoPage& p) {
             // The first option of a choice is its default text, so this block first shows 清楚 and
             // 可. The gaps between the units are plain spaces, not elements.
             p.text(QStringLiteral("T    ℃　P    次/分　R    次/分　BP    /    mmHg　神志："))
                 .choice(DemoPage::Fixed, {QStringLiteral("清楚"), QStringLiteral("嗜睡"), QStringLiteral("模糊"),
                                           QStringLiteral("昏迷")})
                 .text(QStringLiteral("　精神："))
                 .choice(DemoPage::Fixed, {QStringLiteral("可"), QStringLiteral("差")});
         }},
        {"过敏史", "S.11",
         [](DemoPage& p) {
             p.text(QStringLiteral("过敏史："))
                 .choice(DemoPage::Fixed, {QStringLiteral("否认药物及食物过敏史"), QStringLiteral("有青霉素过敏史"),
                                           QStringLiteral("有磺胺类药物过敏史")});
         }},
        {"吸烟饮酒史", "S.05",
         [](DemoPage& p) {
             // Offered instead of Fixed, so that an answer such as another number of years can be
             // typed in.
             p.text(QStringLiteral("吸烟史："))
                 .choice(DemoPage::Offered, {QStringLiteral("无"), QStringLiteral("有，约20年，每日10支")})
                 .text(QStringLiteral("　饮酒史："))
                 .choice(DemoPage::Offered, {QStringLiteral("无"), QStringLiteral("偶有饮酒"), QStringLiteral("长期饮酒")});
         }},
        {"常规诊疗计划", "S.10",
         [](DemoPage& p) {
             // The last argument allows several options at once. The default text is still just
             // the first option, 完善三大常规及生化检查.
             p.text(QStringLiteral("诊疗计划："))
                 .choice(DemoPage::Offered,
                         {QStringLiteral("完善三大常规及生化检查"), QStringLiteral("监测生命体征"),
                          QStringLiteral("对症支持治疗"), QStringLiteral("健康宣教")},
                         true);
         }},
    };
    return all;
}

}  // namespace

QStringList DemoElementGroups::Names() { return demo::names(elementGroups()); }

bool DemoElementGroups::Write(db::Connection& connection, QString* error) {
    for (const ElementGroup& spec : elementGroups()) {
        // New arrays for each block, so one block's bytes cannot be carried into the next row.
        QByteArray stored, sidecar;
        // Make must succeed before the insert is tried; the first failure ends the loop and leaves
        // earlier rows in place.
        if (!DemoPage::Make(spec.body, &stored, &sidecar, error) ||
            !demo::insert(connection, QStringLiteral("Emr_Groups"),
                          {{QStringLiteral("guid"), TDMod::NewGuid()},
                           {QStringLiteral("GroupName"), QString::fromUtf8(spec.name)},
                           {QStringLiteral("DataGroupID"), QString::fromLatin1(spec.dataGroup)},
                           {QStringLiteral("powerkindNo"), 0},
                           {QStringLiteral("GsRL"), stored},
                           {QStringLiteral("XML"), sidecar}},
                          error))
            return false;
    }
    return true;
}
