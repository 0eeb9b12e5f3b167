/*
 * Shows a picture with vector objects over it and lets the mouse draw, select, move and edit them.
 * items_ holds the objects from bottom to top; paint order, hit test and the indexes given out all
 * follow that list. An undoable change puts a copy of all objects as they were on undo_ and ends
 * with changed(). Mouse gestures alter items while the button is down, so they keep the earlier
 * state in before_ until the release. Calls that delete or replace items run finishTextEditing()
 * first, because the open editor refers to its item by pointer.
 */
#include "platform/image/VectorView.h"

#include "platform/image/Annotations.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRubberBand>
#include <QScrollBar>
#include <QTextDocument>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include <algorithm>

namespace image {

namespace {

// copySelected() writes under this type and canPaste() and paste() look for it, so all three must
// use the same one.
const QString ClipboardType = QStringLiteral("application/x-emr-vector-objects");
// Each step is a copy of the whole object list; beyond 50 the oldest is dropped.
constexpr int UndoDepth = 50;
// A press and release closer than this (in screen pixels) draws nothing: it was a click.
constexpr double ClickSlack = 2;
// Multiplied by viewPixel() before use, so a thin line is as easy to hit at a small zoom as at a
// large one.
constexpr double HitTolerance = 4;  // screen pixels

}  // namespace

// The on-screen form of one object: drawn as it will be painted into the picture, and
// framed when selected.
class VectorView::ObjectItem : public QGraphicsItem {
public:
    explicit ObjectItem(const VectorObject& o) : object(o) {}
    VectorObject object;
    bool selected = false;
    double margin = 3;  // room for the selection frame, in picture pixels

    // The scene finds and repaints items by their bounding rectangle, so it must be told before
    // the object changes; otherwise the old place could keep traces of it.
    void setObject(const VectorObject& o) {
        prepareGeometryChange();
        object = o;
    }
    void setMargin(double m) {
        prepareGeometryChange();
        margin = m;
    }
    QRectF boundingRect() const override {
        return object.bounds().adjusted(-margin, -margin, margin, margin);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        object.paint(*painter);
        if (selected) {
            // Width 0 and a cosmetic pen keep the frame one screen pixel thin at any zoom.
            QPen pen(QColor(0, 90, 220), 0, Qt::DashLine);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->drawRect(object.bounds());
        }
    }
};

VectorView::VectorView(QWidget* parent) : QGraphicsView(parent) {
    // The view is the scene's parent and the scene owns the items added to it, so they go with the
    // view unless deleted earlier.
    setScene(new QGraphicsScene(this));
    picture_ = scene()->addPixmap(QPixmap());
    // Objects get z values from 0 up, which leaves the picture beneath them all.
    picture_->setZValue(-1);
    picture_->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    setAlignment(Qt::AlignCenter);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
}

VectorView::~VectorView() = default;

// --- the picture ---

void VectorView::setImage(const QImage& image) {
    // The undo steps hold objects but no picture, and their coordinates belong to the picture
    // being replaced, so they are dropped here. The objects themselves stay; a caller that wants
    // others calls setObjects() afterwards.
    finishTextEditing();
    image_ = image;
    picture_->setPixmap(QPixmap::fromImage(image));
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    undo_.clear();
    applyZoom();
    if (fitted_) fit();
}

bool VectorView::loadFile(const QString& path, QString* error) {
    QImage img;
    QString notes;
    // A file that cannot be read returns before anything in the view is touched.
    if (!ImageFile::load(path, img, &notes, error)) return false;
    QList<VectorObject> objects;
    Annotations::read(notes, objects);  // annotations of another program's making are no objects
    setImage(img);
    setObjects(objects);
    return true;
}

bool VectorView::saveFile(const QString& path, ImageFile::Format format, QString* error) {
    // Text still being typed is taken in first. The picture is saved without the objects in its
    // pixels; they travel beside it as annotations.
    finishTextEditing();
    return ImageFile::save(path, format, image_, annotations(), error);
}

void VectorView::rotate90() {
    finishTextEditing();
    if (image_.isNull()) return;
    // Objects and pixels are turned separately: QImage::transformed() moves its result back to the
    // origin by itself, while the objects need the shift by w. With w = 100, the corner (100, 0)
    // goes to (0, 0) and (0, 30) goes to (30, 100).
    const double w = image_.width();
    // (x, y) → (y, w − x): the picture's right edge becomes its top.
    const QTransform turn(0, -1, 1, 0, 0, w);
    const QImage turned = image_.transformed(QTransform().rotate(-90), Qt::FastTransformation);
    QList<VectorObject> objs = objects();
    for (VectorObject& o : objs) o.transform(turn);
    // Kept as indexes, because setObjects() deletes the items that selected_ points to. The undo
    // steps are gone after a turn, since setImage() and setObjects() both clear them.
    const QList<int> sel = selection();
    setImage(turned);
    setObjects(objs);
    for (int i : sel) selectObject(i, true);
}

// --- zoom ---

void VectorView::applyZoom() {
    const double s = zoom_ / 100.0;
    setTransform(QTransform::fromScale(s, s));
    // Smooth when a large picture is shown small; pixels stay sharp when looked at closely.
    picture_->setTransformationMode(zoom_ < 100 ? Qt::SmoothTransformation : Qt::FastTransformation);
    // The frame needs 3 screen pixels of room, but never less than 3 picture pixels: where
    // viewPixel() is 4, the margin is 12.
    const double margin = std::max(3.0, 3.0 * viewPixel());
    for (ObjectItem* it : items_) it->setMargin(margin);
}

void VectorView::setZoom(double percent) {
    // The editor's font and place are worked out once for the zoom at which it opens, so it cannot
    // stay open across a change of zoom.
    finishTextEditing();
    // From here on a resize of the window no longer changes the zoom, until fit() is called again.
    fitted_ = false;
    zoom_ = std::clamp(percent, 1.0, 6400.0);
    applyZoom();
    emit zoomChanged(zoom_);
}

void VectorView::fit() {
    finishTextEditing();
    fitted_ = true;
    // Without a picture the zoom is 100, but fitted_ stays set, so the next setImage() fits the
    // new picture.
    if (image_.isNull()) {
        zoom_ = 100;
    } else {
        // The room without scroll bars: a fitted picture needs none.
        const QSize room = maximumViewportSize();
        // The tighter side decides, and a small picture is enlarged too. A 1200 x 900 picture in a
        // room of 800 x 600 gives 0.66667, cut to 66.66 percent, which is 799.92 pixels wide.
        const double z = std::min(room.width() / double(image_.width()), room.height() / double(image_.height()));
        // A hair less than exact, so no scroll bar shows up for a rounding error.
        zoom_ = std::clamp(std::floor(z * 10000.0) / 100.0, 1.0, 6400.0);
    }
    applyZoom();
    emit zoomChanged(zoom_);
}

void VectorView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (fitted_) fit();
}

