#pragma once
// A picture with vector objects over it (lines, polylines, boxes, ellipses, text), drawn
// with the mouse, selected, moved, copied and painted into the picture at the end.
//
// What a press does: the view keeps a set of interaction items, and a tool includes its
// item with addInteraction(). Items are only ever added, so the item added last decides
// what a press does; the items added before stay in the set but take over only when they
// are added again. Each tool adds its item when it is chosen, so the chosen tool's item
// decides. mousePressed() is emitted before the view acts on a press and mouseReleased()
// after it acted on the release, so a handler of a press can still change the defaults
// (and the item) that the press uses.
//
// New objects take the defaults of newObjectStyle(). Selection keeps the order in which
// objects were selected. Every change of the objects can be undone (undo() goes back one
// change, clearUndo() forgets them all); a change of the picture itself (rotation,
// another picture) forgets them too, since they no longer fit it. Zoom is in percent.
// Coordinates of objects are picture pixels.

#include "platform/image/ImageFile.h"
#include "platform/image/VectorObject.h"

#include <QFlags>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <functional>

class QGraphicsPixmapItem;
class QPlainTextEdit;
class QRubberBand;

namespace image {

class VectorView : public QGraphicsView {
    Q_OBJECT
public:
    enum Interaction {
        SelectObjects = 0x01,
        PutPolyLine = 0x02,
        PutLine = 0x04,
        PutBox = 0x08,
        PutEllipse = 0x10,
        PutText = 0x20,
    };
    Q_DECLARE_FLAGS(Interactions, Interaction)

    explicit VectorView(QWidget* parent = nullptr);
    ~VectorView() override;

    // --- the picture ---
    // Objects stay as they are; changes of the objects can no longer be undone.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // The picture of a file and its annotations as the objects. On failure nothing changes.
    bool loadFile(const QString& path, QString* error = nullptr);
    // The picture (objects not painted in) with the objects as its annotations.
    bool saveFile(const QString& path, ImageFile::Format format, QString* error = nullptr);
    // Turns the picture a quarter counter-clockwise, pixel for pixel; the objects turn with it.
    void rotate90();

    // --- zoom ---
    double zoom() const { return zoom_; }
    void setZoom(double percent);  // 1 to 6400
    // The whole picture in the view, as large as it fits; kept while the view is resized
    // until the zoom is set.
    void fit();

    // --- what a press does ---
    Interactions interactions() const { return interactions_; }
    void addInteraction(Interaction item);
    Interaction activeInteraction() const { return active_; }  // 0 when none was added
    const ObjectStyle& newObjectStyle() const { return defaults_; }
    void setNewObjectStyle(const ObjectStyle& style) { defaults_ = style; }

    // --- objects ---
    int objectCount() const { return int(items_.size()); }
    const VectorObject& object(int index) const;
    QList<VectorObject> objects() const;
    int addObject(const VectorObject& object);
    // Replaces the objects; the earlier changes can no longer be undone.
    void setObjects(const QList<VectorObject>& objects);
    void removeAllObjects();

    // --- selection, in the order objects were selected ---
    QList<int> selection() const;
    void selectObject(int index, bool add = false);
    void selectAll();
    void clearSelection();
    // From the last selected to the first.
    void removeSelected();
    // Each selected object's style, from the last selected to the first, as one change.
    void restyleSelected(const std::function<void(ObjectStyle&)>& change);

    // --- clipboard of objects (the system clipboard, in a type of our own) ---
    void copySelected();
    void cutSelected();
    bool canPaste() const;
    // The objects of the clipboard, moved by `offset` picture pixels; they become the selection.
    void paste(const QPointF& offset);

    // --- undo ---
    bool canUndo() const { return !undo_.isEmpty(); }
    void undo();
    void clearUndo() { undo_.clear(); }

    // --- the objects in the picture and in its text entry ---
    QImage imageWithObjects(bool antialias = true) const;
    // The objects stay objects; the picture now holds them too.
    void paintObjectsIntoImage(bool antialias = true);
    QString annotations() const;
    // False when the text is not ours; the objects are then left as they were.
    bool setObjectsFromAnnotations(const QString& text);

    // --- text being typed into a text object ---
    QPlainTextEdit* textEditor() const { return editor_; }
    void finishTextEditing();

signals:
    void mousePressed(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    void objectsChanged();
    void zoomChanged(double percent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ObjectItem;
    enum class Drag { None, Create, Move, Band };

    void recordUndo();
    void changed();
    ObjectItem* makeItem(const VectorObject& object);
    void restack();
    ObjectItem* itemAt(const QPointF& scenePos) const;
    void setSelectedItems(const QList<ObjectItem*>& items);
    void startTextEditing(ObjectItem* item, bool fresh);
    void applyZoom();
    double viewPixel() const { return 100.0 / zoom_; }  // one screen pixel in picture pixels

    QImage image_;
    QGraphicsPixmapItem* picture_ = nullptr;
    QList<ObjectItem*> items_;        // drawing order
    QList<ObjectItem*> selected_;     // selection order
    QList<QList<VectorObject>> undo_;
    Interactions interactions_;
    Interaction active_ = Interaction(0);
    ObjectStyle defaults_;
    double zoom_ = 100;
    bool fitted_ = false;

    Drag drag_ = Drag::None;
    ObjectItem* creating_ = nullptr;
    QPointF lastPos_;
    QList<VectorObject> before_;      // the objects when the drag began
    bool moved_ = false;
    QRubberBand* band_ = nullptr;
    QPoint bandOrigin_, bandEnd_;

    QPlainTextEdit* editor_ = nullptr;
    ObjectItem* editing_ = nullptr;
    bool editingFresh_ = false;
};

}  // namespace image

Q_DECLARE_OPERATORS_FOR_FLAGS(image::VectorView::Interactions)
