/*
 * Builds the template design window on top of PageDesigner and carries out its commands. The
 * constructor installs the style conversion, builds the form, fills the element-group tree and
 * then loads the design, so loading finds the widgets in place. The design mode picks the storage:
 * a header or footer mark goes through the editor object, a template through the document object,
 * with its page-number style in Emr_BlGSNew. Options decide which entries and helpers exist, and
 * later methods test for the missing ones. Screen, print and preview share one method for painting
 * page numbers, and OutlineFlag steers what style conversion 11 does.
 */
#include "design/TFm_MbXj.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "design/TDaGang.h"
#include "design/Tfm_DaGang.h"
#include "document/TDoc.h"
#include "document/Tfm_datagroupset.h"
#include "editor/CEmr.h"
#include "editor/ZoomList.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/os/PrivateFile.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The second entry lets a file with another extension be picked; OpenRvf goes by the content, not
// by the name.
const QString RvfFilter = QStringLiteral("*.rvf (*.rvf);;*.* (*.*)");

// Template numbers are bound as numbers so both engines compare them as such.
QVariant numberValue(const QString& text) {
    // The whole trimmed text has to be a number: " 12 " is bound as 12, while "12a" and an empty
    // text fail the conversion and are bound as the text they were.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(text);
}

}  // namespace

// The defaults of the struct: the zoom list is on and everything else is off.
TFm_MbXj::Options TFm_MbXj::Options::Doctor() { return {}; }

TFm_MbXj::Options TFm_MbXj::Options::Nurse() {
    Options o;
    o.showPageNoMark = true;
    return o;
}

// Of the four presets only this one turns on outlines, so m_outlines exists here and stays null
// for the others. Without the zoom list cmbZoom is null as well.
TFm_MbXj::Options TFm_MbXj::Options::Administration() {
    Options o;
    o.showPageNoMark = true;
    o.zoomList = false;
    o.popupCheckBox = true;
    o.saveAsButton = true;
    o.protectConversion = true;
    o.outlines = true;
    o.groupEditing = true;
    return o;
}

// Meant for design mode Template with an empty key: FormCreate then loads nothing and leaves the
// page read-only.
TFm_MbXj::Options TFm_MbXj::Options::SubTemplates() {
    Options o;
    o.zoomList = false;
    o.subTemplates = true;
    return o;
}

namespace {
// A mode that is neither header nor footer gets the template title, just as FormCreate and
// SaveDesign treat it as a template.
QString designTitle(int designMode) {
    return designMode == TFm_MbXj::PageHeader   ? QStringLiteral("页眉设计")
           : designMode == TFm_MbXj::PageFooter ? QStringLiteral("页脚设计")
                                                : QStringLiteral("模板设计");
}
}  // namespace

TFm_MbXj::TFm_MbXj(QWidget* owner, const QString& designKey, int designMode, const Options& options)
    : PageDesigner(owner, QStringLiteral("Fm_MbXj"), designTitle(designMode)),
      DesignKey(designKey),
      DesignModeNo(designMode),
      m_options(options) {
    // The commands ask this window for the converted style when they run, so the answer follows
    // OutlineFlag and the options of that moment.
    m_commands->setConversionHandler(
        [this](const richtext::TextStyle& s, int code) { return SRichViewEdit1StyleConversion(s, code); });
    // Has to come before the next two calls: it creates TreeView1, which is then filled, and the
    // page-number entries that FormCreate checks.
    buildForm();
    m_doc->FillGroupTree(TreeView1);
    FormCreate();
}

// Defined here because the header only forward-declares TDaGang, and unique_ptr needs the complete
// type to delete it.
TFm_MbXj::~TFm_MbXj() = default;

// --- the form ---

