#pragma once
// The login form of a station (nurse, records office, administration) under test: the
// upgrade window and the program starts are only noted, and so is the main window unless
// the test wants the real one.

#include "shell/StationLogin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace stationtest {

template <class Login, class Station>
class StationLoginTest : public Station {
protected:
    std::unique_ptr<Login> form(bool realMainWindow = false) {
        StationLogin::Hooks hooks;
        hooks.upgrade = [this](StationLogin&, const QString& stored) {
            upgrades << stored;
            return true;
        };
        hooks.startProgram = [this](const QString& program) {
            started << program;
            return true;
        };
        if (!realMainWindow)
            hooks.showMainWindow = [this](StationLogin& f) {
                ++mainWindows;
                visibleWhileShown = f.isVisible();
                passwordWhileShown = f.ed_gzkl->text();
                if (mainWindowAction) mainWindowAction();
            };
        auto f = std::make_unique<Login>(nullptr, hooks);
        f->show();
        return f;
    }

    static QStringList listedCards(const StationLogin& f) {
        QStringList cards;
        for (int i = 0; i < f.co_gzkh->count(); ++i) cards << f.co_gzkh->itemText(i);
        return cards;
    }

    void type(StationLogin& f, const QString& card, const QString& password) {
        f.co_gzkh->setEditText(QString());
        QTest::keyClicks(f.co_gzkh->lineEdit(), card);
        f.ed_gzkl->clear();
        QTest::keyClicks(f.ed_gzkl, password);
    }

    // The form active, the card typed into its box and the focus there, as a user starts.
    void startTyping(StationLogin& f, const QString& card) {
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.co_gzkh->setFocus();
        QTest::keyClicks(f.co_gzkh->lineEdit(), card);
    }

    // Types the card and password and clicks "确定": true when the main window was shown.
    bool login(StationLogin& f, const QString& card, const QString& password) {
        const int before = mainWindows;
        type(f, card, password);
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        return mainWindows == before + 1;
    }

    // Logs in with the card and password: the text of the one box "错误：" that refused it,
    // empty when the main window came without a box, otherwise what happened instead.
    QString loginRefusal(StationLogin& f, const QString& card, const QString& password) {
        this->boxes->clear();
        const bool in = login(f, card, password);
        const auto& shown = this->boxes->shown();
        if (in) return shown.isEmpty() ? QString() : QStringLiteral("in, after: ") + this->boxTexts().join('|');
        if (shown.size() != 1 || shown[0].caption != QStringLiteral("错误："))
            return QStringLiteral("out, after: ") + this->boxTexts().join('|');
        return shown[0].text;
    }

    // The version stored for the station's product; null: no row of it.
    void storeVersion(const QString& version) {
        const QVariantList product{this->dmod->ProductNo};
        this->run({QStringLiteral("delete from ver where product = ?")}, product);
        if (!version.isNull())
            this->run({QStringLiteral("insert into ver (ver, product) values (?, ?)")}, {version, product[0]});
    }

    struct VersionCase {
        const char* name;
        QString stored;   // null: no row of the product
        bool upgrade;
    };
    // Per stored version, whether the login made then shows the upgrade for it.
    void checkUpgrades(std::initializer_list<VersionCase> cases) {
        for (const VersionCase& c : cases) {
            SCOPED_TRACE(c.name);
            storeVersion(c.stored);
            upgrades.clear();
            form();
            EXPECT_EQ(upgrades, c.upgrade ? QStringList{c.stored.isNull() ? QString() : c.stored} : QStringList{});
        }
    }

    QStringList upgrades, started;
    int mainWindows = 0;
    // How the login stood while the main window was open.
    bool visibleWhileShown = true;
    QString passwordWhileShown;
    std::function<void()> mainWindowAction;   // while the main window would be open
};

}  // namespace stationtest
