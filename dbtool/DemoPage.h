#pragma once
// Writes the body of a demo document (template, sub-template, element group) at the end of
// a page-editor document: plain text, titles and elements (patient data fields, the writing
// time, choices), each element added to the document's groups and showing its default text
// until a record fills it.

#include "document/TDoc.h"
#include "platform/richtext/Document.h"

#include <QStringList>
#include <QTextCursor>
#include <functional>

class DemoPage {
public:
    static inline const QString Fixed = QStringLiteral("固定选项");     // only the options
    static inline const QString Offered = QStringLiteral("有备选项");   // the options or typed text
    static inline const QString DateTime = QStringLiteral("yyyy-mm-dd hh:nn");
    static inline const QString DateOnly = QStringLiteral("yyyy-mm-dd");

    DemoPage(TDoc& doc, richtext::Document& body);

    // The hospital name and the document's name, centred in the header.
    void header(const QString& name);
    // A bold, centred title line.
    void title(const QString& text);
    DemoPage& text(const QString& text);
    // A column of view_EMR_DOC_EMR_INFO; dates in the given form.
    DemoPage& field(const QString& column, const QString& format = {});
    // The time the record is written.
    DemoPage& time(const QString& format);
    // A choice of the kind Fixed or Offered.
    DemoPage& choice(const QString& kind, const QStringList& options, bool multiple = false);
    void line();
    // Name, sex, age, department, bed and inpatient number on one line.
    void patientLine();
    void heading(const QString& caption);

    // A new document written by `write` (the header naming it when `header` is given), in
    // its stored form compressed as template bodies are stored, and its element side-car;
    // false with error when the side-car cannot be built.
    static bool Make(const std::function<void(DemoPage&)>& write, QByteArray* compressed, QByteArray* sidecar,
                     QString* error, const QString& header = {});

private:
    void element(QTextCursor& c, TDocKey key);

    TDoc& doc_;
    richtext::Document& body_;
    QTextCursor c_;
};
