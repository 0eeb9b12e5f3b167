#include "platform/ui/Translations.h"

#include "platform/ui/FileDialogFit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {

const char* const kChinese = "zh_CN.UTF-8";

// Texts qtbase's Chinese translation lacks in this Qt: the kinds of file the file dialogs list.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const QHash<QByteArray, QString> fileKinds = {
            {"Folder", QStringLiteral("文件夹")},  {"File", QStringLiteral("文件")},
            {"%1 File", QStringLiteral("%1 文件")}, {"Drive", QStringLiteral("驱动器")},
            {"Shortcut", QStringLiteral("快捷方式")}, {"Alias", QStringLiteral("别名")},
            {"Unknown", QStringLiteral("未知")},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return fileKinds.value(QByteArray(source));
    }
    bool isEmpty() const override { return false; }
};

bool chinese(const char* variable) { return qgetenv(variable).startsWith("zh"); }

}  // namespace

void UseChineseLocale() {
    // LC_ALL would win over the categories below; its value stays for the rest as LANG.
    if (qEnvironmentVariableIsSet("LC_ALL") && !chinese("LC_ALL")) {
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    for (const char* category : {"LC_TIME", "LC_MESSAGES"})
        if (!chinese(category)) qputenv(category, kChinese);
    if (!chinese("LANGUAGE")) qputenv("LANGUAGE", "zh_CN");
}

bool LoadQtTranslations() {
    if (!QCoreApplication::instance()) return false;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the texts of the widgets and of every standard dialog, printing included.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    // Asked before qtbase (the last one installed is asked first); empty for the rest.
    QCoreApplication::installTranslator(new MissingTexts(QCoreApplication::instance()));
    // The Chinese kinds and dates are wider than the columns Qt's file dialogs make for them.
    FitFileDialogs();
    return true;
}

}  // namespace ui
