/*
 * Builds a maximised dialog around one rich-text page view and leaves it for a derived designer to
 * finish. The constructor creates the document, the command set and the support object, binds the
 * commands to the view, and leaves the menu bar and BarHost empty. The derived class then fills
 * them through layBars, addTextMenus, addTableMenu and addClipboardEntries. Closing passes through
 * done, which weighs the view's modified flag against m_closeUnasked.
 */
#include "design/PageDesigner.h"

#include "core/CEmrError.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "editor/RuledPage.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/PageView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const CellBorderCommands[] = {"table.borderLeft",   "table.borderTop", "table.borderRight",
                                          "table.borderBottom", "table.borderAll", "table.borderNone"};

// An id for which the command set has no action is skipped, so a bar or menu can show fewer
// entries than the array holds.
void addCellBorders(const richtext::Commands& commands, QWidget* to) {
    for (const char* id : CellBorderCommands)
        if (QAction* a = commands.action(QString::fromLatin1(id))) to->addAction(a);
}

}  // namespace

PageDesigner::PageDesigner(QWidget* owner, const QString& name, const QString& title) : QDialog(owner) {
    setObjectName(name);
    setWindowTitle(title);
    resize(1024, 768);
    setWindowState(windowState() | Qt::WindowMaximized);
    m_doc = std::make_unique<TDoc>();
    m_commands = std::make_unique<richtext::Commands>(this);
    m_emr = std::make_unique<CEmr>();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Menus = new QMenuBar(this);
    layout->setMenuBar(Menus);

    SRichViewEdit1 = new richtext::PageView(this);
    // A label typed after an element is the design's own text, never the element's.
    SRichViewEdit1->setTaggedRunsClosed(true);
    SRichViewEdit1->setObjectName(QStringLiteral("SRichViewEdit1"));
    m_commands->setView(SRichViewEdit1);

    // BarHost joins the layout before WorkArea, which puts it above the page; it has no layout of
    // its own until layBars installs one.
    BarHost = new QWidget(this);
    layout->addWidget(BarHost);

    auto* page = new QWidget(this);
    const RuledPage ruled(page, SRichViewEdit1);
    SclRVRuler1 = ruled.SclRVRuler1;
    SclRVRuler2 = ruled.SclRVRuler2;
    PageGrid = ruled.Grid;
    WorkArea = new QHBoxLayout;
    WorkArea->setContentsMargins(0, 0, 0, 0);
    WorkArea->addWidget(page, 1);
    layout->addLayout(WorkArea, 1);
}

PageDesigner::~PageDesigner() = default;

// To be called once per window: Qt refuses a second layout on a widget that already has one.
// Adding main and font to the rows makes BarHost their parent, whatever parent they came with.
PageDesigner::LowerBars PageDesigner::layBars(QToolBar* main, QToolBar* font) {
    auto* rows = new QVBoxLayout(BarHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* upper = new QHBoxLayout;
    auto* lower = new QHBoxLayout;
    rows->addLayout(upper);
    rows->addLayout(lower);
    upper->addWidget(main);
    upper->addWidget(font);
    upper->addStretch();

    LowerBars bars{m_commands->toolBar(richtext::Commands::FormattingBar, BarHost),
                   m_commands->toolBar(richtext::Commands::TableBar, BarHost),
                   new QToolBar(QStringLiteral("Cell Borders"), BarHost)};
    bars.formatting->setObjectName(QStringLiteral("Formatting"));
    bars.table->setObjectName(QStringLiteral("Table"));
    bars.borders->setObjectName(QStringLiteral("Cell Borders"));
    addCellBorders(*m_commands, bars.borders);
    for (QToolBar* b : {bars.formatting, bars.table, bars.borders}) lower->addWidget(b);
    lower->addStretch();
    return bars;
}

void PageDesigner::addTextMenus() {
    for (auto kind : {richtext::Commands::EditMenu, richtext::Commands::FontMenu, richtext::Commands::ParagraphMenu})
        Menus->addMenu(m_commands->menu(kind, this));
}

void PageDesigner::addTableMenu() {
    QMenu* table = m_commands->menu(richtext::Commands::TableMenu, this);
    addCellBorders(*m_commands, table->addMenu(QStringLiteral("单元格边框")));
    Menus->addMenu(table);
}

void PageDesigner::addClipboardEntries(QMenu* popup) {
    popup->addAction(QStringLiteral("剪切(&X)"), this, [this] { m_emr->Cut(*SRichViewEdit1); });
    popup->addAction(QStringLiteral("复制(&C)"), this, [this] { m_emr->Copy(*SRichViewEdit1); });
    popup->addAction(QStringLiteral("粘贴(&P)"), this, [this] { m_emr->Paste(*SRichViewEdit1); });
}

void PageDesigner::togglePreview(QToolButton* button) {
    // Set before the toggle, while IsPreviewMode still tells the mode being left: a click in
    // preview leads to editing, so the button must then offer 预览模式.
    button->setText(m_emr->IsPreviewMode(*SRichViewEdit1) ? QStringLiteral("预览模式") : QStringLiteral("编辑模式"));
    m_emr->TogglePreviewMode(*SRichViewEdit1);
}

// Escape and the close button arrive here too, through reject. Returning without QDialog::done
// keeps the window open with its edits.
void PageDesigner::done(int result) {
    if (!m_closeUnasked && SRichViewEdit1->isModified() &&
        !CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("模板没有保存，确定退出?")))
        return;
    QDialog::done(result);
}
