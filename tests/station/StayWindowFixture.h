#pragma once
// The main window of the nurse or records office workstation on a demo database, logged in
// as the given user, shown without a modal loop; the tables of records and chart days start
// empty and the window's barcode socket gets a name of its own for each test.

#include "patients/Tfm_BrList.h"
#include "tests/fixtures/BarcodeSocket.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/TreeTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStringList>
#include <memory>

class QTreeWidgetItem;

namespace stationtest {

template <class Window, class Station>
class StayWindowFixture : public Station {
protected:
    // card: the user logged in; program: whose barcode requests the window takes.
    StayWindowFixture(QString card, QString program) : card_(std::move(card)), program_(std::move(program)) {}

    void SetUp() override {
        Station::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(this->dmod->person.Load(card_));
        // Saving a record reads the side-car skeleton beside the program.
        ASSERT_TRUE(QDir(this->folder).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/doc.xml"),
                                this->folder + QStringLiteral("/data/doc.xml")));
        this->run({QStringLiteral("delete from EMR_BGBLB"), QStringLiteral("delete from EMR_NURSEHULI"),
                   QStringLiteral("delete from Emr_TwdDate")});
        socketName = fixtures::useOwnBarcodeSocket(program_, this);
        this->dmod->ZhuYuanNo.clear();
    }

    void TearDown() override {
        window.reset();
        // The forms the window let go of later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixtures::dropOwnBarcodeSocket();
        Station::TearDown();
    }

    void open() {
        window = std::make_unique<Window>(nullptr);
        window->show();
    }
    // Texts of the tree, depth first, indented two blanks a level.
    QStringList treeTexts() const { return fixtures::treeTexts(window->TreeView1); }
    QTreeWidgetItem* node(const QString& text) const { return fixtures::treeNode(window->TreeView1, text); }
    // The number of the stay whose card the ward list shows selected; empty for none.
    QString selectedCard() const {
        const TRoomDate* card = window->BrList()->SelectedCard();
        return card ? card->ZhuYuanNo : QString();
    }
    // A code sent to the window by another program of the user.
    int sendWithProgram(const QString& code) { return fixtures::sendBarcode(socketName, program_, code); }

    std::unique_ptr<Window> window;
    QString socketName;

private:
    QString card_, program_;
};

}  // namespace stationtest