// --- interaction ---

void VectorView::addInteraction(Interaction item) {
    // The interactions add up in interactions_, but only the one added last is active and decides
    // what a press does.
    interactions_ |= item;
    active_ = item;
    viewport()->setCursor(item == SelectObjects ? Qt::ArrowCursor : Qt::CrossCursor);
}

// --- objects ---

VectorView::ObjectItem* VectorView::makeItem(const VectorObject& object) {
    // The item is in the scene but not yet in items_: a caller has to append it and call
    // restack(), or it is shown without being counted among the objects. The margin can be set
    // directly because the scene does not know the item yet.
    auto* it = new ObjectItem(object);
    it->margin = std::max(3.0, 3.0 * viewPixel());
    scene()->addItem(it);
    return it;
}

void VectorView::restack() {
    // Needed after every insertion or removal in the list, so that what is drawn on top is also
    // what itemAt() finds first.
    for (int i = 0; i < items_.size(); ++i) items_[i]->setZValue(i);
}

const VectorObject& VectorView::object(int index) const { return items_.at(index)->object; }

QList<VectorObject> VectorView::objects() const {
    QList<VectorObject> out;
    out.reserve(items_.size());
    for (const ObjectItem* it : items_) out.append(it->object);
    return out;
}

// Must be called before the change, as it copies the items as they stand. A gesture that has
// already moved them pushes before_ instead.
void VectorView::recordUndo() {
    undo_.append(objects());
    if (undo_.size() > UndoDepth) undo_.removeFirst();
}

void VectorView::changed() { emit objectsChanged(); }

int VectorView::addObject(const VectorObject& object) {
    // Finishing an edit may remove an item, so it comes before the new index is counted.
    finishTextEditing();
    recordUndo();
    items_.append(makeItem(object));
    restack();
    changed();
    return int(items_.size()) - 1;
}