void TFm_MbXj::buildForm() {
    // The base's menu bar under this class's own name. It is set first because buildMenus adds its
    // menus through MainMenu.
    MainMenu = Menus;
    buildToolBars();

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderLabel(QStringLiteral("模板元素组"));
    TreeView1->hide();
    // Without this option GroupPopup stays null and the tree keeps its default context menu
    // policy.
    if (m_options.groupEditing) {
        GroupPopup = new QMenu(TreeView1);
        GroupPopup->setObjectName(QStringLiteral("GroupPopup"));
        GroupPopup->addAction(QStringLiteral("编辑"), this, &TFm_MbXj::EditElementGroups);
        TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
        // The tree reports the position in viewport coordinates, while popup takes screen
        // coordinates, hence the mapping.
        connect(TreeView1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { GroupPopup->popup(TreeView1->viewport()->mapToGlobal(at)); });
    }

    buildMenus();
    buildPopupMenu();

    // The view counts pages from 0 and SRichViewEdit1PaintPage from 1, so page 0 of the signal is
    // painted as page 1.
    connect(SRichViewEdit1, &richtext::PageView::paintOverPage, this,
            [this](QPainter* p, int page, const QRectF& r) { SRichViewEdit1PaintPage(*p, page + 1, r); });
    connect(SRichViewEdit1, &richtext::PageView::doubleClicked, this, &TFm_MbXj::SRichViewEdit1DblClick);
    connect(SRichViewEdit1, &richtext::PageView::zoomChanged, this, &TFm_MbXj::SRichViewEdit1ZoomChanged);
    connect(SRichViewEdit1, &richtext::PageView::keyDown, this, [this] { SRichViewEdit1KeyDown(); });
    // The position goes to popup unmapped, so this signal has to deliver screen coordinates,
    // unlike the tree's request above.
    connect(SRichViewEdit1, &richtext::PageView::contextMenuRequested, this,
            [this](const QPoint& at) { AdvPopupMenu1->popup(at); });
}

void TFm_MbXj::buildToolBars() {
    auto* main = new QToolBar(QStringLiteral("Main"), BarHost);
    main->setObjectName(QStringLiteral("MainBar"));
    // Every caption of the bar is Chinese; an English one reads as a foreign tool.
    QAction* save = main->addAction(QStringLiteral("保存"), this, [this] { SaveClick(); });
    save->setObjectName(QStringLiteral("actSave"));
    save->setToolTip(QStringLiteral("保存"));
    main->addAction(QStringLiteral("打印"), this, [this] { PrintDesign(); });
    if (m_options.saveAsButton) main->addAction(QStringLiteral("另存为"), this, [this] { SaveAsRvf(); })->setToolTip(QStringLiteral("另存为"));
    // These actions belong to the command object; addAction of a widget does not take ownership,
    // so the bar only shows them.
    for (const char* id : {"edit.cut", "edit.copy", "edit.paste", "edit.undo", "edit.redo"})
        main->addAction(m_commands->action(QString::fromLatin1(id)));
    btnPreview = new QToolButton(main);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setText(QStringLiteral("预览模式"));
    connect(btnPreview, &QToolButton::clicked, this, &TFm_MbXj::TogglePreview);
    main->addWidget(btnPreview);
    if (m_options.zoomList) {
        cmbZoom = new QComboBox(main);
        cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
        // Filled before the signal is connected: the first item added to an empty box changes its
        // current index, and ZoomChange would set a zoom while the form is still being built.
        ZoomList::Fill(*cmbZoom);
        connect(cmbZoom, &QComboBox::currentIndexChanged, this, &TFm_MbXj::ZoomChange);
        main->addWidget(cmbZoom);
    }
    layBars(main, m_commands->toolBar(richtext::Commands::FontBar, BarHost));
}

