#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxHook.h"
#include "platform/ui/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(MessageBoxHook, AnswersRecordsAndNests) {
    ui::MessageBoxHook outer;   // no answerer: the first button
    EXPECT_TRUE(ui::MessageBox::yesNo(QStringLiteral("提示"), QStringLiteral("a")));
    {
        ui::MessageBoxHook inner([](ui::BoxRequest&) { return int(ui::No); });
        EXPECT_FALSE(ui::MessageBox::yesNo(QStringLiteral("提示"), QStringLiteral("b")));
        EXPECT_EQ(inner.shown().size(), 1);
    }
    EXPECT_EQ(ui::MessageBoxHook::active(), &outer);
    ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("c"), ui::BoxIcon::Information);
    ASSERT_EQ(outer.shown().size(), 2);
    EXPECT_EQ(outer.shown()[1].kind, ui::BoxKind::Platform);
    EXPECT_EQ(outer.shown()[1].icon, ui::BoxIcon::Information);
}

TEST(MessageBoxHook, ResultsOfTheQuestionBoxes) {
    int answer = ui::Cancel;
    ui::MessageBoxHook hook([&](ui::BoxRequest&) { return answer; });
    // Closing a yes/no/cancel box is its cancel, whatever number the caller gives it.
    EXPECT_EQ(ui::MessageBox::yesNoCancel(QString(), QString(), 8), 8);
    EXPECT_EQ(hook.shown().last().buttons[2].result, 8);
    answer = ui::No;
    EXPECT_EQ(ui::MessageBox::yesNoCancel(QString(), QString()), ui::No);
    answer = ui::All;
    EXPECT_EQ(ui::MessageBox::yesNoAll(QString(), QString()), ui::All);
}

TEST(MessageBoxHook, InputAndPasswordBoxes) {
    ui::MessageBoxHook hook([](ui::BoxRequest& r) {
        if (r.kind == ui::BoxKind::Password) {
            r.value2 = QStringLiteral("pw");
            return int(ui::Ok);
        }
        if (r.value1 == QStringLiteral("cancel")) return int(ui::Cancel);
        r.value1 = QStringLiteral("新名称");
        return int(ui::Ok);
    });
    QString name = QStringLiteral("旧");
    EXPECT_TRUE(ui::MessageBox::input(QStringLiteral("信息"), QStringLiteral("请输名称"), name));
    EXPECT_EQ(name, QStringLiteral("新名称"));
    name = QStringLiteral("cancel");
    EXPECT_FALSE(ui::MessageBox::input(QStringLiteral("信息"), QStringLiteral("请输名称"), name));
    EXPECT_EQ(name, QStringLiteral("cancel"));
    QString user = QStringLiteral("0001"), password;
    EXPECT_TRUE(ui::MessageBox::password(QStringLiteral("验证密码"), QStringLiteral("用户:"), QStringLiteral("密码:"),
                                         user, password));
    EXPECT_EQ(user, QStringLiteral("0001"));
    EXPECT_EQ(password, QStringLiteral("pw"));
    EXPECT_EQ(hook.shown().last().label2, QStringLiteral("密码:"));
}

// Without the hook the real box comes up; pressing its buttons gives the results.
int pressAndShow(const QString& buttonText, int (*show)()) {
    QTimer::singleShot(0, [buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (buttonText.isEmpty()) {
            box->reject();
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == buttonText) b->click();
    });
    return show();
}

TEST(MessageBoxReal, ButtonsGiveTheirResults) {
    auto yesNoCancel = [] { return ui::MessageBox::yesNoCancel(QStringLiteral("提示"), QStringLiteral("保存?")); };
    EXPECT_EQ(pressAndShow(QStringLiteral("是"), yesNoCancel), ui::Yes);
    EXPECT_EQ(pressAndShow(QStringLiteral("否"), yesNoCancel), ui::No);
    EXPECT_EQ(pressAndShow(QStringLiteral("取消"), yesNoCancel), ui::Cancel);
    auto yesNo = [] { return int(ui::MessageBox::yesNo(QStringLiteral("提示"), QStringLiteral("删除?"))); };
    EXPECT_EQ(pressAndShow(QString(), yesNo), 0);   // closed: not "是"
}

// The real box that `show` brings up, as it stood: its width and title.
struct Seen {
    int width = 0;
    QString title;
};
Seen seenBox(const std::function<void()>& show) {
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = {box->width(), box->windowTitle()};
        box->reject();
    });
    show();
    return seen;
}