void VectorView::setObjects(const QList<VectorObject>& objects) {
    finishTextEditing();
    // selected_ holds plain pointers, so it is emptied before the items are deleted;
    // setSelectedItems() would otherwise write to deleted ones. Unlike addObject(), this leaves no
    // undo step and clears the earlier ones.
    selected_.clear();
    qDeleteAll(items_);
    items_.clear();
    for (const VectorObject& o : objects) items_.append(makeItem(o));
    restack();
    undo_.clear();
    changed();
}

void VectorView::removeAllObjects() {
    finishTextEditing();
    // Leaving early here avoids an undo step that would change nothing.
    if (items_.isEmpty()) return;
    recordUndo();
    selected_.clear();
    qDeleteAll(items_);
    items_.clear();
    changed();
}

// --- selection ---

QList<int> VectorView::selection() const {
    // The indexes come in the order of selecting, not from bottom to top.
    QList<int> out;
    for (ObjectItem* it : selected_) out.append(int(items_.indexOf(it)));
    return out;
}

void VectorView::setSelectedItems(const QList<ObjectItem*>& items) {
    // The old flags are cleared before the new ones are set, so an item in both lists ends up
    // selected. All items in selected_ must still exist at this point.
    for (ObjectItem* it : selected_) {
        it->selected = false;
        it->update();
    }
    selected_ = items;
    for (ObjectItem* it : selected_) {
        it->selected = true;
        it->update();
    }
}

void VectorView::selectObject(int index, bool add) {
    if (index < 0 || index >= items_.size()) return;
    QList<ObjectItem*> sel = add ? selected_ : QList<ObjectItem*>();
    if (!sel.contains(items_[index])) sel.append(items_[index]);
    setSelectedItems(sel);
}

void VectorView::selectAll() {
    QList<ObjectItem*> sel = selected_;
    for (ObjectItem* it : items_)
        if (!sel.contains(it)) sel.append(it);
    setSelectedItems(sel);
}

void VectorView::clearSelection() { setSelectedItems({}); }

void VectorView::removeSelected() {
    finishTextEditing();
    if (selected_.isEmpty()) return;
    recordUndo();
    // The loop works on a copy, since selected_ is emptied before the first item is deleted.
    const QList<ObjectItem*> sel = selected_;
    selected_.clear();
    for (auto it = sel.crbegin(); it != sel.crend(); ++it) {
        items_.removeOne(*it);
        delete *it;
    }
    restack();
    changed();
}

void VectorView::restyleSelected(const std::function<void(ObjectStyle&)>& change) {
    finishTextEditing();
    if (selected_.isEmpty()) return;
    recordUndo();
    // The change runs once for each selected object, on a copy of it, from the last selected to
    // the first; setObject() then tells the scene about a new pen width.
    for (auto it = selected_.crbegin(); it != selected_.crend(); ++it) {
        VectorObject o = (*it)->object;
        change(o.style);
        (*it)->setObject(o);
    }
    changed();
}

// --- clipboard ---

void VectorView::copySelected() {
    finishTextEditing();
    if (selected_.isEmpty()) return;
    // The objects are written in the order of selecting, and paste() stacks them in that order.
    // With nothing selected the clipboard keeps what it has.
    QList<VectorObject> objs;
    for (ObjectItem* it : selected_) objs.append(it->object);
    auto* data = new QMimeData;
    data->setData(ClipboardType, Annotations::write(objs).toUtf8());
    QApplication::clipboard()->setMimeData(data);
}

void VectorView::cutSelected() {
    copySelected();
    removeSelected();
}

bool VectorView::canPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Only the type is looked at; paste() can still find the content unreadable and then does
    // nothing.
    return data && data->hasFormat(ClipboardType);
}

void VectorView::paste(const QPointF& offset) {
    finishTextEditing();
    if (!canPaste()) return;
    QList<VectorObject> objs;
    if (!Annotations::read(QString::fromUtf8(QApplication::clipboard()->mimeData()->data(ClipboardType)), objs) ||
        objs.isEmpty())
        return;
    // Recorded only once the objects have been read, so a failed paste leaves no step behind.
    recordUndo();
    QList<ObjectItem*> pasted;
    for (VectorObject& o : objs) {
        o.translate(offset);
        pasted.append(makeItem(o));
        items_.append(pasted.back());
    }
    restack();
    setSelectedItems(pasted);
    changed();
}