void TFm_MbXj::buildMenus() {
    // Entries that need pages are created in either case and only hidden for sub-templates, so
    // N44, N47 and N48 are valid pointers whatever the options say.
    const bool pages = !m_options.subTemplates;
    QMenu* file = FileMenu = MainMenu->addMenu(QStringLiteral("文件"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // SaveClick calls the virtual SaveDesign, so this entry also reaches the save of a derived
    // designer.
    file->addAction(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { SaveClick(); });
    file->addAction(QStringLiteral("另存为RVF"), this, &TFm_MbXj::SaveAsRvf);
    file->addAction(QStringLiteral("打开RVF"), this, &TFm_MbXj::OpenRvf);
    file->addSeparator();
    file->addAction(QStringLiteral("页面设置"), this, &TFm_MbXj::PageSetup)->setVisible(pages);
    file->addAction(QStringLiteral("打印预览"), this, &TFm_MbXj::PreviewDesign);
    file->addAction(QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), this, [this] { PrintDesign(); });
    file->addSeparator();
    // reject runs the virtual done, so leaving by the menu passes through the same closing steps
    // as the other ways of ending the dialog.
    file->addAction(QStringLiteral("退出"), this, &QDialog::reject);

    addTextMenus();

    QMenu* format = MainMenu->addMenu(QStringLiteral("格式"));
    format->setObjectName(QStringLiteral("mnuFormat"));
    // An id for which the command object answers null is passed over instead of adding a null
    // action.
    for (const char* id : {"format.background", "format.backgroundColor", "format.fillColor", "format.itemProperties"})
        if (QAction* a = m_commands->action(QString::fromLatin1(id))) format->addAction(a);

    QMenu* insert = MainMenu->addMenu(QStringLiteral("插入"));
    insert->setObjectName(QStringLiteral("mnuInsert"));
    insert->addAction(QStringLiteral("图像"), this, [this] { m_emr->InsertPictureFile(*SRichViewEdit1); });
    insert->addAction(m_commands->action(QStringLiteral("insert.hline")));
    insert->addAction(QStringLiteral("符号"), this, [this] { m_emr->InsertSymbol(*SRichViewEdit1); });
    insert->addAction(QStringLiteral("特殊表达式"), this, [this] { m_doc->InsertSpecialExpression(*SRichViewEdit1); });
    insert->addSeparator();
    insert->addAction(QStringLiteral("页眉"), this, [this] { SRichViewEdit1->setActivePart(richtext::Part::Header); })
        ->setVisible(pages);
    insert->addAction(QStringLiteral("页脚"), this, [this] { SRichViewEdit1->setActivePart(richtext::Part::Footer); })
        ->setVisible(pages);
    N44 = insert->addMenu(QStringLiteral("是否显示页数"));
    N44->setObjectName(QStringLiteral("N44"));
    N44->menuAction()->setCheckable(true);
    // update is overloaded; qOverload<> picks the one without arguments, which repaints the whole
    // viewport.
    connect(N44->menuAction(), &QAction::triggered, SRichViewEdit1->viewport(), qOverload<>(&QWidget::update));
    // The group is exclusive by default, so after a click exactly one entry is checked. The
    // entries are connected through triggered, which setChecked does not emit; setPageNumberStyle
    // can therefore set the marks without calling PageNumberClick again.
    auto* group = new QActionGroup(this);
    N47 = N44->addAction(QStringLiteral("<共 页 第 页>"));
    N48 = N44->addAction(QStringLiteral("< 第 页>"));
    for (QAction* a : {N47, N48}) {
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, &TFm_MbXj::PageNumberClick);
    }
    insert->addAction(QStringLiteral("选择框"), this, &TFm_MbXj::InsertCheckBox)->setVisible(pages);

    addTableMenu();

    QMenu* keys = MainMenu->addMenu(QStringLiteral("关键字"));
    keys->setObjectName(QStringLiteral("mnuKeys"));
    keys->addAction(QStringLiteral("插入关键字"), this, [this] { m_doc->InsertKey(*SRichViewEdit1); });
    keys->addAction(QStringLiteral("编辑关键字"), this, [this] { m_doc->EditKey(*SRichViewEdit1); });
    keys->addAction(QStringLiteral("删除关键字"), this, [this] { m_doc->DeleteKey(*SRichViewEdit1); });

    if (m_options.outlines) {
        QMenu* outlines = MainMenu->addMenu(QStringLiteral("大纲"));
        outlines->setObjectName(QStringLiteral("mnuDaGang"));
        // The captions are narrow literals with Chinese text, so they are converted with fromUtf8;
        // the command ids elsewhere are plain ASCII and go through fromLatin1.
        const std::pair<const char*, void (TFm_MbXj::*)()> commands[] = {
            {"显示大纲", &TFm_MbXj::ShowOutlines},
            {"创建大纲", &TFm_MbXj::CreateOutline},
            {"修改大纲", &TFm_MbXj::ChangeOutline},
            {"删除大纲", &TFm_MbXj::DeleteOutline}};
        for (const auto& [text, handler] : commands) outlines->addAction(QString::fromUtf8(text), this, handler);
    }

    // A header or footer mark, or a sub-template, has no page numbers of its own.
    if (DesignModeNo != Template || !pages) N44->menuAction()->setVisible(false);
}

