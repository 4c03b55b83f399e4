/*
 * Shows the properties of one object as a two-column tree and writes edits back to them.
 * SetInspectedObject leads to Rebuild, which makes the top-level nodes; the model hands raw
 * pointers to these nodes to the view, and the delegate supplies the editors. An edit goes from
 * the delegate through setData to SetNodeText, which writes it, raises OnNodeChanged and
 * refreshes. Because indexes point straight at nodes, the node list may be replaced only inside a
 * model reset, and a node pointer is good only until the next Rebuild.
 */
#include "platform/packs/ux_object_inspector.h"

#include "platform/rtl/reflection.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/ui_guard.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;

// Works only for valid indexes made by TUxInspectorModel; both columns of a row carry the same
// node.
TUxInspectorNode* NodeOf(const QModelIndex& index) { return static_cast<TUxInspectorNode*>(index.internalPointer()); }

QPixmap ColorSwatch(const QString& ident) {
    TAlphaColor color = TAlphaColors::Null;
    IdentToAlphaColor(ident, color);
    QPixmap swatch(12, 12);
    // A new pixmap has undefined content, and a translucent colour would blend with it.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(QRect(0, 0, 12, 12), ToQColor(color));
    painter.setPen(Qt::gray);
    // The outline of a rectangle covers one pixel more than its size, so 11 reaches pixels 0 to 11
    // and just fits the swatch.
    painter.drawRect(QRect(0, 0, 11, 11));
    return swatch;
}

} // namespace

// The rows as the view sees them: a node per index, the name in the first
// column and the value, read when shown, in the second.
class TUxInspectorModel final : public QAbstractItemModel {
public:
    explicit TUxInspectorModel(TUxObjectInspector* inspector) : FInspector(inspector) {}

    // Rows past the end and unknown columns give an invalid index. An invalid parent stands for
    // the top level, whose nodes the inspector itself holds.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (column < 0 || column > kValueColumn || row < 0) return {};
        if (!parent.isValid())
            return row < FInspector->Count() ? createIndex(row, column, FInspector->Items(row)) : QModelIndex();
        TUxInspectorNode* node = NodeOf(parent);
        return row < node->Count() ? createIndex(row, column, node->Items(row)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& child) const override {
        TUxInspectorNode* up = child.isValid() ? NodeOf(child)->ParentNode() : nullptr;
        // Parents are given in the name column, where rowCount hangs the children. Index() must
        // match the node's place in its list, or the view would look up the wrong row.
        return up ? createIndex(up->Index(), kNameColumn, up) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent) const override {
        if (!parent.isValid()) return FInspector->Count();
        return parent.column() == kNameColumn ? NodeOf(parent)->Count() : 0;
    }
    int columnCount(const QModelIndex&) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        TUxInspectorNode* node = NodeOf(index);
        if (index.column() == kNameColumn) return role == Qt::DisplayRole ? node->Caption() : QVariant();
        switch (role) {
        case Qt::DisplayRole:
        // The text is asked of the node on each call and not cached, which is why a repaint is
        // enough to show changed values.
        case Qt::EditRole: return node->Text();
        case Qt::DecorationRole:
            return node->Editor() == TUxInspectorEditor::Color ? QVariant(ColorSwatch(node->Text())) : QVariant();
        default: return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != kValueColumn) return false;
        TUxInspectorNode* node = NodeOf(index);
        const QString text = value.toString();
        // The call may end in a Rebuild that frees the nodes, so neither node nor index may be
        // used after it.
        GuardUi(FInspector, [&] { FInspector->SetNodeText(node, text); });
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A read-only row can still be selected, but the view opens no editor for it.
        if (index.column() == kValueColumn && !NodeOf(index)->IsReadOnly()) flags |= Qt::ItemIsEditable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return FInspector->ColumnCaption(section);
    }
    // The reset is announced before the change, so that the view lets go of indexes whose nodes
    // are about to be freed.
    template <class F> void Replace(F&& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, kNameColumn, kValueColumn); }

private:
    TUxObjectInspector* FInspector;
};

// Each kind of value in its editor; a choice from a list is written as
// soon as it is made.
class TUxInspectorDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        TUxInspectorNode* node = NodeOf(index);
        const TUxInspectorEditor editor = node->Editor();
        if (editor == TUxInspectorEditor::List || editor == TUxInspectorEditor::Color) {
            auto* combo = new QComboBox(parent);
            // A colour may also be typed, so its combo accepts text outside the choices; a list
            // does not.
            combo->setEditable(editor == TUxInspectorEditor::Color);
            for (const QString& choice : node->Choices()) {
                if (editor == TUxInspectorEditor::Color)
                    combo->addItem(ColorSwatch(choice), choice);
                else
                    combo->addItem(choice);
            }
            // The method is const but the two signals are not. The signal activated comes only
            // from a choice by the user, so filling the combo commits nothing.
            auto* self = const_cast<TUxInspectorDelegate*>(this);
            connect(combo, &QComboBox::activated, self, [self, combo] {
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            return combo;
        }
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Loading the current value is not a choice by the user, so the combo stays silent
            // meanwhile.
            const QSignalBlocker quiet(combo);
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(combo->findText(text));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        }
    }
    // The text goes through the model and not to the node directly, so that each edit passes
    // GuardUi and the checks in SetNodeText.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            model->setData(index, line->text(), Qt::EditRole);
    }
};