// --- undo ---

void VectorView::undo() {
    // An open editor is finished first, so a text just changed becomes the newest step and is the
    // one taken back.
    finishTextEditing();
    if (undo_.isEmpty()) return;
    const QList<VectorObject> last = undo_.takeLast();
    // All items are built anew from the copy, so the selection is lost. The step itself is used
    // up; there is no way forward again.
    selected_.clear();
    qDeleteAll(items_);
    items_.clear();
    for (const VectorObject& o : last) items_.append(makeItem(o));
    restack();
    changed();
}

// --- painting in ---

QImage VectorView::imageWithObjects(bool antialias) const {
    if (image_.isNull()) return image_;
    // QPainter cannot draw on every image format, such as an indexed one, so the copy gets a
    // 32-bit format, with alpha only if the picture has it. image_ itself stays as it is.
    QImage out = image_.convertToFormat(image_.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setRenderHint(QPainter::TextAntialiasing, antialias);
    for (const ObjectItem* it : items_) it->object.paint(p);
    p.end();
    return out;
}

void VectorView::paintObjectsIntoImage(bool antialias) {
    // imageWithObjects() is const and leaves an open editor alone, so its text has to be taken in
    // here. The objects stay in the list afterwards, and undo() brings back objects only, not the
    // pixels.
    finishTextEditing();
    const QImage painted = imageWithObjects(antialias);
    image_ = painted;
    picture_->setPixmap(QPixmap::fromImage(image_));
}

QString VectorView::annotations() const { return Annotations::write(objects()); }

bool VectorView::setObjectsFromAnnotations(const QString& text) {
    QList<VectorObject> objs;
    // Text that cannot be read leaves the present objects and undo steps alone.
    if (!Annotations::read(text, objs)) return false;
    setObjects(objs);
    return true;
}

// --- the mouse ---

VectorView::ObjectItem* VectorView::itemAt(const QPointF& p) const {
    const double tol = HitTolerance * viewPixel();
    // From the top down, so that of overlapping objects the one seen is the one hit.
    for (auto it = items_.crbegin(); it != items_.crend(); ++it)
        if ((*it)->object.hits(p, tol)) return *it;
    return nullptr;
}

void VectorView::mousePressEvent(QMouseEvent* event) {
    // This has to come before before_ is overwritten below, because finishing an edit of an
    // existing text takes its undo step from there.
    finishTextEditing();
    emit mousePressed(event);
    // mousePressed has gone out for any button by now; a second press during a drag stops here and
    // leaves the drag alone.
    if (event->button() != Qt::LeftButton || drag_ != Drag::None) return;
    const QPointF p = mapToScene(event->position().toPoint());
    lastPos_ = p;
    moved_ = false;
    before_ = objects();
    switch (active_) {
    case SelectObjects: {
        ObjectItem* hit = itemAt(p);
        const bool add = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (hit) {
            // With Shift or Ctrl, a press on a selected object takes it out of the selection and
            // starts no move.
            if (add && selected_.contains(hit)) {
                QList<ObjectItem*> sel = selected_;
                sel.removeOne(hit);
                setSelectedItems(sel);
                return;
            }
            // An object already selected keeps the whole selection, so pressing on one of several
            // moves them all.
            if (!selected_.contains(hit)) setSelectedItems(add ? selected_ + QList<ObjectItem*>{hit} : QList{hit});
            drag_ = Drag::Move;
        } else {
            if (!add) clearSelection();
            drag_ = Drag::Band;
            // The rubber band is a child of the viewport, so its corners are viewport pixels; they
            // are mapped to the scene only at the release.
            bandOrigin_ = bandEnd_ = event->position().toPoint();
            if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
            band_->setGeometry(QRect(bandOrigin_, QSize()));
            band_->show();
        }
        return;
    }
    case PutPolyLine:
    case PutLine:
    case PutBox:
    case PutEllipse:
    case PutText: {
        VectorObject o;
        o.kind = active_ == PutPolyLine ? ObjectKind::PolyLine
                 : active_ == PutLine   ? ObjectKind::Line
                 : active_ == PutBox    ? ObjectKind::Box
                 : active_ == PutEllipse ? ObjectKind::Ellipse
                                        : ObjectKind::Text;
        o.style = defaults_;
        // Everything but a polyline starts with both points at the press, since a move overwrites
        // points[1].
        o.points = active_ == PutPolyLine ? QPolygonF{p} : QPolygonF{p, p};
        // The new item stays out of items_ until the release, so objects() and the undo copies do
        // not contain a half-drawn object.
        creating_ = makeItem(o);
        creating_->setZValue(items_.size());
        drag_ = Drag::Create;
        return;
    }
    }
}

void VectorView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    switch (drag_) {
    case Drag::Create: {
        VectorObject o = creating_->object;
        if (o.kind == ObjectKind::PolyLine) {
            // Points nearer than one screen pixel to the last one are left out, which keeps a slow
            // stroke from piling up points.
            if (QLineF(o.points.last(), p).length() >= viewPixel()) o.points.append(p);
        } else {
            o.points[1] = p;
        }
        creating_->setObject(o);
        break;
    }
    case Drag::Move: {
        // Each event adds only the step since the last one, which is why lastPos_ is set at the
        // end of every move. A step of zero leaves moved_ false, so a mere click makes no undo
        // step.
        const QPointF d = p - lastPos_;
        if (d.isNull()) break;
        moved_ = true;
        for (ObjectItem* it : selected_) {
            VectorObject o = it->object;
            o.translate(d);
            it->setObject(o);
        }
        break;
    }
    case Drag::Band:
        bandEnd_ = event->position().toPoint();
        band_->setGeometry(QRect(bandOrigin_, bandEnd_).normalized());
        break;
    case Drag::None: QGraphicsView::mouseMoveEvent(event); break;
    }
    lastPos_ = p;
}

void VectorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drag_ != Drag::None) {
        mouseMoveEvent(event);  // where the button comes up counts as the last move
        const Drag was = drag_;
        // Reset before changed() is emitted or an editor opened, so that whatever these set off
        // finds no drag under way.
        drag_ = Drag::None;
        if (was == Drag::Create) {
            ObjectItem* it = creating_;
            creating_ = nullptr;
            VectorObject o = it->object;
            const double slack = ClickSlack * viewPixel();
            // A polyline is a click when it never got a second point, the others when their two
            // ends lie within 2 screen pixels.
            const bool click = o.kind == ObjectKind::PolyLine
                                   ? o.points.size() < 2
                                   : QLineF(o.points[0], o.points[1]).length() <= slack;
            if (click && o.kind == ObjectKind::Text) {
                // A click puts a text box of one line where it was made.
                const double h = QFontMetricsF(o.style.font).height() + 4;
                // With a font 16 high, h is 20 and the box is 160 x 20.
                o.points[1] = o.points[0] + QPointF(8 * h, h);
                it->setObject(o);
            }
            if (click && o.kind != ObjectKind::Text) {
                delete it;
            } else {
                // The step is the state at the press. The typing that follows for a new text
                // belongs to the same step, so one undo removes box and text together.
                undo_.append(before_);
                if (undo_.size() > UndoDepth) undo_.removeFirst();
                items_.append(it);
                restack();
                changed();
                if (o.kind == ObjectKind::Text) startTextEditing(it, true);
            }
        } else if (was == Drag::Move) {
            if (moved_) {
                undo_.append(before_);
                if (undo_.size() > UndoDepth) undo_.removeFirst();
                changed();
            }
        } else if (was == Drag::Band) {
            const QRectF r = QRectF(mapToScene(bandOrigin_), mapToScene(bandEnd_)).normalized();
            band_->hide();
            QList<ObjectItem*> sel = selected_;
            // Measured in viewport pixels, so ClickSlack is not scaled here. An object counts as
            // caught when its bounds merely touch into the band.
            if (QLineF(bandOrigin_, bandEnd_).length() > ClickSlack) {  // a click is no band
                for (ObjectItem* it : items_)
                    if (r.intersects(it->object.bounds()) && !sel.contains(it)) sel.append(it);
            }
            setSelectedItems(sel);
        }
    }
    emit mouseReleased(event);
}

void VectorView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (active_ == SelectObjects && event->button() == Qt::LeftButton) {
        ObjectItem* hit = itemAt(mapToScene(event->position().toPoint()));
        if (hit && hit->object.kind == ObjectKind::Text) {
            startTextEditing(hit, false);
            return;
        }
    }
    // The second press of a quick pair arrives as a double click; passing it on lets fast clicking
    // draw and select like single presses.
    mousePressEvent(event);
}