void TFm_MbXj::buildPopupMenu() {
    AdvPopupMenu1 = new QMenu(this);
    AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
    QMenu* m = AdvPopupMenu1;
    // Adds an entry that triggers a command by its id when chosen. The lambda keeps only the
    // pointer id, so it must point to text that outlives the menu, as the string literals below
    // do.
    auto command = [this](QMenu* menu, const QString& text, const char* id) {
        menu->addAction(text, this, [this, id] { m_commands->trigger(QString::fromLatin1(id)); });
    };
    addClipboardEntries(m);
    QMenu* text = m->addMenu(QStringLiteral("文本属性(&T)"));
    text->menuAction()->setVisible(!m_options.subTemplates);
    command(text, QStringLiteral("居左(&L)"), "para.left");
    command(text, QStringLiteral("居中(&M)"), "para.center");
    command(text, QStringLiteral("居右(&R)"), "para.right");
    command(text, QStringLiteral("分散对齐(&C)"), "para.justify");
    command(text, QStringLiteral("上标(&S)"), "char.superscript");
    command(text, QStringLiteral("下标"), "char.subscript");
    command(m, QStringLiteral("符号(&S)"), "insert.symbol");
    command(m, QStringLiteral("增加缩进(&I)"), "para.indentInc");
    command(m, QStringLiteral("减少缩进(&D)"), "para.indentDec");
    m->addSeparator();
    m->addAction(QStringLiteral("插入关键字"), this, [this] { m_doc->InsertKey(*SRichViewEdit1); });
    m->addAction(QStringLiteral("编辑关键字"), this, [this] { m_doc->EditKey(*SRichViewEdit1); });
    m->addAction(QStringLiteral("删除关键字"), this, [this] { m_doc->DeleteKey(*SRichViewEdit1); });
    m->addAction(QStringLiteral("恢复为普通字体样式"), this, [this] { SRichViewEdit1->setCurrentTextStyle(0); });
    // Without a selection there is no text to make a keyword of, and the entry does nothing.
    m->addAction(QStringLiteral("快速编辑关键字"), this, [this] {
        if (SRichViewEdit1->hasSelection()) m_doc->QuickInsertKey(*SRichViewEdit1, SRichViewEdit1->selectedText());
    });
    // Passes on the same conversion that the constructor gave to the commands, so both follow one
    // set of rules.
    m->addAction(QStringLiteral("两端对齐"), this, [this] {
        m_emr->JustifyParagraph(*SRichViewEdit1, [this](const richtext::TextStyle& s, int code) {
            return SRichViewEdit1StyleConversion(s, code);
        });
    });
    m->addAction(QStringLiteral("存为数据组"), this, &TFm_MbXj::SaveAsDataGroup)->setVisible(!m_options.subTemplates);
    if (m_options.popupCheckBox) m->addAction(QStringLiteral("插入选择框"), this, &TFm_MbXj::InsertCheckBox);
}

