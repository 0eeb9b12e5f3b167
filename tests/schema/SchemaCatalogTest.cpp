/*
 * Checks the parser of the schema text files and that the schema folders are fully compiled into
 * the program. The parser tests pass short texts straight to the static parse functions, so they
 * need neither files nor a database. They cover which key a table ends up with, which table texts
 * are refused, and how seed rows are matched to their header.
 */
#include "schema/SchemaCatalog.h"
#include "tests/fixtures/TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using schema::SchemaCatalog;

TEST(SchemaCatalog, ShippedFilesLoadAndAreAllResources) {
    SchemaCatalog catalog;
    ASSERT_TRUE(catalog.load()) << catalog.error().toStdString();
    // A schema file left out of schema.qrc would silently be missing from new databases.
    const QString root = fixtures::sourceDir() + QStringLiteral("/schema");
    for (const char* folder : {"tables", "views", "seeds", "demo"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts the root and the slash after it, so the rest, such as "tables/" and a file
            // name, can be looked up below :/schema/.
            const QString rel = it.next().mid(root.size() + 1);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/schema/") + rel)) << rel.toStdString() << " is not in schema.qrc";
        }
    }
}

TEST(SchemaCatalog, EveryTableGetsASingleKey) {
    // One table for each way to a key: A names none, B has a counter, C names its column.
    const QString text = QStringLiteral(
        "TABLE A\n  x TEXT(5)\n"
        "TABLE B\n  id COUNTER\n  y INT\n"
        "TABLE C\n  k TEXT(3) NOT NULL\n  PRIMARY KEY k\n");
    QList<schema::Table> tables;
    QString error;
    ASSERT_TRUE(SchemaCatalog::parseTables(text, &tables, &error)) << error.toStdString();
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables[0].primaryKey, QStringLiteral("row_id"));
    // A declares only x, so its key row_id is a counter column added behind the declared ones.
    EXPECT_EQ(tables[0].columns.last().type, schema::ColumnType::Counter);
    EXPECT_EQ(tables[1].primaryKey, QStringLiteral("id"));
    // B's own counter serves as key, so no row_id is added and the two declared columns remain.
    EXPECT_EQ(tables[1].columns.size(), 2);
    EXPECT_EQ(tables[2].primaryKey, QStringLiteral("k"));
}

TEST(SchemaCatalog, BrokenTableFilesAreRefused) {
    const char* const cases[] = {
        "x INT\n",                                             // column before TABLE
        "TABLE A\n  x STRING\n",                               // unknown type
        "TABLE A\n  x TEXT(0)\n",                              // text without length
        "TABLE A\n  a COUNTER\n  b COUNTER\n",                 // two counters
        "TABLE A\n  a COUNTER\n  b INT\n  PRIMARY KEY b\n",    // counter that is not the key
        "TABLE A\n  a INT\n  PRIMARY KEY z\n",                 // key that is no column
        "TABLE A\n  a INT\n  A TEXT(4)\n",                     // same column twice
        "TABLE A\n  a INT NOT\n",                              // dangling word
    };
    for (const char* c : cases) {
        QList<schema::Table> tables;
        QString error;
        // List and error are new for each case, so a message left by an earlier case cannot
        // satisfy the check for a text below.
        EXPECT_FALSE(SchemaCatalog::parseTables(QString::fromUtf8(c), &tables, &error)) << c;
        EXPECT_FALSE(error.isEmpty()) << c;
    }
}

TEST(SchemaCatalog, SeedRowsMustMatchTheirHeader) {
    QList<schema::SeedBlock> blocks;
    QString error;
    ASSERT_TRUE(SchemaCatalog::parseSeeds(QStringLiteral("TABLE T\na | b\n1 |\n"), &blocks, &error));
    ASSERT_EQ(blocks.size(), 1);
    // The bar after 1 opens a second field with nothing in it, so the row still has two values for
    // a and b. Qt compares a null and an empty string as equal, so either would pass here.
    EXPECT_EQ(blocks[0].rows[0], (QStringList{QStringLiteral("1"), QString()}));
    // Three values under two columns are refused, and so is a header with no TABLE line before it.
    EXPECT_FALSE(SchemaCatalog::parseSeeds(QStringLiteral("TABLE T\na | b\n1 | 2 | 3\n"), &blocks, &error));
    EXPECT_FALSE(SchemaCatalog::parseSeeds(QStringLiteral("a | b\n"), &blocks, &error));
}
