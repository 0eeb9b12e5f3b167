#pragma once
// A document test: a scratch program folder (with "data/doc.xml" and, unless a test says
// otherwise, the codec library), a data module whose database object is connected to a
// fresh database of the base schema, the box hook and a page editor.

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBoxHook.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace doctest {

class DocTestBase {
protected:
    // Sets up everything; false after a test failure.
    bool setUpFor(db::Engine engine, bool withCodec = true);
    void tearDownAll();

    // Appends a row and answers its key.
    QString putRow(const QString& table, const QList<QPair<QString, QVariant>>& values);
    QVariant value(const QString& sql, const QVariantList& values = {});
    int count(const QString& table);

    // The texts of the boxes shown since the last clear.
    QStringList shownTexts() const;

    std::unique_ptr<TDMod> mod;
    std::unique_ptr<ui::MessageBoxHook> boxes;
    std::unique_ptr<richtext::PageView> editor;
    QString folder;
    int nextAnswer = ui::Yes;
};

// A document test on SQLite.
class SqliteDocTest : public DocTestBase, public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(setUpFor(db::Engine::Sqlite)); }
    void TearDown() override { tearDownAll(); }
};

// A document test run on each engine (EMR_DOC_BOTH_ENGINES); without a PostgreSQL server
// the PostgreSQL run is skipped, or fails when the run requires one.
class EngineDocTest : public DocTestBase, public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override { tearDownAll(); }
    // For derived SetUps: whether the base set everything up.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }
};

// What a document shows, item by item (part, depth, kind, text, tag, style), for comparisons.
QStringList describe(const richtext::Document& doc);

// A record with elements in the header, footer, body text, a picture, a table cell, a
// nested table cell and a top-level check box; element GUIDs "K-HEAD", "K-FOOT", "K-TEXT",
// "K-PIC", "K-CELL", "K-NEST", "K-CHECK".
void fillRecord(richtext::Document& doc);
// An element with every field set.
TDocKey fullKey(const QString& guid);

// Stored bodies in their three forms.
QByteArray rawBody(const richtext::Document& doc);
QByteArray zlibBody(const richtext::Document& doc);
QByteArray encodedBody(const QByteArray& zlib);
// A body as the editor stores it of a page holding the text alone (one zlib stream).
QByteArray textBody(const QString& text);
// The i-th (cyclically) of the business items every new database has (Emr_ywhdMx ids), for
// templates that must be filed under a category the database knows.
QString knownItem(int i);

}  // namespace doctest

#define EMR_DOC_BOTH_ENGINES(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), \
                             [](const auto& info) {                                                     \
                                 return std::string(info.param == db::Engine::Postgres ? "Postgres" : "Sqlite"); \
                             })