void TFm_MbXj::FormCreate() {
    // Set before anything is loaded, so that whatever margins the load brings win over these
    // defaults.
    m_emr->SetDefaultMargins(*SRichViewEdit1);
    if (m_options.outlines) {
        // The number is set before LoadOutlines, which gets no argument that would tell it the
        // template. The object depends on the option alone, not on the design mode.
        m_outlines = std::make_unique<TDaGang>();
        m_outlines->TemplateNo = DesignKey;
        m_outlines->LoadOutlines();
    }
    if (m_options.subTemplates) {
        // The library lifts this when a sub-template is opened and sets it again after a deletion.
        SRichViewEdit1->setReadOnly(true);
    } else if (DesignModeNo == PageHeader || DesignModeNo == PageFooter) {
        m_emr->LoadHeaderFooterMark(*SRichViewEdit1, DesignKey);
    } else {
        m_doc->LoadTemplate(*SRichViewEdit1, DesignKey);
        PadEmptyFooter();
        readPageNumberStyle();
    }
    // Comes after loading and padding, both of which change the document; left set, the flag would
    // make an untouched window ask on closing.
    SRichViewEdit1->setModified(false);
    SRichViewEdit1->setZoomPercent(100);
}

// Writing the space changes the document, so a caller has to clear the modified flag afterwards,
// as FormCreate and the sub-template library do.
void TFm_MbXj::PadEmptyFooter() {
    // A footer that holds text is left as it is, or every opening would add a space.
    richtext::Document& d = *SRichViewEdit1->document();
    if (!d.part(richtext::Part::Footer)->isEmpty()) return;
    QTextCursor c(d.part(richtext::Part::Footer));
    d.insertText(c, QStringLiteral(" "), 0);
}

// --- page numbers ---

void TFm_MbXj::readPageNumberStyle() {
    db::Query q;
    // These values stand when the query finds no row: no page numbers and no check mark.
    int sort = 0;
    bool showPageNo = false;
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_BlGSNew where GSBH = ?"), true,
                        {numberValue(DesignKey)}) > 0) {
        sort = q.field(QStringLiteral("Sort")).toInt();
        showPageNo = q.field(QStringLiteral("showPageNo")).toInt() != 0;
    }
    // Only 1 and 2 are styles. A Sort of 2 stays 2, while NULL, which reads as 0, or a value such
    // as 7 becomes 0.
    setPageNumberStyle(sort == 1 || sort == 2 ? sort : 0);
    if (m_options.showPageNoMark) N44->menuAction()->setChecked(showPageNo);
}

// Sets ShowPageNumbers, PageNumberStyle and the two menu marks together, so that painting, saving
// and the menu agree. Style 2 checks N47 and style 1 checks N48; any other value, say 5, is stored
// as 0 and clears both marks.
void TFm_MbXj::setPageNumberStyle(int style) {
    ShowPageNumbers = style == 1 || style == 2;
    PageNumberStyle = ShowPageNumbers ? style : 0;
    // Checked through the exclusive group, so the group knows which entry holds the mark.
    if (PageNumberStyle == 2) N47->setChecked(true);
    else if (PageNumberStyle == 1) N48->setChecked(true);
    else {
        // With no page numbers neither entry may hold the mark, a state the exclusive group does
        // not reach by clicking. It is therefore made non-exclusive while both are cleared, then
        // exclusive again for the next click.
        QActionGroup* group = N47->actionGroup();
        group->setExclusive(false);
        N47->setChecked(false);
        N48->setChecked(false);
        group->setExclusive(true);
    }
    // The number is painted over the page and is not part of the document, so no text change would
    // cause the repaint.
    SRichViewEdit1->viewport()->update();
}

void TFm_MbXj::PageNumberClick() {
    // When triggered fires, the group has already moved the mark, so the marks can be read back: a
    // click on N48 finds N47 unchecked and gives style 1.
    setPageNumberStyle(N47->isChecked() ? 2 : N48->isChecked() ? 1 : 0);
}

// Draws nothing for style 0 or for sub-templates. The page count is read from the document on each
// call, so the total shown by style 2 follows the editing.
void TFm_MbXj::SRichViewEdit1PaintPage(QPainter& canvas, int page, const QRectF& r) {
    if (!ShowPageNumbers || m_options.subTemplates) return;
    const richtext::Document& d = *SRichViewEdit1->document();
    CEmr::PaintPageNumber(canvas, d, PageNumberStyle, page, d.pageCount(), r);
}

