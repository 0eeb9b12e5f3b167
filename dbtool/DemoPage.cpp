/*
 * Builds demo documents from short chained calls. Make creates the two halves of a document, a
 * TDoc that holds the element keys and a rich-text body that holds the visible text, and lets the
 * given function fill both through a DemoPage. Text goes in at the cursor c_; an element also
 * registers its key, and a shared GUID ties the two together. When the function returns, the
 * side-car is built from the keys and the body is compressed.
 */
#include "dbtool/DemoPage.h"

#include "core/TDMod.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"

namespace {

// Numbers of entries in the document's own text and paragraph style tables; they have to match the
// styles a new richtext::Document starts with.
constexpr int PlainStyle = 0;
constexpr int ElementStyle = 1;
constexpr int PlainParagraph = 0;
constexpr int CentredParagraph = 1;

}  // namespace

// Keeps references only, so both documents must outlive the page.
DemoPage::DemoPage(TDoc& doc, richtext::Document& body)
    : doc_(doc), body_(body), c_(body.part(richtext::Part::Body)) {
    c_.movePosition(QTextCursor::End);
}

void DemoPage::header(const QString& name) {
    // A cursor of its own, so writing the header does not move c_ in the body.
    QTextCursor h(body_.part(richtext::Part::Header));
    body_.setParagraphStyle(h, CentredParagraph);
    TDocKey key;
    key.kind = QStringLiteral("医院名称");
    key.DefineStr = QStringLiteral("医院名称");
    element(h, key);
    body_.insertText(h, QStringLiteral("　") + name, PlainStyle);
}

// Starts from a copy of the plain style and changes the copy, so ordinary text keeps its look. A
// second title finds the style appended by the first. The closing line() brings the paragraph back
// to the plain style.
void DemoPage::title(const QString& text) {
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

DemoPage& DemoPage::text(const QString& text) {
    body_.insertText(c_, text, PlainStyle);
    return *this;
}

DemoPage& DemoPage::field(const QString& column, const QString& format) {
    TDocKey key;
    key.kind = QStringLiteral("数据字段");
    key.DateFiled = column;
    key.DateFiledTimeFormate = format;
    // The column's name is the default text, so an unfilled field for 姓名 shows 姓名.
    key.DefineStr = column;
    element(c_, key);
    return *this;
}

DemoPage& DemoPage::time(const QString& format) {
    TDocKey key;
    key.kind = QStringLiteral("时间数据");
    key.TimeFormate = format;
    key.DefineStr = QStringLiteral("记录时间");
    element(c_, key);
    return *this;
}

DemoPage& DemoPage::choice(const QString& kind, const QStringList& options, bool multiple) {
    TDocKey key;
    key.kind = kind;
    key.datevalue = options;
    // value(0) gives an empty text for an empty list, where indexing would fail.
    key.DefineStr = options.value(0);
    key.IsMutile = multiple;
    key.SplitStr = QStringLiteral("、");
    element(c_, key);
    return *this;
}

void DemoPage::line() {
    // A new block takes over the format of the one before it, so without the style set next the
    // line after a title would be centred too.
    c_.insertBlock();
    body_.setParagraphStyle(c_, PlainParagraph);
}

void DemoPage::patientLine() {
    text(QStringLiteral("姓名：")).field(QStringLiteral("姓名"));
    text(QStringLiteral("　性别：")).field(QStringLiteral("性别"));
    text(QStringLiteral("　年龄：")).field(QStringLiteral("年龄"));
    text(QStringLiteral("　科室：")).field(QStringLiteral("科室"));
    text(QStringLiteral("　床号：")).field(QStringLiteral("床号"));
    text(QStringLiteral("　住院号：")).field(QStringLiteral("住院号"));
    line();
}

void DemoPage::heading(const QString& caption) {
    text(caption);
    line();
}

// The key is taken by value and gets its GUID here. The same GUID goes to the document's key list
// and to the inserted text, so two elements with equal text stay distinct.
void DemoPage::element(QTextCursor& c, TDocKey key) {
    key.GUID = TDMod::NewGuid();
    doc_.AddKey(key);
    body_.insertText(c, key.DefineStr, ElementStyle, key.GUID);
}

bool DemoPage::Make(const std::function<void(DemoPage&)>& write, QByteArray* compressed, QByteArray* sidecar,
                    QString* error, const QString& header) {
    // The codec is not needed: the bodies are stored compressed, not encoded.
    TDoc::Options plain = TDoc::Options::Doctor();
    plain.codec = false;
    TDoc doc(plain);
    doc.GUID = TDMod::NewGuid();
    richtext::Document body;
    DemoPage page(doc, body);
    if (!header.isEmpty()) page.header(header);
    write(page);
    // Comes after write, because the side-car describes the keys that write has added. On failure
    // neither output is assigned.
    if (!doc.BuildXml()) {
        if (error) *error = doc.LastError();
        return false;
    }
    *compressed = richtext::Compression::compress(richtext::StoredForm::save(body), 6);
    *sidecar = doc.SidecarBytes();
    return true;
}
