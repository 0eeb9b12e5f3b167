// Update: checks the workstation programs beside it against table ver of the shared
// database and installs the newer, signed program files that the user keeps checked.

#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramHeap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Translations.h"
#include "update/TForm1.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv) {
    os::useProgramHeap();
    os::useProgramFonts();
    QApplication app(argc, argv);
    ui::LoadQtTranslations();
    try {
        TForm1 form;
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        ui::MessageBox::platform(QString(), QString::fromLocal8Bit(e.what()), ui::BoxIcon::Critical);
    } catch (...) {
        ui::MessageBox::platform(QString(), QString(), ui::BoxIcon::Critical);
    }
    return 1;
}
