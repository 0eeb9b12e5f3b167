#include "doctor/Tfm_emrinfo.h"

#include "core/ConfigManage.h"
#include "shell/WebSettings.h"

#include <QCheckBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBrowser>
#include <QVBoxLayout>

Tfm_emrinfo::Tfm_emrinfo(QWidget* owner) : QDialog(owner), network_(new QNetworkAccessManager(this)) {
    setObjectName(QStringLiteral("fm_emrinfo"));
    setWindowTitle(QStringLiteral("Pavrel资讯"));
    // A window of its own on the task bar.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    CppWebBrowser = new QTextBrowser(this);
    CppWebBrowser->setObjectName(QStringLiteral("CppWebBrowser"));
    CppWebBrowser->setOpenExternalLinks(true);
    column->addWidget(CppWebBrowser, 1);
    CheckBox = new QCheckBox(QStringLiteral("下次不再自动弹出"), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setVisible(false);
    column->addWidget(CheckBox);
    connect(CheckBox, &QCheckBox::clicked, this, &Tfm_emrinfo::CheckBoxClick);
    resize(810, 607);
    navigate(WebSettings::NewsPage());
}

bool Tfm_emrinfo::HasNewsPage() {
    const QString address = WebSettings::NewsPage();
    return !address.isEmpty() && QUrl(address).isValid();
}

void Tfm_emrinfo::CheckBoxClick() {
    ConfigManage::IniFile()->WriteBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"),
                                       !CheckBox->isChecked());
}

void Tfm_emrinfo::navigate(const QString& address) {
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid()) return;
    QNetworkReply* reply = network_->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            CppWebBrowser->setHtml(QStringLiteral("<p align=center>无法打开资讯页面：%1</p>")
                                       .arg(reply->errorString().toHtmlEscaped()));
            return;
        }
        CppWebBrowser->setHtml(QString::fromUtf8(reply->readAll()));
    });
}
