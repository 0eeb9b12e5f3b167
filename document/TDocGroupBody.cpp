// TDoc: the designed content of an element group between its Emr_Groups row and a page editor.
#include "document/TDoc.h"

#include "document/TDocRow.h"
#include "platform/richtext/PageView.h"

bool TDoc::LoadGroupBody(richtext::PageView& editor, const QString& guid) {
    return loadBody(editor, QStringLiteral("select GsRL, XML from Emr_Groups where guid = ?"), {guid},
                    {options_.codec, true, true, QStringLiteral("模板解压缩失败！")});
}

bool TDoc::SaveGroupBody(richtext::PageView& editor, const QString& guid) {
    QByteArray body;
    // The tests run from left to right and stop at the first failure, so a refused or unprepared
    // save ends before anything is compressed or written.
    if (refuseSaveOverUnread() || !prepareWrite(editor) || !compressBody(editor, QStringLiteral("模板压缩失败！"), body))
        return false;
    TDocRowWrite w{QStringLiteral("Emr_Groups"), QStringLiteral("guid"), guid, false,
                   {{QStringLiteral("GsRL"), body}, {QStringLiteral("XML"), SidecarBytes()}}};
    // An empty literal makes run() skip the separate iszip update that otherwise follows an edit.
    w.iszipLiteral.clear();
    w.missingMessage = QStringLiteral("元素组不存在，未能保存！");
    if (!w.run()) return false;
    // Reached only once the row is written; a failed write returns above without clearing the
    // modified mark.
    editor.setModified(false);
    return true;
}