// --- typing a text ---

void VectorView::startTextEditing(ObjectItem* item, bool fresh) {
    finishTextEditing();
    editing_ = item;
    editingFresh_ = fresh;
    // For a new text the step was already recorded at the release.
    if (!fresh) before_ = objects();
    editor_ = new QPlainTextEdit(viewport());
    editor_->setObjectName(QStringLiteral("objectText"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f = item->object.style.font;
    // A font set in points reports no pixel size, and 16 is used then. A size of 20 at a zoom of
    // 150 gives 30 on the screen, and nothing is typed below 6.
    const int px = f.pixelSize() > 0 ? f.pixelSize() : 16;
    f.setPixelSize(std::max(6, qRound(px * zoom_ / 100.0)));
    editor_->setFont(f);
    // The text is typed in the object's font and colour, also where a style sheet sets the
    // widgets' own, on a ground it can be read on; the picture shows through a little.
    const QColor pen = item->object.style.penColor;
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { font-family: \"%1\"; font-size: %2px; font-weight: %3;"
                                          " font-style: %4; color: %5; background-color: %6; }")
                               .arg(f.family())
                               .arg(f.pixelSize())
                               .arg(f.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                               .arg(f.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                               .arg(pen.name())
                               .arg(pen.lightness() > 160 ? QStringLiteral("rgba(0, 0, 0, 160)")
                                                          : QStringLiteral("rgba(255, 255, 255, 200)")));
    editor_->document()->setDocumentMargin(2);
    editor_->setPlainText(item->object.text);
    const QRect r = mapFromScene(item->object.rect()).boundingRect();
    // At least 60 pixels wide, so a narrow box can still be typed in.
    editor_->setGeometry(r.adjusted(0, 0, 1, 1).united(QRect(r.topLeft(), QSize(60, r.height() + 1))));
    // The box grows with what is typed, as the object will when the text is in.
    QPlainTextEdit* ed = editor_;
    connect(ed->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, ed,
            [ed](const QSizeF& size) {
                // The layout of a QPlainTextEdit gives its height in lines, not pixels: 3 lines at
                // a spacing of 20 with a margin of 2 need 66. The editor only grows.
                const int need = int(size.height()) * ed->fontMetrics().lineSpacing() +
                                 2 * int(ed->document()->documentMargin()) + 2;
                if (need > ed->height()) ed->resize(ed->width(), need);
                ed->verticalScrollBar()->setValue(0);
            });
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus();
    editor_->moveCursor(QTextCursor::End);
}

void VectorView::finishTextEditing() {
    if (!editor_) return;
    QPlainTextEdit* ed = editor_;
    ObjectItem* it = editing_;
    // Both pointers are cleared first, so a call that comes back here from changed() finds no
    // editor and returns.
    editor_ = nullptr;
    editing_ = nullptr;
    const QString text = ed->toPlainText();
    ed->removeEventFilter(this);
    ed->hide();
    // Escape brings us here from within the editor's own event handling, so it must not be deleted
    // on the spot.
    ed->deleteLater();
    if (!items_.contains(it)) return;
    if (text.trimmed().isEmpty()) {
        // A text object without text is no object; a new one leaves nothing to undo.
        if (editingFresh_ && !undo_.isEmpty()) undo_.removeLast();
        else recordUndo();
        // An old text emptied by the user still has its former text in the item, so recordUndo()
        // above keeps it for undo().
        selected_.removeOne(it);
        items_.removeOne(it);
        delete it;
        restack();
        changed();
        return;
    }
    if (text == it->object.text) return;
    // before_ was taken when the editor opened; a new text needs no second step.
    if (!editingFresh_) {
        undo_.append(before_);
        if (undo_.size() > UndoDepth) undo_.removeFirst();
    }
    VectorObject o = it->object;
    o.text = text;
    o.fitText();
    it->setObject(o);
    changed();
}

bool VectorView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::FocusOut) {
            // Later: the press that took the focus may still need the object as it is.
            QPointer<QPlainTextEdit> ed = editor_;
            // By the time the call runs another editor may be open, and the comparison keeps that
            // one from being finished.
            QMetaObject::invokeMethod(
                this, [this, ed] { if (ed && ed == editor_) finishTextEditing(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape keeps what was typed, just as losing the focus does.
            finishTextEditing();
            return true;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

}  // namespace image