// --- saving and closing ---

void TFm_MbXj::SaveClick() {
    // A header or footer closes with its save, a sub-template says so itself; a template
    // stays open and says it was saved.
    const bool says = !m_options.subTemplates && DesignModeNo != PageHeader && DesignModeNo != PageFooter;
    // SaveDesign has to stand to the left of says: with the operands swapped, a header, a footer
    // or a sub-template would not be saved at all.
    if (SaveDesign() && says) DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功！"));
}

bool TFm_MbXj::SaveDesign() {
    if (DesignModeNo == PageHeader || DesignModeNo == PageFooter) {
        if (!m_emr->SaveHeaderFooterMark(*SRichViewEdit1, DesignKey)) return false;
        // Both flags are set before accept, because accept closes through done at once and the
        // closing question must find nothing left to ask. A failed save returns above and keeps
        // the window open with its changes.
        SRichViewEdit1->setModified(false);
        m_closeUnasked = true;
        accept();
        return true;
    }
    // Sort goes with the body: a body that did not save leaves Sort as it was.
    if (!m_doc->SaveTemplate(*SRichViewEdit1, DesignKey)) return false;
    db::Query q;
    // Filled by the query with the success of the update; the return value of Query is not used
    // here.
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("update Emr_BlGSNew set Sort = ? where GSBH = ?"), false,
                    {PageNumberStyle, numberValue(DesignKey)}, &ok);
    // Without outlines the result of the Sort update is the answer. With them, a failed update
    // returns false before the list is touched. The body is stored by then, so false may also mean
    // that only Sort or the outline list was not written.
    if (!ok || !m_outlines) return ok;
    // The list is what the body marks, so 显示大纲 shows the outlines as saved.
    m_outlines->OutlinesFromMarks(*SRichViewEdit1->document());
    return m_outlines->SaveOutlines();
}

// --- files ---

void TFm_MbXj::SaveAsRvf() {
    const QString path = richtext::CommandDialogs::chooseFile(this, QStringLiteral("另存为RVF"), QString(), true);
    if (path.isEmpty()) return;
    const QByteArray bytes = richtext::StoredForm::save(*SRichViewEdit1->document());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    // The chain stops at the first step that fails. The access restriction comes before the
    // content is written, and a short write counts as a failure, so commit is not reached and the
    // temporary file is dropped.
    if (!(file.open(QIODevice::WriteOnly) && os::ownerOnly(file) && file.write(bytes) == bytes.size() && file.commit()))
        ui::MessageBox::error(QStringLiteral("另存为RVF"), QStringLiteral("无法写入文件：") + path);
}

void TFm_MbXj::OpenRvf() {
    const QString path = richtext::CommandDialogs::chooseFile(this, QStringLiteral("打开RVF"), RvfFilter, false);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::MessageBox::error(QStringLiteral("打开RVF"), QStringLiteral("无法打开文件：") + path);
        return;
    }
    const QByteArray bytes = file.readAll();
    // Read into a document of its own first: a file that is not ours leaves the body as it was.
    richtext::Document read;
    // Bytes without the look of the stored form are not parsed at all. They give a failed result
    // with an empty message, which selects the general text below; a failed load shows its own
    // message when it has one.
    const richtext::LoadResult check =
        richtext::StoredForm::looksStored(bytes) ? richtext::StoredForm::load(read, bytes) : richtext::LoadResult{false, {}};
    if (!check) {
        ui::MessageBox::error(QStringLiteral("打开RVF"),
                              check.message.isEmpty() ? QStringLiteral("文件格式不正确：") + path : check.message);
        return;
    }
    // The same bytes have just loaded into read without an error, so the open design is replaced
    // only by content that parsed.
    richtext::StoredForm::load(*SRichViewEdit1->document(), bytes);
    // The old caret belonged to the content just replaced, so it is put at the start of the new
    // body.
    SRichViewEdit1->setTextCursor(QTextCursor(SRichViewEdit1->document()->part(richtext::Part::Body)));
    // The body now differs from the stored template.
    SRichViewEdit1->setModified(true);
    SRichViewEdit1->viewport()->update();
}

