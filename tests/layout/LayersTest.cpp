// The folders are the layers: every include of the tree keeps the order of layers.txt.
#include "tests/fixtures/TestEnv.h"
#include "tests/layout/LayerCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the order in which Check reports, which the exact list comparison in
// FoldersOutsideTheListAreRefused depends on.
QStringList texts(const QList<layout::Problem>& problems) {
    QStringList out;
    for (const auto& p : problems) out.append(p.toString());
    return out;
}

// A small tree: files by relative path with their text, layers.txt among them.
class Tree {
public:
    // Has to stay void, because ASSERT_TRUE leaves the function it stands in with a plain return.
    // A failed open therefore ends add with the test marked as failed, but the calling test runs
    // on.
    void add(const QString& path, const QString& text) {
        const QString full = QDir(dir_.path()).filePath(path);
        // QFile creates no folders, so a path such as top/app/main.cpp needs top/app made first.
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Reads the tree from disk at each call. The files are complete by then, since add closes each
    // one when its QFile goes out of scope.
    QStringList check() const { return texts(layout::Check(dir_.path())); }

private:
    QTemporaryDir dir_;
};

TEST(Layers, TheTreeKeepsItsLayers) {
    const QStringList problems = texts(layout::Check(fixtures::sourceDir()));
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
}

TEST(Layers, WorkstationFoldersAreIncludedByNoOther) {
    // They are the top line, so nothing may include them.
    QFile f(fixtures::sourceDir() + QStringLiteral("/layers.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto layers = layout::Layers::Parse(QString::fromUtf8(f.readAll()));
    const int top = layers.lineOf(QStringLiteral("doctor"));
    for (const char* folder : {"doctor", "nurse", "records", "admin", "update"})
        EXPECT_EQ(layers.lineOf(QString::fromLatin1(folder)), top) << folder;
    // A higher line number means a higher layer. Equality is allowed because the folders of one
    // line are peers.
    for (const QString& folder : layers.folders())
        EXPECT_LE(layers.lineOf(folder), top) << qPrintable(folder);
}

TEST(Layers, AnIncludeUpwardsOrOfAPeerIsNamedWithItsFileAndLine) {
    Tree tree;
    // Gives three layers: base at the bottom, left and right as peers above it, and top/app as one
    // layer whose name has two parts.
    tree.add(QStringLiteral("layers.txt"), QStringLiteral("# ground first\nbase\nleft right\ntop/app\n"));
    // The include of left/B.h is on the third line, so the expected message says base/A.h:3. The
    // system header in angle brackets yields no problem.
    tree.add(QStringLiteral("base/A.h"), QStringLiteral("#pragma once\n#include <QString>\n#include \"left/B.h\"\n"));
    tree.add(QStringLiteral("left/B.h"), QStringLiteral("#include \"base/A.h\"\n#include \"right/C.h\"\n"));
    // impl/D.h has no listed folder and no file in the tree, yet it adds nothing to the four
    // expected problems.
    tree.add(QStringLiteral("right/C.h"), QStringLiteral("#include \"base/A.h\"\n#include \"impl/D.h\"\n"));
    tree.add(QStringLiteral("top/app/main.cpp"),
             QStringLiteral("#include \"left/B.h\"\n#include \"right/C.h\"\n#include \"top/app/E.h\"\n"));
    // Tests stand outside the layers and may include anything.
    tree.add(QStringLiteral("tests/T.cpp"), QStringLiteral("#include \"top/app/main.cpp\"\n"));
    const QStringList problems = tree.check();
    // Two includes in a forbidden direction plus two circles. The exact count also shows that
    // top/app including its own folder, and tests including top/app, are accepted.
    EXPECT_EQ(problems.size(), 4) << qPrintable(problems.join('\n'));
    EXPECT_TRUE(problems.contains(
        QStringLiteral("base/A.h:3: base may not include left/B.h (left is above it in layers.txt)")));
    EXPECT_TRUE(problems.contains(
        QStringLiteral("left/B.h:2: left may not include right/C.h (right is its peer in layers.txt)")));
    // Each step of a circle names the include behind it. left -> base is allowed by itself and
    // appears here only because base also includes left.
    EXPECT_TRUE(problems.contains(QStringLiteral("circle: base -> left (base/A.h:3), left -> base (left/B.h:1)")));
    EXPECT_TRUE(problems.contains(QStringLiteral(
        "circle: base -> left (base/A.h:3), left -> right (left/B.h:2), right -> base (right/C.h:1)")));
}

TEST(Layers, FoldersOutsideTheListAreRefused) {
    Tree tree;
    tree.add(QStringLiteral("layers.txt"), QStringLiteral("base\ngone\n"));
    tree.add(QStringLiteral("base/A.h"), QStringLiteral("#include \"tests/Helper.h\"\n"));
    tree.add(QStringLiteral("stray/B.cpp"), QStringLiteral("int b;\n"));
    tree.add(QStringLiteral("tests/Helper.h"), QString());
    EXPECT_EQ(tree.check(), (QStringList{QStringLiteral("layers.txt lists gone, which is not there"),
                                         QStringLiteral("base/A.h:1: includes tests/Helper.h, which is in no layer"),
                                         QStringLiteral("stray/B.cpp:0: its folder is in no layer of layers.txt")}));
}

}  // namespace
