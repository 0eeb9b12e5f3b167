#pragma once
// LibreOffice as the outside writer of RTF files the reader must accept.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// The option that gives soffice a profile of its own in `dir`, one that has been through
// its first start (its version is set in it): without one every start takes seconds more
// for the self-tests of a first start.
inline QString officeProfile(const QString& soffice, const QString& dir) {
    const QString profile = dir + "/office-profile";
    const QString settings = profile + "/user/registrymodifications.xcu";
    if (!QFile::exists(settings)) {
        QProcess version;
        version.start(soffice, {"--version"});
        version.waitForFinished(60000);
        static const QRegularExpression number(QStringLiteral("(\\d+\\.\\d+)"));
        const QString majorMinor = number.match(QString::fromLocal8Bit(version.readAllStandardOutput())).captured(1);
        QDir().mkpath(profile + "/user");
        QFile f(settings);
        if (f.open(QIODevice::WriteOnly))
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                    "oor:op=\"fuse\"><value>" +
                    majorMinor.toUtf8() +
                    "</value></prop></item>\n"
                    "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"FirstStartWizardCompleted\" "
                    "oor:op=\"fuse\"><value>true</value></prop></item>\n"
                    "</oor:items>\n");
    }
    return "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString();
}

// Has soffice convert `file` (in `dir`) to `target` ("rtf:Rich Text Format", "fodt", ...)
// into `outDir` (empty: `dir`/office); answers the converted file's path, or an empty path
// with the reason.
inline QString officeConvert(const QString& soffice, const QString& dir, const QString& file, const QString& target,
                             QString* error, const QString& outDir = {}) {
    const QString out = outDir.isEmpty() ? dir + "/office" : outDir;
    QProcess p;
    p.setWorkingDirectory(dir);
    // Nothing of the user's own: soffice keeps settings under HOME too.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir);
    p.setProcessEnvironment(env);
    p.start(soffice, {officeProfile(soffice, dir), "--headless", "--convert-to", target, "--outdir", out, file});
    if (!p.waitForFinished(120000)) {
        *error = "soffice did not finish";
        return {};
    }
    const QString converted = out + "/" + QFileInfo(file).completeBaseName() + "." + target.section(':', 0, 0);
    if (!QFile::exists(converted)) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return converted;
}

// Writes `html` to `dir`/`name`.html and has soffice convert it; answers the RTF file's
// path, or an empty path with the reason in `error`.
inline QString officeRtfOf(const QString& soffice, const QString& dir, const QString& name, const QByteArray& html,
                           QString* error) {
    QFile file(dir + "/" + name + ".html");
    if (!file.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + file.fileName();
        return {};
    }
    file.write(html);
    file.close();
    return officeConvert(soffice, dir, file.fileName(), "rtf:Rich Text Format", error);
}