void TFm_MbXj::PageSetup() { m_emr->PageSetup(*SRichViewEdit1, DesignKey); }

printing::PrintResult TFm_MbXj::PrintDesign(const printing::PrintRequest& where) {
    printing::DocumentPrinter printer(*SRichViewEdit1->document());
    // The same painter as on screen, with the same shift from pages counted from 0 to pages
    // counted from 1, so paper and editor show the same numbers.
    printer.setPaintOverPage([this](QPainter& p, int page, const QRectF& r) { SRichViewEdit1PaintPage(p, page + 1, r); });
    return m_emr->Print(*SRichViewEdit1, printer, true, where);
}

void TFm_MbXj::PreviewDesign() {
    printing::DocumentPrinter printer(*SRichViewEdit1->document());
    printer.setPaintOverPage([this](QPainter& p, int page, const QRectF& r) { SRichViewEdit1PaintPage(p, page + 1, r); });
    printer.preview(this);
}

// Not a recursion: togglePreview with a small t is a different method, which is handed the button.
void TFm_MbXj::TogglePreview() { togglePreview(btnPreview); }

// --- inserting and binding ---

void TFm_MbXj::InsertCheckBox() { m_commands->trigger(QStringLiteral("insert.checkbox")); }

void TFm_MbXj::SaveAsDataGroup() {
    richtext::PageView& v = *SRichViewEdit1;
    const QTextCursor c = v.textCursor();
    QTextTable* inner = c.currentTable();
    if (!inner) return;
    // The record page fills the top-level tables of its parts.
    QTextTable* top = inner;
    // Climbs through the enclosing frames and keeps the last table met. With the caret in a table
    // C inside B inside A, inner is C and top ends as A.
    for (QTextFrame* f = inner->parentFrame(); f; f = f->parentFrame())
        if (auto* t = qobject_cast<QTextTable*>(f)) top = t;
    richtext::Document& d = *v.document();
    richtext::Item table = d.tableAt(v.activePart(), top->firstPosition());
    // Only an item at depth 0 is tagged; if the lookup gives anything else, the command ends
    // before the picker opens.
    if (!table.isValid() || table.depth != 0) return;
    Tfm_datagroupset picker(this);
    if (richtext::CommandDialogs::run(picker) != QDialog::Accepted || picker.SelectedUID.isEmpty()) return;
    // The picker ran its own event loop in between, so the table is looked up anew instead of
    // reusing the item taken before it.
    table = d.tableAt(v.activePart(), top->firstPosition());
    if (!d.setItemTag(table, picker.SelectedUID)) {
        ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("设置数据组失败！"));
        return;
    }
    // Set by hand so that closing asks about a changed tag as it does about changed text.
    v.setModified(true);
    CEmrError().ShowInfo(QStringLiteral("提示："), QStringLiteral("设置成功"));
}

// --- element groups ---

namespace {
// One editor for the whole program, shared by all designer windows. As a local static it is
// created on first use, so it can be set during start-up whatever the order in which source files
// initialise their globals.
TFm_MbXj::GroupEditor& groupEditor() {
    static TFm_MbXj::GroupEditor editor;
    return editor;
}
}  // namespace

void TFm_MbXj::setElementGroupEditor(GroupEditor editor) { groupEditor() = std::move(editor); }

void TFm_MbXj::EditElementGroups() {
    // A std::function that was not set tests as false; calling it would throw
    // std::bad_function_call.
    if (!m_options.groupEditing || !groupEditor()) return;
    if (groupEditor()(this) == QDialog::Accepted) m_doc->FillGroupTree(TreeView1);
}

// --- outlines ---