TUxObjectInspector::TUxObjectInspector(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({250, 300});
    SetCanFocus(true);
    FCaptions[kNameColumn] = u"Property"_s;
    FCaptions[kValueColumn] = u"Value"_s;
    auto* view = new QTreeView;
    FModel = new TUxInspectorModel(this);
    view->setModel(FModel);
    // setModel does not take ownership; as a child of the view the model is deleted along with it.
    FModel->setParent(view);
    view->setItemDelegate(new TUxInspectorDelegate(view));
    // A single click into a value edits it.
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Lets the view measure one row for all, which holds only while rows share one height.
    view->setUniformRowHeights(true);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsMovable(false);
    view->setColumnWidth(kNameColumn, 120);
    FHost = std::make_unique<TWidgetHost>(this, view);
}

TUxObjectInspector::~TUxObjectInspector() {
    FHost.reset();
    // Notification tests this pointer, so a notice that arrives during the rest of the destruction
    // does not rebuild rows.
    FModel = nullptr;
    // Otherwise the component would later notify an inspector that no longer exists.
    if (auto* component = ObjectAs<TComponent>(FInspected)) component->RemoveFreeNotification(this);
}

TWidgetHost* TUxObjectInspector::WidgetHost() const { return FHost.get(); }

QTreeView* TUxObjectInspector::View() const { return static_cast<QTreeView*>(FHost->Widget()); }

QString TUxObjectInspector::ColumnCaption(int index) const {
    return index == kNameColumn || index == kValueColumn ? FCaptions[index] : QString();
}

void TUxObjectInspector::SetColumnCaption(int index, const QString& value) {
    if (index != kNameColumn && index != kValueColumn) return;
    FCaptions[index] = value;
    FModel->HeaderChanged();
}

void TUxObjectInspector::SetInspectedObject(TObject* value) {
    // An object that is already gone is treated as none, which empties the inspector.
    if (!IsLiveObject(value)) value = nullptr;
    if (auto* old = ObjectAs<TComponent>(FInspected); old && old != value) old->RemoveFreeNotification(this);
    FInspected = value;
    // Only components announce their end. For other objects RefreshValues has to find out by a
    // liveness check.
    if (auto* component = ObjectAs<TComponent>(value)) component->FreeNotification(this);
    Rebuild();
}

void TUxObjectInspector::Notification(TComponent* component, TOperation operation) {
    TStyledControl::Notification(component, operation);
    if (operation == opRemove && component == FInspected && FModel) {
        // Cleared before Rebuild, so that no properties are read from a component being destroyed
        // and the nodes pointing to it go away.
        FInspected = nullptr;
        Rebuild();
    }
}

void TUxObjectInspector::Rebuild() {
    FModel->Replace([this] {
        FNodes.clear();
        // This leaves only the lambda, so the model reset is still completed and the view shows no
        // rows.
        if (!FInspected) return;
        for (const TPropertyInfo* prop : GetPropList(FInspected->ClassType())) {
            if (prop->IsEvent()) continue;
            auto node = std::make_unique<TUxInspectorNode>(nullptr, FInspected, prop);
            // Taken before the push, so it equals the node's position: 0 for the first. Events are
            // skipped above and leave no gaps.
            node->FIndex = int(FNodes.size());
            node->AddItems(1);
            FNodes.push_back(std::move(node));
        }
    });
}

// Tells whether the rows no longer fit the objects, so that repainting is not enough. The
// inspected object is checked before its nodes, because those read through it.
bool TUxObjectInspector::RowsStale() const {
    if (FInspected && !IsLiveObject(FInspected)) return true;
    // A lambda cannot call itself by name, so it gets itself as an argument. Each node is tested
    // before its items: once a property holds another object, the rows below it belong to the old
    // one and are not visited.
    const auto stale = [](auto& self, const TUxInspectorNode* node) -> bool {
        if (node->FNested != node->NestedObject()) return true;
        for (const auto& item : node->FItems)
            if (self(self, item.get())) return true;
        return false;
    };
    for (const auto& node : FNodes)
        if (stale(stale, node.get())) return true;
    return false;
}

void TUxObjectInspector::RefreshValues() {
    if (RowsStale()) {
        // Rebuild reads the object's class, so a dead pointer must be cleared first.
        if (!IsLiveObject(FInspected)) FInspected = nullptr;
        Rebuild();
        return;
    }
    View()->viewport()->update();
}

// Walks one level per part: "Font.Size" looks for Font among the top rows and then for Size among
// its items. Letter case is ignored, the last of several equal captions wins, and a part without a
// match gives null.
TUxInspectorNode* TUxObjectInspector::FindNode(const QString& path) const {
    const QStringList parts = path.split(u'.');
    const std::vector<std::unique_ptr<TUxInspectorNode>>* level = &FNodes;
    TUxInspectorNode* found = nullptr;
    for (const QString& part : parts) {
        found = nullptr;
        for (const auto& node : *level)
            if (node->Caption().compare(part, Qt::CaseInsensitive) == 0) found = node.get();
        if (!found) return nullptr;
        level = &found->FItems;
    }
    return found;
}

void TUxObjectInspector::SetNodeText(TUxInspectorNode* node, const QString& text) {
    // A nested object can be freed while its row is still shown, so the instance is checked and
    // not just the node.
    if (!node || node->IsReadOnly() || !IsLiveObject(node->Instance())) return;
    // Leaving an editor unchanged writes nothing.
    if (text == node->Text()) return;
    node->WriteText(text);
    // The event needs the node, so it comes before the refresh, which may free it. The refresh
    // also rebuilds the rows when the new value replaced a nested object.
    OnNodeChanged(this, node);
    RefreshValues();
}

} // namespace kv
