#include "shell/BarcodeRequest.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The request's bytes are the first cbData bytes, ending early at a zero byte.
TEST(BarcodeText, TakesTheFirstBytesUpToAZeroByte) {
    QStringEncoder gbk("GBK");
    const QByteArray gbkName = gbk.encode(QStringLiteral("张三"));
    const QByteArray utf8Name = QStringLiteral("张三").toUtf8();
    struct Case {
        QByteArray data;
        qsizetype cbData;
        QString text;
    } cases[] = {
        {QByteArray("12345"), 5, QStringLiteral("12345")},   // no terminating zero needed
        {QByteArray("12345"), 3, QStringLiteral("123")},
        {QByteArray("12\0" "45", 5), 5, QStringLiteral("12")},
        {QByteArray("12345 "), 6, QStringLiteral("12345 ")},   // not trimmed
        {gbkName, gbkName.size(), QStringLiteral("张三")},
        {utf8Name, utf8Name.size(), QStringLiteral("张三")},
        {QByteArray("12345"), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.toHex().toStdString() + " / " + std::to_string(c.cbData));
        EXPECT_EQ(BarcodeRequest::Text(c.data.constData(), c.cbData), c.text);
    }
}

}  // namespace