void TFm_MbXj::ShowOutlines() {
    // The dialog is given the key and not m_outlines, so marks made since the last save are not
    // handed to it.
    Tfm_DaGang display(this, DesignKey);
    richtext::CommandDialogs::run(display);
}

namespace {
// The handler holds a plain pointer to the window, so it must not be kept beyond the window's
// life. OutlineFlag is read when the handler is called, not when it is made.
richtext::Editing::ConversionHandler conversionOf(const TFm_MbXj* designer) {
    return [designer](const richtext::TextStyle& s, int code) { return designer->SRichViewEdit1StyleConversion(s, code); };
}
}  // namespace

void TFm_MbXj::CreateOutline() {
    // m_outlines is null without the outline option, and the command then does nothing; the same
    // holds for the two methods below.
    if (m_outlines) m_outlines->CreateOutline(*SRichViewEdit1, OutlineFlag, conversionOf(this));
}

void TFm_MbXj::ChangeOutline() {
    if (m_outlines) m_outlines->ChangeOutline(*SRichViewEdit1, OutlineFlag, conversionOf(this));
}

void TFm_MbXj::DeleteOutline() {
    if (m_outlines) m_outlines->DeleteOutline(*SRichViewEdit1, OutlineFlag, conversionOf(this));
}

void TFm_MbXj::SRichViewEdit1KeyDown() {
    if (!m_outlines) return;
    const richtext::PageView& v = *SRichViewEdit1;
    // Style protection is the sign of protected text here; a key on other text leaves both the
    // style and OutlineFlag alone.
    if (!v.document()->styles().textStyle(v.currentTextStyle()).protectModify) return;
    // Cleared before the conversion. With the flag still set, code 11 would put the protection on
    // again; cleared, it takes the other branch, which removes both protections when
    // protectConversion is on.
    OutlineFlag = false;
    richtext::Editing::convertStyle(*SRichViewEdit1, 11, conversionOf(this));
}

// --- zoom, styles, double click ---

void TFm_MbXj::ZoomChange() {
    // m_updating is set while the box is being matched to the view. Without this test that change
    // would be applied to the view again as if the user had chosen it.
    if (m_updating || !cmbZoom) return;
    ZoomList::Apply(*cmbZoom, *SRichViewEdit1);
}

void TFm_MbXj::SRichViewEdit1ZoomChanged() {
    // Sub-templates may be zoomed out but not in: 80 stays, 125 is put back to 100. The corrected
    // value no longer meets the condition, so a further signal does not repeat the correction.
    if (m_options.subTemplates && SRichViewEdit1->zoomPercent() > 100) {
        SRichViewEdit1->setZoomPercent(100);
        return;
    }
    if (!cmbZoom) return;
    m_updating = true;
    ZoomList::Follow(*cmbZoom, *SRichViewEdit1);
    m_updating = false;
}

void TFm_MbXj::SRichViewEdit1DblClick() {
    // Left out in headers and footers, and in a read-only view such as the library before a
    // sub-template is opened.
    if (SRichViewEdit1->activePart() != richtext::Part::Body || SRichViewEdit1->isReadOnly()) return;
    m_doc->EditSpecialExpression(*SRichViewEdit1);
}

// Works on a copy and returns it; a code not listed below gives the style back unchanged.
richtext::TextStyle TFm_MbXj::SRichViewEdit1StyleConversion(const richtext::TextStyle& style, int code) const {
    richtext::TextStyle s = style;
    switch (code) {
    case 11:
        // The flag is tested first. With outlines and OutlineFlag set, code 11 protects; otherwise
        // protectConversion makes it remove the protection, and with neither the style stays as it
        // is. The administration preset has both options, so there OutlineFlag alone decides.
        if (m_options.outlines && OutlineFlag) {
            s.protectModify = true;
            s.protectDelete = true;
        } else if (m_options.protectConversion) {
            s.protectModify = false;
            s.protectDelete = false;
        }
        break;
    case 14: s.charSpacing = 1; break;
    default: break;
    }
    return s;
}
