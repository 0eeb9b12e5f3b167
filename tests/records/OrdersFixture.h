#pragma once
// The records office's own long-term orders on either engine: logged in as 9001 (管理员),
// stay 2024000101/1 (陈建国), helpers that store orders as the sheet would, read them back,
// fill the small dictionaries and make one kind of statement fail.

#include "records/TCzDate.h"
#include "tests/records/RecordsTest.h"

#include <QStringList>

namespace recordstest {

const QString kStay = QStringLiteral("2024000101");

class OrdersFixture : public RecordsTest {
protected:
    void SetUp() override;

    // Today's number n ("yyyyMMdd" and four digits), or another day's.
    static QString number(int n, int daysFromToday = 0);
    // A stored order of the stay, with one item named as its text.
    void putOrder(const QString& idNo, const QString& state, const QString& text, const QString& kind = QStringLiteral("B"),
                  const QString& zyh = kStay);
    // The stay's orders as "idNo|YZXM|YZRL|Zt|KSYS", in number order.
    QStringList orders(const QString& zyh = kStay);
    // The items as "CQYZDNO|Name|yf|yl|ds|pd|bz|zb", in number and entry order.
    QStringList items();
    // The rows of a select, each as its cells joined by "|".
    QStringList rows(const QString& sql, const QVariantList& values = {});
    // A few rows in HLMC, ZLMC, YP, YSMC, YF and CQYZ_YF.
    void putDictionaries();
    // Every `op` ("insert", "update", "delete") on the table fails from now on.
    void failEvery(const QString& op, const QString& table);
    // The texts of the boxes shown since the last call, and forgets them.
    QStringList takeBoxes();
};

}  // namespace recordstest