// A one-word text still gives a box wide enough for its whole caption in the frame.
TEST(MessageBoxReal, AShortTextKeepsTheCaptionWhole) {
    for (const QString& caption : {QStringLiteral("提示"), QStringLiteral("错误："), QStringLiteral("数据库错误")}) {
        const int width = seenBox([&] { ui::MessageBox::information(caption, QStringLiteral("好")); }).width;
        EXPECT_GE(width, ui::MessageBox::CaptionWidth(caption)) << qPrintable(caption);
        EXPECT_GT(ui::MessageBox::CaptionWidth(caption), QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 100);
    }
}

// The forms write "提示", "提示：" and "错误:" alike; every box's frame reads one way.
TEST(MessageBoxReal, EveryCaptionIsShownInOneStyle) {
    const struct {
        QString written, shown;
    } cases[] = {{QStringLiteral("提示："), QStringLiteral("提示")},
                 {QStringLiteral("错误:"), QStringLiteral("错误")},
                 {QStringLiteral(" 数据库错误 "), QStringLiteral("数据库错误")},
                 {QStringLiteral("提示"), QStringLiteral("提示")}};
    for (const auto& c : cases)
        EXPECT_EQ(seenBox([&] { ui::MessageBox::error(c.written, QStringLiteral("好")); }).title, c.shown)
            << qPrintable(c.written);
}

// The program's title goes on the plain boxes that have no caption of their own, and is
// not Qt's display name, which the platform adds to the title of every window ("插入表格 —
// VOVozor" cut by the frame).
TEST(MessageBoxReal, PlainBoxesWithoutACaptionShowTheProgramsTitle) {
    const QString displayName = QGuiApplication::applicationDisplayName();
    ui::MessageBox::setProgramTitle(QStringLiteral("VOVozor"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
    EXPECT_EQ(seenBox([] { ui::MessageBox::platform(QString(), QStringLiteral("归档成功！")); }).title,
              QStringLiteral("VOVozor"));
    EXPECT_EQ(seenBox([] { ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("好")); }).title,
              QStringLiteral("提示"));
    ui::MessageBox::setProgramTitle(QString());
}

}  // namespace

// Qt's own dialogs and buttons speak Chinese once the program has loaded Qt's translations.
TEST(QtTranslations, StandardButtonsAndDialogsAreChinese) {
    ASSERT_TRUE(ui::LoadQtTranslations()) << "qt6-translations-l10n missing";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("关闭"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
    // What qtbase's Chinese lacks: the kinds of file in the file dialogs.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("mdb")),
              QStringLiteral("mdb 文件"));
    // Dates and names as a Chinese desk shows them.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 17), QStringLiteral("MMM d dddd")), QStringLiteral("12月 17 星期四"));
}

// The locale Qt takes for its dialogs' dates: Chinese, whatever the machine's settings say,
// while a machine's other settings stay.
TEST(QtTranslations, TheLocaleForQtsDialogsIsChinese) {
    const char* variables[] = {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANGUAGE", "LANG"};
    QMap<QByteArray, QByteArray> saved;
    for (const char* v : variables) saved.insert(v, qgetenv(v));
    struct Case {
        const char* name;
        QMap<QByteArray, QByteArray> before, after;   // "" unset
    } cases[] = {
        {"nothing set", {}, {{"LC_TIME", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_CN"}}},
        {"English everywhere", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}, {"LC_TIME", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}},
        {"a Chinese machine", {{"LANG", "zh_CN.UTF-8"}, {"LC_TIME", "zh_TW.UTF-8"}, {"LANGUAGE", "zh_TW"}},
         {{"LANG", "zh_CN.UTF-8"}, {"LC_TIME", "zh_TW.UTF-8"}, {"LANGUAGE", "zh_TW"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* v : variables) qunsetenv(v);
        for (auto it = c.before.begin(); it != c.before.end(); ++it) qputenv(it.key().constData(), it.value());
        ui::UseChineseLocale();
        for (auto it = c.after.begin(); it != c.after.end(); ++it)
            EXPECT_EQ(qgetenv(it.key().constData()), it.value()) << it.key().constData();
    }
    for (const char* v : variables) {
        if (saved.value(v).isEmpty()) qunsetenv(v);
        else qputenv(v, saved.value(v));
    }
}
